// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and the turn flow of a game.
#include "main_u.h"

#include "about_u.h"
#include "design_font.h"
#include "error_box.h"
#include "figures_u.h"
#include "help_u.h"
#include "key_position_shortcuts.h"
#include "media_player.h"
#include "modal_window.h"
#include "settings_u.h"
#include "turn_voice.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cassert>

// Runs a game as a chain of click handlers that share the Figures board and FigureCount. N4Click
// starts one: it clears the old board, deals new figures, opens the music and shows who moves
// first. From then on humanTakes and bMakeStepClick take turns: each gets a move from the game
// logic, has showMove log it and take its figures off, then passes the turn on, or stops because
// endGame has already put the window back to idle. Nothing waits between moves; the buttons left
// visible decide which move can come next.
TfmMain *fmMain = nullptr;
TFigure *Figures[MaxFigures + 1] = {};

namespace {

const QString WindowCaption = QStringLiteral("Зурбаты");
const QString EndOfGameCaption = QStringLiteral("Завершение игры");
const QString HumanName = QStringLiteral("Человек");
const QString ComputerName = QStringLiteral("Компьютер");

constexpr int FigureSpacing = 20;
constexpr int FigureTop = 20;

// Indexed by the figure kind, like the names in makeFigure: a new kind needs an entry in both
// arrays and a case in the switch.
const char *const Tracks[] = {"scorpions.mp3", "roxette.mp3", "kiss.mp3"};

TFigure *makeFigure(int figureKind, QWidget *owner)
{
    TFigure *figure = nullptr;
    switch (figureKind) {
    case FigureMatch: figure = new TMatch(owner); break;
    case FigureKey: figure = new TKey(owner); break;
    case FigureFlag: figure = new TFlag(owner); break;
    }
    // A kind outside the three cases leaves the pointer null and would also index past the names
    // below.
    assert(figure);
    const char16_t *names[] = {u"Спичка", u"Ключ", u"Флажок"};
    figure->setAccessibleName(QString::fromUtf16(names[figureKind]));
    return figure;
}

} // namespace

void DealFigures(int figureKind, QWidget *field)
{
    for (int i = 1; i <= FigureCount; ++i) {
        try {
            Figures[i] = makeFigure(figureKind, field);
        } catch (...) {
            // Cut to the slots really filled, as ClearFigures goes by this count: a failure at
            // slot 5 sets it to 4, and slots 1 to 4 are removed.
            FigureCount = i - 1;
            ClearFigures();
            ResetGame();
            throw;
        }
        // Slot 1 stands at x = 0 and slot 30 at x = 580, within the field's width of 609.
        Figures[i]->move((i - 1) * FigureSpacing, FigureTop);
        Figures[i]->show();
    }
}

void RemoveFigures(int heapBefore, int count)
{
    // With 7 figures and 3 taken, slots 7, 6 and 5 are emptied and the loop stops at 4, so the
    // live figures still fill the slots from 1 up without a gap.
    for (int i = heapBefore; i > heapBefore - count; --i) {
        assert(Figures[i]);
        delete Figures[i];
        Figures[i] = nullptr;
    }
}

void ClearFigures()
{
    for (int i = 1; i <= FigureCount; ++i) {
        delete Figures[i];
        Figures[i] = nullptr;
    }
}

