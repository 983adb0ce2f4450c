// SPDX-License-Identifier: GPL-3.0-or-later
// The program on a real desktop (tests/desktop/desktop.sh, started by CTest): an X server
// whose keyboard layouts change, a window manager, and a sound server that can stop and
// come back. Keys are pressed by their physical keycodes, windows are closed through the
// window manager, and the music is recorded from the sound server's monitor.
#include "gui_fixture.h"

#include "desktop/fixture_state.h"
#include "desktop/shortcut_table.h"
#include "desktop/x11_focus.h"
#include "picture_box.h"
#include "radio_group.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QRegularExpression>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>

namespace {

QString desktopState()
{
    return QString::fromLocal8Bit(qgetenv("ZURBATY_DESKTOP_STATE"));
}

QString soundServer()
{
    return stateLine(desktopState(), QStringLiteral("sound-server"));
}

bool runDesktop(const QString &command, const QString &sound = {})
{
    QStringList arguments = {QString::fromLocal8Bit(qgetenv("ZURBATY_DESKTOP")), command, desktopState()};
    if (!sound.isEmpty())
        arguments << sound;
    return QProcess::execute(QStringLiteral("bash"), arguments) == 0;
}

// "pulseaudio" or "pipewire": the server the desktop runs now.
QString runningSoundServer()
{
    return stateLine(desktopState(), QStringLiteral("sound"));
}

// The streams that clients play into the sound server.
QByteArray soundStreams()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("--server=") + soundServer(), QStringLiteral("list"),
                                          QStringLiteral("short"), QStringLiteral("sink-inputs")});
    pactl.waitForFinished();
    return pactl.readAllStandardOutput().trimmed();
}

// The properties of the one stream that a client plays into the sound server, as the desktop's
// sound settings read them (GNOME's, Plasma's and pavucontrol all speak PulseAudio's protocol,
// which PipeWire serves too); empty while there is none, or more than one.
QHash<QString, QString> streamProperties()
{
    QProcess pactl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")); // else "(null)" for what ASCII lacks
    pactl.setProcessEnvironment(environment);
    // Its text, not its JSON: pactl 16's JSON has "(null)" for every text beyond ASCII.
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("--server=") + soundServer(), QStringLiteral("list"),
                                          QStringLiteral("sink-inputs")});
    pactl.waitForFinished();
    const QString listing = QString::fromUtf8(pactl.readAllStandardOutput());
    if (listing.count(QLatin1String("Sink Input #")) != 1)
        return {};
    QHash<QString, QString> properties;
    static const QRegularExpression property(QStringLiteral("^\\s+([\\w.-]+) = \"(.*)\"$"),
                                             QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch &match : property.globalMatch(listing))
        properties.insert(match.captured(1), match.captured(2));
    return properties;
}

// The CPU time this process uses over `ms` of waiting in the event loop, in clock ticks
// (10 ms here), or -1 if it cannot be read. The wait blocks, so it adds no polling of its own.
long idleTicks(int ms)
{
    const auto ticks = [] {
        QFile stat(QStringLiteral("/proc/self/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return -1L;
        const QByteArray line = stat.readAll();
        // After the command's name in parentheses: utime and stime are the 12th and 13th fields.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.value(11).toLong() + fields.value(12).toLong();
    };
    const long before = ticks();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    const long after = ticks();
    return before < 0 || after < 0 ? -1 : after - before;
}

bool soundServerRuns()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("--server=") + soundServer(), QStringLiteral("info")});
    return pactl.waitForFinished() && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}

