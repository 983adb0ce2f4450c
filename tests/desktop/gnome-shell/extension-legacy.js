// SPDX-License-Identifier: GPL-3.0-or-later
// The driver for GNOME Shell 43 and 44, whose extensions are legacy modules.
const { Clutter, Gio, GLib, Meta, Shell } = imports.gi;
const Main = imports.ui.main;
const ExtensionUtils = imports.misc.extensionUtils;

function init() {
    const folder = ExtensionUtils.getCurrentExtension().path;
    const [, source] = GLib.file_get_contents(`${folder}/driver.js`);
    const driver = new Function('m', new TextDecoder().decode(source));
    return {
        enable() { globalThis.zurbatyDriver = driver({ Clutter, Gio, GLib, Meta, Shell, Main }); },
        disable() { delete globalThis.zurbatyDriver; },
    };
}
