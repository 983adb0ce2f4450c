// SPDX-License-Identifier: GPL-3.0-or-later
// A wlroots compositor (labwc) as a task bar and a mouse see it: the windows it shows, with
// their titles, app ids and states (wlr-foreign-toplevel-management), the task bar's requests
// of them, and a pointer of the test's own that clicks at a place of the screen
// (wlr-virtual-pointer). Kept apart from Qt: libwayland's own connection, not Qt's.
#pragma once

#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_output;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

// One of the windows, as the compositor shows it.
struct ForeignWindow {
    std::string title;
    std::string appId;
    bool activated = false; // has the keyboard
    bool minimised = false;
    bool maximised = false;
};

struct WlrootsToplevel;

class WlrootsSeat {
public:
    WlrootsSeat(); // on $WAYLAND_DISPLAY
    ~WlrootsSeat();
    WlrootsSeat(const WlrootsSeat &) = delete;
    WlrootsSeat &operator=(const WlrootsSeat &) = delete;

    bool isOpen() const { return m_toplevels && m_pointer && m_width > 0; }
    // The windows shown now, as the compositor last said.
    std::vector<ForeignWindow> windows();
    // The first shown window of that title; found false if none.
    bool window(const std::string &title, ForeignWindow &found);
    bool activate(const std::string &title);
    bool minimise(const std::string &title);
    bool maximise(const std::string &title);
    // As the window's title bar's close button asks it.
    bool close(const std::string &title);
    // The left button clicked at the place of the screen, in the output's pixels.
    void click(int x, int y);
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    void update();
    zwlr_foreign_toplevel_handle_v1 *handleOf(const std::string &title);
    // Asks the compositor, by `ask`, for something of the window of that title.
    bool request(const std::string &title, void (*ask)(WlrootsSeat *, zwlr_foreign_toplevel_handle_v1 *));

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    wl_output *m_output = nullptr;
    zwlr_foreign_toplevel_manager_v1 *m_toplevels = nullptr;
    zwlr_virtual_pointer_manager_v1 *m_pointers = nullptr;
    zwlr_virtual_pointer_v1 *m_pointer = nullptr;
    std::vector<WlrootsToplevel *> m_windows;
    int m_width = 0, m_height = 0;
    unsigned m_time = 0;

    friend struct WlrootsSeatListeners;
};