// The loudness (root mean square, full scale 1) of `ms` of what the sound server plays,
// from half a second after the recording starts (what the server mixed before that may
// still come first); -1 if nothing could be recorded. The monitor can take two seconds to
// deliver its first samples, so the recording is measured in samples, not by the clock.
// The recorder takes its samples 100 ms at a time. At 20 ms it put PipeWire's graph on a short
// period, and SDL 2.26's pipewire driver (Debian 12's) then stopped mixing for as long as it
// recorded: an SDL fault that a player meets only beside a low-latency program, not what the
// sound tests measure.
double recordedLoudness(int ms)
{
    constexpr qsizetype BytesPerSecond = 44100 * 2 * 2;
    QProcess recorder;
    recorder.start(QStringLiteral("parec"), {QStringLiteral("--server=") + soundServer(), QStringLiteral("--device=zurbaty.monitor"),
                                             QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                             QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                                             QStringLiteral("--latency-msec=100")});
    if (!recorder.waitForStarted())
        return -1;
    const qsizetype skipped = BytesPerSecond / 2;
    const qsizetype wanted = skipped + BytesPerSecond * ms / 1000;
    QByteArray bytes;
    const bool complete = QTest::qWaitFor([&] {
        bytes += recorder.readAllStandardOutput();
        return bytes.size() >= wanted;
    }, 10000 + ms);
    recorder.kill();
    recorder.waitForFinished();
    if (!complete) {
        qWarning("recorded %lld of %lld bytes: %s", qlonglong(bytes.size()), qlonglong(wanted),
                 recorder.readAllStandardError().constData());
        return -1;
    }
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData() + skipped);
    const qsizetype count = (wanted - skipped) / 2;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(count)) / 32768;
}

constexpr double Audible = 0.02; // the tracks play at about 0.09
constexpr double Silent = 0.001;
// Clock ticks (10 ms) that 10 s between games may cost. Under AddressSanitizer every wake-up
// of the libraries' threads costs two or three times as much.
#if defined(__SANITIZE_ADDRESS__)
constexpr long IdleTicksAllowed = 5;
#else
constexpr long IdleTicksAllowed = 2;
#endif

} // namespace

class TestDesktop : public GuiTest {
    Q_OBJECT

    X11Keyboard keyboard;
    QString soundServerWanted = QStringLiteral("pulseaudio");

    // The sound server of the desktop: started afresh if another one runs.
    void useSoundServer(const QString &sound)
    {
        soundServerWanted = sound;
        if (runningSoundServer() != sound || !soundServerRuns()) {
            QVERIFY(runDesktop(QStringLiteral("sound-stop")));
            QVERIFY(runDesktop(QStringLiteral("sound-start"), sound));
        }
    }

    void endGame()
    {
        if (shown(fmMain->bMakeStep))
            QTest::mouseClick(fmMain->bMakeStep, Qt::LeftButton);
        cutHeapTo(1);
        QTest::mouseClick(fmMain->b1, Qt::LeftButton);
        QVERIFY(watcher->texts().contains(QStringLiteral("Человек выиграл!")));
    }

    // After the end of a game, its output goes with a short delay.
    static void waitForTheOutputToClose() { QTRY_VERIFY_WITH_TIMEOUT(soundStreams().isEmpty(), 5000); }

    void audibleThenSilentAfterTheEnd()
    {
        start();
        newGame();
        const double first = recordedLoudness(1000);
        newGame();
        const double second = recordedLoudness(1000);
        endGame();
        QTest::qWait(300);
        const double after = recordedLoudness(1000);
        qInfo("%s: first game %.3f, second game %.3f, after the end %.5f", QTest::currentDataTag(), first, second, after);
        QVERIFY(first > Audible);
        QVERIFY(second > Audible);
        QVERIFY(after >= 0 && after < Silent);
    }

