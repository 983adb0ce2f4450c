// SPDX-License-Identifier: GPL-3.0-or-later
// What the game's tests ask of GNOME Shell through its Eval method, as zurbatyDriver.NAME(…):
// they see the windows as the shell has them and press keys and click as a person does, through
// virtual input devices of the shell's own seat. The body of a function of m, the shell's modules.
// Eval answers only in unsafe mode, which a session started for the tests alone turns on here.
global.context.unsafe_mode = true;
const { Clutter, Gio, GLib, Meta, Shell, Main } = m;
const seat = Clutter.get_default_backend().get_default_seat();
const keyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
const pointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
const backend = global.backend ?? Meta.get_backend();
const BTN_LEFT = 0x110;
const now = () => GLib.get_monotonic_time();
// Whether the keyboard map last asked for is in use.
let keymapSet = true;
// When the shell first drew a window of each process, by PID, in microseconds of the real
// time: for the start-up benchmark.
const firstFrames = new Map();
global.display.connect('window-created', (display, window) => {
    window.get_compositor_private()?.connect('first-frame', () => {
        const pid = window.get_pid();
        if (!firstFrames.has(pid))
            firstFrames.set(pid, GLib.get_real_time());
    });
});

// The session starts as a user's does, in the overview; the tests start on the desktop.
if (Main.layoutManager._startingUp)
    Main.layoutManager.connect('startup-complete', () => Main.overview.hide());
else
    Main.overview.hide();

const windowsOf = pid => global.get_window_actors().map(actor => actor.meta_window)
    .filter(window => window.get_pid() === pid);
const windowOf = (pid, title) => windowsOf(pid).find(window => window.get_title() === title);

// The size of the text in the font the desktop writes window titles in.
function titleWidth(text) {
    const preferences = new Gio.Settings({ schema_id: 'org.gnome.desktop.wm.preferences' });
    const font = preferences.get_boolean('titlebar-uses-system-font')
        ? `${new Gio.Settings({ schema_id: 'org.gnome.desktop.interface' }).get_string('font-name')} Bold`
        : preferences.get_string('titlebar-font');
    return new Clutter.Text({ text, font_name: font }).width;
}

return {
    // The windows of process PID, as JSON, in their stacking order, bottom first.
    windows(pid) {
        const tracker = Shell.WindowTracker.get_default();
        const stacked = global.display.sort_windows_by_stacking(windowsOf(pid));
        return JSON.stringify(stacked.map(window => {
            const frame = window.get_frame_rect();
            const client = window.frame_rect_to_client_rect(frame);
            const app = tracker.get_window_app(window);
            return {
                title: window.get_title(), frame: [frame.x, frame.y, frame.width, frame.height],
                titleBar: client.y - frame.y,
                focused: window.has_focus(), minimized: window.minimized, attached: window.is_attached_dialog(),
                canMinimize: window.can_minimize(), canMaximize: window.can_maximize(), canClose: window.can_close(),
                app: app ? app.get_name() : '',
                titleWidth: titleWidth(window.get_title() ?? ''),
            };
        }));
    },
    // The applications that process PID's windows are taken to be, by name.
    appsOf(pid) {
        const tracker = Shell.WindowTracker.get_default();
        return JSON.stringify([...new Set(windowsOf(pid).map(window => tracker.get_window_app(window)?.get_name() ?? ''))]);
    },
    key(code, pressed) {
        keyboard.notify_key(now(), code, pressed ? Clutter.KeyState.PRESSED : Clutter.KeyState.RELEASED);
        return true;
    },
    click(x, y) {
        pointer.notify_absolute_motion(now(), x, y);
        pointer.notify_button(now(), BTN_LEFT, Clutter.ButtonState.PRESSED);
        pointer.notify_button(now(), BTN_LEFT, Clutter.ButtonState.RELEASED);
        return true;
    },
    // As the window's title bar clicked, or the game chosen in the dash: the desktop gives
    // the window the keyboard, or the window that blocks it.
    activate(pid, title) {
        const window = windowOf(pid, title);
        window?.activate(global.get_current_time());
        return !!window;
    },
    minimize(pid, title) {
        const window = windowOf(pid, title);
        window?.minimize();
        return !!window;
    },
    setLayouts(layouts, variants, group) {
        if (backend.set_keymap_async) { // mutter 49 on, in the background: keymapSet() says when
            keymapSet = false;
            const names = layouts.split(',');
            const description = Meta.KeymapDescription.new_from_rules('', layouts, variants, '', names, names);
            backend.set_keymap_async(description, group, null, (source, result) => {
                keymapSet = backend.set_keymap_finish(result);
            });
            return true;
        }
        try {
            backend.set_keymap(layouts, variants, '');
        } catch (tooFewArguments) { // mutter 48 takes a keyboard model too
            backend.set_keymap(layouts, variants, '', '');
        }
        backend.lock_layout_group(group);
        return true;
    },
    keymapSet() {
        return keymapSet;
    },
    // 0 while nothing was drawn.
    firstFrame(pid) {
        return firstFrames.get(pid) ?? 0;
    },
};
