// SPDX-License-Identifier: GPL-3.0-or-later
// The About box.
#include "about_u.h"

#include "design_font.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

// Builds a small fixed-size modal dialog in its constructor: a bevelled panel with a picture and
// two text labels, and an OK button below it. The widgets are placed by hand, without a layout,
// and Qt frees them through their parents. The panel paints its own frame from the palette. The
// global pointer starts null and the constructor does not set it.
TfmAbout *fmAbout = nullptr;

namespace {

// A panel with a lowered outer and a raised inner bevel.
class TBevelPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Two nested one-pixel frames use the same two colours in swapped order, which makes the outer
    // edge look sunken and the inner one raised. The fill comes first or it would cover them.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPalette &colours = palette();
        painter.fillRect(rect(), colours.window());
        drawBevel(painter, rect(), colours.dark().color(), colours.light().color());
        // One pixel in on each side: a panel of 281 by 161 gets an inner frame of 279 by 159.
        drawBevel(painter, rect().adjusted(1, 1, -1, -1), colours.light().color(), colours.dark().color());
    }

private:
    // The second pair of lines overwrites the two corner pixels it shares with the first, so those
    // take the bottomRight colour.
    static void drawBevel(QPainter &painter, const QRect &area, const QColor &topLeft, const QColor &bottomRight)
    {
        painter.setPen(topLeft);
        painter.drawLine(area.topLeft(), area.topRight());
        painter.drawLine(area.topLeft(), area.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        painter.drawLine(area.topRight(), area.bottomRight());
    }
};

} // namespace

TfmAbout::TfmAbout() : TModalWindow(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("О программе"));
    // Set before the labels exist, because adjustSize below measures their text in the inherited
    // font.
    setFont(DesignFont(WindowFontPixels));
    setFixedSize(298, 213);

    Panel1 = new TBevelPanel(this);
    Panel1->setGeometry(8, 8, 281, 161);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(8, 8, 65, 57);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/pictures/icon.bmp"), "BMP"));

    ProductName = new QLabel(QStringLiteral("Игра \"Зурбаты\""), Panel1);
    ProductName->move(88, 16);
    ProductName->adjustSize();
    Version = new QLabel(QStringLiteral("Версия 1.0"), Panel1);
    Version->move(88, 40);
    Version->adjustSize();

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(111, 180, 75, 25);
    OKButton->setDefault(true);
    // A screen reader reads the focused button's description as the box opens.
    ProgramIcon->setAccessibleName(QStringLiteral("Значок игры"));
    // Copies the label texts, so both labels must be made first.
    OKButton->setAccessibleDescription(ProductName->text() + QStringLiteral(". ") + Version->text() + QLatin1Char('.'));
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // Centres by the fixed size, 149 left and 106 up from the middle; with no screen the position
    // is left alone.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}
