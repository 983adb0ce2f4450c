// SPDX-License-Identifier: GPL-3.0-or-later
// Thousands of whole games through the real main window with random moves, settings
// changed between moves, new games in mid-play and the secondary windows opened, checking
// the board, the log and the look after every step. ZURBATY_SEED replays a run;
// ZURBATY_GAMES sets how many games to finish.
#include "gui_fixture.h"

#include "picture_box.h"
#include "radio_group.h"

#include <QRandomGenerator>

namespace {

// Supplies the seeds for the deals, apart from the generator that picks the moves. nextDealSeed
// takes no arguments, so its generator has to live outside the test class.
QRandomGenerator dealStarts;

quint64 nextDealSeed()
{
    return dealStarts.generate64();
}

// An unset variable, text that is not a whole decimal number, a negative or an overflowing one all
// give the fallback. Zero is a valid value, so ZURBATY_GAMES=0 plays no game to its end.
quint64 environmentNumber(const char *name, quint64 fallback)
{
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

} // namespace

class TestLongPlay : public GuiTest {
    Q_OBJECT

    QRandomGenerator random;
    bool humanMovedLast = false;
    // The rule is noted just before each move because changeSettings may switch it between moves;
    // the winner is judged by the rule in force when the last figures were taken.
    int ruleAtLastMove = 0;

    int below(int bound) { return int(random.bounded(bound)); }

    void verifyState()
    {
        verifyBoard();
        if (FigureCount == 0) {
            verifyLook(Look::Idle);
            QVERIFY(logLines().isEmpty());
            return;
        }
        const bool humansTurn = shown(fmMain->b1);
        verifyLook(humansTurn ? Look::HumansTurn : Look::ComputersTurn);
        // A log of one line is a fresh deal, so the buttons are checked from the first move on.
        // With two figures left, b2 must be enabled and b3 disabled.
        if (humansTurn && logLines().size() > 1) {
            QCOMPARE(fmMain->b2->isEnabled(), FigureCount >= 2);
            QCOMPARE(fmMain->b3->isEnabled(), FigureCount >= 3);
        }
    }

    void startNewGame()
    {
        const int firstMover = FirstMover();
        if (!fmMain->isActiveWindow()) // after a box: nothing re-activates it without a window manager
            activateMain();
        newGame();
        QCOMPARE(logLines(), QStringList{QStringLiteral("На игровом поле %1 фигур.").arg(FigureCount)});
        verifyLook(firstMover == 1 ? Look::ComputersTurn : Look::HumansTurn);
    }

    void changeSettings()
    {
        // Clicks go straight to the controls of the closed settings window, in the middle of a
        // game; manyGames then checks that board, log and look still agree.
        switch (below(6)) {
        case 0: QTest::mouseClick(fmSettings->imMatch, Qt::LeftButton); break;
        case 1: QTest::mouseClick(fmSettings->imKey, Qt::LeftButton); break;
        case 2: QTest::mouseClick(fmSettings->imFlag, Qt::LeftButton); break;
        case 3: fmSettings->rgStep->Item(below(2))->click(); break;
        case 4: fmSettings->rgFirst->Item(below(2))->click(); break;
        case 5: QTest::mouseClick(fmSettings->bbCancel, Qt::LeftButton); break;
        }
    }

    void openWindow()
    {
        const int which = below(3);
        // The handler has to be in place before the window opens: the window is modal, and the
        // call that opens it comes back only once it has ended.
        watcher->onWindow = [](QDialog *window) { window->close(); };
        if (which == 0)
            QTest::keyClick(fmMain, Qt::Key_P, Qt::ControlModifier);
        else if (which == 1)
            fmMain->N7->trigger();
        else
            QTest::keyClick(fmMain, Qt::Key_I, Qt::ControlModifier);
        QVERIFY(!QApplication::activeModalWidget());
        activateMain();
    }

