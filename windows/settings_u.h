// SPDX-License-Identifier: GPL-3.0-or-later
// The game settings and their dialog: the figure picture, the rule for the last move
// and who moves first. Every change counts the moment it is made.
#pragma once

#include "modal_window.h"

class QGroupBox;
class QPushButton;
class TPictureBox;
class TRadioGroup;

constexpr int FigureMatch = 0;
constexpr int FigureKey = 1;
constexpr int FigureFlag = 2;

// The figure picture of the next new game.
extern quint8 FigureKind;

// The selected items of the dialog's radio groups, read at the moment of the call.
int LastMoveRule();
int FirstMover();

class TfmSettings : public TModalWindow {
public:
    TfmSettings();

    // Creation handler and the defaults routine.
    void FormCreate();

    void imMatchClick();
    void imKeyClick();
    void imFlagClick();
    void bbCancelClick();

    QGroupBox *gbFigure;
    TPictureBox *imMatch;
    TPictureBox *imKey;
    TPictureBox *imFlag;
    TRadioGroup *rgStep;
    TRadioGroup *rgFirst;
    QPushButton *bbOk;
    QPushButton *bbCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void choose(TPictureBox *chosen, TPictureBox *first, const char *firstFile, TPictureBox *second,
                const char *secondFile, quint8 kind);
};

extern TfmSettings *fmSettings;
