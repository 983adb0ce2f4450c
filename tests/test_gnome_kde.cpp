// SPDX-License-Identifier: GPL-3.0-or-later
// The program on the desktops most players run, GNOME Shell and KDE Plasma's KWin, each a
// Wayland session with Xwayland beside it (tests/desktop/gnome.sh and kde.sh, started by
// CTest). The program chooses its platform as it does for a player there: on KDE natively
// with Qt 6.8 and later, else through Xwayland. The test sees the windows as the desktop
// shows them, and types and clicks through the desktop.
#include "gui_fixture.h"

#include "desktop/fixture_state.h"
#include "desktop/session_desktop.h"
#include "desktop/shortcut_table.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QWindow>

namespace {

constexpr int LeftControl = 29, LeftShift = 42, Enter = 28, Space = 57, Tab = 15, KeypadEnter = 96, Left = 105,
              Right = 106;

QString sessionState() { return QString::fromLocal8Bit(qgetenv("ZURBATY_SESSION_STATE")); }

// The title-bar buttons that each window's design gives it, besides close.
struct DesignedButtons {
    Secondary window;
    bool minimise;
    bool maximise;
};

// The titles of the windows that the desktop minimised while this lives, as Qt learns of it.
class MinimisedWindows : public QObject {
public:
    MinimisedWindows() { qApp->installEventFilter(this); }

    QStringList titles;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
            const auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && widget->isMinimized())
                titles << widget->windowTitle();
        }
        return false;
    }
};

} // namespace

class TestGnomeKde : public GuiTest {
    Q_OBJECT

    std::unique_ptr<SessionDesktop> desktop = SessionDesktop::open(sessionState());
    int group = 0; // the active layout

    void press(int key)
    {
        desktop->key(key, true);
        desktop->key(key, false);
    }

    void pressWithControl(int key)
    {
        desktop->key(LeftControl, true);
        press(key);
        desktop->key(LeftControl, false);
    }

    DesktopKeyboard desktopKeyboard()
    {
        return {
            [this](const KeyboardLayouts &layouts) {
                QVERIFY(desktop->setLayouts(layouts.layouts, layouts.variants, layouts.group));
            },
            [this](int key) { press(key); },
            [this](int key) { pressWithControl(key); },
            [this](QWidget *window) { focus(window); },
        };
    }

    // The window as the desktop shows it, once it does.
    ShownWindow shownWindow(const QWidget *window)
    {
        ShownWindow shown;
        static_cast<void>(QTest::qWaitFor([&] {
            shown = desktop->window(window->windowTitle());
            return shown.found && !shown.frame.isEmpty();
        }, 10000)); // the caller sees whether it was found
        return shown;
    }

    bool hasKeyboard(QWidget *window, int milliseconds = 1000)
    {
        return keyboardOn(window, [this] { press(LeftShift); }, milliseconds);
    }

    bool keepsKeyboard(QWidget *window, int milliseconds)
    {
        return keyboardStaysOn(window, [this] { press(LeftShift); }, milliseconds);
    }

    // The keyboard given to the window as a person gives it, by choosing the window.
    void focus(QWidget *window)
    {
        const bool focused = QTest::qWaitFor([&] {
            return desktop->activate(window->windowTitle()) && hasKeyboard(window, 500);
        }, 10000);
        QVERIFY2(focused, qPrintable(QStringLiteral("the keyboard is not on %1 but on %2")
                                         .arg(window->windowTitle(),
                                              QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->title()
                                                                             : QStringLiteral("no window of the program"))));
    }

    void startOnTheDesktop()
    {
        FigureKind = FigureMatch;
        CreateForms();
        fmMain->show();
        focus(fmMain);
    }

    // A point of the main window's content that the window does not cover, as the desktop
    // places them: a Wayland program does not know where its windows are.
    QPoint uncoveredPointOfMainWindow(const QRect &covered)
    {
        const ShownWindow shown = shownWindow(fmMain);
        const QRect main = shown.frame.adjusted(8, shown.titleBar + 8, -8, -8);
        for (const QPoint point : {main.bottomLeft(), main.bottomRight(), main.topLeft(), main.topRight()})
            if (!covered.contains(point))
                return point;
        return {};
    }

    static bool throughX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

