// SPDX-License-Identifier: GPL-3.0-or-later
// The rules window and the About box, the rules file's decoding, and start-up without
// any data files.
#include "gui_fixture.h"

#include "rules_text.h"

#include <QScreen>
#include <QTextBlock>
#include <QTextLayout>

// Window tests call start() themselves, so a test that needs a data file missing removes it from
// folder first; the decoding test needs no window at all.
class TestHelpAbout : public GuiTest {
    Q_OBJECT

    // Opens the rules with Ctrl+P and runs `steps` while they are modal.
    void withRules(const std::function<void()> &steps)
    {
        whileModal(Secondary::Rules, steps, [] { QTest::keyClick(fmMain, Qt::Key_P, Qt::ControlModifier); });
    }

private slots:
    // Bytes above ASCII are read as Windows-1251, one byte to one character. CR LF, a lone CR and
    // a lone LF each count as one line break and come out as a single newline.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("cyrillic") << QByteArray("\xC8\xE3\xF0\xE0 \xC0\xDF\xE0\xFF") << "Игра АЯая";
        QTest::newRow("yo") << QByteArray("\xA8\xB8") << "Ёё";
        // Windows-1251 gives 0x98 no character, so a converter may drop or replace it; here it has
        // to come through as U+0098.
        QTest::newRow("0x98 kept") << QByteArray("a\x98z") << QString("a") + QChar(0x98) + "z";
        QTest::newRow("punctuation") << QByteArray("\xAB\x97\xBB \x85 \xB9") << "«—» … №";
        QTest::newRow("lone CR") << QByteArray("a\rb") << "a\nb";
        QTest::newRow("lone LF") << QByteArray("a\nb") << "a\nb";
        QTest::newRow("CR LF") << QByteArray("a\r\nb") << "a\nb";
        // A CR pairs only with an LF directly after it: the first CR is one break and the CR LF
        // that follows is the second, so three bytes give two newlines.
        QTest::newRow("CR then CR LF") << QByteArray("a\r\r\nb") << "a\n\nb";
        QTest::newRow("LF CR") << QByteArray("a\n\rb") << "a\n\nb";
        QTest::newRow("ends with CR LF") << QByteArray("a\r\n") << "a\n";
    }

    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeRulesText(bytes), text);
    }

    void rulesWindowShowsTheFile()
    {
        start();
        QFile file(folder->path("help.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The expected text comes from DecodeRulesText itself, so comparing with it proves that
        // the window holds the whole file; the startsWith check at the end ties the decoding to
        // real Russian text.
        const QString expected = DecodeRulesText(file.readAll());
        withRules([&] {
            QCOMPARE(fmHelp->windowTitle(), QStringLiteral("Правила игры"));
            QCOMPARE(fmHelp->mmHelp->toPlainText(), expected);
            QVERIFY(fmHelp->mmHelp->isReadOnly());
            QCOMPARE(fmHelp->mmHelp->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            QCOMPARE(fmHelp->mmHelp->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(fmHelp->mmHelp->geometry(), fmHelp->rect());
            // A plain QDialog closes on Escape; the rules window has to stay open.
            QTest::keyClick(fmHelp, Qt::Key_Escape);
            QVERIFY(fmHelp->isVisible());
        });
        QVERIFY(expected.startsWith(QStringLiteral("ПРАВИЛА ИГРЫ")));
    }

    void longTextWrapsAndRewraps()
    {
        start();
        withRules([] {
            QTextDocument *text = fmHelp->mmHelp->document();
            // Blocks are the file's lines; more visual lines than blocks means wrapping.
            auto visualLines = [text] {
                int lines = 0;
                for (QTextBlock block = text->begin(); block.isValid(); block = block.next())
                    lines += block.layout()->lineCount();
                return lines;
            };
            // Line counts depend on the width the text was laid out for, so events get time to run
            // here and again after the resize before anything is counted.
            QTest::qWait(20);
            const int narrow = visualLines();
            QVERIFY(narrow > text->blockCount());
            fmHelp->resize(600, fmHelp->height());
            QTest::qWait(20);
            QVERIFY(visualLines() < narrow);
        });
    }

    void rulesFileReadOnlyAtStartUp()
    {
        start();
        // Were the file read again when the window opens, the text would now be "changed" and the
        // check below would fail.
        folder->write("help.txt", "changed");
        withRules([] { QVERIFY(fmHelp->mmHelp->toPlainText().startsWith(QStringLiteral("ПРАВИЛА"))); });
    }

    void rulesFileMissing()
    {
        folder->remove("help.txt");
        start();
        QCOMPARE(watcher->texts(), QStringList{"Cannot open file help.txt."});
        verifyLook(Look::Idle);
        withRules([] { QCOMPARE(fmHelp->mmHelp->toPlainText(), QStringLiteral("mmHelp")); });
    }

    void rulesWindowLeavesTheGameAsItWas()
    {
        start();
        newGame();
        // A move is made first so that the log holds more than the deal line and the turn has
        // passed to the computer; a window that reset either would show up below.
        QTest::mouseClick(fmMain->b2, Qt::LeftButton);
        const QStringList log = logLines();
        const int count = FigureCount;
        // Figures is used from index 1, so with 12 figures this copies Figures[1] to Figures[12].
        // Comparing the pointers later also catches a board rebuilt with the same count.
        QList<TFigure *> board(Figures + 1, Figures + count + 1);
        withRules([] {});
        whileModal(Secondary::About, [] {});
        QCOMPARE(logLines(), log);
        QCOMPARE(FigureCount, count);
        QCOMPARE(QList<TFigure *>(Figures + 1, Figures + count + 1), board);
        verifyLook(Look::ComputersTurn);
        verifyBoard();
        QVERIFY(watcher->boxes.isEmpty());
    }

    void aboutBox()
    {
        start();
        whileModal(Secondary::About, [] {
            QCOMPARE(fmAbout->windowTitle(), QStringLiteral("О программе"));
            QCOMPARE(fmAbout->ProductName->text(), QStringLiteral("Игра \"Зурбаты\""));
            QCOMPARE(fmAbout->Version->text(), QStringLiteral("Версия 1.0"));
            QCOMPARE(fmAbout->size(), QSize(298, 213));
            QCOMPARE(fmAbout->minimumSize(), fmAbout->maximumSize());
            QCOMPARE(fmAbout->ProgramIcon->geometry(), QRect(8, 8, 65, 57));
            QCOMPARE(fmAbout->ProgramIcon->pixmap().size(), QSize(32, 32));
            QCOMPARE(fmAbout->OKButton->geometry(), QRect(111, 180, 75, 25));
            const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
            QVERIFY((fmAbout->geometry().center() - centre).manhattanLength() <= 3);
            QTest::keyClick(fmAbout, Qt::Key_Escape);
            QVERIFY(fmAbout->isVisible());
            QTest::keyClick(fmAbout, Qt::Key_Return); // OK is the default button
            QVERIFY(!fmAbout->isVisible());
        });
        whileModal(Secondary::About, [] {
            QTest::mouseClick(fmAbout->OKButton, Qt::LeftButton);
            QVERIFY(!fmAbout->isVisible());
        });
    }

    void startUpWithoutAnyDataFile()
    {
        for (const char *name : {"match.bmp", "key.bmp", "flag.bmp", "help.txt", "scorpions.mp3", "roxette.mp3", "kiss.mp3"})
            folder->remove(QLatin1String(name));
        start();
        // The settings dialog stops at its first failing read.
        QCOMPARE(watcher->texts(), (QStringList{"Cannot open file key.bmp.", "Cannot open file help.txt."}));
        verifyLook(Look::Idle);
        QCOMPARE(fmHelp->mmHelp->toPlainText(), QStringLiteral("mmHelp"));
        newGame();
        // The missing match.bmp is not among the start-up messages; it is reported when a new game
        // is asked for. That game does not begin, so the look stays idle, yet the board still has
        // to pass its check.
        QCOMPARE(watcher->texts().last(), QStringLiteral("Cannot open file match.bmp."));
        verifyLook(Look::Idle);
        verifyBoard();
    }
};

QTEST_MAIN(TestHelpAbout)
#include "test_help_about.moc"
