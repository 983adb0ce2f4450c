// SPDX-License-Identifier: GPL-3.0-or-later
// The figures on the board: placing, removing from the right, the transparent colour,
// and the picture files' errors with the board kept consistent.
#include "gui_fixture.h"

#include "bitmap_file.h"

#include <QtEndian>

namespace {

// Pure blue, the pictures' background, fails all three limits, so a hit means that the stick
// itself was drawn.
bool isYellow(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) > 150 && qBlue(pixel) < 100;
}

} // namespace

// The tests work on the program's own globals, Figures, FigureCount and FigureKind, and on the
// live main window. Figures counts from 1, and figure i stands at x = (i - 1) * 20.
class TestFigures : public GuiTest {
    Q_OBJECT

    // Deals a heap of `count` of the kind straight onto the field.
    static void deal(int count, int kind)
    {
        // The old figures go before FigureCount is overwritten, and FigureCount is set before
        // DealFigures, which is given no count of its own.
        ClearFigures();
        FigureCount = count;
        DealFigures(kind, fmMain->gbPole);
    }

private slots:
    void heapOfThirtyFillsEverySlot_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("matches") << FigureMatch;
        QTest::newRow("keys") << FigureKey;
        QTest::newRow("flags") << FigureFlag;
    }

    void heapOfThirtyFillsEverySlot()
    {
        QFETCH(int, kind);
        start();
        deal(MaxFigures, kind);
        verifyBoard();
        // 29 steps of 20 pixels. The picture, 25 wide, then ends at 605, and that is what must fit
        // the field; the widget, 105 wide, reaches to 685.
        QCOMPARE(Figures[30]->x(), 580);
        QVERIFY(Figures[30]->x() + Figures[30]->Picture().width() <= fmMain->gbPole->width());
        for (int i = 1; i <= MaxFigures; ++i) {
            QCOMPARE(Figures[i]->size(), QSize(105, 105));
            QCOMPARE(Figures[i]->Picture().size(), QSize(25, 75));
        }
    }

    void removingThreeFromTwelveKeepsTheRest()
    {
        start();
        deal(12, FigureMatch);
        // The range is half-open: slots 1 to 9. Pointers are compared below, so the figures left
        // must be the same objects, not new ones that look alike.
        QList<TFigure *> kept(Figures + 1, Figures + 10);
        RemoveFigures(12, 3);
        FigureCount = 9;
        verifyBoard();
        QCOMPARE(QList<TFigure *>(Figures + 1, Figures + 10), kept);
    }

    void movesRemoveFiguresFromTheRight()
    {
        start();
        newGame();
        // The size of the heap is random, so the checks are relative to it. Even from a deal of
        // 10, two moves of at most 3 leave 4 figures, and slot 1 survives.
        const int dealt = FigureCount;
        TFigure *first = Figures[1];
        QTest::mouseClick(fmMain->b3, Qt::LeftButton);
        QCOMPARE(FigureCount, dealt - 3);
        verifyBoard();
        QTest::mouseClick(fmMain->bMakeStep, Qt::LeftButton);
        verifyBoard();
        QCOMPARE(Figures[1], first);
    }

    void keysAfterMatchesShowOnlyKeys()
    {
        start();
        newGame();
        QVERIFY(dynamic_cast<TMatch *>(Figures[1]));
        FigureKind = FigureKey;
        newGame();
        verifyBoard();
        // Walks the field's children, not Figures: a match left behind would no longer be in the
        // array but would still be a child of the field.
        for (QObject *child : fmMain->gbPole->children())
            if (child->isWidgetType())
                QVERIFY(dynamic_cast<TKey *>(child));
    }

    void transparentColourShowsTheField()
    {
        start();
        newGame();
        // Replaces the random heap with 12 figures, so that the pixel positions below are known.
        deal(12, FigureMatch);
        fmMain->gbPole->repaint();
        const QImage field = fmMain->gbPole->grab().toImage();
        const int x = 11 * 20; // the last figure
        const QRgb fieldColour = field.pixel(x + 12, 100); // below the pictures
        // x + 2 is 222, which is also column 22 of the figure before, whose picture covers 200 to
        // 224. Both pictures have to let the field through here.
        QCOMPARE(field.pixel(x + 2, 60), fieldColour);      // the picture's blue background
        QCOMPARE(field.pixel(x + 22, 60), fieldColour);
        QVERIFY(isYellow(field.pixel(x + 12, 60)));         // the match's stick
        QVERIFY(isYellow(field.pixel(12, 60)));             // the first match, under the others
        // Without this, a field painted wholly in the pictures' blue would pass the two
        // comparisons above.
        QVERIFY(fieldColour != qRgb(0, 0, 255));
    }

    void badPictureFiles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes"); // null: the file is removed
        QTest::addColumn<QString>("error");    // empty: no box, the game starts

        const QByteArray match = dataFile("match.bmp");
        QTest::newRow("missing") << FigureMatch << "match.bmp" << QByteArray() << "Cannot open file match.bmp.";
        // QByteArray("") is empty but not null, so this row writes a file of no bytes, where the
        // row above removes the file.
        QTest::newRow("zero bytes") << FigureKey << "key.bmp" << QByteArray("") << "";
        QTest::newRow("not a bitmap") << FigureFlag << "flag.bmp" << pngBytes() << "Bitmap image is not valid.";
        QTest::newRow("rows cut short") << FigureMatch << "match.bmp" << match.left(match.size() - 100)
                                        << "Bitmap image is not valid.";
    }

    void badPictureFiles()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        // The files are still intact here. The damage comes after the start, so the error has to
        // come from dealing the new game.
        start();
        // The test must be isNull(), not isEmpty(): the latter would also remove the file in the
        // "zero bytes" row.
        if (bytes.isNull())
            folder->remove(file);
        else
            folder->write(file, bytes);
        FigureKind = quint8(kind);
        newGame();
        verifyBoard();
        // An empty picture file is no error: the figures are dealt with null pictures, and a move
        // must still work on them.
        if (error.isEmpty()) {
            QVERIFY(watcher->boxes.isEmpty());
            verifyLook(Look::HumansTurn);
            QVERIFY(Figures[1]->Picture().isNull());
            QTest::mouseClick(fmMain->b1, Qt::LeftButton);
            verifyBoard();
        } else {
            QCOMPARE(watcher->texts(), QStringList{error});
            QCOMPARE(watcher->boxes.first().title, ApplicationTitle(QCoreApplication::applicationFilePath()));
            // A failed deal leaves no half-started game: no heap, the idle look and nothing in the
            // log.
            QCOMPARE(FigureCount, 0);
            verifyLook(Look::Idle);
            QVERIFY(logLines().isEmpty());
        }
    }

    void missingFlagThenMatchesWork()
    {
        start();
        folder->remove("flag.bmp");
        FigureKind = FigureFlag;
        newGame();
        QCOMPARE(watcher->texts(), QStringList{"Cannot open file flag.bmp."});
        verifyBoard();
        verifyNextGamePlays();
    }

    void bitmapDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QByteArray match = dataFile("match.bmp");
        // The copy shares its bytes with match until data() detaches it, so the writes below leave
        // match intact for the other rows.
        QByteArray huge = match;
        // Offsets 18 and 22 of a BMP file hold the width and the height, 32-bit little-endian.
        // This claims 10,000,000,000 pixels, which the few bytes that follow cannot supply.
        qToLittleEndian<qint32>(100000, huge.data() + 18);
        qToLittleEndian<qint32>(100000, huge.data() + 22);
        QByteArray topDown = match;
        // A negative height means that the rows are stored from the top down. The decoded image
        // must still be 75 high.
        qToLittleEndian<qint32>(-75, topDown.data() + 22);
        QByteArray overflowing = match;
        qToLittleEndian<qint32>(0x7FFFFFFF, overflowing.data() + 18);
        qToLittleEndian<qint32>(0x7FFFFFFF, overflowing.data() + 22);
        // Offset 28 holds the bits per pixel. At 4 bytes each, a row takes 8,589,934,588 bytes,
        // and times 2,147,483,647 rows that passes the signed 64-bit range; a wrapped, negative
        // product would look smaller than the file.
        qToLittleEndian<quint16>(32, overflowing.data() + 28);
        QTest::newRow("intact") << match << "";
        QTest::newRow("top-down rows") << topDown << "";
        QTest::newRow("one byte short") << match.chopped(1) << "Bitmap image is not valid";
        QTest::newRow("header only") << match.left(54) << "Bitmap image is not valid";
        QTest::newRow("enormous size claimed") << huge << "Bitmap image is not valid";
        QTest::newRow("row bytes times rows overflow") << overflowing << "Bitmap image is not valid";
        QTest::newRow("text") << QByteArray("BM this is not a picture") << "Bitmap image is not valid";
        QTest::newRow("png") << pngBytes() << "Bitmap image is not valid";
    }

    void bitmapDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QImage image;
        // raisedText gives an empty string when nothing is raised. The decoder's text has no full
        // stop, unlike the box's in badPictureFiles.
        QCOMPARE(raisedText([&] { image = DecodeBitmap(bytes); }), error);
        if (error.isEmpty()) {
            QCOMPARE(image.size(), QSize(25, 75));
            // The bottom left corner. It is blue in both row orders, though it comes from opposite
            // ends of the file's rows.
            QCOMPARE(image.pixel(0, 74), qRgb(0, 0, 255));
        }
    }
};

QTEST_MAIN(TestFigures)
#include "test_figures.moc"
