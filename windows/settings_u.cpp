// SPDX-License-Identifier: GPL-3.0-or-later
// The game settings and their dialog.
#include "settings_u.h"

#include "bitmap_file.h"
#include "design_font.h"
#include "error_box.h"
#include "picture_box.h"
#include "radio_group.h"

#include <QGroupBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

// Follows the framed picture: choose() sets it at the click, without waiting for OK.
quint8 FigureKind = FigureMatch;
// Set and cleared by the start-up code; LastMoveRule() and FirstMover() may only be called while
// it points to a dialog.
TfmSettings *fmSettings = nullptr;

namespace {

constexpr QRgb FrameColour = qRgb(255, 0, 0);
constexpr int FrameWidth = 3;
static_assert(FrameWidth <= TPictureBox::FocusCueInset, "the keyboard's focus cue leaves the frame whole");

// Three one-pixel outlines along the control's edges, drawn into its picture.
void drawFrame(TPictureBox *picture)
{
    QImage &canvas = picture->Canvas();
    const int width = picture->width();
    const int height = picture->height();
    auto plot = [&canvas](int x, int y) {
        // The frame is measured by the control, but a loaded bitmap may be smaller, and its
        // missing pixels are skipped.
        if (canvas.valid(x, y))
            canvas.setPixel(x, y, FrameColour);
    };
    for (int i = 0; i < FrameWidth; ++i) {
        // Each pass moves one pixel inwards. For a 25 x 75 control, right goes 24, 23, 22 and
        // bottom 74, 73, 72.
        const int right = width - i - 1;
        const int bottom = height - i - 1;
        for (int x = i; x <= right; ++x) {
            plot(x, i);
            plot(x, bottom);
        }
        for (int y = i; y <= bottom; ++y) {
            plot(i, y);
            plot(right, y);
        }
    }
}

QIcon greenTick()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tick;
    tick.moveTo(2.5, 8.5);
    tick.lineTo(6.5, 12.5);
    tick.lineTo(13.5, 3.5);
    painter.setPen(QPen(QColor(0, 128, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
    return QIcon(pixmap);
}

QImage embeddedPicture(const char *name)
{
    return LoadBitmapFile(QStringLiteral(":/pictures/") + QLatin1String(name));
}

} // namespace

int LastMoveRule()
{
    // 0 means that whoever makes the last move wins, 1 that they lose, by the order of the items
    // given in the constructor.
    return fmSettings->rgStep->ItemIndex();
}

int FirstMover()
{
    // 0 is the human, 1 the computer.
    return fmSettings->rgFirst->ItemIndex();
}

TfmSettings::TfmSettings()
    : TModalWindow(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Установки"));
    setFont(DesignFont(WindowFontPixels));
    move(192, 114);
    resize(536, 255); // the designed 544 x 282 frame

    gbFigure = new QGroupBox(QStringLiteral("Фигура"), this);
    gbFigure->setGeometry(8, 24, 137, 113);
    imMatch = new TPictureBox({8, 24, 25, 75}, gbFigure);
    imKey = new TPictureBox({56, 24, 25, 75}, gbFigure);
    imFlag = new TPictureBox({104, 24, 25, 75}, gbFigure);
    imMatch->SetPicture(embeddedPicture("match.bmp"));
    imKey->SetPicture(embeddedPicture("key.bmp"));
    imFlag->SetPicture(embeddedPicture("flag.bmp"));
    imMatch->setAccessibleName(QStringLiteral("Спички"));
    imKey->setAccessibleName(QStringLiteral("Ключи"));
    imFlag->setAccessibleName(QStringLiteral("Флажки"));

    rgStep = new TRadioGroup(QStringLiteral("Делающий последний ход"),
                             {QStringLiteral("выигрывает"), QStringLiteral("проигрывает")}, this);
    rgStep->setGeometry(152, 32, 185, 105);
    rgStep->SetItemIndex(0);
    rgFirst = new TRadioGroup(QStringLiteral("Первым ходит"),
                              {QStringLiteral("человек"), QStringLiteral("компьютер")}, this);
    rgFirst->setGeometry(344, 32, 185, 105);
    rgFirst->SetItemIndex(0);

    bbOk = new QPushButton(greenTick(), QStringLiteral("OK"), this);
    bbOk->setGeometry(120, 208, 75, 25);
    bbOk->setDefault(true);
    bbCancel = new QPushButton(QStringLiteral("По умолчанию"), this);
    bbCancel->setGeometry(232, 208, 81, 25);
    bbCancel->setAutoDefault(true);

    // The pictures are left out except for the last one made, as only the chosen picture takes Tab
    // and the arrow keys reach the rest.
    setTabOrder(imFlag, rgStep);
    setTabOrder(rgStep, rgFirst);
    setTabOrder(rgFirst, bbOk);
    setTabOrder(bbOk, bbCancel);

    // Wraps a handler so that it runs inside RunGuarded. The handler is captured by value, because
    // the returned closure outlives this constructor; the dialog is captured by pointer, and the
    // closures belong to its own children.
    auto guarded = [this](void (TfmSettings::*handler)()) {
        return [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); };
    };
    imMatch->OnClick = guarded(&TfmSettings::imMatchClick);
    imKey->OnClick = guarded(&TfmSettings::imKeyClick);
    imFlag->OnClick = guarded(&TfmSettings::imFlagClick);
    // Nothing is stored on OK: the figure and both rules already took effect when they were
    // changed.
    connect(bbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbCancel, &QPushButton::clicked, this, guarded(&TfmSettings::bbCancelClick));
}

// Makes one picture the choice and clears the other two. The frame is painted into the image
// itself, so the only way to remove it is to load the bitmap again, which is why the caller names
// the files of the unchosen pictures. Choosing the same picture twice just repaints the same
// frame.
void TfmSettings::choose(TPictureBox *chosen, TPictureBox *first, const char *firstFile, TPictureBox *second,
                         const char *secondFile, quint8 kind)
{
    drawFrame(chosen);
    first->SetPicture(LoadBitmapFile(QString::fromLatin1(firstFile)));
    second->SetPicture(LoadBitmapFile(QString::fromLatin1(secondFile)));
    FigureKind = kind;
    // As with radio buttons, Tab enters the group at the chosen one, and the arrows move on.
    for (TPictureBox *picture : {chosen, first, second}) {
        // Exactly one of the three ends up checked and reachable by Tab. The others can still be
        // given the focus by setFocus(), which the arrow keys use.
        picture->SetChecked(picture == chosen);
        picture->setFocusPolicy(picture == chosen ? Qt::TabFocus : Qt::NoFocus);
    }
}

void TfmSettings::imMatchClick()
{
    choose(imMatch, imKey, "key.bmp", imFlag, "flag.bmp", FigureMatch);
}

void TfmSettings::imKeyClick()
{
    choose(imKey, imMatch, "match.bmp", imFlag, "flag.bmp", FigureKey);
}

void TfmSettings::imFlagClick()
{
    choose(imFlag, imMatch, "match.bmp", imKey, "key.bmp", FigureFlag);
}

void TfmSettings::FormCreate()
{
    // Going through the click handler sets the frame, FigureKind, the checked state and the Tab
    // stop together. The constructor sets none of these, so this has to run before the dialog is
    // first shown.
    imMatchClick();
    // The constructor has already selected these items, but this routine also restores the
    // defaults later, when the player may have changed them.
    rgStep->SetItemIndex(0);
    rgFirst->SetItemIndex(0);
}

// Each opening shows no focus cue until the keyboard is used.
void TfmSettings::showEvent(QShowEvent *event)
{
    // The same window is hidden and shown again, so the attribute would otherwise survive from the
    // previous opening.
    setAttribute(Qt::WA_KeyboardFocusChange, false);
    TModalWindow::showEvent(event);
}

void TfmSettings::bbCancelClick()
{
    // Resets the choices at once and leaves the dialog open; there is no way back to the previous
    // ones.
    FormCreate();
}