    // Returns true when the move ended the game.
    bool move()
    {
        const int before = FigureCount;
        const qsizetype boxes = watcher->boxes.size();
        ruleAtLastMove = LastMoveRule();
        QString expected;
        if (shown(fmMain->b1)) {
            QPushButton *buttons[] = {fmMain->b1, fmMain->b2, fmMain->b3};
            const int k = 1 + below(std::min(3, before));
            QTest::mouseClick(buttons[k - 1], Qt::LeftButton);
            expected = QStringLiteral("Ходит человек. Убирается фигур:%1. Остается фигур:%2").arg(k).arg(before - k);
            humanMovedLast = true;
        } else {
            const int n = ComputerChoice(before, ruleAtLastMove);
            QTest::mouseClick(fmMain->bMakeStep, Qt::LeftButton);
            expected = QStringLiteral("Ходит компьютер. Убирается фигур:%1. Остается фигур:%2").arg(n).arg(before - n);
            humanMovedLast = false;
        }
        if (watcher->boxes.size() == boxes) {
            // QCOMPARE leaves its function with a bare return, which a bool function does not
            // allow, hence the void lambda. A failure ends only the lambda; the loop in manyGames
            // notices it through currentTestFailed().
            [&] { QCOMPARE(logLines().last(), expected); }();
            return false;
        }
        // Two equal answers mean a human win: the human moved last and the last mover wins, or the
        // computer moved last and the last mover loses.
        const bool humanWon = humanMovedLast == (ruleAtLastMove == LastMoverWins);
        [&] {
            QVERIFY(expected.endsWith(QStringLiteral("Остается фигур:0")));
            QCOMPARE(watcher->boxes.size(), boxes + 1);
            QCOMPARE(watcher->boxes.last().title, QStringLiteral("Завершение игры"));
            QCOMPARE(watcher->boxes.last().text,
                     humanWon ? QStringLiteral("Человек выиграл!") : QStringLiteral("Компьютер выиграл!"));
        }();
        return true;
    }

private slots:
    void cleanupTestCase() { SetSeedSource(nullptr); }

    void manyGames()
    {
        const quint64 randomStart = environmentNumber("ZURBATY_SEED", QRandomGenerator::global()->generate64());
        const quint64 games = environmentNumber("ZURBATY_GAMES", 2000);
        qInfo("random start %llu (replay with ZURBATY_SEED=%llu), %llu games", randomStart, randomStart, games);
        // The generator takes a 32-bit seed, so the two halves are folded together:
        // 0x0000000100000002 gives 1 ^ 2 = 3.
        random = QRandomGenerator(quint32(randomStart) ^ quint32(randomStart >> 32));
        // The deals are seeded from the move generator's first number, so one start value replays
        // both. Drawing anything from random before this line would change every replay.
        dealStarts = QRandomGenerator(random.generate());
        SetSeedSource(nextDealSeed);

        start();
        startNewGame();
        quint64 finished = 0, steps = 0, interrupted = 0;
        while (finished < games && !QTest::currentTestFailed()) {
            ++steps;
            // Out of 100 rolls, 0 and 1 start a new game, 2 to 9 change a setting, 10 opens a
            // window and the other 89 make a move.
            const int roll = below(100);
            if (roll < 2) {
                startNewGame();
                ++interrupted;
            } else if (roll < 10) {
                changeSettings();
            } else if (roll < 11) {
                openWindow();
            } else if (move()) {
                ++finished;
                verifyState();
                startNewGame();
            }
            verifyState();
            // Each finished game accounts for exactly one box, so an error box, or a winner
            // announced for an interrupted game, upsets the count at once.
            QVERIFY2(watcher->boxes.size() == qsizetype(finished), "only winners' boxes may appear");
        }
        if (QTest::currentTestFailed())
            qWarning("failed at step %llu of random start %llu", steps, randomStart);
        qInfo("%llu games finished, %llu interrupted by a new game, %llu steps", finished, interrupted, steps);
    }
};

QTEST_MAIN(TestLongPlay)
#include "test_long_play.moc"
