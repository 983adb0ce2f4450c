// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's Ctrl+letter commands where Qt's own shortcuts miss them.
// - Keyboard layouts that type no Latin letters (Russian alone, Bulgarian, Serbian …): Qt
//   matches a shortcut by the letter a key types, or by a Latin letter another active
//   layout puts on that key; where there is none, the command is found here by the key's
//   place: the key that types the letter in the US layout. (Qt 6.4 and 6.8 look for Latin
//   letters in the active layouts only; this goes once Qt falls back to the key's place.)
// - A window that has the keyboard without Qt knowing it: see the filter.
#pragma once

#include <QHash>
#include <QObject>

class QAction;
class QWidget;

class TKeyPositionShortcuts : public QObject {
public:
    // Watches the key presses that reach the window.
    explicit TKeyPositionShortcuts(QWidget *window);

    // Gives the action Ctrl with the letter (A to Z) as its shortcut.
    void Add(QAction *action, char latinLetter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    QHash<quint32, QAction *> m_actionsByKeycode;
    QHash<int, QAction *> m_actionsByLetter; // Qt::Key_A …
};
