// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the game: the computer's choice, the log lines, the outcomes and the deal.
#include "game_u.h"

#include <QSet>
#include <QTest>
#include <array>

namespace {

// won[n]: the player to move on a heap of n wins with best play.
std::array<bool, MaxFigures + 1> solveGame(int rule)
{
    // Indexed by the heap itself, hence the extra element for 0. A heap counts as lost until a
    // winning move is found.
    std::array<bool, MaxFigures + 1> won{};
    // An empty heap in front of you means the opponent just took the last figure.
    won[0] = rule == LastMoverLoses;
    // Goes upwards, so that won[n - k] is settled before it is read. When the last mover wins, 1
    // to 3 are won and 4 is lost, as it leads only to 3, 2 or 1; when the last mover loses, the
    // lost heaps are 1, 5, 9 and so on.
    for (int n = 1; n <= MaxFigures; ++n)
        for (int k = 1; k <= 3 && k <= n; ++k)
            if (!won[n - k])
                won[n] = true;
    return won;
}

} // namespace

// The rules are tested without a window. The heap is the global FigureCount, which a test sets
// itself or has StartGame deal; the moves then read and change it.
class TestGame : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so a heap left by one cannot
    // reach the next.
    void init() { ResetGame(); }

    void computerChoiceIsOptimal_data()
    {
        QTest::addColumn<int>("rule");
        QTest::newRow("last mover wins") << LastMoverWins;
        QTest::newRow("last mover loses") << LastMoverLoses;
    }

    void computerChoiceIsOptimal()
    {
        QFETCH(int, rule);
        const auto won = solveGame(rule);
        for (int count = 1; count <= MaxFigures; ++count) {
            const int n = ComputerChoice(count, rule);
            // Comes before the lookup below: a failure returns from the test, so count - n cannot
            // become a negative index.
            QVERIFY2(n >= 1 && n <= 3 && n <= count, qPrintable(QString::number(count)));
            // Any move that leaves the opponent a lost heap will do. The solver is a plain search,
            // so it does not share a formula with ComputerChoice.
            if (won[count])
                QVERIFY2(!won[count - n], qPrintable(QStringLiteral("heap %1 took %2").arg(count).arg(n)));
            else
                QCOMPARE(n, 1); // from a lost position it takes one figure
        }
    }

    void computerChoiceTable_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rule");
        QTest::addColumn<int>("expected");
        // Under rule 0 the multiples of 4 are lost. From 4 the computer takes one; from 5, 6 and 7
        // it takes 1, 2 and 3 to leave 4.
        QTest::newRow("rule 0, 4") << 4 << 0 << 1;
        QTest::newRow("rule 0, 5") << 5 << 0 << 1;
        QTest::newRow("rule 0, 6") << 6 << 0 << 2;
        QTest::newRow("rule 0, 7") << 7 << 0 << 3;
        // Under rule 1 the lost heaps are one more than a multiple of 4: 8 - 3 leaves 5, while 10
        // - 1 and 11 - 2 both leave 9.
        QTest::newRow("rule 1, 1") << 1 << 1 << 1;
        QTest::newRow("rule 1, 5") << 5 << 1 << 1;
        QTest::newRow("rule 1, 8") << 8 << 1 << 3;
        QTest::newRow("rule 1, 10") << 10 << 1 << 1;
        QTest::newRow("rule 1, 11") << 11 << 1 << 2;
    }

    void computerChoiceTable()
    {
        QFETCH(int, count);
        QFETCH(int, rule);
        QFETCH(int, expected);
        QCOMPARE(ComputerChoice(count, rule), expected);
    }

    void moves_data()
    {
        QTest::addColumn<int>("heap");
        QTest::addColumn<bool>("human");
        QTest::addColumn<int>("take"); // the human's k; ignored for the computer
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("outcome");

        QTest::newRow("computer, rule 0, heap 4") << 4 << false << 0 << 0
            << "Ходит компьютер. Убирается фигур:1. Остается фигур:3" << int(goContinues);
        // The computer has to take the last figure and loses by it. The next row has the same heap
        // and log line, but under rule 0 the outcome is the opposite.
        QTest::newRow("computer, rule 1, heap 1") << 1 << false << 0 << 1
            << "Ходит компьютер. Убирается фигур:1. Остается фигур:0" << int(goHumanWon);
        QTest::newRow("computer, rule 0, heap 1") << 1 << false << 0 << 0
            << "Ходит компьютер. Убирается фигур:1. Остается фигур:0" << int(goComputerWon);
        QTest::newRow("computer, rule 1, heap 5") << 5 << false << 0 << 1
            << "Ходит компьютер. Убирается фигур:1. Остается фигур:4" << int(goContinues);
        QTest::newRow("computer, rule 1, heap 8") << 8 << false << 0 << 1
            << "Ходит компьютер. Убирается фигур:3. Остается фигур:5" << int(goContinues);
        // 15 - 3 leaves 12, a multiple of 4 and so lost for the human.
        QTest::newRow("computer, rule 0, heap 15") << 15 << false << 0 << 0
            << "Ходит компьютер. Убирается фигур:3. Остается фигур:12" << int(goContinues);
        QTest::newRow("human, 2 of 12") << 12 << true << 2 << 0
            << "Ходит человек. Убирается фигур:2. Остается фигур:10" << int(goContinues);
        QTest::newRow("human, 3 of 3, rule 0") << 3 << true << 3 << 0
            << "Ходит человек. Убирается фигур:3. Остается фигур:0" << int(goHumanWon);
        QTest::newRow("human, 3 of 3, rule 1") << 3 << true << 3 << 1
            << "Ходит человек. Убирается фигур:3. Остается фигур:0" << int(goComputerWon);
        QTest::newRow("human, 1 of 30") << 30 << true << 1 << 1
            << "Ходит человек. Убирается фигур:1. Остается фигур:29" << int(goContinues);
    }

    void moves()
    {
        QFETCH(int, heap);
        QFETCH(bool, human);
        QFETCH(int, take);
        QFETCH(int, rule);
        QFETCH(QString, line);
        QFETCH(int, outcome);

        // The moves are given no heap; they take it from FigureCount and lower it, which is why
        // the result is compared with it below.
        FigureCount = heap;
        const TMoveResult result = human ? HumanTake(take, rule) : ComputerTake(rule);
        QCOMPARE(result.LogLine, line);
        QCOMPARE(int(result.Outcome), outcome);
        QCOMPARE(result.Remaining, FigureCount);
        QCOMPARE(result.Removed, heap - FigureCount);
    }

    void ruleSwitchedBetweenMovesTakesEffectAtOnce()
    {
        FigureCount = 12;
        QCOMPARE(ComputerTake(LastMoverWins).Removed, 1); // 12 is lost under rule 0
        QCOMPARE(HumanTake(1, LastMoverWins).Remaining, 10);
        // Only asks, and leaves the heap at 10. Rule 0 takes 2 to leave 8, rule 1 takes 1 to leave
        // 9, so the next move shows which rule was used.
        QCOMPARE(ComputerChoice(10, LastMoverWins), 2);
        QCOMPARE(ComputerTake(LastMoverLoses).Removed, 1); // the switched rule counts at once
        QCOMPARE(HumanTake(3, LastMoverLoses).Remaining, 6);
        QCOMPARE(ComputerTake(LastMoverLoses).Removed, 1);
        QCOMPARE(HumanTake(1, LastMoverLoses).Remaining, 4);
        QCOMPARE(ComputerTake(LastMoverLoses).Removed, 3);
        // The heap has gone 10, 9, 6, 5, 4, 1, so the human is left with the last figure and loses
        // under the switched rule.
        QCOMPARE(HumanTake(1, LastMoverLoses).Outcome, goComputerWon);
        QCOMPARE(FigureCount, 0);
    }

    void winnerTexts()
    {
        QCOMPARE(WinnerText(goHumanWon), QStringLiteral("Человек выиграл!"));
        QCOMPARE(WinnerText(goComputerWon), QStringLiteral("Компьютер выиграл!"));
    }

    void dealCoversTenToThirty()
    {
        QSet<int> seen;
        for (int i = 0; i < 5000; ++i) {
            const TDealResult deal = StartGame();
            QVERIFY(deal.Count >= 10 && deal.Count <= 30);
            QCOMPARE(FigureCount, deal.Count);
            seen.insert(deal.Count);
        }
        // 10 to 30 inclusive is 21 values. With an even deal, the chance that 5000 deals miss one
        // is negligible.
        QCOMPARE(seen.size(), 21);
    }

    void dealsInQuickSuccessionDiffer()
    {
        // A coarse clock as the generator's start would deal the same heap many times in a row.
        int repeats = 0;
        int previous = StartGame().Count;
        for (int i = 0; i < 200; ++i) {
            const int count = StartGame().Count;
            // Adds 1 when two deals in a row are equal. An even deal gives about 200 / 21, or 9 to
            // 10 repeats, well below the limit of 40; a generator stuck on one heap would come
            // near 200.
            repeats += count == previous;
            previous = count;
        }
        QVERIFY2(repeats < 40, qPrintable(QString::number(repeats)));
    }

    void openingLine()
    {
        const TDealResult deal = StartGame();
        QCOMPARE(deal.LogLine, QStringLiteral("На игровом поле %1 фигур.").arg(deal.Count));
    }

    void resetEndsTheGame()
    {
        // init() has already emptied the heap, so a game is dealt first to give ResetGame
        // something to end.
        StartGame();
        ResetGame();
        QCOMPARE(FigureCount, 0);
    }
};

// Makes a QCoreApplication rather than a GUI one, so these tests need no display.
QTEST_GUILESS_MAIN(TestGame)
#include "test_game.moc"
