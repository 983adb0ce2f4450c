// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the game's pictures and writes them as indexed Windows bitmaps:
// match.bmp, key.bmp and flag.bmp (25 x 75, 256 colours, pure blue background)
// and icon.bmp (32 x 32, 16 colours), into the folder given on the command line.
// With --icons FOLDER it writes the icon for desktop menus instead, as SIZE.png at
// 32, 64, 128 and 256 pixels, scaled without smoothing.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <cstring>

namespace {

// Paints each picture from filled boxes, ellipses and one path, where later shapes cover earlier
// ones, so the order of the calls is part of the drawing. The painted image has 32 bits a pixel;
// toIndexed then replaces its colours by places in a table, and main saves the result. The exit
// code is 0 when all is written, 1 when a picture could not be saved and 2 for wrong arguments.
const QColor Blue(0, 0, 255);

QImage canvas(int width, int height, const QColor &background)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    return image;
}

// Indexed with exactly the colours drawn, the table padded to `tableSize` entries.
QImage toIndexed(const QImage &image, int tableSize)
{
    // Colours enter the table in the order they are met, row by row, so entry 0 is the colour of
    // the top left pixel, which is the background in these pictures.
    QList<QRgb> table;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!table.contains(image.pixel(x, y)))
                table.append(image.pixel(x, y));
    // Too many colours end the program instead of being merged into near ones.
    if (table.size() > tableSize)
        qFatal("%d colours do not fit a table of %d", int(table.size()), tableSize);
    // The black padding is not used by any pixel. The icon has 4 colours, so 12 of its 16 entries
    // are padding.
    while (table.size() < tableSize)
        table.append(qRgb(0, 0, 0));
    // QImage aligns each scan line to 4 bytes: a row of 25 one-byte pixels takes 28, three of them
    // padding.
    QImage indexed(image.size(), QImage::Format_Indexed8);
    indexed.setColorTable(table);
    // The writer copies whole scan lines, padding included, which fill() leaves untouched.
    std::memset(indexed.bits(), 0, size_t(indexed.sizeInBytes()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            indexed.setPixel(x, y, uint(table.indexOf(image.pixel(x, y))));
    return indexed;
}

// fillRect ignores the painter's pen and brush, so boxes can stand between ellipses without
// changing their settings.
void box(QPainter &painter, int x, int y, int width, int height, const QColor &colour)
{
    painter.fillRect(x, y, width, height, colour);
}

QImage match()
{
    QImage image = canvas(25, 75, Blue);
    QPainter painter(&image);
    box(painter, 10, 14, 5, 58, QColor(236, 196, 40));   // the stick
    box(painter, 10, 14, 1, 58, QColor(255, 236, 130));  // its lit edge
    box(painter, 14, 14, 1, 58, QColor(176, 132, 16));   // its shaded edge
    box(painter, 10, 71, 5, 1, QColor(176, 132, 16));
    // The default pen would draw a black outline, adding a colour and widening the shapes.
    painter.setPen(Qt::NoPen);
    // The head is painted after the stick because its rectangle, y 3 to 17, covers the stick's
    // top, which starts at y 14.
    painter.setBrush(QColor(128, 0, 0));                 // the head
    painter.drawEllipse(QRect(8, 3, 9, 15));
    painter.setBrush(QColor(176, 24, 24));
    painter.drawEllipse(QRect(10, 5, 4, 6));
    return image;
}

QImage key()
{
    QImage image = canvas(25, 75, Blue);
    QPainter painter(&image);
    const QColor grey(150, 150, 156), light(208, 208, 214), dark(96, 96, 104);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark);                              // the bow
    painter.drawEllipse(QRect(3, 2, 19, 19));
    // One pixel smaller on each side than the dark disc, which stays visible as a rim.
    painter.setBrush(grey);
    painter.drawEllipse(QRect(4, 3, 17, 17));
    // The hole is painted in the background's own blue, so it shares that colour's table entry.
    painter.setBrush(Blue);
    painter.drawEllipse(QRect(8, 7, 9, 9));
    box(painter, 10, 20, 5, 52, grey);                   // the shaft
    box(painter, 10, 20, 1, 52, light);
    box(painter, 14, 20, 1, 52, dark);
    box(painter, 15, 54, 6, 5, grey);                    // the bit
    box(painter, 15, 62, 4, 3, grey);
    box(painter, 15, 67, 7, 5, grey);
    // Each dark line lies on the last row of its tooth: the first tooth starts at y 54 and is 5
    // high, so its line is at 58.
    box(painter, 15, 58, 6, 1, dark);
    box(painter, 15, 64, 4, 1, dark);
    box(painter, 15, 71, 7, 1, dark);
    box(painter, 6, 26, 13, 3, grey);                    // the collar
    box(painter, 6, 28, 13, 1, dark);
    return image;
}

