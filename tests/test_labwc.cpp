// SPDX-License-Identifier: GPL-3.0-or-later
// The program on labwc, the desktop of Raspberry Pi OS (tests/desktop/labwc.sh, started by
// CTest), a stacking Wayland compositor that keeps no dialog with its main window and gives
// the keyboard to whichever window is clicked. The program runs natively there, as it chooses
// for a player. The test types on a keyboard of its own, clicks with a pointer of its own, and
// sees and handles the windows as labwc's task bar does.
#include "gui_fixture.h"

#include "desktop/fixture_state.h"
#include "desktop/shortcut_table.h"
#include "desktop/wayland_keyboard.h"
#include "desktop/wlroots_seat.h"

#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QProcess>
#include <QTimer>

namespace {

constexpr int LeftShift = 42, Enter = 28, Escape = 1, Space = 57;
constexpr int PersonsPace = 300; // ms from a click to the next key

QString labwcState() { return QString::fromLocal8Bit(qgetenv("ZURBATY_LABWC_STATE")); }

// The presses of a mouse button that reach the window.
class MousePresses : public QObject {
public:
    explicit MousePresses(QWindow *window) : m_window(window) { qApp->installEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::MouseButtonPress)
            ++count;
        return false;
    }

private:
    QWindow *m_window;
};

} // namespace

class TestLabwc : public GuiTest {
    Q_OBJECT

    WaylandKeyboard keyboard;
    WlrootsSeat seat;

    void press(int key) { keyboard.press(key, 0); }
    void pressWithControl(char letter) { keyboard.pressWithControl(keyOf(letter), 0); }

    ForeignWindow labwcWindow(const QWidget *window)
    {
        ForeignWindow found;
        static_cast<void>(QTest::qWaitFor([&] { return seat.window(window->windowTitle().toStdString(), found); }, 10000));
        return found; // the caller sees whether its title is there
    }

    bool hasKeyboard(QWidget *window, int milliseconds = 1000)
    {
        return keyboardOn(window, [this] { press(LeftShift); }, milliseconds);
    }

    // The keyboard given to the window as a person gives it, through the task bar: one click
    // on its entry, once the compositor lists it.
    void focus(QWidget *window)
    {
        const bool listed = QTest::qWaitFor([&] { return seat.activate(window->windowTitle().toStdString()); }, 10000);
        QVERIFY2(listed, qPrintable(QStringLiteral("not in the task bar: ") + window->windowTitle()));
        QVERIFY2(hasKeyboard(window, 5000), qPrintable(QStringLiteral("the keyboard is not on ") + window->windowTitle()));
    }

    void startOnLabwc()
    {
        FigureKind = FigureMatch;
        CreateForms();
        fmMain->show();
        focus(fmMain);
    }

    // A point of the main window that a window centred over it leaves uncovered: labwc puts a
    // new window in the middle of the screen, and a dialog in the middle of its main window.
    // Near the main window's lower left corner, wherever its title bar's height puts it.
    QPoint uncoveredPointOfMainWindow() const
    {
        const QSize main = fmMain->size();
        return {(seat.width() - main.width()) / 2 + 16, (seat.height() + main.height()) / 2 - 24};
    }

    void screenshot(const QString &name)
    {
        QTest::qWait(300); // for labwc to draw what it was last told
        QProcess::execute(QStringLiteral("grim"), {labwcState() + QStringLiteral("/labwc-%1.png").arg(QString(name).replace(QLatin1Char(' '), QLatin1Char('-')))});
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(keyboard.isOpen() && seat.isOpen(), "no labwc: run through CTest, which starts tests/desktop/labwc.sh");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        QVERIFY(keyboard.setLayouts("us", ""));
    }

    // Each window opens over the game with the keyboard, and keeps it when the player clicks
    // the main window, which it blocks; labwc shows each as the menu entry's.
    void dialogsKeepTheKeyboard_data()
    {
        addSecondaryRows({Secondary::Settings, Secondary::Rules, Secondary::About, Secondary::EndOfGameBox,
                          Secondary::ErrorBox});
    }

