// SPDX-License-Identifier: GPL-3.0-or-later
// The driver for GNOME Shell 45 on, whose extensions are ES modules.
import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import { Extension } from 'resource:///org/gnome/shell/extensions/extension.js';

export default class DriverExtension extends Extension {
    enable() {
        const [, source] = GLib.file_get_contents(`${this.path}/driver.js`);
        const driver = new Function('m', new TextDecoder().decode(source));
        globalThis.zurbatyDriver = driver({ Clutter, Gio, GLib, Meta, Shell, Main });
    }

    disable() { delete globalThis.zurbatyDriver; }
}
