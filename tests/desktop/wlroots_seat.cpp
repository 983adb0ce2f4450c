// SPDX-License-Identifier: GPL-3.0-or-later
// The compositor's windows and a pointer of the test's own, through libwayland-client.
#include "wlroots_seat.h"

#include "foreign-toplevel-client.h"
#include "virtual-pointer-client.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <wayland-client.h>

constexpr unsigned LeftButton = 0x110; // BTN_LEFT
constexpr unsigned ButtonReleased = 0, ButtonPressed = 1;
constexpr unsigned CurrentMode = 1; // WL_OUTPUT_MODE_CURRENT
// zwlr_foreign_toplevel_handle_v1's states.
constexpr uint32_t Maximised = 0, Minimised = 1, Activated = 2;

struct WlrootsToplevel {
    zwlr_foreign_toplevel_handle_v1 *handle;
    ForeignWindow shown;   // as of the compositor's last "done"
    ForeignWindow pending; // what has come since
    bool closed = false;
};

struct WlrootsSeatListeners {
    static WlrootsToplevel *of(void *data) { return static_cast<WlrootsToplevel *>(data); }

    static void title(void *data, zwlr_foreign_toplevel_handle_v1 *, const char *title) { of(data)->pending.title = title; }
    static void appId(void *data, zwlr_foreign_toplevel_handle_v1 *, const char *id) { of(data)->pending.appId = id; }
    static void outputEnter(void *, zwlr_foreign_toplevel_handle_v1 *, wl_output *) {}
    static void outputLeave(void *, zwlr_foreign_toplevel_handle_v1 *, wl_output *) {}
    static void state(void *data, zwlr_foreign_toplevel_handle_v1 *, wl_array *states)
    {
        ForeignWindow &pending = of(data)->pending;
        pending.activated = pending.minimised = pending.maximised = false;
        const auto *state = static_cast<const uint32_t *>(states->data);
        for (size_t i = 0; i < states->size / sizeof *state; ++i) {
            pending.activated = pending.activated || state[i] == Activated;
            pending.minimised = pending.minimised || state[i] == Minimised;
            pending.maximised = pending.maximised || state[i] == Maximised;
        }
    }
    static void done(void *data, zwlr_foreign_toplevel_handle_v1 *) { of(data)->shown = of(data)->pending; }
    static void closed(void *data, zwlr_foreign_toplevel_handle_v1 *) { of(data)->closed = true; }
    static void parent(void *, zwlr_foreign_toplevel_handle_v1 *, zwlr_foreign_toplevel_handle_v1 *) {}

    static constexpr zwlr_foreign_toplevel_handle_v1_listener toplevel = {title, appId, outputEnter, outputLeave,
                                                                          state, done, closed, parent};

    static void newToplevel(void *data, zwlr_foreign_toplevel_manager_v1 *, zwlr_foreign_toplevel_handle_v1 *handle)
    {
        auto *window = new WlrootsToplevel{handle, {}, {}};
        static_cast<WlrootsSeat *>(data)->m_windows.push_back(window);
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &toplevel, window);
    }
    static void finished(void *, zwlr_foreign_toplevel_manager_v1 *) {}

    static constexpr zwlr_foreign_toplevel_manager_v1_listener manager = {newToplevel, finished};

    static void geometry(void *, wl_output *, int32_t, int32_t, int32_t, int32_t, int32_t, const char *, const char *,
                         int32_t) {}
    static void mode(void *data, wl_output *, uint32_t flags, int32_t width, int32_t height, int32_t)
    {
        if (flags & CurrentMode) {
            static_cast<WlrootsSeat *>(data)->m_width = width;
            static_cast<WlrootsSeat *>(data)->m_height = height;
        }
    }
    static void outputDone(void *, wl_output *) {}
    static void scale(void *, wl_output *, int32_t) {}

    static constexpr wl_output_listener output = {geometry, mode, outputDone, scale, nullptr, nullptr};

    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
    {
        auto *seat = static_cast<WlrootsSeat *>(data);
        const std::string_view found(interface);
        if (found == wl_seat_interface.name && !seat->m_seat) {
            seat->m_seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (found == wl_output_interface.name && !seat->m_output) {
            seat->m_output = static_cast<wl_output *>(wl_registry_bind(registry, name, &wl_output_interface, 2));
            wl_output_add_listener(seat->m_output, &output, seat);
        } else if (found == zwlr_foreign_toplevel_manager_v1_interface.name) {
            seat->m_toplevels = static_cast<zwlr_foreign_toplevel_manager_v1 *>(
                wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, 3u)));
            zwlr_foreign_toplevel_manager_v1_add_listener(seat->m_toplevels, &manager, seat);
        } else if (found == zwlr_virtual_pointer_manager_v1_interface.name) {
            seat->m_pointers = static_cast<zwlr_virtual_pointer_manager_v1 *>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
        }
    }
    static void globalRemove(void *, wl_registry *, uint32_t) {}

    static constexpr wl_registry_listener registry = {global, globalRemove};
};