    void screenshot(const QString &name)
    {
        QTest::qWait(300); // for the desktop to draw what it was last told
        desktop->screenshot(sessionState() + QStringLiteral("/%1-%2.png").arg(desktop->name(), QString(name).replace(QLatin1Char(' '), QLatin1Char('-'))));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(desktop, "no desktop session: run through CTest, which starts tests/desktop/gnome.sh or kde.sh");
        qInfo("%s, the program on %s", qPrintable(desktop->name()), qPrintable(QGuiApplication::platformName()));
    }

    void cleanup()
    {
        desktop->setLayouts("us", "", 0);
        GuiTest::cleanup();
    }

    // Ctrl with each letter key on a Latin and on a Cyrillic layout: exactly its command, or nothing.
    void shortcutsByKeyPlace_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < shortcutLayouts().size(); ++row)
            if (qstrcmp(shortcutLayouts()[row].name, "us") == 0 || qstrcmp(shortcutLayouts()[row].name, "ru") == 0)
                QTest::newRow(shortcutLayouts()[row].name) << row;
    }

    void shortcutsByKeyPlace()
    {
        QFETCH(int, row);
        startOnTheDesktop();
        verifyShortcutRow(desktopKeyboard(), *watcher, row);
    }

    // The end of a game played by keyboard: the box takes no command, and Enter ends it.
    void endOfGameBoxByKeyboard()
    {
        startOnTheDesktop();
        pressWithControl(keyOf('n'));
        QTRY_VERIFY(FigureCount > 0);
        verifyEndBoxTakesNoCommand(desktopKeyboard(), *watcher);
        verifyLook(Look::Idle);

        pressWithControl(keyOf('n'));
        QTRY_VERIFY(FigureCount > 0);
        cutHeapTo(1);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(fmMain->b1));
        bool endedByEnter = false;
        watcher->onBox = [&](QMessageBox *box) {
            QVERIFY2(hasKeyboard(box, 5000), "the box does not have the keyboard");
            press(Enter);
            endedByEnter = QTest::qWaitFor([box] { return !box->isVisible(); }, 5000);
        };
        press(Space); // on "1": the human takes the last figure
        QTRY_COMPARE(watcher->boxes.size(), 2);
        QVERIFY(endedByEnter);
        verifyLook(Look::Idle);
    }

    // The settings opened by keyboard and closed by Enter wherever the arrows or Tab put the
    // focus, under the platform theme the desktop's session gives the program.
    void settingsClosedByEnter_data()
    {
        QTest::addColumn<int>("move");
        QTest::addColumn<int>("enter");
        QTest::addColumn<QByteArray>("focused"); // the accessible name or text of the focused control
        QTest::newRow("Right, Enter") << Right << Enter << QByteArray("Ключи");
        QTest::newRow("Tab, Enter") << Tab << Enter << QByteArray("выигрывает");
        QTest::newRow("Left, keypad Enter") << Left << KeypadEnter << QByteArray("Флажки");
    }

    void settingsClosedByEnter()
    {
        QFETCH(int, move);
        QFETCH(int, enter);
        QFETCH(QByteArray, focused);
        startOnTheDesktop();
        const auto focusedControl = [] {
            QWidget *widget = QApplication::focusWidget();
            if (auto *button = qobject_cast<QAbstractButton *>(widget))
                return button->text();
            return widget ? widget->accessibleName() : QString();
        };
        bool closed = false;
        watcher->onWindow = [&](QDialog *opened) {
            QCOMPARE(opened, fmSettings);
            QVERIFY2(hasKeyboard(fmSettings, 5000), "the settings do not have the keyboard");
            press(move);
            QTRY_COMPARE(focusedControl(), QString::fromUtf8(focused));
            press(enter);
            closed = QTest::qWaitFor([] { return !fmSettings->isVisible(); }, 2000);
            if (!closed)
                fmSettings->done(QDialog::Accepted);
        };
        pressWithControl(keyOf('i'));
        QTRY_VERIFY(!watcher->onWindow);
        QTRY_VERIFY(!fmSettings->isVisible());
        QVERIFY2(closed, "Enter left the settings open");
        QCOMPARE(int(FigureKind), FigureMatch);
    }

    // An error box at start-up, ended by Enter, leaves the main window shown, not minimised,
    // with the keyboard; the game then plays. While a box stands, the main window is not shown
    // at all: it comes after the boxes.
    void errorBoxesAtStartUp_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<int>("boxes");
        QTest::newRow("key.bmp") << QStringList{"key.bmp"} << 1;
        QTest::newRow("flag.bmp") << QStringList{"flag.bmp"} << 1;
        QTest::newRow("help.txt") << QStringList{"help.txt"} << 1;
        QTest::newRow("empty folder") << QStringList{"match.bmp", "key.bmp", "flag.bmp", "help.txt", "scorpions.mp3",
                                                     "roxette.mp3", "kiss.mp3"} << 2;
    }

    void errorBoxesAtStartUp()
    {
        QFETCH(QStringList, missing);
        QFETCH(int, boxes);
        for (const QString &name : missing)
            folder->remove(name);
        QStringList faults;
        const MinimisedWindows minimised;
        watcher->onBox = [&](QMessageBox *box) {
            if (!hasKeyboard(box, 5000))
                faults << box->text() + QStringLiteral(": the box does not have the keyboard");
            const ShownWindow main = desktop->window(fmMain->windowTitle());
            if (main.found)
                faults << box->text() + QStringLiteral(": the main window shown behind it, minimised %1").arg(main.minimised);
            press(Enter);
            if (!QTest::qWaitFor([box] { return !box->isVisible(); }, 5000))
                faults << box->text() + QStringLiteral(": Enter did not end it");
        };
        startOnTheDesktop();
        // What the desktop did, for a fault's reader: mutter 48 has reported a box at start-up
        // minimised for a moment while it mapped it, which once took the game down.
        qInfo("%s: windows reported minimised during start-up: %s", QTest::currentDataTag(),
              minimised.titles.isEmpty() ? "none" : qPrintable(minimised.titles.join(QStringLiteral(", "))));
        QCOMPARE(watcher->boxes.size(), boxes);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        // A player who looks for a second or so sees the window stay.
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < 1500) {
            const ShownWindow main = desktop->window(fmMain->windowTitle());
            QVERIFY2(main.found && !main.minimised, main.found ? "the main window minimised" : "no main window");
            QTest::qWait(100);
        }
        for (const QString &name : missing)
            folder->restore(name);
        pressWithControl(keyOf('n'));
        QTRY_VERIFY(FigureCount > 0);
        QCOMPARE(watcher->boxes.size(), boxes);
    }

    // Clicks on the blocked main window while a secondary window is open, as an impatient player
    // makes them, never take the game down: the main window stays shown, the window open over it.
    void clicksOnTheBlockedMainWindow_data() { addSecondaryRows(); }

    void clicksOnTheBlockedMainWindow()
    {
        QFETCH(Secondary, window);
        startOnTheDesktop();
        QStringList faults;
        bool looked = false;
        lookWhileOpenedByMouse(window, [&](QWidget *opened) {
            const ShownWindow shown = shownWindow(opened);
            for (int click = 1; click <= 6 && faults.isEmpty(); ++click) {
                desktop->click(uncoveredPointOfMainWindow(shown.frame));
                QElapsedTimer watched;
                watched.start();
                while (watched.elapsed() < 700 && faults.isEmpty()) {
                    const ShownWindow main = desktop->window(fmMain->windowTitle());
                    const ShownWindow now = desktop->window(opened->windowTitle());
                    if (!main.found || main.minimised)
                        faults << QStringLiteral("click %1: the main window minimised").arg(click);
                    else if (!now.found || now.minimised)
                        faults << QStringLiteral("click %1: the window minimised").arg(click);
                    QTest::qWait(100);
                }
            }
            looked = true;
        });
        QTRY_VERIFY(looked);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // Every window of the game is shown as the menu entry's, with its name: one entry for the game.
    void windowsBelongToTheMenuEntry_data()
    {
        addSecondaryRows({Secondary::Settings, Secondary::Rules, Secondary::About, Secondary::EndOfGameBox,
                          Secondary::ErrorBox});
    }

    void windowsBelongToTheMenuEntry()
    {
        QFETCH(Secondary, window);
        const QString expected = menuEntryValue("Name");
        QCOMPARE(expected, QStringLiteral("Зурбаты"));
        startOnTheDesktop();
        QCOMPARE(shownWindow(fmMain).application, expected);
        QString application;
        QStringList applications;
        const auto look = [&](QWidget *opened) {
            application = shownWindow(opened).application;
            applications = desktop->applications();
        };
        lookWhileOpenedByMouse(window, look);
        QTRY_VERIFY(!applications.isEmpty());
        QCOMPARE(application, expected);
        QCOMPARE(applications, QStringList{expected});
    }

    // Each secondary window and box opens over the main window with the keyboard, and keeps
    // it when the player clicks the main window, which it blocks.
    void dialogsStayWithTheGame_data()
    {
        addSecondaryRows({Secondary::Settings, Secondary::Rules, Secondary::About, Secondary::EndOfGameBox,
                          Secondary::ErrorBox});
    }

    void dialogsStayWithTheGame()
    {
        QFETCH(Secondary, window);
        startOnTheDesktop();
        QStringList faults;
        QString keyboardLost;
        bool looked = false;
        const auto look = [&](QWidget *opened) {
            const ShownWindow shown = shownWindow(opened);
            const ShownWindow main = shownWindow(fmMain);
            if (!main.frame.contains(shown.frame.center()))
                faults << QStringLiteral("opened at %1,%2 %3x%4 beside the main window at %5,%6 %7x%8")
                              .arg(shown.frame.x()).arg(shown.frame.y()).arg(shown.frame.width()).arg(shown.frame.height())
                              .arg(main.frame.x()).arg(main.frame.y()).arg(main.frame.width()).arg(main.frame.height());
            if (shown.stackPosition < main.stackPosition)
                faults << QStringLiteral("opened below the main window");
            if (!hasKeyboard(opened, 5000))
                faults << QStringLiteral("opened without the keyboard");
            screenshot(QLatin1String(nameOf(window)));
            desktop->click(uncoveredPointOfMainWindow(shown.frame));
            QElapsedTimer sinceClick;
            sinceClick.start();
            if (!keepsKeyboard(opened, 1500)) {
                const qint64 lost = sinceClick.elapsed();
                keyboardLost = hasKeyboard(opened, 3000) ? QStringLiteral("lost the keyboard to the main window clicked, "
                                                                          "%1 ms after the click, back %2 ms after it")
                                                               .arg(lost).arg(sinceClick.elapsed())
                                                         : QStringLiteral("lost the keyboard to the main window clicked");
            }
            looked = true;
        };
        lookWhileOpenedByMouse(window, look);
        QTRY_VERIFY(looked);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        // Through X11, KWin (5.27 and 6.3) gives the clicked main window the keyboard, and Qt
        // hands it back to the modal window once it learns of it: a key pressed in the first
        // 300 ms after the click is lost. KWin keeps it on a modal dialog that names its main
        // window (About, the boxes); on X11 the settings and the rules are normal windows, which
        // GNOME leaves at their designed places (as dialogs it would centre them on the main
        // window). On Wayland every modal window names its main window.
        if (desktop->name() == QLatin1String("kde") && throughX11()
            && (window == Secondary::Settings || window == Secondary::Rules))
            QEXPECT_FAIL("", "KWin gives a clicked main window the keyboard while a normal modal window is open", Continue);
        QVERIFY2(keyboardLost.isEmpty(), qPrintable(keyboardLost));
    }

    // No window offers a minimise or maximise that its design lacks; each offers close.
    void onlyTheDesignedButtons_data()
    {
        QTest::addColumn<Secondary>("window");
        QTest::addColumn<bool>("minimise");
        QTest::addColumn<bool>("maximise");
        const DesignedButtons windows[] = {
            {Secondary::Settings, true, true}, {Secondary::Rules, false, false}, {Secondary::About, false, false},
            {Secondary::EndOfGameBox, false, false}, {Secondary::ErrorBox, false, false}};
        for (const DesignedButtons &designed : windows)
            QTest::newRow(nameOf(designed.window)) << designed.window << designed.minimise << designed.maximise;
    }

    void onlyTheDesignedButtons()
    {
        QFETCH(Secondary, window);
        QFETCH(bool, minimise);
        QFETCH(bool, maximise);
        startOnTheDesktop();
        const ShownWindow main = shownWindow(fmMain);
        QVERIFY(main.canMinimise && main.canMaximise && main.canClose);
        ShownWindow shown;
        const auto look = [&](QWidget *opened) { shown = shownWindow(opened); };
        lookWhileOpenedByMouse(window, look);
        QTRY_VERIFY(shown.found);
        QVERIFY(shown.canClose);
        // KWin's policy, whatever the window asks (5.27 and 6 alike, through X11 and natively);
        // minimised, such a window takes the game down with it.
        const bool kwin = desktop->name() == QLatin1String("kde");
        if (kwin && !maximise && window == Secondary::Rules)
            QEXPECT_FAIL("", "KWin offers maximise on every window that can be resized", Continue);
        QCOMPARE(shown.canMaximise, maximise);
        if (kwin && !minimise)
            QEXPECT_FAIL("", "KWin offers minimise on every normal window and dialog", Continue);
        QCOMPARE(shown.canMinimise, minimise);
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
        startOnTheDesktop();
        QStringList faults;
        bool looked = false;
        const auto look = [&](QWidget *opened) {
            QVERIFY(shownWindow(opened).found);
            QVERIFY(desktop->minimise(opened->windowTitle()));
            QTest::qWait(500);
            QVERIFY(desktop->activate(fmMain->windowTitle()));
            const bool back = QTest::qWaitFor([&] {
                const ShownWindow shown = desktop->window(opened->windowTitle());
                return shown.found && !shown.minimised && !desktop->window(fmMain->windowTitle()).minimised;
            }, 5000);
            if (!back) {
                const ShownWindow shown = desktop->window(opened->windowTitle());
                const ShownWindow main = desktop->window(fmMain->windowTitle());
                faults << QStringLiteral("still minimised (minimised %1, focused %2; the main window minimised %3, focused %4)")
                              .arg(shown.minimised).arg(shown.focused).arg(main.minimised).arg(main.focused);
            }
            else if (!hasKeyboard(opened, 5000))
                faults << QStringLiteral("back without the keyboard");
            looked = true;
        };
        lookWhileOpenedByMouse(window, look);
        QTRY_VERIFY(looked);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        focus(fmMain);
        pressWithControl(keyOf('n'));
        QTRY_VERIFY(FigureCount > 0);
    }

    // The end box is wide enough for its caption, in the desktop's title font, beside its
    // title bar's buttons.
    void endBoxShowsItsCaptionWhole()
    {
        startOnTheDesktop();
        ShownWindow shown;
        // As the desktop says, or else the frame's extents that it gave the window: read from the
        // window system each time they change, where QWidget::frameGeometry() keeps those of the
        // window's last move.
        int titleBar = 0;
        watcher->onBox = [&](QMessageBox *box) {
            static_cast<void>(QTest::qWaitFor([&] {
                shown = shownWindow(box);
                titleBar = std::max(shown.titleBar, box->windowHandle()->frameMargins().top());
                return titleBar > 0;
            }, 5000)); // once the desktop has framed the window
            screenshot(QStringLiteral("end-of-game-caption"));
        };
        openSecondary(Secondary::EndOfGameBox);
        QTRY_VERIFY(shown.found);
        QCOMPARE(shown.title, QStringLiteral("Завершение игры"));
        // Close, the ones the desktop offers besides, and on KDE Breeze's window menu on the left.
        const int buttons = 1 + shown.canMinimise + shown.canMaximise + (desktop->name() == QLatin1String("kde"));
        QVERIFY2(titleBar > 0, "no title bar");
        QVERIFY2(shown.titleWidth + buttons * titleBar <= shown.frame.width(),
                 qPrintable(QStringLiteral("a caption %1 wide and %2 buttons %3 high in a title bar %4 wide")
                                .arg(shown.titleWidth).arg(buttons).arg(titleBar).arg(shown.frame.width())));
    }
};

int main(int argc, char *argv[])
{
    const QString state = sessionState();
    if (stateLine(state, QStringLiteral("desktop")).isEmpty()) {
        std::fprintf(stderr, "no desktop session: run through CTest, which starts tests/desktop/gnome.sh or kde.sh\n");
        return 1;
    }
    // As the session gives them to a program started from its menu.
    for (const auto &[name, value] : sessionEnvironment(state))
        qputenv(name.constData(), value);
    qunsetenv("QT_QPA_PLATFORM");
    keepHomeIn(state);
    useRuntimeOf(state);
    ChoosePlatform(argc, argv);
    QApplication application(argc, argv);
    TestGnomeKde test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_gnome_kde.moc"
