// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+letter commands found by the key's place.
#include "key_position_shortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <cassert>

namespace {

// The xkb keycodes (evdev codes + 8, on X11 and on Wayland alike) of the US letter keys.
constexpr quint32 UsLetterKeycodes[26] = {
    38, 56, 54, 40, 26, 41, 42, 43, 31, 44, 45, 46, 58, // A … M
    57, 32, 33, 24, 27, 39, 28, 30, 55, 25, 53, 29, 52, // N … Z
};

bool typesOtherThanLatin(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return false;
    return key > 0 && key <= 0xFFFF && QChar(char16_t(key)).isLetter();
}

// The command's window is to be Qt's active one, as the desktop has it. activateWindow(),
// the named replacement, only asks the desktop, which already thinks so and changes
// nothing; Qt has no other call that sets its own record.
void takeActivation(QWidget *window)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(window);
    QT_WARNING_POP
}

} // namespace

TKeyPositionShortcuts::TKeyPositionShortcuts(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

void TKeyPositionShortcuts::Add(QAction *action, char latinLetter)
{
    assert(latinLetter >= 'A' && latinLetter <= 'Z');
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(latinLetter)));
    m_actionsByKeycode.insert(UsLetterKeycodes[latinLetter - 'A'], action);
    m_actionsByLetter.insert(latinLetter, action);
}

bool TKeyPositionShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses go to the window's focus widget, which may keep them: so they are
    // watched on their way through the window itself, which exists once it is shown.
    if (watched == m_window) {
        if (event->type() == QEvent::Show && m_window->windowHandle())
            m_window->windowHandle()->installEventFilter(this);
        return false;
    }
    // Qt delivers keys to a window that a modal one blocks and drops them only later, at its
    // widgets: under the settings, the rules window, About or a box, nothing acts here.
    if (event->type() != QEvent::KeyPress || QApplication::activeModalWidget())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() != Qt::ControlModifier)
        return false;
    // A window that the desktop gave the keyboard while a window above it was open keeps
    // it once that one closes, and Qt may never be told (Xwayland, and Wayland under load):
    // it then takes no window, or the closed one, as active and matches no shortcut. A key
    // that reaches this window shows that it has the keyboard. This, with takeActivation(),
    // can go once neither Qt Wayland nor Qt's xcb platform misses such a focus change: the
    // Wayland test presses each key once after a window ended, and fails on one lost.
    const bool activeUnknownToQt = QGuiApplication::focusWindow() != watched;
    QAction *action = nullptr;
    if (typesOtherThanLatin(key->key()))
        action = m_actionsByKeycode.value(key->nativeScanCode());
    else if (activeUnknownToQt)
        action = m_actionsByLetter.value(key->key());
    if (!action || !action->isEnabled())
        return false;
    if (activeUnknownToQt)
        takeActivation(m_window);
    action->trigger();
    return true;
}