    void dialogsKeepTheKeyboard()
    {
        QFETCH(Secondary, window);
        startOnLabwc();
        QCOMPARE(QString::fromStdString(labwcWindow(fmMain).appId), QGuiApplication::desktopFileName());
        // The place is the main window's: a click there reaches it while nothing blocks it.
        const QPoint point = uncoveredPointOfMainWindow();
        {
            const MousePresses main(fmMain->windowHandle());
            seat.click(point.x(), point.y());
            QVERIFY2(QTest::qWaitFor([&] { return main.count > 0; }, 5000), "the click is not on the main window");
        }
        QStringList faults;
        QString keyboardLost;
        bool looked = false;
        lookWhileOpenedByMouse(window, [&](QWidget *opened) {
            const ForeignWindow over = labwcWindow(opened);
            if (QString::fromStdString(over.appId) != QGuiApplication::desktopFileName())
                faults << QStringLiteral("shown as \"%1\"").arg(QString::fromStdString(over.appId));
            if (!hasKeyboard(opened, 5000))
                faults << QStringLiteral("opened without the keyboard");
            screenshot(QLatin1String(nameOf(window)));
            const MousePresses onOpened(opened->windowHandle());
            QElapsedTimer sinceClick;
            qint64 lastFocusChange = -1;
            const QMetaObject::Connection focusChanges = connect(qApp, &QGuiApplication::focusWindowChanged, this,
                                                                 [&] { lastFocusChange = sinceClick.elapsed(); });
            sinceClick.start();
            seat.click(point.x(), point.y());
            // labwc 0.8 gives the clicked window the keyboard, and the program hands it back
            // at once, within the round trips that the activation takes; labwc 0.20 keeps it on
            // a dialog (xdg-dialog). Keys come at a person's pace after a click.
            QTest::qWait(PersonsPace);
            const bool kept = QGuiApplication::focusWindow() == opened->windowHandle()
                              && keyboardStaysOn(opened, [this] { press(LeftShift); }, 1500);
            disconnect(focusChanges);
            if (onOpened.count > 0)
                faults << QStringLiteral("the click meant for the main window fell on the window over it");
            else if (!kept)
                keyboardLost = QStringLiteral("lost the keyboard to the main window clicked");
            else if (lastFocusChange >= 0)
                qInfo("%s: the keyboard back on the window %lld ms after the click", QTest::currentDataTag(),
                      qlonglong(lastFocusChange));
            else
                qInfo("%s: the keyboard stayed on the window", QTest::currentDataTag());
            looked = true;
        });
        QTRY_VERIFY(looked);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        if (QLibraryInfo::version() < QVersionNumber(6, 8))
            QEXPECT_FAIL("", "Qt's Wayland platform before 6.8 cannot ask for another window's activation", Continue);
        QVERIFY2(keyboardLost.isEmpty(), qPrintable(keyboardLost));
    }

    // The settings by keyboard: Esc leaves them open, Enter closes them.
    void settingsByKeyboard()
    {
        startOnLabwc();
        bool stayedOnEscape = false;
        bool closedByEnter = false;
        watcher->onWindow = [&](QDialog *opened) {
            QVERIFY2(hasKeyboard(opened, 5000), "the settings do not have the keyboard");
            press(Escape);
            QTest::qWait(300);
            stayedOnEscape = opened->isVisible();
            press(Enter);
            closedByEnter = QTest::qWaitFor([opened] { return !opened->isVisible(); }, 2000);
            if (!closedByEnter)
                opened->done(QDialog::Accepted);
        };
        pressWithControl('i');
        QTRY_VERIFY(!watcher->onWindow);
        QTRY_VERIFY(!fmSettings->isVisible());
        QVERIFY(stayedOnEscape);
        QVERIFY(closedByEnter);
    }

    // A whole game by keys, Space on the button that the next move needs, to the end box,
    // whose caption is whole; Enter ends it and gives the keyboard back to the main window.
    void wholeGameByKeyboard()
    {
        startOnLabwc();
        pressWithControl('n');
        QTRY_VERIFY(FigureCount > 0);
        bool endedByEnter = false;
        watcher->onBox = [&](QMessageBox *box) {
            QVERIFY2(hasKeyboard(box, 5000), "the box does not have the keyboard");
            QCOMPARE(QString::fromStdString(labwcWindow(box).title), QStringLiteral("Завершение игры"));
            screenshot(QStringLiteral("end of game by keyboard"));
            press(Enter);
            endedByEnter = QTest::qWaitFor([box] { return !box->isVisible(); }, 5000);
        };
        for (int moves = 0; watcher->boxes.isEmpty() && moves < 40; ++moves) {
            const int heap = FigureCount;
            QWidget *const next = shown(fmMain->b1) ? static_cast<QWidget *>(fmMain->b1) : fmMain->bMakeStep;
            QTRY_COMPARE(QApplication::focusWidget(), next);
            press(Space);
            QTRY_VERIFY(FigureCount < heap || !watcher->boxes.isEmpty());
        }
        QCOMPARE(watcher->boxes.size(), 1);
        QVERIFY(endedByEnter);
        verifyLook(Look::Idle);
        QVERIFY2(hasKeyboard(fmMain, 5000), "the main window does not have the keyboard back");
    }

