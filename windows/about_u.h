// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: the program's picture, name and version.
#pragma once

#include "modal_window.h"

class QLabel;
class QPushButton;

class TfmAbout : public TModalWindow {
public:
    TfmAbout();

    QWidget *Panel1;
    QLabel *ProgramIcon;
    QLabel *ProductName;
    QLabel *Version;
    QPushButton *OKButton;
};

extern TfmAbout *fmAbout;
