// SPDX-License-Identifier: GPL-3.0-or-later
// The program on a real desktop (tests/desktop/desktop.sh, started by CTest): an X server
// whose keyboard layouts change, a window manager, and a sound server that can stop and
// come back. Keys are pressed by their physical keycodes, windows are closed through the
// window manager, and the music is recorded from the sound server's monitor.
#include "gui_fixture.h"

#include "desktop/x11_keyboard.h"
#include "picture_box.h"
#include "radio_group.h"

#include <QPointer>
#include <QProcess>
#include <cmath>

namespace {

QString desktopState()
{
    return QString::fromLocal8Bit(qgetenv("ZURBATY_DESKTOP_STATE"));
}

QString soundServer()
{
    return QStringLiteral("unix:%1/pulse/native").arg(desktopState());
}

bool runDesktop(const QString &command)
{
    return QProcess::execute(QStringLiteral("bash"), {QString::fromLocal8Bit(qgetenv("ZURBATY_DESKTOP")), command,
                                                      desktopState()}) == 0;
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
double recordedLoudness(int ms)
{
    constexpr qsizetype BytesPerSecond = 44100 * 2 * 2;
    QProcess recorder;
    recorder.start(QStringLiteral("parec"), {QStringLiteral("--server=") + soundServer(), QStringLiteral("--device=zurbaty.monitor"),
                                             QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                             QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                                             QStringLiteral("--latency-msec=20")});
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

} // namespace

class TestDesktop : public GuiTest {
    Q_OBJECT

    X11Keyboard keyboard;
    QHash<char, int> keycodes; // the physical keys of Ctrl+I, N, V and P

    // Layouts as `setxkbmap -layout` takes them; `group` is the one locked afterwards.
    void useLayouts(const QString &layouts, int group)
    {
        QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts}), 0);
        keyboard.lockGroup(group);
        QTRY_COMPARE(keyboard.lockedGroup(), group);
        QTest::qWait(300); // for Qt to read the new keymap and state
    }

    // Keys go where the X server's input focus is, which the window manager moves there a
    // little after Qt has taken a window as active.
    void press(char letter)
    {
        const QWidget *active = QApplication::activeWindow();
        QVERIFY(active);
        QVERIFY2(QTest::qWaitFor([&] { return keyboard.focusedWindow() == active->winId(); }),
                 qPrintable(QStringLiteral("the input focus is not on %1").arg(active->windowTitle())));
        keyboard.pressWithControl(keycodes.value(letter));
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

    // Closes the window as its title bar's close button does: the window manager asks it to.
    static bool closeThroughWindowManager(QWidget *window)
    {
        if (!QTest::qWaitFor([window] { return managed(window); }, 10000))
            return false;
        QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"),
                                                     QStringLiteral("0x%1").arg(window->winId(), 0, 16)});
        return QTest::qWaitFor([window] { return !window->isVisible(); }, 10000);
    }

    // Runs `steps` while the window is open, then closes it; fails instead of hanging
    // when the window does not close.
    void whileOpen(QDialog *expected, const std::function<void()> &open, const std::function<void(QDialog *)> &steps)
    {
        QPointer<QDialog> seen;
        watcher->onWindow = [&](QDialog *window) {
            seen = window;
            steps(window);
            if (window->isVisible())
                window->done(QDialog::Rejected);
        };
        open();
        QTRY_VERIFY(seen);
        QCOMPARE(seen.data(), expected);
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(keyboard.isOpen(), "no X display");
        useLayouts(QStringLiteral("us"), 0);
        for (char letter : {'i', 'n', 'v', 'p'}) {
            keycodes[letter] = keyboard.keycodeOf(letter);
            QVERIFY(keycodes[letter] != 0);
        }
        QVERIFY(soundServerRuns());
    }

    void cleanup()
    {
        useLayouts(QStringLiteral("us"), 0);
        if (!soundServerRuns())
            QVERIFY(runDesktop(QStringLiteral("sound-start")));
        GuiTest::cleanup();
    }

    void shortcutsByPhysicalKey_data()
    {
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<int>("group");
        QTest::addColumn<char>("key");
        const QList<std::tuple<const char *, const char *, int>> setups = {
            {"us", "us", 0}, {"ru", "ru", 0}, {"ru,us", "ru,us", 0}, {"us,ru switched to ru", "us,ru", 1}};
        for (const auto &[name, layouts, group] : setups)
            for (char key : {'i', 'n', 'v', 'p'})
                QTest::addRow("%s, Ctrl+%c", name, key - 32) << QString::fromLatin1(layouts) << group << key;
    }

    void shortcutsByPhysicalKey()
    {
        QFETCH(QString, layouts);
        QFETCH(int, group);
        QFETCH(char, key);
        start();
        useLayouts(layouts, group);
        QPointer<QDialog> opened;
        watcher->onWindow = [&](QDialog *window) {
            opened = window;
            window->done(QDialog::Accepted);
        };
        press(key);
        switch (key) {
        case 'i': QTRY_VERIFY(opened == fmSettings); break;
        case 'p': QTRY_VERIFY(opened == fmHelp); break;
        case 'n':
            QTRY_VERIFY(FigureCount > 0);
            verifyLook(Look::HumansTurn);
            break;
        case 'v': QTRY_VERIFY(!fmMain->isVisible()); break;
        }
        QVERIFY(watcher->boxes.isEmpty());
    }

    // No shortcut reaches the main window while a window or a box of the program is open.
    void shortcutsWaitForModalWindowsAndBoxes()
    {
        start();
        useLayouts(QStringLiteral("ru,us"), 0);
        whileOpen(fmHelp, [this] { press('p'); }, [this](QDialog *window) {
            QVERIFY(QTest::qWaitForWindowActive(window));
            for (char key : {'n', 'i', 'v', 'p'})
                press(key);
            QTest::qWait(300);
            QCOMPARE(QApplication::activeModalWidget(), window);
        });
        QCOMPARE(FigureCount, 0);
        QVERIFY(fmMain->isVisible());

        activateMain();
        press('n');
        QTRY_VERIFY(FigureCount > 0);
        cutHeapTo(1);
        int heapWhileBoxOpen = -1;
        watcher->onBox = [&](QMessageBox *box) {
            QVERIFY(QTest::qWaitForWindowActive(box));
            press('n');
            QTest::qWait(300);
            heapWhileBoxOpen = FigureCount;
        };
        QTest::mouseClick(fmMain->b1, Qt::LeftButton);
        QCOMPARE(watcher->texts(), QStringList{"Человек выиграл!"});
        QCOMPARE(heapWhileBoxOpen, 0);
        verifyLook(Look::Idle);
    }

    void titleBarCloseThroughTheWindowManager_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("settings") << "settings";
        QTest::newRow("rules") << "rules";
        QTest::newRow("about") << "about";
    }

    void titleBarCloseThroughTheWindowManager()
    {
        QFETCH(QString, window);
        start();
        QDialog *const dialog = window == QLatin1String("settings") ? static_cast<QDialog *>(fmSettings)
                                : window == QLatin1String("rules")  ? static_cast<QDialog *>(fmHelp)
                                                                    : static_cast<QDialog *>(fmAbout);
        QAction *const command = window == QLatin1String("settings") ? fmMain->N3
                                 : window == QLatin1String("rules")  ? fmMain->N6
                                                                     : fmMain->N7;
        bool closed = false;
        whileOpen(dialog, [command] { command->trigger(); }, [&](QDialog *opened) {
            if (opened == fmSettings) {
                QTest::mouseClick(fmSettings->imKey, Qt::LeftButton);
                fmSettings->rgStep->Item(1)->click();
                fmSettings->rgFirst->Item(1)->click();
            }
            closed = closeThroughWindowManager(opened);
        });
        QVERIFY(closed);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        if (dialog == fmSettings) { // the title-bar close keeps every change
            QCOMPARE(int(FigureKind), FigureKey);
            QCOMPARE(LastMoveRule(), 1);
            QCOMPARE(FirstMover(), 1);
        }
        activateMain();
        verifyLook(Look::Idle);
    }

    void musicOnTheSoundServer()
    {
        start();
        newGame();
        const double first = recordedLoudness(1000);
        newGame();
        const double second = recordedLoudness(1000);
        cutHeapTo(1);
        QTest::mouseClick(fmMain->b1, Qt::LeftButton);
        QCOMPARE(watcher->texts(), QStringList{"Человек выиграл!"});
        QTest::qWait(300);
        const double after = recordedLoudness(1000);
        qInfo("recorded loudness (RMS): first game %.3f, second game %.3f, after the end %.5f", first, second, after);
        QVERIFY(first > Audible);
        QVERIFY(second > Audible);
        QVERIFY(after >= 0 && after < Silent);
    }

    void noSoundServerThenOne()
    {
        QVERIFY(runDesktop(QStringLiteral("sound-stop")));
        QTest::qWait(1500); // for SDL to notice an output opened by an earlier test
        start();
        newGame();
        QCOMPARE(watcher->boxes.size(), 1);
        const SeenBox box = watcher->boxes.first();
        qInfo("without a sound server: \"%s\"", qPrintable(box.text));
        QVERIFY(!box.text.isEmpty());
        QVERIFY(box.text != QStringLiteral("Unknown error code."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        verifyLook(Look::Idle);

        QVERIFY(runDesktop(QStringLiteral("sound-start")));
        activateMain();
        press('n');
        QTRY_VERIFY(shown(fmMain->gbPole));
        QCOMPARE(watcher->texts(), QStringList{box.text});
        verifyLook(Look::HumansTurn);
        const double loudness = recordedLoudness(1000);
        qInfo("once a server runs: %.3f", loudness);
        QVERIFY(loudness > Audible);
    }

    void musicReturnsAfterTheServerRestarts()
    {
        start();
        newGame();
        const double before = recordedLoudness(1000);
        QVERIFY(runDesktop(QStringLiteral("sound-stop")));
        QVERIFY(runDesktop(QStringLiteral("sound-start")));
        QTest::qWait(1000);
        newGame();
        const double after = recordedLoudness(1000);
        qInfo("recorded loudness (RMS): before the restart %.3f, the next game after it %.3f", before, after);
        QVERIFY(watcher->boxes.isEmpty());
        QVERIFY(before > Audible);
        QVERIFY(after > Audible);
    }
};

// The desktop fixture chooses a free display at its start and says which.
int main(int argc, char *argv[])
{
    QFile display(desktopState() + QStringLiteral("/display"));
    if (!display.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no desktop: run through CTest, which starts tests/desktop/desktop.sh\n");
        return 1;
    }
    qputenv("DISPLAY", display.readAll().trimmed());
    qputenv("PULSE_SERVER", soundServer().toLocal8Bit());
    QApplication application(argc, argv);
    TestDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_desktop.moc"
