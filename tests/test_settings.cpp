// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog: the red frame, the defaults, closing, and the moments the game
// reads each setting.
#include "gui_fixture.h"

#include "media_player.h"
#include "picture_box.h"
#include "radio_group.h"

namespace {

// Runs the settings dialog as a player would, with clicks and key presses, then checks both the
// pixels of the three figure pictures and the program's global state. A test calls start(), opens
// the dialog through withDialog, and reads FigureKind, LastMoveRule() and FirstMover() while it is
// open or after it has gone. The pixel helpers tell which picture carries the red frame. Tests
// that go on to newGame() or a move show when a changed setting takes effect: the rule at the next
// move, the figure kind and first mover at the next game.
constexpr QRgb Red = qRgb(255, 0, 0);

// The three outermost rings of pixels are red and the fourth is not.
bool framed(TPictureBox *picture)
{
    const QImage &image = picture->Picture();
    const int w = picture->width(), h = picture->height();
    // Samples eight points a ring, the corners and the middles of the sides, not every pixel. For
    // a 25x75 picture the ring i = 2 gives corners (2, 2), (22, 2), (2, 72) and (22, 72).
    for (int i = 0; i < 3; ++i)
        for (const QPoint &p : {QPoint(i, i), QPoint(w - 1 - i, i), QPoint(i, h - 1 - i), QPoint(w - 1 - i, h - 1 - i),
                                QPoint(w / 2, i), QPoint(i, h / 2), QPoint(w - 1 - i, h / 2), QPoint(w / 2, h - 1 - i)})
            if (image.pixel(p) != Red)
                return false;
    // The inner limit is tested on the left and top sides only; a thicker frame there would make
    // this false.
    return image.pixel(3, h / 2) != Red && image.pixel(w / 2, 3) != Red;
}

// An unframed picture shows its own blue in the top left corner. The middle of the right edge only
// has to be other than red.
bool edgesClean(TPictureBox *picture)
{
    const QImage &image = picture->Picture();
    return image.pixel(0, 0) == qRgb(0, 0, 255) && image.pixel(picture->width() - 1, picture->height() / 2) != Red;
}

} // namespace

class TestSettings : public GuiTest {
    Q_OBJECT

    // Opens the dialog with Ctrl+I and runs `steps` while it is shown modally.
    void withDialog(const std::function<void()> &steps)
    {
        // The steps run inside the dialog's modal loop, so a QVERIFY or QCOMPARE that fails in
        // them returns from the lambda alone, not from the test function.
        whileModal(Secondary::Settings, steps, [] { QTest::keyClick(fmMain, Qt::Key_I, Qt::ControlModifier); });
    }

    // Clicks the item's circle: the middle of a wide radio button is past its text.
    static void select(TRadioGroup *group, int index)
    {
        QAbstractButton *item = group->Item(index);
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
    }

private slots:
    void firstOpeningFramesTheMatch()
    {
        start();
        withDialog([] {
            QVERIFY(framed(fmSettings->imMatch));
            QVERIFY(edgesClean(fmSettings->imKey));
            QVERIFY(edgesClean(fmSettings->imFlag));
            QCOMPARE(fmSettings->rgStep->ItemIndex(), 0);
            QCOMPARE(fmSettings->rgFirst->ItemIndex(), 0);
            QCOMPARE(fmSettings->rgStep->Item(0)->text(), QStringLiteral("выигрывает"));
            QCOMPARE(fmSettings->rgFirst->Item(1)->text(), QStringLiteral("компьютер"));

            // The choice takes effect on the click: the frame moves and FigureKind changes while
            // the dialog is still open.
            QTest::mouseClick(fmSettings->imKey, Qt::LeftButton);
            QVERIFY(framed(fmSettings->imKey));
            QVERIFY(edgesClean(fmSettings->imMatch));
            QVERIFY(edgesClean(fmSettings->imFlag));
            QCOMPARE(FigureKind, FigureKey);
        });
        newGame();
        QVERIFY(dynamic_cast<TKey *>(Figures[1]));
    }

