// SPDX-License-Identifier: GPL-3.0-or-later
// A secondary window shown modally: Esc does nothing, Enter presses the default button unless a
// push button has the focus, and however it is ended (its OK button, Enter, the title bar's
// close, which gives the OK result) it is only hidden. Its
// platform window stays for the program's life, except on X11. It and the program's message
// boxes tell the desktop that they stand above the main window, so that a tiling desktop
// floats them at their own size and GNOME and KDE keep them with the game.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>

class TModalWindow : public QDialog {
public:
    explicit TModalWindow(Qt::WindowFlags flags) : QDialog(nullptr, flags) {}

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_focusWhenEnded;
    bool m_onScreen = false; // exposed since it was last shown
};

// A message box of the program, shown where a box without a parent window is shown, with a
// plain "OK" under every desktop's theme, and ended by hiding, as the secondary windows are.
class TMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeRoomForCaption();

    QSpacerItem *m_captionStrut = nullptr; // the layout's
    bool m_onScreen = false; // exposed since it was shown
};

// Asked to end (QCoreApplication::quit(), the end of the desktop session), Qt closes every
// window and gives up at one that refuses the close, as the modal windows and boxes refuse it so
// that a close only hides them. So from then on the one that is open is ended first, as its OK
// ends it, and the program ends whatever is open. Once for the application.
void EndModalWindowsWhenTheProgramEnds();

// The modal window that is open, if any, back with the main window when that comes back or
// is given the keyboard: shown again if it was minimised, and given the keyboard. Qt's X11
// platform hands a blocked window's keyboard on to a modal window itself, but not to a
// minimised one; Qt's Wayland platform never does.
void BringBackModalWindow();
