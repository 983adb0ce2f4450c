// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture's helper objects, built once for all the window tests.
#include "gui_fixture.h"