TfmMain::TfmMain(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(WindowCaption);
    setFont(DesignFont(WindowFontPixels));
    move(128, 111);

    setMenuBar(new TMainMenu);
    mnMain = menuBar();
    mnMain->setAccessibleName(QStringLiteral("Меню"));
    N1 = mnMain->addMenu(QStringLiteral("Игра"));
    N3 = N1->addAction(QStringLiteral("Установки"));
    N4 = N1->addAction(QStringLiteral("Новая игра"));
    N5 = N1->addAction(QStringLiteral("Выход"));
    N2 = mnMain->addMenu(QStringLiteral("Справка"));
    N6 = N2->addAction(QStringLiteral("Правила игры"));
    N7 = N2->addAction(QStringLiteral("О программе"));
    auto *shortcuts = new TKeyPositionShortcuts(this);
    shortcuts->Add(N3, 'I');
    shortcuts->Add(N4, 'N');
    shortcuts->Add(N5, 'V');
    shortcuts->Add(N6, 'P');

    auto *client = new QWidget(this);
    setCentralWidget(client);

    gbPole = new QGroupBox(QStringLiteral("Игровое поле"), client);
    gbPole->setGeometry(8, 40, 609, 113);

    const QFont bold = DesignFont(16, true);
    const QFont plain = DesignFont(16);
    auto label = [client](const QString &text, const QFont &font, const QRect &geometry) {
        auto *result = new QLabel(text, client);
        result->setFont(font);
        result->setGeometry(geometry);
        result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return result;
    };
    lbHodit = label(QStringLiteral("ХОДИТ:"), bold, {16, 168, 66, 20});
    lbWho = label(QString(), bold, {88, 168, 6, 20});
    lbHowMany = label(QStringLiteral("Сколько взять спичек?"), plain, {16, 208, 177, 20});
    lbProtokol = label(QStringLiteral("Протокол игры:"), plain, {248, 168, 119, 20});

    auto button = [client, &bold](const QString &text, const QRect &geometry) {
        auto *result = new QPushButton(text, client);
        result->setFont(bold);
        result->setGeometry(geometry);
        return result;
    };
    b1 = button(QStringLiteral("1"), {16, 232, 25, 25});
    b2 = button(QStringLiteral("2"), {64, 232, 25, 25});
    b3 = button(QStringLiteral("3"), {112, 232, 25, 25});
    // Lies over the three number buttons, from the left edge of b1 (16) to the right edge of b3
    // (137), so a turn must end with one side's buttons hidden.
    bMakeStep = button(QStringLiteral("Сделать ход"), {16, 232, 121, 25});

    mmProtokol = new QPlainTextEdit(client);
    mmProtokol->setGeometry(248, 192, 361, 185);
    mmProtokol->setReadOnly(true);
    mmProtokol->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmProtokol->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmProtokol->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    MediaPlayer1 = new TMediaPlayer(this);

    // For screen readers: what each control is, and what the game says as it goes.
    lbProtokol->setBuddy(mmProtokol);
    mmProtokol->setAccessibleName(QStringLiteral("Протокол игры"));
    mmProtokol->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    for (QPushButton *take : {b1, b2, b3})
        take->setAccessibleDescription(lbHowMany->text());
    m_voice = new TTurnVoice(this);

    gbPole->setFocusPolicy(Qt::TabFocus);
    setTabOrder(gbPole, b1);
    setTabOrder(b1, b2);
    setTabOrder(b2, b3);
    setTabOrder(b3, bMakeStep);
    setTabOrder(bMakeStep, mmProtokol);

    // The client area is 622 x 384 below the menu, as in the designed 630 x 442 frame.
    resize(622, mnMain->sizeHint().height() + 384);

    // Wraps a handler so that what it throws, such as the error DealFigures passes on, meets
    // RunGuarded first: Qt does not support exceptions leaving a slot. The inner lambdas copy the
    // handler pointer, as they outlive this constructor.
    auto guarded = [this](void (TfmMain::*handler)()) {
        return [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); };
    };
    connect(N3, &QAction::triggered, this, guarded(&TfmMain::N3Click));
    connect(N4, &QAction::triggered, this, guarded(&TfmMain::N4Click));
    connect(N5, &QAction::triggered, this, guarded(&TfmMain::N5Click));
    connect(N6, &QAction::triggered, this, guarded(&TfmMain::N6Click));
    connect(N7, &QAction::triggered, this, guarded(&TfmMain::N7Click));
    connect(b1, &QPushButton::clicked, this, guarded(&TfmMain::b1Click));
    connect(b2, &QPushButton::clicked, this, guarded(&TfmMain::b2Click));
    connect(b3, &QPushButton::clicked, this, guarded(&TfmMain::b3Click));
    connect(bMakeStep, &QPushButton::clicked, this, guarded(&TfmMain::bMakeStepClick));
}

// Leaves the figures in Figures alone; N4Click removes them itself. Also run by endGame, so it
// must work in the middle of a game as well as at the start.
void TfmMain::FormCreate()
{
    const QList<QWidget *> gameControls = {b1, b2, b3, bMakeStep, gbPole, lbHodit, lbHowMany, lbProtokol, lbWho, mmProtokol};
    for (QWidget *control : gameControls)
        control->hide();
    ResetGame();
    mmProtokol->clear();
    m_voice->Clear();
}

void TfmMain::N4Click()
{
    // Has to come first, while FigureCount still describes the old board.
    ClearFigures();
    FormCreate();
    const TDealResult deal = StartGame();
    const int kind = FigureKind;
    assert(kind >= FigureMatch && kind <= FigureFlag); // the dialog sets nothing else
    MediaPlayer1->SetFileName(QString::fromLatin1(Tracks[kind]));
    DealFigures(kind, gbPole);
    // Needs the file name set above, and closes any earlier track itself. Play() throws unless a
    // track is open, so the order is fixed.
    MediaPlayer1->Open();
    MediaPlayer1->Play();
    gbPole->show();
    lbHodit->show();
    lbProtokol->show();
    lbWho->show();
    mmProtokol->show();
    // The last turns of an earlier game may have disabled these, and nothing else enables them
    // again.
    b2->setEnabled(true);
    b3->setEnabled(true);
    const bool humanFirst = FirstMover() != 1;
    if (humanFirst)
        showHumansTurn();
    else
        showComputersTurn();
    mmProtokol->appendPlainText(deal.LogLine);
    TTurnVoice::DescribeField(gbPole, FigureCount);
    announceTurn(deal.LogLine, humanFirst);
}

