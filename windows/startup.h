// SPDX-License-Identifier: GPL-3.0-or-later
// Creating and destroying the program's audio output and its four windows.
#pragma once

#include <QVersionNumber>

// Creates the audio output, then the main window, the About box, the settings dialog and the
// rules window in that order; an error in a window's creation handler is shown, and start-up
// goes on.
void CreateForms();
void DestroyForms();

// Before the application object: on a Wayland session of GNOME, of KDE with a Qt older than
// 6.8, or of any desktop with a Qt older than 6.4.3, the game runs through the session's X11
// server, unless the player chose a platform (QT_QPA_PLATFORM, -platform). Through X11 those
// desktops keep a modal window over the main window and with the keyboard, minimise the game
// as one, and draw only the title-bar buttons a window offers; and an older Qt's Wayland
// platform can abort the program as a window hides. With Qt 6.8 and later the game runs
// natively on KDE.
void ChoosePlatform(int argc, char **argv);
// The same, for a running Qt of that version.
void ChoosePlatform(int argc, char **argv, const QVersionNumber &runningQt);
