// SPDX-License-Identifier: GPL-3.0-or-later
// A keyboard of the test's own on the Wayland compositor's seat, held for the whole test,
// whose keys are pressed at their physical place (by evdev key code). A keyboard made
// afresh for each press comes and goes before the program has bound it, and loses keys.
#pragma once

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

class WaylandKeyboard {
public:
    WaylandKeyboard(); // on $WAYLAND_DISPLAY
    ~WaylandKeyboard();
    WaylandKeyboard(const WaylandKeyboard &) = delete;
    WaylandKeyboard &operator=(const WaylandKeyboard &) = delete;

    bool isOpen() const { return m_keyboard != nullptr; }
    // Makes the keyboard's keymap that of these xkb layouts and variants ("us,ru", ",phonetic").
    bool setLayouts(const char *layouts, const char *variants);
    // The compositor's virtual keyboards leave their modifier and layout state to their
    // client, so each press names the layout (the group) that is active.
    void press(int key, int group);
    // Ctrl held down on the left Ctrl key while the key is pressed and released.
    void pressWithControl(int key, int group);

private:
    void send(int key, bool down);
    void sendModifiers(unsigned depressed, int group);

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    zwp_virtual_keyboard_manager_v1 *m_manager = nullptr;
    zwp_virtual_keyboard_v1 *m_keyboard = nullptr;
    unsigned m_time = 0;
    unsigned m_controlMask = 0;

    friend struct WaylandKeyboardRegistry;
};
