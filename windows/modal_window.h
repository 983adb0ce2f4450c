// SPDX-License-Identifier: GPL-3.0-or-later
// A secondary window shown modally: Esc does nothing, and closing it from the title
// bar only hides it with the OK result, as its OK button would.
#pragma once

#include <QDialog>

class TModalWindow : public QDialog {
public:
    explicit TModalWindow(Qt::WindowFlags flags) : QDialog(nullptr, flags) {}

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
