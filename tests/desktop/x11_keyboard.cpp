// SPDX-License-Identifier: GPL-3.0-or-later
// The X server's keyboard through Xlib, XTest and XKB.
#include "x11_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// The display stays null when no X server can be reached, so callers check isOpen() before using
// any other method.
X11Keyboard::X11Keyboard() : m_display(XOpenDisplay(nullptr)) {}

X11Keyboard::~X11Keyboard()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void X11Keyboard::press(int keycode) const
{
    XTestFakeKeyEvent(m_display, KeyCode(keycode), True, CurrentTime);
    XTestFakeKeyEvent(m_display, KeyCode(keycode), False, CurrentTime);
    // Xlib buffers requests: XSync sends them and waits until the server has processed them,
    // though not until the focused program has handled the key.
    XSync(m_display, False);
}

void X11Keyboard::pressWithControl(int keycode) const
{
    const KeyCode control = XKeysymToKeycode(m_display, XK_Control_L);
    XTestFakeKeyEvent(m_display, control, True, CurrentTime);
    XTestFakeKeyEvent(m_display, KeyCode(keycode), True, CurrentTime);
    XTestFakeKeyEvent(m_display, KeyCode(keycode), False, CurrentTime);
    // Ctrl is released last, so both events of the key carry the Control modifier.
    XTestFakeKeyEvent(m_display, control, False, CurrentTime);
    XSync(m_display, False);
}

void X11Keyboard::lockGroup(int group) const
{
    XkbLockGroup(m_display, XkbUseCoreKbd, unsigned(group));
    XSync(m_display, False);
}

int X11Keyboard::lockedGroup() const
{
    XkbStateRec state{};
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    // Groups count from 0: with layouts "us,ru", 1 means ru.
    return state.locked_group;
}

unsigned long X11Keyboard::focusedWindow() const
{
    // May come back as None (0) or PointerRoot (1) instead of a real window.
    Window window = 0;
    int revertTo = 0;
    XGetInputFocus(m_display, &window, &revertTo);
    return window;
}

void X11Keyboard::click(int x, int y) const
{
    // The button events carry no position, so the pointer must move first.
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XSync(m_display, False);
}

void X11Keyboard::minimise(unsigned long window) const
{
    XIconifyWindow(m_display, window, DefaultScreen(m_display));
    // The window manager does the minimising, possibly after this returns.
    XSync(m_display, False);
}