    void absentThenPresent()
    {
        QVERIFY(runDesktop(QStringLiteral("sound-stop")));
        start();
        newGame();
        QCOMPARE(watcher->boxes.size(), 1);
        const SeenBox box = watcher->boxes.first();
        qInfo("%s: without a sound server: \"%s\"", QTest::currentDataTag(), qPrintable(box.text));
        QVERIFY(!box.text.isEmpty());
        QVERIFY(box.text != QStringLiteral("Unknown error code."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        verifyLook(Look::Idle);

        QVERIFY(runDesktop(QStringLiteral("sound-start"), soundServerWanted));
        activateMain();
        press('n');
        QTRY_VERIFY(shown(fmMain->gbPole));
        QCOMPARE(watcher->texts(), QStringList{box.text});
        verifyLook(Look::HumansTurn);
        const double loudness = recordedLoudness(1000);
        qInfo("%s: once a server runs: %.3f", QTest::currentDataTag(), loudness);
        QVERIFY(loudness > Audible);
    }

    void restartedBetweenGames()
    {
        start();
        newGame();
        const double before = recordedLoudness(1000);
        endGame();
        waitForTheOutputToClose();
        QVERIFY(runDesktop(QStringLiteral("sound-stop")));
        QVERIFY(runDesktop(QStringLiteral("sound-start"), soundServerWanted));
        activateMain();
        newGame();
        const double after = recordedLoudness(1000);
        qInfo("%s: before the restart %.3f, the next game after it %.3f", QTest::currentDataTag(), before, after);
        QCOMPARE(watcher->texts(), QStringList{"Человек выиграл!"});
        QVERIFY(before > Audible);
        QVERIFY(after > Audible);
    }

    // The output of the running game went with the old server: the next game opens a new one.
    void restartedDuringAGame()
    {
        start();
        newGame();
        const double before = recordedLoudness(1000);
        QVERIFY(runDesktop(QStringLiteral("sound-stop")));
        QVERIFY(runDesktop(QStringLiteral("sound-start"), soundServerWanted));
        activateMain();
        newGame();
        const double after = recordedLoudness(1000);
        qInfo("%s: before the restart %.3f, a new game during the game after it %.3f", QTest::currentDataTag(),
              before, after);
        QCOMPARE(watcher->boxes.size(), 0);
        QVERIFY(before > Audible);
        QVERIFY(after > Audible);
    }

    // Between games the program leaves the sound server alone, so that the sound card can sleep.
    void idleBeforeAndAfterAGame()
    {
        // Without the watcher of boxes, which polls.
        const auto idleProgram = [this](int ms) {
            watcher.reset();
            const long ticks = idleTicks(ms);
            watcher = std::make_unique<ModalWatcher>();
            return ticks;
        };
        start();
        // SDL's audio starts just after the first paint, later on a loaded machine whose disk
        // cache does not hold its libraries yet: the measurement begins once that is done.
        for (int tries = 0; tries < 20 && idleProgram(500) > 0; ++tries) {
        }
        const long before = idleProgram(10000);
        const QByteArray streamsBefore = soundStreams();
        newGame();
        QVERIFY(!soundStreams().isEmpty());
        endGame();
        waitForTheOutputToClose();
        const long after = idleProgram(10000);
        qInfo("%s: CPU in 10 s idle: %ld ticks before any game, %ld after one", QTest::currentDataTag(), before, after);
        QVERIFY(streamsBefore.isEmpty());
        QVERIFY(before >= 0 && before <= IdleTicksAllowed);
        QVERIFY(after >= 0 && after <= IdleTicksAllowed);
    }

    // The sound settings list the music as the menu lists the game, by its name and icon, and
    // as a game's, by the stream's role; and by the stream's name, the game's own.
    void listedAsTheGamesMusic()
    {
        start();
        newGame();
        QHash<QString, QString> properties;
        QVERIFY2(QTest::qWaitFor([&] { return !(properties = streamProperties()).isEmpty(); }, 10000),
                 "no stream, or more than one");
        const auto property = [&](const char *name) { return properties.value(QLatin1String(name)); };
        qInfo("%s: \"%s\", icon \"%s\", role \"%s\", stream \"%s\"", QTest::currentDataTag(),
              qPrintable(property("application.name")), qPrintable(property("application.icon_name")),
              qPrintable(property("media.role")), qPrintable(property("media.name")));
        QCOMPARE(property("application.name"), QStringLiteral("Зурбаты"));
        QCOMPARE(property("application.icon_name"), QStringLiteral("zurbaty"));
        QCOMPARE(property("media.role"), QStringLiteral("game"));
        QCOMPARE(property("media.name"), QStringLiteral("Фоновая музыка"));
        endGame();
    }

    // The sound cases, each run on every sound server and SDL driver (soundOnEachServer).
    using SoundCase = void (TestDesktop::*)();
    static const QList<std::pair<const char *, SoundCase>> &soundCases()
    {
        static const QList<std::pair<const char *, SoundCase>> cases = {
            {"audible, silent after the end", &TestDesktop::audibleThenSilentAfterTheEnd},
            {"absent, then present", &TestDesktop::absentThenPresent},
            {"restarted between games", &TestDesktop::restartedBetweenGames},
            {"restarted during a game, new game before it ends", &TestDesktop::restartedDuringAGame},
            {"idle before and after a game", &TestDesktop::idleBeforeAndAfterAGame},
            {"listed as the game's music", &TestDesktop::listedAsTheGamesMusic}};
        return cases;
    }

    // The X server's keyboard as the layout table uses it: keycodes are evdev codes + 8.
    DesktopKeyboard desktopKeyboard()
    {
        return {
            [this](const KeyboardLayouts &layouts) {
                QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"),
                                           {QStringLiteral("-layout"), QLatin1String(layouts.layouts),
                                            QStringLiteral("-variant"), QLatin1String(layouts.variants)}), 0);
                keyboard.lockGroup(layouts.group);
                QTRY_COMPARE(keyboard.lockedGroup(), layouts.group);
            },
            [this](int key) { keyboard.press(key + 8); },
            [this](int key) { keyboard.pressWithControl(key + 8); },
            [this](QWidget *window) { focus(window); },
        };
    }