QImage flag()
{
    QImage image = canvas(25, 75, Blue);
    QPainter painter(&image);
    box(painter, 3, 6, 3, 67, QColor(232, 200, 32));     // the pole
    box(painter, 3, 6, 1, 67, QColor(255, 240, 140));
    box(painter, 5, 6, 1, 67, QColor(168, 136, 8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 220, 60));              // the knob
    painter.drawEllipse(QRect(2, 1, 5, 5));
    QPainterPath cloth;                                  // a waving cloth
    cloth.moveTo(6, 8);
    cloth.cubicTo(11, 5, 16, 11, 23, 8);
    cloth.lineTo(23, 30);
    // The lower edge runs back from right to left with the upper edge's points 22 lower, so (16,
    // 11) becomes (16, 33) and the two waves stay parallel.
    cloth.cubicTo(16, 33, 11, 27, 6, 30);
    cloth.closeSubpath();
    painter.setBrush(QColor(214, 16, 16));
    painter.drawPath(cloth);
    painter.setBrush(QColor(150, 0, 0));
    // Without a pen drawRect fills exactly 1 x 22 pixels; a pen would add its outline.
    painter.drawRect(6, 8, 1, 22);
    return image;
}

QImage icon()
{
    QImage image = canvas(32, 32, QColor(0, 128, 128));
    QPainter painter(&image);
    const QColor stick(255, 255, 0), head(128, 0, 0);
    for (int i = 0; i < 3; ++i) {
        // The three matches start at x 7, 15 and 23. Their heads are 5 wide, which leaves 3 pixels
        // between neighbours.
        const int x = 7 + i * 8;
        box(painter, x, 10, 3, 19, stick);
        box(painter, x - 1, 5, 5, 6, head);
        box(painter, x, 4, 3, 1, head);
    }
    box(painter, 2, 29, 28, 2, QColor(0, 0, 128));
    return image;
}

bool save(const QImage &image, const QDir &folder, const char *name)
{
    const QString path = folder.filePath(QLatin1String(name));
    if (image.save(path, "BMP"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const bool icons = argc == 3 && QByteArray(argv[1]) == "--icons";
    if (argc != 2 && !icons) {
        std::fprintf(stderr, "usage: %s FOLDER | --icons FOLDER\n", argv[0]);
        return 2;
    }
    // The folder is the last argument in both forms of the command.
    const QDir folder(QString::fromLocal8Bit(argv[argc - 1]));
    if (icons) {
        // 32 divides each size, so one pixel becomes a whole block, 8 x 8 at 256, and no colour is
        // added.
        const QImage picture = toIndexed(icon(), 16);
        for (int size : {32, 64, 128, 256})
            if (!picture.scaled(size, size).save(folder.filePath(QStringLiteral("%1.png").arg(size)), "PNG"))
                return 1;
        return 0;
    }
    // The first failure stops the chain; pictures saved before it stay in the folder.
    const bool written = save(toIndexed(match(), 256), folder, "match.bmp")
                         && save(toIndexed(key(), 256), folder, "key.bmp")
                         && save(toIndexed(flag(), 256), folder, "flag.bmp")
                         && save(toIndexed(icon(), 16), folder, "icon.bmp");
    return written ? 0 : 1;
}
