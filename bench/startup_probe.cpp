// SPDX-License-Identifier: GPL-3.0-or-later
// The game's side of the start-up benchmark: the program's four windows created as at
// start-up, the main window shown. Prints "painted" at its first paint; in first-game mode
// it then times the first new game of the run. It chooses its platform as the game does.
#include "first_paint.h"
#include "game_u.h"
#include "main_u.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    ChoosePlatform(argc, argv);
    QApplication application(argc, argv);
    CreateForms();
    // first-game START: the deal's generator starts from START.
    static quint64 dealStart = argc > 2 ? QByteArray(argv[2]).toULongLong() : 0;
    if (dealStart)
        SetSeedSource([] { return dealStart; });
    return runProbe(fmMain, argc, argv, [] { fmMain->N4Click(); });
}
