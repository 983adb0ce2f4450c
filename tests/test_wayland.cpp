// SPDX-License-Identifier: GPL-3.0-or-later
// The program on a native Wayland desktop (tests/desktop/wayland.sh, started by CTest):
// sway, a tiling compositor, with one virtual keyboard of the test's own whose layouts
// sway sets. The same test runs as an X11 program under sway's Xwayland as well.
#include "gui_fixture.h"

#include "desktop/fixture_state.h"
#include "desktop/shortcut_table.h"
#include "desktop/wayland_keyboard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPointer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QMenuBar>
#include <QProcess>
#include <QScopeGuard>
#include <QWindow>

namespace {

QString waylandState()
{
    return QString::fromLocal8Bit(qgetenv("ZURBATY_WAYLAND_STATE"));
}

QByteArray stateFile(const QString &name)
{
    return stateLine(waylandState(), name).toLocal8Bit();
}

// A command to sway; its answer, or an empty one when it failed.
QByteArray sway(const QStringList &arguments)
{
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"), arguments);
    if (!swaymsg.waitForFinished() || swaymsg.exitStatus() != QProcess::NormalExit || swaymsg.exitCode() != 0) {
        qWarning("swaymsg %s: %s%s", qPrintable(arguments.join(QLatin1Char(' '))), swaymsg.readAllStandardOutput().constData(),
                 swaymsg.readAllStandardError().constData());
        return {};
    }
    return swaymsg.readAllStandardOutput();
}

// Criteria that pick one of this program's windows by its title.
QString windowCriteria(const QWidget *window)
{
    return QStringLiteral("[pid=%1 title=\"^%2$\"]").arg(QCoreApplication::applicationPid()).arg(window->windowTitle());
}

struct SwayWindow {
    bool found = false;
    bool floating = false;
    bool focused = false; // has sway's keyboard
    QSize size; // of its content, without sway's title bar and border
    QString application; // a Wayland window's app id; an X11 window's class
};

void findWindow(const QJsonObject &node, const QString &title, bool floating, SwayWindow &result)
{
    if (node.value(QLatin1String("name")).toString() == title
        && node.value(QLatin1String("pid")).toInteger() == QCoreApplication::applicationPid()) {
        const QJsonObject content = node.value(QLatin1String("window_rect")).toObject();
        const QString appId = node.value(QLatin1String("app_id")).toString();
        result = {true, floating, node.value(QLatin1String("focused")).toBool(),
                  QSize(content.value(QLatin1String("width")).toInt(), content.value(QLatin1String("height")).toInt()),
                  !appId.isEmpty() ? appId
                                   : node.value(QLatin1String("window_properties")).toObject().value(QLatin1String("class")).toString()};
    }
    for (const QJsonValue child : node.value(QLatin1String("nodes")).toArray())
        findWindow(child.toObject(), title, floating, result);
    for (const QJsonValue child : node.value(QLatin1String("floating_nodes")).toArray())
        findWindow(child.toObject(), title, true, result);
}

// How sway shows the window now.
SwayWindow swayWindow(const QWidget *window)
{
    SwayWindow result;
    findWindow(QJsonDocument::fromJson(sway({QStringLiteral("-t"), QStringLiteral("get_tree")})).object(),
               window->windowTitle(), false, result);
    return result;
}

// What a desktop ties the program's windows to its menu entry by: on Wayland the entry's
// name, without ".desktop"; on X11 the window class the entry names.
QString menuEntryApplication(bool wayland)
{
    QFile entry(QStringLiteral(ZURBATY_DESKTOP_ENTRY));
    if (!entry.open(QIODevice::ReadOnly))
        return {};
    if (wayland)
        return QFileInfo(entry.fileName()).completeBaseName();
    for (const QByteArray &line : entry.readAll().split('\n'))
        if (line.startsWith("StartupWMClass="))
            return QString::fromUtf8(line.mid(qstrlen("StartupWMClass=")));
    return {};
}

} // namespace

// Ends the program's next modal window or box `delay` ms after it appears, by `end`, and
// again every 300 ms while it stays: sway may not know the window yet, or not have given it
// the keyboard. `end` says whether its try reached the window (sway knew it, and for a key
// had given it the keyboard); `delivered` counts those. It acts from a timer, since the window
// runs a nested event loop.
class ModalEnder : public QObject {
public:
    ModalEnder(int delay, std::function<bool(QWidget *, int)> end) : m_delay(delay), m_end(std::move(end))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalEnder::poll);
        m_timer.start(1);
    }

    QPointer<QWidget> opened;
    bool gone = false;
    QString gaveUp; // what had the focus, when it gave up
    int tries = 0;
    int delivered = 0;

