// SPDX-License-Identifier: GPL-3.0-or-later
// Cuts a dealt heap down to a chosen size, so that a test or a snapshot reaches the end of
// a game, or a heap of a given size, without playing there.
#pragma once

#include "game_u.h"
#include "main_u.h"

#include <cassert>

inline void cutHeapTo(int size)
{
    assert(size >= 1 && size <= FigureCount);
    RemoveFigures(FigureCount, FigureCount - size);
    FigureCount = size;
}