    void useLayouts(const char *layouts, const char *variants = "", int group = 0)
    {
        ::useLayouts(desktopKeyboard(), {layouts, layouts, variants, group});
    }

    // Keys go where the X server's input focus is, which the window manager moves there a
    // little after Qt has taken a window as active.
    void focus(QWidget *window)
    {
        QVERIFY2(giveKeyboardTo(keyboard, window),
                 qPrintable(QStringLiteral("the input focus is not on %1").arg(window->windowTitle())));
    }

    // Ctrl with the key of the US letter, in the window active now.
    void press(char letter)
    {
        QWidget *active = QApplication::activeWindow();
        QVERIFY(active);
        QVERIFY2(QTest::qWaitFor([&] { return keyboard.focusedWindow() == active->winId(); }),
                 qPrintable(QStringLiteral("the input focus is not on %1").arg(active->windowTitle())));
        keyboard.pressWithControl(keyOf(letter) + 8);
    }

    // Whether the window manager has taken the window on: it lists the windows it manages.
    static bool managed(QWidget *window)
    {
        QProcess wmctrl;
        wmctrl.start(QStringLiteral("wmctrl"), {QStringLiteral("-l")});
        if (!wmctrl.waitForFinished())
            return false;
        for (const QByteArray &line : wmctrl.readAllStandardOutput().split('\n'))
            if (line.split(' ').first().toULongLong(nullptr, 16) == window->winId())
                return true;
        return false;
    }

    // Waits until the window manager manages the window and has left its frame where it is for
    // half a second; false if that takes over ten seconds. A loaded machine can take longer
    // than any fixed wait to place a window.
    static bool placed(QWidget *window)
    {
        QElapsedTimer waited;
        waited.start();
        if (!QTest::qWaitFor([window] { return managed(window); }, 10000))
            return false;
        QRect last = window->frameGeometry();
        QElapsedTimer unchanged;
        unchanged.start();
        while (unchanged.elapsed() < 500) {
            if (waited.elapsed() > 10000)
                return false;
            QTest::qWait(50);
            if (window->frameGeometry() != last) {
                last = window->frameGeometry();
                unchanged.restart();
            }
        }
        return true;
    }

