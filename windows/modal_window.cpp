// SPDX-License-Identifier: GPL-3.0-or-later
// A secondary window shown modally.
#include "modal_window.h"

#include <QCloseEvent>
#include <QKeyEvent>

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
