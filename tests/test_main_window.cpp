// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up, the three looks, whole games through the real buttons and
// menu, the end-of-game box, the shortcuts and the standard error box.
#include "gui_fixture.h"

#include "error_box.h"
#include "modal_window.h"
#include "radio_group.h"

#include <QFontDatabase>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

// Runs the real program in-process and checks it through its widgets, the global FigureCount and
// the boxes and dialogs the watcher reports. Apart from the two tests of plain text functions, a
// test calls start(), then acts by clicks, menu actions or key events and compares what results.
// Modal windows run their own event loop inside the call that opens them, so a test hooks
// onWindow, onBox or a timer beforehand and does its checks from there. Slots ending in _data
// supply the rows for the slot of the same name. Whole games go through playGameHumanMovedLast(),
// which judges every turn against the count before it.
class TestMainWindow : public GuiTest {
    Q_OBJECT

    static void setRule(int rule) { fmSettings->rgStep->SetItemIndex(rule); }
    // With 1 the next game opens on the computer's turn, with 0 on the human's. The tests set it
    // before newGame(), which deals and picks the opening look.
    static void setFirstMover(int who) { fmSettings->rgFirst->SetItemIndex(who); }

    // Plays one whole game with the human always taking `take` (or what is left),
    // checking the look, the log and the board after every move; tells who moved last.
    bool playGameHumanMovedLast(int take)
    {
        newGame();
        // Kept because FigureCount changes with every move, while the first log line names the
        // number dealt.
        const int dealt = FigureCount;
        // The QCOMPARE and QVERIFY macros leave the enclosing function with a bare return, which a
        // function returning bool cannot have, so the checks sit in lambdas called on the spot. A
        // failed check ends just its lambda: the test is marked failed, but the loop still plays
        // on.
        [&] {
            QCOMPARE(logLines(), QStringList{QStringLiteral("На игровом поле %1 фигур.").arg(dealt)});
            verifyBoard();
        }();
        bool humanMovedLast = false;
        while (FigureCount > 0) {
            // The count and the number of log lines are taken before the click, because the click
            // changes both.
            const int before = FigureCount;
            const int lines = logLines().size();
            // The visible button tells whose turn it is: b1 stands for the human's set, and
            // otherwise bMakeStep is the one to press.
            const bool humansTurn = shown(fmMain->b1);
            if (humansTurn) {
                // Limits the move to what is left: with take 3 and 2 figures on the field k is 2,
                // so buttons[1], that is b2, is clicked. The loop condition keeps k at 1 or more.
                const int k = std::min(take, before);
                QPushButton *buttons[] = {fmMain->b1, fmMain->b2, fmMain->b3};
                QTest::mouseClick(buttons[k - 1], Qt::LeftButton);
                // The move that empties the field ends the game, and the log is cleared with it,
                // so the new line and the next look can be checked just while figures remain.
                if (FigureCount > 0) {
                    [&] {
                        QCOMPARE(logLines().size(), lines + 1);
                        QCOMPARE(logLines().last(), QStringLiteral("Ходит человек. Убирается фигур:%1. Остается фигур:%2")
                                                        .arg(k).arg(before - k));
                        verifyLook(Look::ComputersTurn);
                    }();
                }
            } else {
                QTest::mouseClick(fmMain->bMakeStep, Qt::LeftButton);
                if (FigureCount > 0) {
                    // Asks for the choice again with the count from before the click, so the
                    // expected move is not fixed in the test. This relies on ComputerChoice()
                    // giving the same answer for the same count and rule.
                    const int n = ComputerChoice(before, LastMoveRule());
                    [&] {
                        QCOMPARE(FigureCount, before - n);
                        QCOMPARE(logLines().last(), QStringLiteral("Ходит компьютер. Убирается фигур:%1. Остается фигур:%2")
                                                        .arg(n).arg(before - n));
                        verifyLook(Look::HumansTurn);
                        // A button may not offer more than the heap holds: with 2 left b2 is
                        // enabled and b3 is not, with 1 left neither is.
                        QCOMPARE(fmMain->b2->isEnabled(), FigureCount >= 2);
                        QCOMPARE(fmMain->b3->isEnabled(), FigureCount >= 3);
                    }();
                }
            }
            // Overwritten on each turn, so after the loop it names whoever emptied the field.
            humanMovedLast = humansTurn;
            verifyBoard();
        }
        return humanMovedLast;
    }

private slots:
    void applicationTitle_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // The first letter keeps its case here, while the upper case row shows a capital kept and
        // the letters after it lowered.
        QTest::newRow("plain") << "/usr/bin/zurbaty" << "zurbaty";
        QTest::newRow("upper case") << "/opt/ZURBATY" << "Zurbaty";
        QTest::newRow("with a dot") << "/games/Zurbaty.exe" << "Zurbaty";
        // The extension is everything from the first dot on: ZuRbAtY.v1.bin becomes ZuRbAtY and
        // then Zurbaty. By the same cut a name that begins with a dot leaves an empty title.
        QTest::newRow("two dots, cut at the first") << "ZuRbAtY.v1.bin" << "Zurbaty";
        QTest::newRow("no folder") << "game" << "game";
        QTest::newRow("starts with a dot") << "/x/.hidden" << "";
        QTest::newRow("cyrillic") << "/x/ЗУРБАТЫ" << "Зурбаты";
    }

    void applicationTitle()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitle(path), title);
    }

    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("letter") << "Cannot open file match.bmp" << "Cannot open file match.bmp.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("exclamation") << "Stop!" << "Stop!";
        QTest::newRow("comma") << "well," << "well,";
        QTest::newRow("space") << "gap " << "gap ";
        // The last character is compared by its code: the slash (U+002F) is one above the full
        // stop (U+002E), so a stop is added, as for letters and digits. Space, exclamation mark
        // and comma lie below it and the text stays as it is.
        QTest::newRow("slash is above the full stop") << "a/" << "a/.";
        QTest::newRow("digit") << "code 5" << "code 5.";
        QTest::newRow("cyrillic") << "Ошибка" << "Ошибка.";
    }

    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBoxText(message), shown);
    }

    void startUpShowsOnlyTheMenu()
    {
        start();
        QVERIFY(watcher->boxes.isEmpty());
        verifyLook(Look::Idle);
        QCOMPARE(fmMain->windowTitle(), QStringLiteral("Зурбаты"));
        QCOMPARE(FigureCount, 0);
        QVERIFY(!fmSettings->isVisible() && !fmHelp->isVisible());
    }

    void menu()
    {
        start();
        const QList<QAction *> menus = fmMain->mnMain->actions();
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus[0]->text(), QStringLiteral("Игра"));
        QCOMPARE(menus[1]->text(), QStringLiteral("Справка"));
        // The three lists run in parallel, so the loop below pairs action, text and shortcut by
        // index. The empty key for N7 means that it has no shortcut.
        const QList<QAction *> items = {fmMain->N3, fmMain->N4, fmMain->N5, fmMain->N6, fmMain->N7};
        const QStringList texts = {"Установки", "Новая игра", "Выход", "Правила игры", "О программе"};
        const QStringList keys = {"Ctrl+I", "Ctrl+N", "Ctrl+V", "Ctrl+P", ""};
        QCOMPARE(fmMain->N1->actions(), (QList<QAction *>{fmMain->N3, fmMain->N4, fmMain->N5}));
        QCOMPARE(fmMain->N2->actions(), (QList<QAction *>{fmMain->N6, fmMain->N7}));
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i]->text(), texts[i]);
            // PortableText keeps the key names the same on every platform and in every language,
            // so they can be compared with fixed strings.
            QCOMPARE(items[i]->shortcut().toString(QKeySequence::PortableText), keys[i]);
        }
    }

    void layoutAsDesigned()
    {
        start();
        QCOMPARE(fmMain->centralWidget()->size(), QSize(622, 384));
        QCOMPARE(fmMain->pos(), QPoint(128, 111));
        // Positions are relative to each control's parent. bMakeStep covers the place of the three
        // number buttons: it starts at 16 like b1 and is 121 wide, which ends at 137, the right
        // edge of b3 (112 + 25).
        const QList<std::pair<QWidget *, QRect>> designed = {
            {fmMain->gbPole, {8, 40, 609, 113}},     {fmMain->lbHodit, {16, 168, 66, 20}},
            {fmMain->lbHowMany, {16, 208, 177, 20}}, {fmMain->lbProtokol, {248, 168, 119, 20}},
            {fmMain->b1, {16, 232, 25, 25}},         {fmMain->b2, {64, 232, 25, 25}},
            {fmMain->b3, {112, 232, 25, 25}},        {fmMain->bMakeStep, {16, 232, 121, 25}},
            {fmMain->mmProtokol, {248, 192, 361, 185}}};
        for (const auto &[control, place] : designed)
            QCOMPARE(control->geometry(), place);
        // The labels keep their designed widths, so their texts must fit them.
        for (QLabel *label : {fmMain->lbHodit, fmMain->lbHowMany, fmMain->lbProtokol})
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
        newGame();
        QCOMPARE(fmMain->lbWho->pos(), QPoint(88, 168));
        // Unlike the labels above, this one is as wide as its current text needs, so it is checked
        // once a game has given it a name to show.
        QCOMPARE(fmMain->lbWho->width(), fmMain->lbWho->sizeHint().width());
    }

    void wholeGames_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<int>("firstMover");
        QTest::addColumn<int>("take");
        // The rows pair both rules with both first movers and vary the human's move from 1 to 3,
        // so each number button is used.
        QTest::newRow("human first, last mover wins") << 0 << 0 << 1;
        QTest::newRow("human first, last mover loses") << 1 << 0 << 3;
        QTest::newRow("computer first, last mover wins") << 0 << 1 << 2;
        QTest::newRow("computer first, last mover loses") << 1 << 1 << 1;
    }

    void wholeGames()
    {
        QFETCH(int, rule);
        QFETCH(int, firstMover);
        QFETCH(int, take);
        start();
        setRule(rule);
        setFirstMover(firstMover);

        bool seenWhileOpen = false;
        // Called while the box is open. Once it closes, the log is cleared and the field hidden,
        // so the state behind the box has to be caught here and checked later through the flag.
        watcher->onBox = [&](QMessageBox *) {
            // The final log line and the emptied field stay until the box is closed.
            seenWhileOpen = shown(fmMain->gbPole) && logLines().last().endsWith(QStringLiteral("Остается фигур:0"));
        };
        // This first game just shows who opens. It is then taken down by hand, and the boxes
        // forgotten, because playGameHumanMovedLast() deals its own game and exactly one box is
        // expected from that one.
        newGame();
        verifyLook(firstMover == 1 ? Look::ComputersTurn : Look::HumansTurn);
        ClearFigures();
        ResetGame();
        watcher->boxes.clear();

        const bool humanMovedLast = playGameHumanMovedLast(take);
        QCOMPARE(watcher->boxes.size(), 1);
        const SeenBox box = watcher->boxes.first();
        QCOMPARE(box.title, QStringLiteral("Завершение игры"));
        // Comparing the two truths covers all four cases: moving last under the first rule gives
        // true == true, and not moving last under the second gives false == false, and both are
        // wins for the human.
        const bool humanWon = humanMovedLast == (rule == LastMoverWins);
        QCOMPARE(box.text, humanWon ? QStringLiteral("Человек выиграл!") : QStringLiteral("Компьютер выиграл!"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.modality, Qt::ApplicationModal);
        QVERIFY(seenWhileOpen);
        verifyLook(Look::Idle);
        QVERIFY(logLines().isEmpty());
        QCOMPARE(FigureCount, 0);
        verifyBoard();
    }

    void winnerFollowsTheRule_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("winner");
        QTest::newRow("last mover wins") << 0 << QString("Человек выиграл!");
        QTest::newRow("last mover loses") << 1 << "Компьютер выиграл!";
    }

    // The human takes the last figures: a heap trimmed to 3 on the human's turn.
    void winnerFollowsTheRule()
    {
        QFETCH(int, rule);
        QFETCH(QString, winner);
        start();
        setRule(rule);
        newGame();
        // With exactly 3 left, one click on b3 empties the field, so the human is the last mover
        // and just the rule decides the winner.
        cutHeapTo(3);
        QTest::mouseClick(fmMain->b3, Qt::LeftButton);
        QCOMPARE(watcher->texts(), QStringList{winner});
        verifyLook(Look::Idle);
    }

    void computerLeavingOneDisablesTwoAndThree()
    {
        start();
        setRule(1);
        setFirstMover(1);
        newGame();
        // Under the rule that the last mover loses, the computer takes 1 of 2 and leaves the human
        // the last figure. That makes the count of 1 below certain.
        cutHeapTo(2);
        QTest::mouseClick(fmMain->bMakeStep, Qt::LeftButton);
        QCOMPARE(FigureCount, 1);
        verifyLook(Look::HumansTurn);
        QVERIFY(!fmMain->b2->isEnabled());
        QVERIFY(!fmMain->b3->isEnabled());
        // The two buttons were disabled by the last position, so a new deal has to enable them
        // again. It opens on the computer's turn, and isEnabled() can be read even though they are
        // not on screen.
        newGame();
        QVERIFY(fmMain->b2->isEnabled());
        QVERIFY(fmMain->b3->isEnabled());
        verifyBoard();
    }

    void newGameDuringTheComputersTurn()
    {
        start();
        setFirstMover(0);
        newGame();
        QTest::mouseClick(fmMain->b1, Qt::LeftButton);
        verifyLook(Look::ComputersTurn);
        // Replaces a game in progress: no winner is announced, and the log starts over with the
        // line for the new deal instead of growing.
        newGame();
        QVERIFY(watcher->boxes.isEmpty());
        QCOMPARE(logLines(), QStringList{QStringLiteral("На игровом поле %1 фигур.").arg(FigureCount)});
        verifyLook(Look::HumansTurn);
        verifyBoard();
    }

    // Layouts without Latin letters: Qt finds no shortcut by the letter, and the key's
    // place decides. Keys arrive as the window system sends them, with their xkb keycode.
    void shortcutsByKeyPlace_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<quint32>("keycode");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("command");
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Russian, Ctrl+Ш on the I key") << int(u'Ш') << 31u << ctrl << QString("settings");
        QTest::newRow("Russian, Ctrl+Т on the N key") << int(u'Т') << 57u << ctrl << QString("new game");
        QTest::newRow("Russian, Ctrl+М on the V key") << int(u'М') << 55u << ctrl << QString("exit");
        QTest::newRow("Russian, Ctrl+З on the P key") << int(u'З') << 33u << ctrl << QString("rules");
        QTest::newRow("phonetic, Ctrl+И on the I key") << int(u'И') << 31u << ctrl << QString("settings");
        QTest::newRow("phonetic, Ctrl+Т on the T key") << int(u'Т') << 28u << ctrl << QString("");
        QTest::newRow("phonetic, Ctrl+М on the M key") << int(u'М') << 58u << ctrl << QString("");
        QTest::newRow("Dvorak, Ctrl+C on the I key") << int(Qt::Key_C) << 31u << ctrl << QString("");
        QTest::newRow("Russian, Ctrl+Alt+Ш on the I key") << int(u'Ш') << 31u << int(ctrl | Qt::AltModifier) << QString("");
        QTest::newRow("Russian, Ш alone on the I key") << int(u'Ш') << 31u << 0 << QString("");
    }

    void shortcutsByKeyPlace()
    {
        QFETCH(int, key);
        QFETCH(quint32, keycode);
        QFETCH(int, modifiers);
        QFETCH(QString, command);
        start();
        // The log is not on screen before a game, and a hidden widget cannot hold the focus. With
        // the focus in a text field, the test also shows that the field does not keep the keys for
        // itself.
        fmMain->mmProtokol->show();
        fmMain->mmProtokol->setFocus();
        CommandWitness witness;
        QDialog *opened = nullptr;
        // Ends a dialog as soon as it opens, since its modal loop would otherwise hold up the
        // test.
        watcher->onWindow = [&](QDialog *window) {
            opened = window;
            window->done(QDialog::Accepted);
        };
        // The keycode goes into the native scan code argument, which is where the place of the key
        // is carried. The native virtual key and native modifiers stay 0.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), keycode, 0, 0, QString(QChar(char16_t(key))));
        // Sent to the window and not to a widget, so that the key takes the path of a real one,
        // through the shortcut handling and on to the focus widget.
        QCoreApplication::sendEvent(fmMain->windowHandle(), &press);
        // Rows without a command need this pause: that nothing happened can be told just after
        // events have had time to run.
        QTest::qWait(50);
        QCOMPARE(witness.commands, command.isEmpty() ? QStringList() : QStringList{command});
        QCOMPARE(opened != nullptr, command == "settings" || command == "rules");
        QCOMPARE(FigureCount > 0, command == "new game");
        QCOMPARE(fmMain->isVisible(), command != "exit");
        QVERIFY(watcher->boxes.isEmpty());
    }

    // However a secondary window is ended, it is only hidden, with the OK result: it keeps its
    // platform window for the program's life and says so to whoever waits on it.
    void secondaryWindowsEndByHiding_data()
    {
        QTest::addColumn<Secondary>("window");
        QTest::addColumn<QString>("ending");
        for (const char *ending : {"OK", "Enter", "title bar"})
            for (Secondary window : {Secondary::Settings, Secondary::About})
                QTest::addRow("%s, %s", nameOf(window), ending) << window << QString::fromLatin1(ending);
        // The rules get the title bar row alone, which makes seven rows with the six from the
        // loop.
        QTest::newRow("rules, title bar") << Secondary::Rules << "title bar";
    }

    void secondaryWindowsEndByHiding()
    {
        QFETCH(Secondary, window);
        QFETCH(QString, ending);
        start();
        QDialog *const dialog = dialogOf(window);
        QSignalSpy finished(dialog, &QDialog::finished);
        QSignalSpy accepted(dialog, &QDialog::accepted);
        // The second opening shows that the first ending left the dialog usable. The spies are
        // never cleared, so their counts must equal the number of the opening.
        for (int opening = 1; opening <= 2; ++opening) {
            bool ended = false;
            whileModal(window, [&] {
                // A failure here leaves just the lambda, with ended still false, so the check
                // after whileModal() fails as well.
                QVERIFY(dialog->windowHandle() && dialog->windowHandle()->handle());
                if (ending == "OK")
                    QTest::mouseClick(okButtonOf(dialog), Qt::LeftButton);
                else if (ending == "Enter")
                    QTest::keyClick(dialog, Qt::Key_Return);
                else
                    dialog->windowHandle()->close(); // as the desktop's close does
                ended = !dialog->isVisible();
            });
            QVERIFY2(ended, qPrintable(QStringLiteral("opening %1").arg(opening)));
            // A plain QDialog closed from its title bar reports Rejected, so this holds for that
            // row only because the program's dialogs answer with Accepted.
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
            QVERIFY2(dialog->windowHandle() && dialog->windowHandle()->handle(), "the platform window is gone");
            QCOMPARE(finished.size(), opening);
            QCOMPARE(finished.last().first().toInt(), int(QDialog::Accepted));
            QCOMPARE(accepted.size(), opening);
        }
    }

    // Qt Wayland may report a window's activation after the window has ended; activating it
    // hidden, Qt moves its focus on along the tab chain. The settings open again with the
    // focus they had when they ended, so that Enter still means OK.
    void settingsOpenAgainWithTheirFocus()
    {
        start();
        watcher->onWindow = [](QDialog *) { QTest::mouseClick(fmSettings->bbOk, Qt::LeftButton); };
        fmMain->N3->trigger();
        QCOMPARE(fmSettings->focusWidget(), fmSettings->bbOk);
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(fmSettings); // as that late activation does
        QT_WARNING_POP
        QCOMPARE(fmSettings->focusWidget(), fmSettings->bbCancel);
        activateMain();
        QWidget *focusWhenOpen = nullptr;
        bool endedByEnter = false;
        watcher->onWindow = [&](QDialog *opened) {
            focusWhenOpen = opened->focusWidget();
            QTest::keyClick(opened, Qt::Key_Return);
            endedByEnter = !opened->isVisible();
            // If Enter did not end the dialog, it is ended here, so that the test fails on its
            // check instead of hanging in the modal loop.
            if (!endedByEnter)
                opened->done(QDialog::Accepted);
        };
        fmMain->N3->trigger();
        QCOMPARE(focusWhenOpen, fmSettings->bbOk);
        QVERIFY(endedByEnter);
    }

    // The program's message boxes end by hiding too, so that a box keeps its platform window
    // until it is gone, with the OK button's result however it was ended.
    void messageBoxesEndByHiding_data()
    {
        QTest::addColumn<QString>("ending");
        for (const char *ending : {"OK", "Enter", "title bar"})
            QTest::newRow(ending) << QString::fromLatin1(ending);
    }

    void messageBoxesEndByHiding()
    {
        QFETCH(QString, ending);
        watcher.reset(); // this test ends the box itself
        start();
        TMessageBox box(QMessageBox::NoIcon, QStringLiteral("Завершение игры"), QStringLiteral("Человек выиграл!"),
                        QMessageBox::Ok);
        bool keptWhileOpen = false;
        // Queued before exec() and run by its event loop, when the box is already open. With the
        // box as context, the call is dropped if the box goes first.
        QTimer::singleShot(0, &box, [&] {
            keptWhileOpen = box.windowHandle() && box.windowHandle()->handle();
            if (ending == "OK")
                QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
            else if (ending == "Enter")
                QTest::keyClick(&box, Qt::Key_Return);
            else
                box.windowHandle()->close();
        });
        QCOMPARE(box.exec(), int(QMessageBox::Ok));
        QVERIFY(keptWhileOpen);
        QVERIFY(!box.isVisible());
        QVERIFY2(box.windowHandle()->handle(), "the platform window is gone");
    }

    // Each window and box of the program stands above the main window (a tiling desktop
    // floats it then), and is still placed where the program places it.
    void secondaryWindowsStandAboveTheMainWindow_data()
    {
        addSecondaryRows({Secondary::Settings, Secondary::Rules, Secondary::About, Secondary::EndOfGameBox,
                          Secondary::ErrorBox});
    }

    void secondaryWindowsStandAboveTheMainWindow()
    {
        QFETCH(Secondary, window);
        start();
        QWindow *parent = nullptr;
        QPoint place;
        // Dialogs report through onWindow and message boxes through onBox. Both hooks note the
        // parent while the window is open, and whichever fits the row is called.
        watcher->onWindow = [&](QDialog *opened) {
            parent = opened->windowHandle()->transientParent();
            place = opened->pos();
            opened->done(QDialog::Accepted);
        };
        watcher->onBox = [&](QMessageBox *box) { parent = box->windowHandle()->transientParent(); };
        openSecondary(window);
        QTRY_VERIFY(parent);
        QCOMPARE(parent, fmMain->windowHandle());
        if (window == Secondary::Settings)
            QCOMPARE(place, QPoint(192, 114));
        if (window == Secondary::Rules)
            QCOMPARE(place, QPoint(274, 153));
        // dialogOf() is null for the two kinds of box, and for those exactly one box must have
        // been seen.
        QCOMPARE(watcher->boxes.size(), dialogOf(window) ? 0 : 1);
    }

    // A modal window or box minimised takes the main window down with it, and comes back
    // with it.
    void minimisedWindowComesBackWithTheMainWindow_data()
    {
        addSecondaryRows({Secondary::Settings, Secondary::Rules, Secondary::About, Secondary::EndOfGameBox});
    }

    void minimisedWindowComesBackWithTheMainWindow()
    {
        QFETCH(Secondary, window);
        start();
        bool mainMinimised = false;
        bool back = false;
        const auto minimiseAndRestore = [&](QWidget *opened) {
            QVERIFY(QTest::qWaitForWindowExposed(opened)); // a player minimises what is on screen
            // The order matters: the main window must be down before it is restored, and the
            // restored main window is what has to bring the other one back. Each wait gives up
            // after 2000 ms and leaves its flag false.
            opened->showMinimized();
            mainMinimised = QTest::qWaitFor([] { return fmMain->isMinimized(); }, 2000);
            fmMain->showNormal();
            back = QTest::qWaitFor([opened] { return !opened->isMinimized() && opened->isVisible(); }, 2000);
        };
        watcher->onBox = minimiseAndRestore;
        if (dialogOf(window))
            whileModal(window, [&] { minimiseAndRestore(dialogOf(window)); });
        else
            openSecondary(window);
        // Stops waiting as soon as a box has come and gone, even if nothing was minimised, and the
        // next line then reports that case without the full timeout.
        QTRY_VERIFY(mainMinimised || watcher->boxes.size() == 1);
        QVERIFY(mainMinimised);
        QVERIFY(back);
    }

    // An error box at start-up that the desktop minimises for a moment, before the main window
    // was ever shown, takes nothing down: the main window comes up after it as always.
    void errorBoxMinimisedAtStartUp()
    {
        folder->remove("key.bmp");
        // Starts as true so that the test also fails if the box never appears and the hook never
        // runs.
        bool mainShownBehindTheBox = true;
        watcher->onBox = [&](QMessageBox *box) {
            box->showMinimized();
            QTest::qWait(50);
            mainShownBehindTheBox = fmMain->isVisible();
            box->showNormal();
        };
        start();
        QCOMPARE(watcher->texts(), QStringList{"Cannot open file key.bmp."});
        QVERIFY(!mainShownBehindTheBox);
        QVERIFY(fmMain->isVisible());
        QVERIFY(!fmMain->isMinimized());
    }

    // The end box holds its caption whole in a desktop's larger, bold title font, beside a
    // title-bar button on each side.
    void endBoxMakesRoomForItsCaption()
    {
        start();
        int width = 0;
        watcher->onBox = [&](QMessageBox *box) { width = box->width(); };
        openSecondary(Secondary::EndOfGameBox);
        QTRY_VERIFY(width > 0);
        QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        title.setBold(true);
        // Takes at least 12 points, also when the system font is given in pixels and its point
        // size is -1.
        title.setPointSizeF(std::max(title.pointSizeF(), 12.0));
        const QFontMetrics metrics(title);
        // Each side button is counted as a square of one line height. For a caption 150 pixels
        // wide in a font 20 high, the box must be at least 190 wide.
        QVERIFY2(width >= metrics.horizontalAdvance(QStringLiteral("Завершение игры")) + 2 * metrics.height(),
                 qPrintable(QString::number(width)));
    }

    void exitWhileTheLogHasFocus()
    {
        start();
        newGame();
        QTest::mouseClick(fmMain->b1, Qt::LeftButton);
        fmMain->mmProtokol->setFocus();
        QVERIFY(fmMain->mmProtokol->hasFocus());
        // Ctrl+V is also the usual key for pasting, so a text field with the focus could take it.
        // The program's exit command has to win.
        QTest::keyClick(fmMain->mmProtokol, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(!fmMain->isVisible());
        QVERIFY(watcher->boxes.isEmpty());
    }

    void exitFromTheMenu()
    {
        start();
        fmMain->N5->trigger();
        QVERIFY(!fmMain->isVisible());
    }

    // Asked to end while a window or box is open (a session's end asks so too), the program
    // ends: the application's run returns 0 and every window is gone from the screen.
    void programEndsWhateverIsOpen_data()
    {
        addSecondaryRows({Secondary::Settings, Secondary::Rules, Secondary::About, Secondary::EndOfGameBox,
                          Secondary::ErrorBox});
    }

    void programEndsWhateverIsOpen()
    {
        QFETCH(Secondary, window);
        watcher.reset(); // the quit is to end the box
        start();
        // Becomes null when the box is destroyed, which is how the end of the test tells a box
        // that is gone from one that is merely hidden.
        QPointer<QWidget> open;
        bool asked = false;
        QTimer asker;
        // Looks every 5 ms for a visible modal window and quits once. The flag stops later ticks
        // from asking again while the loops unwind.
        asker.callOnTimeout([&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (asked || !modal || !modal->isVisible())
                return;
            open = modal;
            asked = true;
            QCoreApplication::quit();
        });
        asker.start(5);
        // Opened from inside the application's loop, so that quit() has to end both the window's
        // own loop and the outer one.
        QTimer::singleShot(0, fmMain, [&] { openSecondary(window); });
        QTimer refused; // and goes with the test, so that no later loop is ended
        refused.setSingleShot(true);
        // If the quit is not obeyed within 5 seconds, the run ends with 1, and the comparison with
        // 0 fails instead of the test hanging.
        refused.callOnTimeout([] { QCoreApplication::exit(1); });
        refused.start(5000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(asked);
        if (dialogOf(window))
            QVERIFY(!dialogOf(window)->isVisible());
        else
            QVERIFY2(!open, "the box is still there"); // a box goes at the end of its run
        QVERIFY(!fmMain->isVisible());
    }

    void handlerErrorShowsTheBoxAndTheProgramGoesOn()
    {
        // With the track missing, newGame() fails partway: after dealing, but before the field is
        // shown and the first log line written.
        folder->remove("scorpions.mp3");
        start();
        newGame();
        QCOMPARE(watcher->boxes.size(), 1);
        const SeenBox box = watcher->boxes.first();
        QCOMPARE(box.title, ApplicationTitle(QCoreApplication::applicationFilePath()));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(!box.text.isEmpty());
        // The new game stops with its figures dealt on the hidden field and no log line.
        verifyLook(Look::Idle);
        QVERIFY(logLines().isEmpty());
        QVERIFY(FigureCount >= 10);
        verifyBoard();

        // With the track back, the next game must play normally, which shows that the failed one
        // left nothing behind that blocks it.
        folder->restore("scorpions.mp3");
        verifyNextGamePlays();
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
