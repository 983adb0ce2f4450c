// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the game field, whose turn it is, the human's buttons, the
// computer's button, the game log and the menu. Its handlers drive a game.
#pragma once

#include "game_u.h"

#include <QMainWindow>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class TFigure;
class TMediaPlayer;
class TTurnVoice;

// The board's slots 1..30 (slot 0 is unused): slots 1..FigureCount hold the live figures.
extern TFigure *Figures[MaxFigures + 1];

// Puts FigureCount figures of the kind on the field; on failure removes the ones made
// so far, ends the game and raises the error.
void DealFigures(int figureKind, QWidget *field);
// Removes `count` figures from the right of a heap that held `heapBefore`.
void RemoveFigures(int heapBefore, int count);
// Removes the figures of slots 1..FigureCount.
void ClearFigures();

class TfmMain : public QMainWindow {
public:
    explicit TfmMain(QWidget *parent = nullptr);

    // Creation handler and the reset to the idle look.
    void FormCreate();

    void N3Click();
    void N4Click();
    void N5Click();
    void N6Click();
    void N7Click();
    void b1Click();
    void b2Click();
    void b3Click();
    void bMakeStepClick();

    QMenuBar *mnMain;
    QMenu *N1;
    QMenu *N2;
    QAction *N3;
    QAction *N4;
    QAction *N5;
    QAction *N6;
    QAction *N7;
    QGroupBox *gbPole;
    QLabel *lbHodit;
    QLabel *lbWho;
    QLabel *lbHowMany;
    QLabel *lbProtokol;
    QPushButton *b1;
    QPushButton *b2;
    QPushButton *b3;
    QPushButton *bMakeStep;
    QPlainTextEdit *mmProtokol;
    TMediaPlayer *MediaPlayer1;

protected:
    void changeEvent(QEvent *event) override;

private:
    void humanTakes(int k);
    // The move's log line, then its figures leave the board; true when it ended the game.
    bool showMove(const TMoveResult &move);
    void showHumansTurn();
    void showComputersTurn();
    void endGame(TGameOutcome outcome);
    // The line just logged, said with whose turn it is now.
    void announceTurn(const QString &line, bool humansTurn);

    TTurnVoice *m_voice;
};

extern TfmMain *fmMain;
