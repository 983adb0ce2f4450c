// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window says to a screen reader as a game goes, and where it puts the
// keyboard focus: on the control for the next move, and on the menu bar after a game.
#pragma once

#include <QMenuBar>
#include <QObject>

class QMainWindow;
class TAnnouncer;

// A menu bar that, given the focus with no menu open, opens its first menu by the arrow
// keys, Enter or Space; Qt's own opens menus by keyboard only after a tap of Alt.
class TMainMenu : public QMenuBar {
protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class TTurnVoice : public QObject {
public:
    // Speaks from the window's central widget; after a game its menu bar takes the focus.
    explicit TTurnVoice(QMainWindow *window);

    // The line just logged and whose turn it is now; the focus goes to `next`, where the
    // next key press belongs.
    void SayTurn(const QString &line, bool humansTurn, QWidget *next);
    // The move that ended the game; the box that follows says who won.
    void SayLastMove(const QString &line);
    // How many figures the field holds, for a screen reader that reads the field.
    static void DescribeField(QWidget *field, int figureCount);
    // After the end-of-game box the menu bar takes the focus once the window is active
    // again, so that a screen reader hears of it.
    void FocusMenuOnceActive();
    // The idle look: nothing of the last game is left to be read.
    void Clear();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusMenuIfActive();

    QMainWindow *m_window;
    TAnnouncer *m_announcer;
    bool m_menuTakesFocus = false;
};