    // Closes the window as its title bar's close button does: the window manager asks it to.
    static bool closeThroughWindowManager(QWidget *window)
    {
        if (!QTest::qWaitFor([window] { return managed(window); }, 10000))
            return false;
        QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"),
                                                     QStringLiteral("0x%1").arg(window->winId(), 0, 16)});
        return QTest::qWaitFor([window] { return !window->isVisible(); }, 10000);
    }

    // A property of the window as the X server holds it, as xprop writes it out.
    static QString propertyOf(QWidget *window, const QString &property)
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()), property});
        if (!xprop.waitForFinished())
            return {};
        return QString::fromLatin1(xprop.readAllStandardOutput());
    }

    // The actions the window manager allows the window (_NET_WM_ALLOWED_ACTIONS), which are
    // the buttons openbox draws on its title bar.
    static QStringList allowedActions(QWidget *window)
    {
        // _NET_WM_ALLOWED_ACTIONS(ATOM) = _NET_WM_ACTION_MOVE, _NET_WM_ACTION_CLOSE, ...
        const QString answer = propertyOf(window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
        const int equals = answer.indexOf(QLatin1Char('='));
        if (equals < 0)
            return {};
        QStringList actions = answer.mid(equals + 1).split(QLatin1Char(','));
        for (QString &action : actions)
            action = action.trimmed();
        return actions;
    }

    // Minimised by the window manager, not only in Qt's own record.
    static bool iconic(QWidget *window)
    {
        return propertyOf(window, QStringLiteral("WM_STATE")).contains(QLatin1String("window state: Iconic"));
    }

    // Opens the window or box, runs `look` on it while it is open, and ends it.
    void lookWhileOpen(Secondary window, const std::function<void(QWidget *)> &look)
    {
        if (window != Secondary::EndOfGameBox) {
            whileModal(window, [&] { look(dialogOf(window)); });
            return;
        }
        activateMain();
        newGame();
        cutHeapTo(1);
        watcher->onBox = look;
        QTest::mouseClick(fmMain->b1, Qt::LeftButton);
        QCOMPARE(watcher->boxes.size(), 1);
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(keyboard.isOpen(), "no X display");
        QVERIFY(soundServerRuns());
    }

    void cleanup()
    {
        useLayouts("us");
        GuiTest::cleanup();
        if (!soundServerRuns())
            QVERIFY(runDesktop(QStringLiteral("sound-start"), soundServerWanted));
    }

    // Ctrl with each letter key, on each layout: exactly its command, or nothing.
    void shortcutsByKeyPlace_data() { addLayoutRows(); }

    void shortcutsByKeyPlace()
    {
        QFETCH(int, row);
        start();
        verifyShortcutRow(desktopKeyboard(), *watcher, row);
    }

    // No shortcut reaches the main window while a window or a box of the program is open.
    void shortcutsWaitForModalWindowsAndBoxes()
    {
        start();
        useLayouts("ru,us");
        focus(fmMain);
        whileModal(Secondary::Rules, [this] {
            QVERIFY(QTest::qWaitForWindowActive(fmHelp));
            KeyboardWitness witness;
            for (char key : {'n', 'i', 'v', 'p'})
                press(key);
            QVERIFY2(QTest::qWaitFor([&] { return releaseSeen(witness, 'p'); }), "the keys did not arrive");
            QCOMPARE(witness.commands, QStringList{});
            QCOMPARE(QApplication::activeModalWidget(), fmHelp);
        }, [this] { press('p'); });
        QCOMPARE(FigureCount, 0);
        QVERIFY(fmMain->isVisible());

        focus(fmMain);
        press('n');
        QTRY_VERIFY(FigureCount > 0);
        verifyEndBoxTakesNoCommand(desktopKeyboard(), *watcher);
        verifyLook(Look::Idle);
    }

    void titleBarCloseThroughTheWindowManager_data() { addSecondaryRows(); }

    void titleBarCloseThroughTheWindowManager()
    {
        QFETCH(Secondary, window);
        start();
        QDialog *const dialog = dialogOf(window);
        bool closed = false;
        QPoint place;
        whileModal(window, [&] {
            QVERIFY(placed(dialog));
            place = dialog->pos();
            if (dialog == fmSettings) {
                QTest::mouseClick(fmSettings->imKey, Qt::LeftButton);
                fmSettings->rgStep->Item(1)->click();
                fmSettings->rgFirst->Item(1)->click();
            }
            closed = closeThroughWindowManager(dialog);
        });
        QVERIFY(closed);
        // Placed by the program, above the main window, not by the window manager.
        if (dialog == fmSettings)
            QCOMPARE(place, QPoint(192, 114));
        else if (dialog == fmHelp)
            QCOMPARE(place, QPoint(274, 153));
        else // centred on the screen as the program centres it
            QCOMPARE(place, dialog->screen()->availableGeometry().center() - QPoint(dialog->width() / 2, dialog->height() / 2));
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        if (dialog == fmSettings) { // the title-bar close keeps every change
            QCOMPARE(int(FigureKind), FigureKey);
            QCOMPARE(LastMoveRule(), 1);
            QCOMPARE(FirstMover(), 1);
        }
        activateMain();
        verifyLook(Look::Idle);
    }

    // No window offers a minimise or maximise that its design lacks; each offers close.
    void onlyTheDesignedButtons_data()
    {
        QTest::addColumn<Secondary>("window");
        QTest::addColumn<bool>("minimise");
        QTest::addColumn<bool>("maximise");
        QTest::newRow("settings") << Secondary::Settings << true << true;
        QTest::newRow("rules") << Secondary::Rules << false << false;
        QTest::newRow("about") << Secondary::About << false << false;
        QTest::newRow("end of game") << Secondary::EndOfGameBox << false << false;
    }

    void onlyTheDesignedButtons()
    {
        QFETCH(Secondary, window);
        QFETCH(bool, minimise);
        QFETCH(bool, maximise);
        const QString close = QStringLiteral("_NET_WM_ACTION_CLOSE");
        const QString iconify = QStringLiteral("_NET_WM_ACTION_MINIMIZE");
        const QString zoom = QStringLiteral("_NET_WM_ACTION_MAXIMIZE_HORZ");
        start();
        QVERIFY(placed(fmMain));
        const QStringList main = allowedActions(fmMain);
        QVERIFY2(main.contains(close) && main.contains(iconify) && main.contains(zoom), qPrintable(main.join(' ')));
        QStringList actions;
        const auto look = [&](QWidget *opened) {
            QVERIFY(placed(opened));
            actions = allowedActions(opened);
        };
        lookWhileOpen(window, look);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(actions.contains(close), qPrintable(actions.join(' ')));
        // openbox's rule, whatever the window asks (client.c, 3.6: "dont let mwm hints kill any
        // buttons"); minimised, such a window takes the game down with it.
        if (!maximise && window == Secondary::Rules)
            QEXPECT_FAIL("", "openbox offers maximise on every window that can be resized", Continue);
        QCOMPARE(actions.contains(zoom), maximise);
        if (!minimise)
            QEXPECT_FAIL("", "openbox offers minimise on every normal window and dialog", Continue);
        QCOMPARE(actions.contains(iconify), minimise);
    }

    // However a modal window gets minimised, the player gets it back, with the keyboard, by
    // going to the game's main window; and then plays on.
    void minimisedWindowComesBackWithTheGame_data()
    {
        addSecondaryRows({Secondary::Settings, Secondary::Rules, Secondary::About, Secondary::EndOfGameBox});
    }

    void minimisedWindowComesBackWithTheGame()
    {
        QFETCH(Secondary, window);
        start();
        QString fault = QStringLiteral("never opened");
        const auto look = [&](QWidget *opened) {
            QVERIFY(placed(opened));
            keyboard.minimise(opened->winId());
            if (!QTest::qWaitFor([&] { return iconic(opened) && iconic(fmMain); }, 5000)) {
                fault = QStringLiteral("minimised alone");
                return;
            }
            // Qt reads the window manager's news as it comes; restored before it has, the main
            // window would never have been minimised for Qt. A player takes longer than this.
            QTest::qWait(500);
            // As the window list or Alt+Tab goes there: the window manager is asked to.
            QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-a"),
                                                         QStringLiteral("0x%1").arg(fmMain->winId(), 0, 16)});
            if (!QTest::qWaitFor([&] { return !opened->isMinimized() && opened->isVisible() && !fmMain->isMinimized(); }, 5000))
                fault = QStringLiteral("still minimised");
            else if (!QTest::qWaitFor([&] { return keyboard.focusedWindow() == opened->winId(); }, 5000))
                fault = QStringLiteral("back without the keyboard");
            else
                fault.clear();
        };
        lookWhileOpen(window, look);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        focus(fmMain);
        press('n');
        QTRY_VERIFY(FigureCount > 0);
    }

    // A mouse user sees the chosen picture's red frame whole and no other; once the keyboard
    // moves the focus, its cue appears inside the picture and the frame stays whole.
    void focusCueOnlyForTheKeyboard()
    {
        start();
        TPictureBox *const chosen = fmSettings->imMatch;
        const auto screenPixels = [](TPictureBox *picture) {
            const QPoint corner = picture->mapTo(picture->window(), QPoint(0, 0));
            return picture->screen()->grabWindow(picture->window()->winId(), corner.x(), corner.y(), picture->width(),
                                                 picture->height()).toImage();
        };
        const auto ringPixels = [](const QImage &image, int inset, int width) {
            QList<QRgb> pixels;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const int edge = std::min({x, y, image.width() - 1 - x, image.height() - 1 - y});
                    if (edge >= inset && edge < inset + width)
                        pixels << image.pixel(x, y);
                }
            return pixels;
        };
        const QRgb red = qRgb(255, 0, 0);
        const auto verifyFrames = [&](const QString &when) {
            for (TPictureBox *picture : {fmSettings->imMatch, fmSettings->imKey, fmSettings->imFlag}) {
                const QList<QRgb> ring = ringPixels(screenPixels(picture), 0, 3);
                const qsizetype reds = ring.count(red);
                qInfo("%s, %s: %lld of %lld frame pixels red", qPrintable(when),
                      qPrintable(picture->accessibleName()), qlonglong(reds), qlonglong(ring.size()));
                QCOMPARE(reds, picture == chosen ? ring.size() : 0);
            }
        };
        // The cue's dotted line lies on the first ring inside the frame.
        const auto cueShown = [&] {
            const QList<QRgb> inside = ringPixels(screenPixels(chosen), TPictureBox::FocusCueInset, 1);
            return inside.count(qRgb(0, 0, 0)) > inside.size() / 4;
        };
        bool checked = false;
        // As a click on "Установки" opens it: no key reaches the dialog.
        whileModal(Secondary::Settings, [&] {
            QVERIFY(QTest::qWaitForWindowExposed(fmSettings));
            QVERIFY(placed(fmSettings));
            // Painted: until then no frame is red. The check of the frames below judges it.
            (void)QTest::qWaitFor([&] { return ringPixels(screenPixels(chosen), 0, 3).count(red) > 0; });
            QCOMPARE(QApplication::focusWidget(), chosen); // screen readers still hear it
            verifyFrames(QStringLiteral("opened by the mouse"));
            QVERIFY(!cueShown());
            focus(fmSettings);
            // Tab goes round the dialog and back to the chosen picture.
            constexpr int TabKeycode = 23;
            for (int i = 0; i == 0 || QApplication::focusWidget() != chosen; ++i) {
                QVERIFY(i < 10);
                QWidget *const before = QApplication::focusWidget();
                keyboard.press(TabKeycode);
                QVERIFY(QTest::qWaitFor([before] { return QApplication::focusWidget() != before; }));
            }
            QVERIFY(QTest::qWaitFor(cueShown));
            verifyFrames(QStringLiteral("after Tab"));
            checked = true;
        });
        QVERIFY(checked);
    }

    // The end-of-game box is shown where a box without a parent window is, centred on the
    // screen (wider than a plain box, for its caption), and has the keyboard.
    void endOfGameBoxInItsPlaceWithTheKeyboard()
    {
        start();
        QMessageBox reference(QMessageBox::NoIcon, QStringLiteral("Завершение игры"), QStringLiteral("Человек выиграл!"),
                              QMessageBox::Ok);
        reference.setWindowModality(Qt::NonModal); // left alone by the watcher of boxes
        reference.show();
        QVERIFY(placed(&reference));
        const QRect expected = reference.geometry();
        reference.hide();
        activateMain();
        newGame();
        cutHeapTo(1);
        QRect shown;
        bool hasKeyboard = false;
        watcher->onBox = [&](QMessageBox *box) {
            QVERIFY(placed(box));
            shown = box->geometry();
            hasKeyboard = QTest::qWaitFor([&] { return QApplication::activeWindow() == box && keyboard.focusedWindow() == box->winId(); });
        };
        QTest::mouseClick(fmMain->b1, Qt::LeftButton);
        QCOMPARE(watcher->texts(), QStringList{"Человек выиграл!"});
        QVERIFY2((shown.center() - expected.center()).manhattanLength() <= 1 && shown.height() == expected.height(),
                 qPrintable(QStringLiteral("at %1,%2 %3x%4, not centred as %5,%6 %7x%8")
                                .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                                .arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height())));
        QVERIFY2(hasKeyboard, "the box does not have the keyboard");
    }

    // Every sound case on every sound server and SDL driver a desktop may have.
    void soundOnEachServer_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QByteArray>("driver"); // empty: SDL's own choice
        QTest::addColumn<int>("soundCase");     // in soundCases()
        const QList<std::tuple<const char *, const char *, const char *>> setups = {
            {"PulseAudio", "pulseaudio", "pulseaudio"},
            {"PipeWire, SDL's default driver", "pipewire", ""},
            {"PipeWire, SDL's pipewire driver", "pipewire", "pipewire"}};
        for (const auto &[name, server, driver] : setups)
            for (int soundCase = 0; soundCase < soundCases().size(); ++soundCase)
                QTest::addRow("%s: %s", name, soundCases()[soundCase].first)
                    << QString::fromLatin1(server) << QByteArray(driver) << soundCase;
    }

    void soundOnEachServer()
    {
        QFETCH(QString, server);
        QFETCH(QByteArray, driver);
        QFETCH(int, soundCase);
        useSoundServer(server);
        // Read when SDL's audio starts, which each start of the program does anew.
        if (driver.isEmpty())
            qunsetenv("SDL_AUDIODRIVER");
        else
            qputenv("SDL_AUDIODRIVER", driver);
        (this->*soundCases()[soundCase].second)();
    }
};

// The desktop fixture chooses a free display at its start and says which.
int main(int argc, char *argv[])
{
    if (!useX11Desktop(desktopState())) // its runtime folder is also PipeWire's, where SDL's driver finds it
        return 1;
    qputenv("PULSE_SERVER", soundServer().toLocal8Bit());
    QApplication application(argc, argv);
    TestDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_desktop.moc"