WlrootsSeat::WlrootsSeat()
{
    m_display = wl_display_connect(nullptr);
    if (!m_display)
        return;
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &WlrootsSeatListeners::registry, this);
    wl_display_roundtrip(m_display); // the globals
    if (m_pointers && m_seat)
        m_pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(m_pointers, m_seat);
    wl_display_roundtrip(m_display); // the output's mode, the windows
    wl_display_roundtrip(m_display);
}

WlrootsSeat::~WlrootsSeat()
{
    if (!m_display)
        return;
    for (WlrootsToplevel *window : m_windows) {
        zwlr_foreign_toplevel_handle_v1_destroy(window->handle);
        delete window;
    }
    if (m_pointer)
        zwlr_virtual_pointer_v1_destroy(m_pointer);
    if (m_pointers)
        zwlr_virtual_pointer_manager_v1_destroy(m_pointers);
    if (m_toplevels)
        zwlr_foreign_toplevel_manager_v1_stop(m_toplevels);
    wl_display_roundtrip(m_display);
    wl_display_disconnect(m_display);
}

// What the compositor has said by now; the windows it closed go.
void WlrootsSeat::update()
{
    wl_display_roundtrip(m_display);
    const auto closed = std::remove_if(m_windows.begin(), m_windows.end(), [](WlrootsToplevel *window) {
        if (!window->closed)
            return false;
        zwlr_foreign_toplevel_handle_v1_destroy(window->handle);
        delete window;
        return true;
    });
    m_windows.erase(closed, m_windows.end());
}

std::vector<ForeignWindow> WlrootsSeat::windows()
{
    std::vector<ForeignWindow> shown;
    if (!m_display)
        return shown;
    update();
    for (const WlrootsToplevel *window : m_windows)
        if (!window->shown.title.empty() || !window->shown.appId.empty())
            shown.push_back(window->shown);
    return shown;
}

bool WlrootsSeat::window(const std::string &title, ForeignWindow &found)
{
    for (const ForeignWindow &window : windows()) {
        if (window.title == title) {
            found = window;
            return true;
        }
    }
    return false;
}

zwlr_foreign_toplevel_handle_v1 *WlrootsSeat::handleOf(const std::string &title)
{
    if (!m_display)
        return nullptr;
    update();
    for (const WlrootsToplevel *window : m_windows)
        if (window->shown.title == title)
            return window->handle;
    return nullptr;
}

bool WlrootsSeat::request(const std::string &title, void (*ask)(WlrootsSeat *, zwlr_foreign_toplevel_handle_v1 *))
{
    zwlr_foreign_toplevel_handle_v1 *handle = handleOf(title);
    if (!handle)
        return false;
    ask(this, handle);
    wl_display_roundtrip(m_display);
    return true;
}

bool WlrootsSeat::activate(const std::string &title)
{
    return m_seat && request(title, [](WlrootsSeat *seat, zwlr_foreign_toplevel_handle_v1 *handle) {
        zwlr_foreign_toplevel_handle_v1_activate(handle, seat->m_seat);
    });
}

bool WlrootsSeat::minimise(const std::string &title)
{
    return request(title, [](WlrootsSeat *, zwlr_foreign_toplevel_handle_v1 *handle) {
        zwlr_foreign_toplevel_handle_v1_set_minimized(handle);
    });
}

bool WlrootsSeat::maximise(const std::string &title)
{
    return request(title, [](WlrootsSeat *, zwlr_foreign_toplevel_handle_v1 *handle) {
        zwlr_foreign_toplevel_handle_v1_set_maximized(handle);
    });
}

bool WlrootsSeat::close(const std::string &title)
{
    return request(title, [](WlrootsSeat *, zwlr_foreign_toplevel_handle_v1 *handle) {
        zwlr_foreign_toplevel_handle_v1_close(handle);
    });
}

void WlrootsSeat::click(int x, int y)
{
    if (!m_pointer)
        return;
    zwlr_virtual_pointer_v1_motion_absolute(m_pointer, ++m_time, uint32_t(x), uint32_t(y), uint32_t(m_width),
                                            uint32_t(m_height));
    zwlr_virtual_pointer_v1_frame(m_pointer);
    zwlr_virtual_pointer_v1_button(m_pointer, ++m_time, LeftButton, ButtonPressed);
    zwlr_virtual_pointer_v1_frame(m_pointer);
    zwlr_virtual_pointer_v1_button(m_pointer, ++m_time, LeftButton, ButtonReleased);
    zwlr_virtual_pointer_v1_frame(m_pointer);
    wl_display_roundtrip(m_display);
}
