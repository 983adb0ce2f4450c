// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual keyboard through libwayland-client, with keymaps from xkbcommon. A virtual
// keyboard's keymap is its client's: sway 1.10 no longer applies its own input settings to
// one (1.7 did), so the keyboard brings the layouts itself, and the compositor hands them
// on to the program as it does a real keyboard's.
#include "wayland_keyboard.h"

#include "virtual-keyboard-client.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

// Types keys on a Wayland compositor as a virtual keyboard client. The constructor connects,
// collects the seat and the keyboard manager from the registry, creates the keyboard and gives it
// a first "us" keymap; a step that fails leaves the keyboard null. Later layouts replace that
// keymap and the Ctrl mask taken from it, which the Ctrl presses then send. Presses queue their
// events and end in a roundtrip, so the compositor has handled them on return, though the focused
// program may not have.
constexpr int LeftControl = 29; // KEY_LEFTCTRL
constexpr unsigned KeyReleased = 0, KeyPressed = 1; // wl_keyboard's key states
constexpr unsigned XkbKeymapFormat = 1; // WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1

struct WaylandKeyboardRegistry {
    // Runs inside the constructor's roundtrip, once for each global announced. The first seat is
    // kept and later ones are passed over; both objects are bound at version 1.
    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
    {
        auto *keyboard = static_cast<WaylandKeyboard *>(data);
        const std::string_view found(interface);
        if (found == wl_seat_interface.name && !keyboard->m_seat)
            keyboard->m_seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (found == zwp_virtual_keyboard_manager_v1_interface.name)
            keyboard->m_manager = static_cast<zwp_virtual_keyboard_manager_v1 *>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
    static void globalRemove(void *, wl_registry *, uint32_t) {}
};

namespace {

const wl_registry_listener registryListener = {WaylandKeyboardRegistry::global, WaylandKeyboardRegistry::globalRemove};

// The layouts' keymap as a file that the compositor maps, and its Ctrl modifier; -1 on failure.
int keymapFile(const char *layouts, const char *variants, size_t *size, unsigned *controlMask)
{
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names = {"evdev", "pc105", layouts, variants, ""};
    xkb_keymap *keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    char *text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    int file = -1;
    // The mask is one bit at the modifier's index: index 2 gives 4. The size counts the closing
    // NUL, which the compositor expects in the mapped text. A short write counts as failure, since
    // a cut keymap would not parse.
    if (text) {
        *controlMask = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CTRL);
        *size = std::strlen(text) + 1;
        file = memfd_create("keymap", MFD_CLOEXEC);
        if (file >= 0 && write(file, text, *size) != ssize_t(*size)) {
            close(file);
            file = -1;
        }
    }
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return file;
}

} // namespace

WaylandKeyboard::WaylandKeyboard() : m_display(wl_display_connect(nullptr))
{
    if (!m_display)
        return;
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &registryListener, this);
    wl_display_roundtrip(m_display);
    if (!m_seat || !m_manager)
        return;
    m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_manager, m_seat);
    // Keys need a keymap first, so a keyboard that could not get one is dropped.
    if (!setLayouts("us", "")) {
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
        m_keyboard = nullptr;
    }
}

// Needs a live m_keyboard. When no keymap can be built, the earlier one stays in force.
bool WaylandKeyboard::setLayouts(const char *layouts, const char *variants)
{
    size_t size = 0;
    const int keymap = keymapFile(layouts, variants, &size, &m_controlMask);
    if (keymap < 0)
        return false;
    zwp_virtual_keyboard_v1_keymap(m_keyboard, XkbKeymapFormat, keymap, unsigned(size));
    // libwayland duplicated the descriptor when it queued the request, so this copy can go.
    close(keymap);
    return wl_display_roundtrip(m_display) >= 0;
}

// Proxies go before the connection they belong to; the checks cover a constructor that stopped
// early.
WaylandKeyboard::~WaylandKeyboard()
{
    if (m_keyboard)
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
    if (m_manager)
        zwp_virtual_keyboard_manager_v1_destroy(m_manager);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_registry)
        wl_registry_destroy(m_registry);
    if (m_display)
        wl_display_disconnect(m_display);
}

void WaylandKeyboard::send(int key, bool down)
{
    // Takes plain evdev codes: Q goes out as 16, and the program sees 24. Each event is stamped 10
    // ms after the last.
    zwp_virtual_keyboard_v1_key(m_keyboard, m_time += 10, unsigned(key), down ? KeyPressed : KeyReleased);
}

void WaylandKeyboard::sendModifiers(unsigned depressed, int group)
{
    zwp_virtual_keyboard_v1_modifiers(m_keyboard, depressed, 0, 0, unsigned(group));
}

void WaylandKeyboard::press(int key, int group)
{
    // The group goes first, so that the key is read in that layout: with "us,ru", group 1 is ru.
    sendModifiers(0, group);
    send(key, true);
    send(key, false);
    wl_display_roundtrip(m_display);
}

void WaylandKeyboard::pressWithControl(int key, int group)
{
    send(LeftControl, true);
    // The Ctrl key event alone does not set the modifier; the protocol carries that state in a
    // request of its own. It must precede the key, and be cleared afterwards, or later keys would
    // still count as Ctrl shortcuts.
    sendModifiers(m_controlMask, group);
    send(key, true);
    send(key, false);
    send(LeftControl, false);
    sendModifiers(0, group);
    wl_display_roundtrip(m_display);
}
