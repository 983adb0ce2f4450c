// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the take-away game and the computer's remainder-by-four strategy.
#include "game_u.h"

#include <cassert>
#include <chrono>
#include <random>

// A game is one shared heap count, which a deal sets to 10..30 and each move lowers. After
// StartGame come HumanTake and ComputerTake, in the order the caller chooses, until a result's
// Outcome is no longer goContinues. Both hand over to takeFigures, which changes the count, fills
// the log line and sees whether the heap is empty. Nothing here checks whose turn it is.
int FigureCount = 0;

namespace {

const QString OpeningLine = QStringLiteral("На игровом поле %1 фигур.");
const QString HumanMoveLine = QStringLiteral("Ходит человек. Убирается фигур:%1. Остается фигур:%2");
const QString ComputerMoveLine = QStringLiteral("Ходит компьютер. Убирается фигур:%1. Остается фигур:%2");
const QString HumanWonText = QStringLiteral("Человек выиграл!");
const QString ComputerWonText = QStringLiteral("Компьютер выиграл!");

// A nanosecond clock, so that two deals in the same millisecond still start their generators differently.
quint64 clockSeed()
{
    return quint64(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

TSeedSource seedSource = clockSeed;

// Re-seeded at every deal.
int drawHeapSize()
{
    const quint64 ticks = seedSource();
    // seed_seq keeps 32 bits of each value, so the low and high halves go in separately.
    std::seed_seq sequence{static_cast<unsigned>(ticks), static_cast<unsigned>(ticks >> 32)};
    std::mt19937 generator(sequence);
    // The distribution includes both ends: 10 + 0..20 gives 10..30, and 30 is MaxFigures.
    return 10 + std::uniform_int_distribution<int>(0, 20)(generator);
}

// emptiedHeapOutcome counts only if this move takes the last figure: 3 from 5 leaves 2, and the
// game goes on.
TMoveResult takeFigures(int k, const QString &lineTemplate, TGameOutcome emptiedHeapOutcome)
{
    assert(k >= 1 && k <= 3 && k <= FigureCount);
    TMoveResult result;
    result.Removed = k;
    result.Remaining = FigureCount - k;
    result.LogLine = lineTemplate.arg(k).arg(result.Remaining);
    FigureCount = result.Remaining;
    result.Outcome = FigureCount == 0 ? emptiedHeapOutcome : goContinues;
    return result;
}

TGameOutcome other(TGameOutcome outcome)
{
    // Meant for a decided game: goContinues would come back as goHumanWon.
    return outcome == goHumanWon ? goComputerWon : goHumanWon;
}

} // namespace

TDealResult StartGame()
{
    FigureCount = drawHeapSize();
    return {FigureCount, OpeningLine.arg(FigureCount)};
}

TMoveResult HumanTake(int k, int lastMoveRule)
{
    const TGameOutcome lastMoverWins = goHumanWon;
    return takeFigures(k, HumanMoveLine,
                       lastMoveRule == LastMoverLoses ? other(lastMoverWins) : lastMoverWins);
}

int ComputerChoice(int count, int lastMoveRule)
{
    assert(count >= 1);
    // The computer leaves a multiple of 4, or one more than a multiple when the last mover loses:
    // from 10 it takes 2 or 1. If the heap is already of that kind, no move can do so, and it
    // takes 1.
    const int m = count % 4;
    int n;
    if (lastMoveRule == LastMoverLoses)
        n = m == 1 ? 1 : (count - 1) % 4;
    else
        n = m == 0 ? 1 : m;
    assert(n >= 1 && n <= 3 && n <= count);
    return n;
}

TMoveResult ComputerTake(int lastMoveRule)
{
    const TGameOutcome lastMoverWins = goComputerWon;
    return takeFigures(ComputerChoice(FigureCount, lastMoveRule), ComputerMoveLine,
                       lastMoveRule == LastMoverLoses ? other(lastMoverWins) : lastMoverWins);
}

void SetSeedSource(TSeedSource source)
{
    // A null source brings the clock back.
    seedSource = source ? source : clockSeed;
}

void ResetGame()
{
    FigureCount = 0;
}

QString WinnerText(TGameOutcome outcome)
{
    switch (outcome) {
    case goHumanWon: return HumanWonText;
    case goComputerWon: return ComputerWonText;
    case goContinues: break;
    }
    return {};
}