    // The settings minimised from the task bar take the game down; the game's entry in the
    // task bar brings both back, the settings with the keyboard.
    void minimisedSettingsComeBackWithTheGame()
    {
        startOnLabwc();
        QStringList faults;
        bool looked = false;
        lookWhileOpenedByMouse(Secondary::Settings, [&](QWidget *opened) {
            // The compositor lists the window a moment after Qt shows it.
            QVERIFY(QTest::qWaitFor([&] { return seat.minimise(opened->windowTitle().toStdString()); }, 5000));
            if (!QTest::qWaitFor([&] { return labwcWindow(fmMain).minimised; }, 5000))
                faults << QStringLiteral("the main window stayed");
            QVERIFY(seat.activate(fmMain->windowTitle().toStdString()));
            if (!QTest::qWaitFor([&] { return !labwcWindow(opened).minimised && !labwcWindow(fmMain).minimised; }, 5000))
                faults << QStringLiteral("not back");
            else if (!hasKeyboard(opened, 5000))
                faults << QStringLiteral("back without the keyboard");
            looked = true;
        });
        QTRY_VERIFY(looked);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // labwc offers maximise on every window (its rule: xdg-shell has no way to ask for less).
    // A window of a fixed size that it maximises goes back to its size, as designed.
    void fixedSizeWindowsStayAtTheirSize_data() { addSecondaryRows({Secondary::About, Secondary::EndOfGameBox}); }

    void fixedSizeWindowsStayAtTheirSize()
    {
        QFETCH(Secondary, window);
        startOnLabwc();
        QSize before, after;
        bool maximised = true;
        lookWhileOpenedByMouse(window, [&](QWidget *opened) {
            QVERIFY(labwcWindow(opened).title == opened->windowTitle().toStdString());
            before = opened->size();
            QVERIFY(seat.maximise(opened->windowTitle().toStdString()));
            QTest::qWait(500);
            maximised = !QTest::qWaitFor([&] { return !labwcWindow(opened).maximised && !opened->isMaximized(); }, 5000);
            after = opened->size();
            screenshot(QStringLiteral("%1 after maximise").arg(QLatin1String(nameOf(window))));
        });
        QTRY_VERIFY(!after.isEmpty());
        QVERIFY2(!maximised, "still maximised");
        QCOMPARE(after, before);
    }

    // Closed as its title bar's close button closes it, a window is only hidden, and the
    // game goes on.
    void closedByTheCompositor_data() { addSecondaryRows(); }

    void closedByTheCompositor()
    {
        QFETCH(Secondary, window);
        startOnLabwc();
        bool closed = false;
        lookWhileOpenedByMouse(window, [&](QWidget *opened) {
            QVERIFY(QTest::qWaitFor([&] { return seat.close(opened->windowTitle().toStdString()); }, 5000));
            closed = QTest::qWaitFor([opened] { return !opened->isVisible(); }, 5000);
        });
        QTRY_VERIFY(!dialogOf(window)->isVisible());
        QVERIFY2(closed, "the close did not end the window");
        focus(fmMain);
        pressWithControl('n');
        QTRY_VERIFY(FigureCount > 0);
    }

    // A session's end on a Wayland desktop closes every window of the program, as their title
    // bars' close would: with the settings open, the program's run ends.
    void endedWhenTheDesktopClosesEveryWindow()
    {
        startOnLabwc();
        watcher.reset(); // the desktop is to end the window
        QTimer::singleShot(0, fmMain, [] { fmMain->N3->trigger(); });
        QTimer::singleShot(0, fmMain, [this] {
            QVERIFY(QTest::qWaitFor([] { return fmSettings->isVisible(); }, 5000));
            QVERIFY(QTest::qWaitFor([&] { return seat.close(fmSettings->windowTitle().toStdString()); }, 5000));
            QVERIFY(seat.close(fmMain->windowTitle().toStdString()));
        });
        QTimer wentOn; // and goes with the test, so that no later loop is ended
        wentOn.setSingleShot(true);
        wentOn.callOnTimeout([] { QCoreApplication::exit(1); });
        wentOn.start(10000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!fmMain->isVisible());
    }

    void exitByKeyboard()
    {
        startOnLabwc();
        pressWithControl('v');
        QTRY_VERIFY(!fmMain->isVisible());
    }
};

int main(int argc, char *argv[])
{
    const QString state = labwcState();
    if (stateLine(state, QStringLiteral("desktop")).isEmpty()) {
        std::fprintf(stderr, "no labwc: run through CTest, which starts tests/desktop/labwc.sh\n");
        return 1;
    }
    // As the session gives them to a program started from its menu.
    for (const auto &[name, value] : sessionEnvironment(state))
        qputenv(name.constData(), value);
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    keepHomeIn(state);
    useRuntimeOf(state);
    ChoosePlatform(argc, argv);
    QApplication application(argc, argv);
    TestLabwc test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_labwc.moc"