void TfmMain::b1Click() { humanTakes(1); }
void TfmMain::b2Click() { humanTakes(2); }
void TfmMain::b3Click() { humanTakes(3); }

void TfmMain::humanTakes(int k)
{
    const TMoveResult move = HumanTake(k, LastMoveRule());
    // When the game is over, endGame has already hidden the controls; going on would show the
    // computer's button again.
    if (showMove(move))
        return;
    // The focus goes to the next move's button before the buttons it leaves are hidden,
    // so that it does not pass through them on its way.
    showComputersTurn();
    announceTurn(move.LogLine, false);
    b1->hide();
    b2->hide();
    b3->hide();
    lbHowMany->hide();
}

void TfmMain::bMakeStepClick()
{
    const TMoveResult move = ComputerTake(LastMoveRule());
    if (showMove(move))
        return;
    showHumansTurn();
    // Keeps the human from taking more than is left: with 2 figures only b1 and b2 work, with 1
    // only b1. The buttons can stay disabled because the heap only shrinks until the next deal.
    if (FigureCount == 2)
        b3->setEnabled(false);
    if (FigureCount == 1) {
        b2->setEnabled(false);
        b3->setEnabled(false);
    }
    announceTurn(move.LogLine, true);
    bMakeStep->hide();
}

bool TfmMain::showMove(const TMoveResult &move)
{
    mmProtokol->appendPlainText(move.LogLine);
    // The move is already made in the game logic, so the heap before it is rebuilt: 4 remaining
    // and 3 removed give 7.
    RemoveFigures(move.Remaining + move.Removed, move.Removed);
    TTurnVoice::DescribeField(gbPole, FigureCount);
    if (move.Outcome == goContinues)
        return false;
    m_voice->SayLastMove(move.LogLine);
    endGame(move.Outcome);
    return true;
}

// Does not hide the computer's button: the caller does so once announceTurn has been given the
// next button to focus.
void TfmMain::showHumansTurn()
{
    lbWho->setText(HumanName);
    // The label is created 6 pixels wide, so without this the name would be cut off.
    lbWho->adjustSize();
    lbHowMany->show();
    b1->show();
    b2->show();
    b3->show();
}

void TfmMain::showComputersTurn()
{
    lbWho->setText(ComputerName);
    lbWho->adjustSize();
    bMakeStep->show();
}

void TfmMain::announceTurn(const QString &line, bool humansTurn)
{
    m_voice->SayTurn(line, humansTurn, humansTurn ? b1 : bMakeStep);
}

void TfmMain::endGame(TGameOutcome outcome)
{
    {
        // No parent widget: the box belongs to the application, blocks every window and is
        // placed on the screen; it still stands above the main window.
        TMessageBox box(QMessageBox::NoIcon, EndOfGameCaption, WinnerText(outcome), QMessageBox::Ok);
        box.exec();
    }
    // The box is gone before the focus moves on: Qt Wayland, told of its activation late, may
    // still take the box's window as its focus window while the box lives.
    // The menu is the one control left to go on with. It takes the focus before the
    // controls it leaves are hidden, so that the focus does not pass through them.
    m_voice->FocusMenuOnceActive();
    FormCreate();
    // The music plays on while the box is open. Stop() throws without an open track, so it has to
    // precede Close(), which frees it.
    MediaPlayer1->Stop();
    MediaPlayer1->Close();
}

// Restored from the task bar while a window it opened was open: that window comes back with it.
// Given the keyboard while such a window blocks it, it hands the keyboard on: a desktop that
// keeps no dialog with its main window (labwc) gives the keyboard to the window clicked, where
// Qt's Wayland platform drops every key. Qt's X11 platform hands it on itself; Qt's Wayland
// platform can ask the desktop for the other window's activation from Qt 6.8 on.
void TfmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if ((event->type() == QEvent::WindowStateChange && !isMinimized())
        || (event->type() == QEvent::ActivationChange && isActiveWindow()))
        BringBackModalWindow();
}

void TfmMain::N3Click() { fmSettings->exec(); }
void TfmMain::N5Click() { close(); }
void TfmMain::N6Click() { fmHelp->exec(); }
void TfmMain::N7Click() { fmAbout->exec(); }
