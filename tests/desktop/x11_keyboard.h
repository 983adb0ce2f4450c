// SPDX-License-Identifier: GPL-3.0-or-later
// The X server's keyboard, used as a person uses it: keys pressed at their physical place
// (by keycode, through XTest), and the layout switched as a layout indicator does (by
// locking an XKB group); and the pointer's click, which gives a window the keyboard. Kept apart from Qt: Xlib's macros clash with Qt's names.
#pragma once

struct _XDisplay;

class X11Keyboard {
public:
    X11Keyboard(); // on $DISPLAY
    ~X11Keyboard();
    X11Keyboard(const X11Keyboard &) = delete;
    X11Keyboard &operator=(const X11Keyboard &) = delete;

    bool isOpen() const { return m_display != nullptr; }
    void press(int keycode) const;
    // Ctrl held down on the left Ctrl key while the key is pressed and released.
    void pressWithControl(int keycode) const;
    void lockGroup(int group) const;
    int lockedGroup() const;
    // The window that has the X server's input focus, where pressed keys go.
    unsigned long focusedWindow() const;
    // The pointer's first button clicked at the place of the screen, as a person clicks there.
    void click(int x, int y) const;
    // Asks the window manager to minimise the window, as its title bar's minimise button does.
    void minimise(unsigned long window) const;

private:
    _XDisplay *m_display = nullptr;
};
