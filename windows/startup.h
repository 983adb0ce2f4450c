// SPDX-License-Identifier: GPL-3.0-or-later
// Creating and destroying the program's audio output and its four windows.
#pragma once

// Creates the audio output, then the main window, the About box, the settings dialog and the
// rules window in that order; an error in a window's creation handler is shown, and start-up
// goes on.
void CreateForms();
void DestroyForms();
