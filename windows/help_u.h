// The rules window: shows the text of "help.txt", read once at start-up.
#pragma once

#include "modal_window.h"

class QPlainTextEdit;

// Windows-1251 bytes as text; a lone CR, a lone LF and CR LF each end a line.
QString DecodeRulesText(const QByteArray &bytes);

class TfmHelp : public TModalWindow {
public:
    TfmHelp();

    // Creation handler: replaces the memo's text with the rules file.
    void FormCreate();

    QPlainTextEdit *mmHelp;
};

extern TfmHelp *fmHelp;
