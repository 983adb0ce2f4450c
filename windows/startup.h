// SPDX-License-Identifier: GPL-3.0-or-later
// Creating and destroying the program's audio output and its four windows.
#pragma once

// Creates the audio output, then the main window, the About box, the settings dialog and the
// rules window in that order; an error in a window's creation handler is shown, and start-up
// goes on.
void CreateForms();
void DestroyForms();

// Before the application object: on a Wayland session of GNOME or KDE, the game runs through
// the session's X11 server, unless the player chose a platform (QT_QPA_PLATFORM, -platform).
// Told through X11, those desktops keep a modal window over the main window and with the
// keyboard, minimise the game as one, and offer only the title-bar buttons a window asks for;
// Qt 6.4 and 6.8 cannot tell them so on Wayland.
void ChoosePlatform(int argc, char **argv);
