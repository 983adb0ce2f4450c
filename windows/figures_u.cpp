// SPDX-License-Identifier: GPL-3.0-or-later
// The figures on the game field.
#include "figures_u.h"

#include "bitmap_file.h"

#include <QPainter>

namespace {

constexpr int FigureSize = 105;

QImage withTransparentColour(const QImage &picture)
{
    // An empty file loads as a null image, which has no bottom-left pixel to read.
    if (picture.isNull())
        return picture;
    // Premultiplied, the format the painter draws without converting it on every paint.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Copied before the loop, which clears that very pixel too, and read after the conversion so
    // that both sides of the comparison are premultiplied.
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == transparent)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return image;
}

} // namespace

TFigure::TFigure(QWidget *owner) : QWidget(owner)
{
    // The size is fixed whatever the picture's: it is drawn unscaled from the top left, and
    // anything beyond 105 pixels is cut off.
    resize(FigureSize, FigureSize);
}

void TFigure::LoadPicture(const QString &fileName)
{
    // If loading throws, the assignment is not reached and the previous picture stays.
    m_picture = withTransparentColour(LoadBitmapFile(fileName));
}

void TFigure::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

TMatch::TMatch(QWidget *owner) : TFigure(owner)
{
    // A missing or invalid file throws out of the constructor, so no figure is made.
    LoadPicture(QStringLiteral("match.bmp"));
}

TKey::TKey(QWidget *owner) : TFigure(owner)
{
    LoadPicture(QStringLiteral("key.bmp"));
}

TFlag::TFlag(QWidget *owner) : TFigure(owner)
{
    LoadPicture(QStringLiteral("flag.bmp"));
}