    void defaultsWithoutClosing()
    {
        start();
        // All three settings are moved off their defaults and checked first, so that the reset
        // below has something to undo.
        withDialog([] {
            QTest::mouseClick(fmSettings->imFlag, Qt::LeftButton);
            select(fmSettings->rgStep, 1);
            select(fmSettings->rgFirst, 1);
            QCOMPARE(FigureKind, FigureFlag);
            QCOMPARE(LastMoveRule(), 1);
            QCOMPARE(FirstMover(), 1);
            QTest::mouseClick(fmSettings->bbCancel, Qt::LeftButton);
            QVERIFY(fmSettings->isVisible());
            QCOMPARE(FigureKind, FigureMatch);
            QVERIFY(framed(fmSettings->imMatch));
            QVERIFY(edgesClean(fmSettings->imFlag));
            QCOMPARE(LastMoveRule(), 0);
            QCOMPARE(FirstMover(), 0);
        });
    }

    void titleBarCloseKeepsChangesAndEscDoesNothing()
    {
        start();
        withDialog([] {
            QTest::mouseClick(fmSettings->imFlag, Qt::LeftButton);
            select(fmSettings->rgStep, 1);
            select(fmSettings->rgFirst, 1);
            QTest::keyClick(fmSettings, Qt::Key_Escape);
            QVERIFY(fmSettings->isVisible());
        });
        // Read after the dialog has gone, so these show that closing it did not roll the choices
        // back.
        QCOMPARE(FigureKind, FigureFlag);
        QCOMPARE(LastMoveRule(), 1);
        QCOMPARE(FirstMover(), 1);
        withDialog([] { QVERIFY(framed(fmSettings->imFlag)); }); // kept between openings
    }

    void enterPressesTheFocusedButton()
    {
        start();
        withDialog([] {
            select(fmSettings->rgStep, 1);
            // With the focus on this button, Return must press it and not the default OK: the rule
            // goes from 1 back to 0 and the dialog stays.
            fmSettings->bbCancel->setFocus();
            QTest::keyClick(fmSettings->bbCancel, Qt::Key_Return);
            QVERIFY(fmSettings->isVisible());
            QCOMPARE(LastMoveRule(), 0);
            // A radio button does not take Return itself, so the key goes on to the dialog's
            // default button, which accepts.
            fmSettings->rgFirst->Item(0)->setFocus();
            QTest::keyClick(fmSettings->rgFirst->Item(0), Qt::Key_Return); // the default OK
            QVERIFY(!fmSettings->isVisible());
            QCOMPARE(fmSettings->result(), int(QDialog::Accepted));
        });
        QVERIFY(fmSettings->bbOk->isDefault());
        QCOMPARE(fmSettings->bbOk->text(), QStringLiteral("OK"));
        QVERIFY(!fmSettings->bbOk->icon().isNull());
    }

    void ruleSwitchedMidGameCountsAtOnce()
    {
        start();
        newGame();
        // Six figures on the computer's turn: it takes 2 under "выигрывает", 1 under "проигрывает".
        QTest::mouseClick(fmMain->b1, Qt::LeftButton);
        cutHeapTo(6);
        // The rule changes after the heap is set and before the computer moves, so the log line
        // shows which rule that move used.
        withDialog([] { select(fmSettings->rgStep, 1); });
        QTest::mouseClick(fmMain->bMakeStep, Qt::LeftButton);
        QCOMPARE(logLines().last(), QStringLiteral("Ходит компьютер. Убирается фигур:1. Остается фигур:5"));
        // Taking 3 of the 5 leaves 2. The computer takes 1, and the player must take the last
        // figure, which loses under this rule.
        QTest::mouseClick(fmMain->b3, Qt::LeftButton);
        QTest::mouseClick(fmMain->bMakeStep, Qt::LeftButton); // takes 1 of 2 and leaves the last one
        QCOMPARE(FigureCount, 1);
        QTest::mouseClick(fmMain->b1, Qt::LeftButton);
        QCOMPARE(watcher->texts(), QStringList{"Компьютер выиграл!"});
    }