private:
    void poll()
    {
        if (!m_since.isValid()) {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            opened = modal;
            m_since.start();
        }
        if (!opened || !opened->isVisible()) { // a box is gone with its run
            gone = true;
            m_timer.stop();
        } else if (tries == 20) {
            // Said, and ended, so that the test can go on to say so.
            const QWidget *focus = QApplication::focusWidget();
            const QWindow *focusWindow = QGuiApplication::focusWindow();
            const auto *button = qobject_cast<const QAbstractButton *>(focus);
            gaveUp = QStringLiteral("the focus on %1 \"%2\" in %3").arg(QLatin1String(focus ? focus->metaObject()->className() : "nothing"),
                button ? button->text() : focus ? focus->accessibleName() : QString(), focusWindow ? focusWindow->title() : QStringLiteral("no window"));
            static_cast<QDialog *>(opened.data())->done(QDialog::Accepted);
        } else if (m_since.elapsed() >= m_delay) {
            delivered += m_end(opened, tries);
            ++tries;
            m_delay = 300;
            m_since.restart();
        }
    }

    int m_delay;
    std::function<bool(QWidget *, int)> m_end;
    QElapsedTimer m_since;
    QTimer m_timer;
};

class TestWayland : public GuiTest {
    Q_OBJECT

    WaylandKeyboard keyboard;
    int group = 0; // the active layout

    DesktopKeyboard desktopKeyboard()
    {
        return {
            [this](const KeyboardLayouts &layouts) {
                QVERIFY(keyboard.setLayouts(layouts.layouts, layouts.variants));
                group = layouts.group;
            },
            [this](int key) { keyboard.press(key, group); },
            [this](int key) { keyboard.pressWithControl(key, group); },
            [this](QWidget *window) { focus(window); },
        };
    }

    // sway gives the keyboard to a window as a person does by clicking it.
    // Until keys reach the window: a Shift pressed there arrives. A window shown again may
    // not be sway's yet; and one that got the keyboard while a window above it was open
    // keeps it once that one closes, with Qt not told (the first key tells the program).
    void focus(QWidget *window)
    {
        constexpr int LeftShift = 42;
        KeyReleaseSeen shift(window->windowHandle(), LeftShift + 8);
        const bool focused = QTest::qWaitFor([&] {
            if (!swayWindow(window).found)
                return false;
            sway({windowCriteria(window), QStringLiteral("focus")});
            keyboard.press(LeftShift, group);
            return QTest::qWaitFor([&] { return shift.seen; }, 500);
        }, 10000);
        QVERIFY2(focused, qPrintable(QStringLiteral("the keyboard is not on %1 but on %2")
                                         .arg(window->windowTitle(),
                                              QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->title()
                                                                             : QStringLiteral("no window of the program"))));
    }

    void pressWithControl(char letter) { keyboard.pressWithControl(keyOf(letter), group); }

    static bool native() { return QGuiApplication::platformName() == QLatin1String("wayland"); }

    // Start-up as the program does it, the keyboard given to the main window by sway:
    // a Wayland program cannot take it itself.
    void startOnSway()
    {
        FigureKind = FigureMatch;
        CreateForms();
        fmMain->show();
        focus(fmMain);
    }

    void newGameByKeyboard()
    {
        focus(fmMain);
        pressWithControl('n');
        QTRY_VERIFY(FigureCount > 0);
    }

