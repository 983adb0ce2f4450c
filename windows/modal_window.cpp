// SPDX-License-Identifier: GPL-3.0-or-later
// A secondary window shown modally.
#include "modal_window.h"

#include "main_u.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace {

// Called once the window is placed and before it appears: a box told earlier would be
// centred on the main window by Qt. Before the main window is first shown (an error at
// start-up) there is nothing to stand above. Not on X11: openbox keeps a modal window above
// its parent by itself, and with a transient parent it left the keyboard with the main window
// (openbox 3.6.1). That branch goes once openbox gives a modal transient window the keyboard:
// the desktop test's end-of-game box check, run without it, shows when.
void keepAboveMainWindow(QWidget *window)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return;
    if (fmMain && fmMain->windowHandle() && window->windowHandle())
        window->windowHandle()->setTransientParent(fmMain->windowHandle());
}

} // namespace

// Qt Wayland may report a window's activation after the window has ended. Activating a hidden
// window, Qt finds its focus widget hidden and moves the focus on along the tab chain: the
// settings' OK would pass it to "По умолчанию", where Enter restores the defaults. So the
// window opens again with the focus it had when it ended (needed while Qt applies an activation
// to a hidden window).
void TModalWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    keepAboveMainWindow(this);
    if (m_focusWhenEnded && focusWidget() != m_focusWhenEnded)
        m_focusWhenEnded->setFocus();
}

void TMessageBox::showEvent(QShowEvent *event)
{
    // Orca 48 reads a box's title and the button with the focus, not the box's text: so the
    // buttons describe themselves with it.
    for (QAbstractButton *button : buttons())
        button->setAccessibleDescription(text());
    QMessageBox::showEvent(event);
    keepAboveMainWindow(this);
    windowHandle()->installEventFilter(this);
}

void TModalWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Since Qt 6.3 QDialog::done() closes the window, and an accepted close destroys its platform
// window while the QWindow lives on. Qt Wayland learns of an activation a round trip late and
// may then take that QWindow as its focus window; its next activation reads the missing
// platform window and crashes. Hiding keeps the platform window, and ends exec() all the same.
// On X11 the platform window goes with the hiding, as before: Qt's xcb platform (6.4 and 6.8)
// takes a _NET_ACTIVE_WINDOW message for a window as its focus-in even once the window is
// hidden, and then sends every key to it; Xwayland delivers such a message for a window shown
// and ended at once. A destroyed window's late messages find nothing there. That branch can go
// once Qt's xcb platform ignores the message for an unmapped window.
void TModalWindow::done(int result)
{
    m_focusWhenEnded = focusWidget();
    setResult(result);
    hide();
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        windowHandle()->destroy();
    if (result == Accepted)
        emit accepted();
    else if (result == Rejected)
        emit rejected();
    emit finished(result);
}

// The close is refused, so that Qt keeps the platform window; the window hides itself.
void TModalWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    done(Accepted);
}

// Qt's message box ends its run by closing its window, and not always through done() (Qt 6.4
// calls QDialogPrivate::close): so the close is stopped at the window, for the reason given at
// TModalWindow::done. The box is told of it as Qt would tell it, and hidden if it agrees: by
// taking the close, or, closed from the title bar, by choosing its escape button (its reject()
// cannot hide it from inside that close). A box is deleted after its run, its platform window
// with it.
bool TMessageBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != windowHandle() || event->type() != QEvent::Close)
        return QMessageBox::eventFilter(watched, event);
    QCoreApplication::sendEvent(this, event);
    if (event->isAccepted() || clickedButton())
        hide();
    return true;
}
