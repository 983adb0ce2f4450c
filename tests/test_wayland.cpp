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
#include <QPointer>
#include <QProcess>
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
    QSize size; // of its content, without sway's title bar and border
};

void findWindow(const QJsonObject &node, const QString &title, bool floating, SwayWindow &result)
{
    if (node.value(QLatin1String("name")).toString() == title
        && node.value(QLatin1String("pid")).toInteger() == QCoreApplication::applicationPid()) {
        const QJsonObject content = node.value(QLatin1String("window_rect")).toObject();
        result = {true, floating, QSize(content.value(QLatin1String("width")).toInt(), content.value(QLatin1String("height")).toInt())};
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

} // namespace

// Whether a key's release (by xkb keycode) has reached the window.
class KeyReleaseSeen : public QObject {
public:
    KeyReleaseSeen(QWindow *window, quint32 keycode) : m_window(window), m_keycode(keycode)
    {
        qApp->installEventFilter(this);
    }

    bool seen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::KeyRelease
            && static_cast<QKeyEvent *>(event)->nativeScanCode() == m_keycode)
            seen = true;
        return false;
    }

private:
    QWindow *m_window;
    quint32 m_keycode;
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

    void pressWithControl(char letter)
    {
        for (const auto &[usLetter, key] : letterKeys())
            if (usLetter == letter)
                keyboard.pressWithControl(key, group);
    }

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

private slots:
    void initTestCase()
    {
        QVERIFY2(keyboard.isOpen(), "no virtual keyboard on $WAYLAND_DISPLAY");
        qInfo("platform %s", qPrintable(QGuiApplication::platformName()));
    }

    void cleanup()
    {
        // Qt 6.8's xdg-shell, activating a window it shows, takes the focus window's
        // platform window unchecked, and once crashed on a null one after the compositor had
        // closed a window (under AddressSanitizer): the probe is shown from the main window.
        if (fmMain && fmMain->isVisible())
            focus(fmMain);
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
        cutHeapTo(1);
        int heapWhileBoxOpen = -1;
        watcher->onBox = [&](QMessageBox *box) {
            focus(box);
            KeyboardWitness witness;
            pressWithControl('n');
            QVERIFY2(QTest::qWaitFor([&] { return releaseSeen(witness, 'n'); }), "Ctrl+N did not arrive");
            heapWhileBoxOpen = witness.commands.isEmpty() ? FigureCount : -1;
        };
        QTest::mouseClick(fmMain->b1, Qt::LeftButton);
        QCOMPARE(watcher->texts(), QStringList{"Человек выиграл!"});
        QCOMPARE(heapWhileBoxOpen, 0);
        verifyLook(Look::Idle);
    }

    // Closed by the compositor, as its close command or a title-bar button does.
    void closedByTheCompositor_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *window : {"settings", "rules", "about"})
            QTest::newRow(window) << QString::fromLatin1(window);
    }

    void closedByTheCompositor()
    {
        QFETCH(QString, window);
        startOnSway();
        QAction *const command = window == "settings" ? fmMain->N3 : window == "rules" ? fmMain->N6 : fmMain->N7;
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
        command->trigger();
        QTRY_VERIFY(seen);
        QVERIFY(closed);
        QCOMPARE(seen->result(), int(QDialog::Accepted));
    }

    // A tiling compositor floats a window that stands above another, at its own size.
    void secondaryWindowsFloatAtTheirSize_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("size"); // empty: a box's own
        QTest::newRow("settings") << "settings" << QSize(536, 255);
        QTest::newRow("rules") << "rules" << QSize(294, 255);
        QTest::newRow("about") << "about" << QSize(298, 213);
        QTest::newRow("end of game") << "end of game" << QSize();
        QTest::newRow("error") << "error" << QSize();
    }

    void secondaryWindowsFloatAtTheirSize()
    {
        if (!native())
            QSKIP("X11 programs are floated by their window types");
        QFETCH(QString, window);
        QFETCH(QSize, size);
        if (window == "error")
            folder->remove("scorpions.mp3");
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
            QProcess::execute(QStringLiteral("grim"), {waylandState() + QStringLiteral("/%1.png").arg(window)});
        };
        watcher->onWindow = [&](QDialog *opened) {
            look(opened);
            opened->done(QDialog::Accepted);
        };
        watcher->onBox = [&](QMessageBox *box) { look(box); };
        if (window == "settings")
            fmMain->N3->trigger();
        else if (window == "rules")
            fmMain->N6->trigger();
        else if (window == "about")
            fmMain->N7->trigger();
        else {
            newGameByKeyboard();
            if (window == "end of game") {
                cutHeapTo(1);
                QTest::mouseClick(fmMain->b1, Qt::LeftButton);
            }
        }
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
    const QByteArray runtime = waylandState().toLocal8Bit() + "/runtime-" + qgetenv("QT_QPA_PLATFORM");
    QDir().mkpath(QString::fromLocal8Bit(runtime));
    QFile::setPermissions(QString::fromLocal8Bit(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime);
    keepHomeIn(waylandState());
    QApplication application(argc, argv);
    TestWayland test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_wayland.moc"