    void kindChosenMidGameCountsFromTheNextGame()
    {
        start();
        newGame();
        withDialog([] { QTest::mouseClick(fmSettings->imKey, Qt::LeftButton); });
        // Figures is counted from 1, so the last figure is at FigureCount. dynamic_cast gives null
        // for a figure of another kind.
        for (int i = 1; i <= FigureCount; ++i)
            QVERIFY(dynamic_cast<TMatch *>(Figures[i]));
        // The music goes with the figure kind, and it too must wait for the next game.
        QCOMPARE(fmMain->MediaPlayer1->FileName(), QStringLiteral("scorpions.mp3"));
        newGame();
        QVERIFY(dynamic_cast<TKey *>(Figures[1]));
        QCOMPARE(fmMain->MediaPlayer1->FileName(), QStringLiteral("roxette.mp3"));
    }

    void firstMoverChosenMidGameCountsFromTheNextGame()
    {
        start();
        newGame();
        withDialog([] { select(fmSettings->rgFirst, 1); });
        verifyLook(Look::HumansTurn);
        newGame();
        verifyLook(Look::ComputersTurn);
    }

    void pictureMissingAtStartUp_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("key") << "key.bmp";
        QTest::newRow("flag") << "flag.bmp";
    }

    void pictureMissingAtStartUp()
    {
        QFETCH(QString, missing);
        // The file must go before start(), which is when the missing picture is reported.
        folder->remove(missing);
        start();
        // Comparing the whole list also requires that no second message appeared.
        QCOMPARE(watcher->texts(), QStringList{QStringLiteral("Cannot open file %1.").arg(missing)});
        verifyLook(Look::Idle);
        QCOMPARE(FigureKind, FigureMatch);
        QCOMPARE(LastMoveRule(), 0);
        QCOMPARE(FirstMover(), 0);
        QVERIFY(framed(fmSettings->imMatch));
        QVERIFY(fmHelp->isHidden());
    }

    void failedReloadKeepsTheOldKind()
    {
        start();
        // Removed only after a good start, so the error comes from the click. It names match.bmp
        // although the key was chosen and key.bmp is still there.
        folder->remove("match.bmp");
        withDialog([] { QTest::mouseClick(fmSettings->imKey, Qt::LeftButton); });
        QCOMPARE(watcher->texts(), QStringList{"Cannot open file match.bmp."});
        QCOMPARE(FigureKind, FigureMatch);
        // The frame has moved to the key although FigureKind is still the match: after a failed
        // reload the two differ.
        QVERIFY(framed(fmSettings->imKey));
    }

    void layout()
    {
        start();
        QCOMPARE(fmSettings->windowTitle(), QStringLiteral("Установки"));
        // The three groups stand 7 pixels apart: this one ends at 8 + 137 = 145 and rgStep starts
        // at 152, ends at 337, and rgFirst starts at 344.
        QCOMPARE(fmSettings->gbFigure->geometry(), QRect(8, 24, 137, 113));
        QCOMPARE(fmSettings->imMatch->geometry(), QRect(8, 24, 25, 75));
        QCOMPARE(fmSettings->imKey->geometry(), QRect(56, 24, 25, 75));
        QCOMPARE(fmSettings->imFlag->geometry(), QRect(104, 24, 25, 75));
        QCOMPARE(fmSettings->rgStep->geometry(), QRect(152, 32, 185, 105));
        QCOMPARE(fmSettings->rgFirst->geometry(), QRect(344, 32, 185, 105));
        QCOMPARE(fmSettings->bbOk->geometry(), QRect(120, 208, 75, 25));
        QCOMPARE(fmSettings->bbCancel->geometry(), QRect(232, 208, 81, 25));
        QCOMPARE(fmSettings->bbCancel->text(), QStringLiteral("По умолчанию"));
    }
};

// Supplies main(), which creates the application and runs each private slot as a test. The moc
// include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
