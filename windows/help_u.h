// SPDX-License-Identifier: GPL-3.0-or-later
// The rules window: shows the text of "help.txt", read once at start-up.
#pragma once

#include "modal_window.h"

class QPlainTextEdit;

class TfmHelp : public TModalWindow {
public:
    TfmHelp();

    // Creation handler: replaces the memo's text with the rules file.
    void FormCreate();

    QPlainTextEdit *mmHelp;
};

extern TfmHelp *fmHelp;
