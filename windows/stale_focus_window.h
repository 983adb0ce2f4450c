// SPDX-License-Identifier: GPL-3.0-or-later
// Whether Qt still holds a focus window whose platform window is gone. Qt's Wayland shell
// (6.4 and 6.8) asks that platform window for an activation token unchecked whenever a window
// is to be activated, and crashes then: activation waits while this holds.
#pragma once

#include <QGuiApplication>
#include <QWindow>

inline bool FocusWindowLostItsPlatformWindow()
{
    const QWindow *focus = QGuiApplication::focusWindow();
    return focus && !focus->handle();
}