    // Opens the window by keyboard, as a player does: the settings and the rules by their
    // shortcuts, About through the menu bar, the end box by the computer's last move.
    void openByKeyboard(Secondary window)
    {
        constexpr int Space = 57, Alt = 56, Right = 106, Down = 108, Enter = 28;
        switch (window) {
        case Secondary::Settings: pressWithControl('i'); break;
        case Secondary::Rules: pressWithControl('p'); break;
        case Secondary::About:
            // Each key once the menu has taken the one before, so that how fast the menu opens
            // on a loaded machine does not decide where a key goes.
            keyboard.press(Alt, group);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(fmMain->mnMain));
            keyboard.press(Right, group);
            QTRY_COMPARE(fmMain->mnMain->activeAction(), fmMain->N2->menuAction());
            keyboard.press(Down, group);
            QTRY_VERIFY(fmMain->N2->isVisible() && fmMain->N2->activeAction() == fmMain->N6);
            keyboard.press(Down, group);
            QTRY_COMPARE(fmMain->N2->activeAction(), fmMain->N7);
            keyboard.press(Enter, group);
            break;
        default: keyboard.press(Space, group); // on "Сделать ход", the computer's last move
        }
    }

    // A try after the first gives the window the keyboard first: sway may not have yet.
    // Whether the try reached the window: the click always; Enter once sway has given the
    // window the keyboard; the compositor's close once sway knows the window.
    bool end(QWidget *opened, const QString &ending, int tried)
    {
        constexpr int Enter = 28;
        if (ending == "OK") {
            QTest::mouseClick(okButtonOf(opened), Qt::LeftButton);
            return true;
        }
        if (ending == "Enter") {
            if (tried > 0)
                focus(opened);
            const bool focused = swayWindow(opened).focused;
            keyboard.press(Enter, group);
            return focused;
        }
        const bool known = swayWindow(opened).found;
        // Quietly: until sway knows the window, it answers that nothing matches.
        QProcess swaymsg;
        swaymsg.start(QStringLiteral("swaymsg"), {windowCriteria(opened), QStringLiteral("kill")});
        swaymsg.waitForFinished();
        return known;
    }

    // After a window has gone, at a person's pace: a new game by Ctrl+N and a move by Space on
    // "1", each pressed once. A key lost fails the test.
    void goOnPlaying(const QString &where)
    {
        constexpr int Space = 57, PersonsPace = 150;
        KeyboardWitness witness;
        QTest::qWait(PersonsPace);
        pressWithControl('n');
        QVERIFY2(QTest::qWaitFor([&] { return witness.commands.contains("new game"); }, 5000),
                 qPrintable(where + QStringLiteral(": Ctrl+N lost")));
        const int heap = FigureCount;
        QTRY_VERIFY2(QApplication::focusWidget() == fmMain->b1, qPrintable(where + QStringLiteral(": the focus is not on 1")));
        QTest::qWait(PersonsPace);
        keyboard.press(Space, group);
        QVERIFY2(QTest::qWaitFor([&] { return FigureCount == heap - 1; }, 5000), qPrintable(where + QStringLiteral(": Space lost")));
        verifyLook(Look::ComputersTurn);
    }

