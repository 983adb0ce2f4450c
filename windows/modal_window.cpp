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
// its parent by itself, and with a transient parent it left the keyboard with the main window.
void keepAboveMainWindow(QWidget *window)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return;
    if (fmMain && fmMain->windowHandle() && window->windowHandle())
        window->windowHandle()->setTransientParent(fmMain->windowHandle());
}

} // namespace

void TModalWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    keepAboveMainWindow(this);
}

void TMessageBox::showEvent(QShowEvent *event)
{
    // Orca 48 reads a box's title and the button with the focus, not the box's text: so the
    // buttons describe themselves with it.
    for (QAbstractButton *button : buttons())
        button->setAccessibleDescription(text());
    QMessageBox::showEvent(event);
    keepAboveMainWindow(this);
}

void TModalWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TModalWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    done(Accepted);
}
