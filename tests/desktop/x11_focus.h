// SPDX-License-Identifier: GPL-3.0-or-later
// A window given the keyboard on an X11 desktop as a person gives it, never around the window
// manager: it asks to be activated, and where the window manager refuses (openbox may take it
// for focus stealing), its title bar is clicked.
#pragma once

#include "x11_keyboard.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

// True once Qt has the window active and the X server's input focus is on it.
inline bool giveKeyboardTo(const X11Keyboard &keyboard, QWidget *window)
{
    const auto focused = [&] {
        return QApplication::activeWindow() == window && keyboard.focusedWindow() == window->winId();
    };
    window->activateWindow();
    if (QTest::qWaitFor(focused, 2000))
        return true;
    qInfo("the window manager did not give %s the keyboard: its title bar clicked", qPrintable(window->windowTitle()));
    const QRect frame = window->frameGeometry();
    keyboard.click(frame.center().x(), (frame.top() + window->geometry().top()) / 2);
    return QTest::qWaitFor(focused, 5000);
}