private slots:
    void initTestCase()
    {
        // On such a Qt the game runs through the session's X11 server, here sway's Xwayland:
        // test_xwayland runs what ships.
        if (native() && QLibraryInfo::version() < QVersionNumber(6, 4, 3))
            QSKIP("with Qt before 6.4.3 the game runs through X11: Qt's Wayland platform can abort it as a window hides");
        QVERIFY2(keyboard.isOpen(), "no virtual keyboard on $WAYLAND_DISPLAY");
        qInfo("platform %s", qPrintable(QGuiApplication::platformName()));
    }

    void cleanup()
    {
        ::useLayouts(desktopKeyboard(), {"us", "us", "", 0});
        GuiTest::cleanup();
    }

    // Ctrl with each letter key, on each layout: exactly its command, or nothing.
    void shortcutsByKeyPlace_data() { addLayoutRows(); }

    void shortcutsByKeyPlace()
    {
        QFETCH(int, row);
        startOnSway();
        verifyShortcutRow(desktopKeyboard(), *watcher, row);
    }

    // With the settings open, the main window given the keyboard takes no command; once
    // the settings are closed, it takes them again.
    void keysWaitForTheSettingsThenReachTheMainWindow()
    {
        startOnSway();
        bool inertWhileOpen = false;
        watcher->onWindow = [&](QDialog *window) {
            focus(window);
            // A person clicks the main window. sway hands it the keyboard; the program may
            // hand it back to the settings.
            QVERIFY(!sway({windowCriteria(fmMain), QStringLiteral("focus")}).isEmpty());
            QTest::qWait(300);
            KeyboardWitness witness;
            for (char letter : {'n', 'i', 'v', 'p'})
                pressWithControl(letter);
            // Qt drops the keys of a window that a modal one blocks before any filter of the
            // program's sees them. sway sends the program its events in order, and each press
            // waits until sway has taken it: once a Shift pressed in the settings after them
            // has arrived, so have they.
            focus(window);
            inertWhileOpen = witness.commands.isEmpty() && FigureCount == 0 && fmMain->isVisible()
                             && QApplication::activeModalWidget() == window;
            window->done(QDialog::Accepted);
        };
        focus(fmMain);
        pressWithControl('i');
        QTRY_VERIFY(!fmSettings->isVisible() && watcher->onWindow == nullptr);
        QVERIFY(inertWhileOpen);
        // The person clicks the main window again, which sway takes as having the keyboard already.
        QVERIFY(!sway({windowCriteria(fmMain), QStringLiteral("focus")}).isEmpty());
        pressWithControl('n');
        QTRY_VERIFY(FigureCount > 0);
        verifyLook(Look::HumansTurn);
    }

    void keysWaitForTheEndOfGameBox()
    {
        startOnSway();
        newGameByKeyboard();
        verifyEndBoxTakesNoCommand(desktopKeyboard(), *watcher);
        verifyLook(Look::Idle);
    }

    // Closed by the compositor, as its close command or a title-bar button does.
    void closedByTheCompositor_data() { addSecondaryRows(); }

    void closedByTheCompositor()
    {
        QFETCH(Secondary, window);
        startOnSway();
        bool closed = false;
        QPointer<QDialog> seen;
        watcher->onWindow = [&](QDialog *opened) {
            seen = opened;
            QVERIFY(QTest::qWaitFor([opened] { return swayWindow(opened).found; }, 10000));
            QVERIFY(!sway({windowCriteria(opened), QStringLiteral("kill")}).isEmpty());
            closed = QTest::qWaitFor([opened] { return !opened->isVisible(); }, 10000);
            if (!closed)
                opened->done(QDialog::Rejected);
        };
        openSecondary(window);
        QTRY_VERIFY(seen);
        QVERIFY(closed);
        QCOMPARE(seen->result(), int(QDialog::Accepted));
    }

    // Each secondary window and the end box, opened by keyboard and ended 0-20 ms after it
    // appears (by its OK button, by Enter, by the compositor's close), round after round; after
    // each the player goes on at once: a new game and a move by keyboard. Qt Wayland learns of
    // an activation a round trip late, and a window ended so must not leave it a focus window
    // without a platform window: Qt's next activation would crash on it.
    void endedAsSoonAsOpened_data()
    {
        addSecondaryRows({Secondary::Settings, Secondary::Rules, Secondary::About, Secondary::EndOfGameBox});
    }

    void endedAsSoonAsOpened()
    {
        QFETCH(Secondary, window);
        const int rounds = qEnvironmentVariableIntValue("ZURBATY_ROUNDS") > 0 ? qEnvironmentVariableIntValue("ZURBATY_ROUNDS") : 100;
        watcher.reset(); // this test ends every window itself
        startOnSway();
        goOnPlaying(QStringLiteral("before the first round"));
        QStringList endings = {QStringLiteral("OK"), QStringLiteral("Enter"), QStringLiteral("compositor")};
        if (window == Secondary::Rules) // closed from its title bar only
            endings = {QStringLiteral("compositor")};
        QMap<QString, int> ended;
        int triedAgain = 0;
        // Any moment Qt takes a window without a platform window as its focus window, not only
        // the moments this test looks. On X11 such a focus window is harmless, and there the
        // secondary windows lose theirs with the hiding (windows/modal_window.cpp).
        QStringList staleFocusWindows;
        QString where;
        const QMetaObject::Connection focusWatch = connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
                                                           [&](QWindow *focus) {
            if (native() && focus && !focus->handle())
                staleFocusWindows << where + QStringLiteral(": ") + focus->title();
        });
        const auto stopWatching = qScopeGuard([&] { disconnect(focusWatch); });
        for (int round = 0; round < rounds; ++round) {
            const QString ending = endings[round % endings.size()];
            where = QStringLiteral("round %1, %2").arg(round).arg(ending);
            ModalEnder ender(round % 21, [&](QWidget *opened, int tried) { return end(opened, ending, tried); });
            if (window == Secondary::EndOfGameBox) {
                cutHeapTo(1);
                QTRY_VERIFY2(QApplication::focusWidget() == fmMain->bMakeStep, qPrintable(where));
            }
            openByKeyboard(window);
            QVERIFY2(QTest::qWaitFor([&] { return ender.gone; }, 10000), qPrintable(where + QStringLiteral(": still open")));
            QVERIFY2(ender.gaveUp.isEmpty(), qPrintable(where + QStringLiteral(": not ended in 20 tries, ") + ender.gaveUp));
            if (dialogOf(window) && native()) // on X11 it goes with the hiding
                QVERIFY2(ender.opened->windowHandle()->handle(), qPrintable(where + QStringLiteral(": no platform window")));
            ++ended[ending];
            triedAgain += ender.delivered > 1;
            goOnPlaying(where);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY2(staleFocusWindows.isEmpty(), qPrintable(QStringLiteral("focus windows without a platform window: ")
                                                             + staleFocusWindows.join(QStringLiteral("; "))));
        QStringList counts;
        for (auto count = ended.cbegin(); count != ended.cend(); ++count)
            counts << QStringLiteral("%1 by %2").arg(count.value()).arg(count.key());
        qInfo("%s: %d rounds, each ended 0-20 ms after it opened (%s), %d of them only at a later try that reached it",
              nameOf(window), rounds, qPrintable(counts.join(QStringLiteral(", "))), triedAgain);
        // Ended faster than a person can, a window may be gone before sway knows it or has given
        // it the keyboard: tries before that are not counted. One that reached the window and did
        // not end it is allowed in few rounds.
        QVERIFY2(triedAgain <= rounds / 20, qPrintable(QStringLiteral("%1 of %2 rounds needed a later try that reached the window")
                                                           .arg(triedAgain).arg(rounds)));
    }

    // The main window and every secondary window and box belong to the menu entry, so that the
    // desktop shows them as the game's, with its name and icon.
    void windowsBelongToTheMenuEntry_data()
    {
        addSecondaryRows({Secondary::Settings, Secondary::Rules, Secondary::About, Secondary::EndOfGameBox,
                          Secondary::ErrorBox});
    }

    void windowsBelongToTheMenuEntry()
    {
        QFETCH(Secondary, window);
        const QString expected = menuEntryApplication(native());
        QVERIFY(!expected.isEmpty());
        startOnSway();
        QCOMPARE(swayWindow(fmMain).application, expected);
        QString application;
        const auto look = [&](QWidget *opened) {
            QVERIFY(QTest::qWaitFor([&] { return swayWindow(opened).found; }, 10000));
            application = swayWindow(opened).application;
        };
        watcher->onWindow = [&](QDialog *opened) {
            look(opened);
            opened->done(QDialog::Accepted);
        };
        watcher->onBox = look;
        openSecondary(window);
        QTRY_VERIFY(!application.isEmpty());
        QCOMPARE(application, expected);
    }

    // A tiling compositor floats a window that stands above another, at its own size.
    void secondaryWindowsFloatAtTheirSize_data()
    {
        QTest::addColumn<Secondary>("window");
        QTest::addColumn<QSize>("size"); // empty: a box's own
        QList<std::pair<Secondary, QSize>> windows = {
            {Secondary::About, QSize(298, 213)}, {Secondary::EndOfGameBox, QSize()}, {Secondary::ErrorBox, QSize()}};
        // On X11 the settings and the rules are normal windows, which sway floats for their
        // modal state; but sway 1.7 reads that state of an X11 window at times only after it
        // has tiled the window (seen: one of two starts tiled). Their rows run natively, as
        // the game runs on sway: the X11 run has the dialogs, which sway floats by their type.
        if (native()) {
            windows.prepend({Secondary::Rules, QSize(294, 255)});
            windows.prepend({Secondary::Settings, QSize(536, 255)});
        }
        for (const auto &[window, size] : windows)
            QTest::newRow(nameOf(window)) << window << size;
    }

    void secondaryWindowsFloatAtTheirSize()
    {
        QFETCH(Secondary, window);
        QFETCH(QSize, size);
        startOnSway();
        SwayWindow shown;
        QSize designed = size;
        const auto look = [&](QWidget *opened) {
            QVERIFY(QTest::qWaitFor([&] {
                shown = swayWindow(opened);
                return shown.found && !shown.size.isEmpty();
            }, 10000));
            if (designed.isEmpty())
                designed = opened->size();
            QTest::qWait(500); // for sway to draw it: the screenshot is for a person to look at
            QProcess::execute(QStringLiteral("grim"), {waylandState() + QStringLiteral("/%1.png").arg(QLatin1String(nameOf(window)))});
        };
        watcher->onWindow = [&](QDialog *opened) {
            look(opened);
            opened->done(QDialog::Accepted);
        };
        watcher->onBox = [&](QMessageBox *box) { look(box); };
        openSecondary(window);
        QTRY_VERIFY(shown.found);
        QVERIFY2(shown.floating, "tiled beside the main window");
        QCOMPARE(shown.size, designed);
        QVERIFY(swayWindow(fmMain).found && !swayWindow(fmMain).floating);
    }
};

int main(int argc, char *argv[])
{
    const QByteArray socket = stateFile(QStringLiteral("wayland"));
    if (socket.isEmpty()) {
        std::fprintf(stderr, "no Wayland desktop: run through CTest, which starts tests/desktop/wayland.sh\n");
        return 1;
    }
    qputenv("WAYLAND_DISPLAY", socket);
    qputenv("SWAYSOCK", stateFile(QStringLiteral("swaysock")));
    qputenv("DISPLAY", stateFile(QStringLiteral("x11-display")));
    keepHomeIn(waylandState());
    useRuntimeOf(waylandState());
    QApplication application(argc, argv);
    TestWayland test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_wayland.moc"
