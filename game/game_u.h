// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the take-away game and the computer's remainder-by-four strategy.
// Knows nothing of windows: the caller passes the last-move rule at the moment of each move.
#pragma once

#include <QString>

// Heap size: 0 while no game runs, 1..30 during a game.
extern int FigureCount;

constexpr int MaxFigures = 30;

// Values of the last-move rule.
constexpr int LastMoverWins = 0;
constexpr int LastMoverLoses = 1;

enum TGameOutcome { goContinues, goHumanWon, goComputerWon };

struct TMoveResult {
    int Removed = 0;
    int Remaining = 0;
    QString LogLine;
    TGameOutcome Outcome = goContinues;
};

struct TDealResult {
    int Count = 0;
    QString LogLine;
};

// Deals a fresh heap of 10..30, replacing any game in progress.
TDealResult StartGame();

// Where each deal's generator takes its start: a nanosecond clock, unless a replayable
// test sets its own.
using TSeedSource = quint64 (*)();
void SetSeedSource(TSeedSource source);

// The human removes k figures, 1 <= k <= FigureCount.
TMoveResult HumanTake(int k, int lastMoveRule);

// How many figures the computer removes from a heap of `count` >= 1.
int ComputerChoice(int count, int lastMoveRule);

// The computer's move; FigureCount >= 1.
TMoveResult ComputerTake(int lastMoveRule);

// Ends any game: FigureCount becomes 0.
void ResetGame();

QString WinnerText(TGameOutcome outcome);
