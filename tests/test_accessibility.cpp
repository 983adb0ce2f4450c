// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds in the main window: each control's role, name and
// description, what the game announces, and where the focus goes, as a game goes on.
#include "gui_fixture.h"

#include "announcer.h"
#include "figures_u.h"
#include "picture_box.h"
#include "radio_group.h"

#include <QAccessible>
#include <QScopeGuard>
#include <QMenuBar>

namespace {

struct Seen {
    QAccessible::Role role;
    QString name;
    QString description;
};

Seen seen(QObject *object)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
    if (!accessible)
        return {QAccessible::NoRole, QStringLiteral("(none)"), {}};
    return {accessible->role(), accessible->text(QAccessible::Name), accessible->text(QAccessible::Description)};
}

TAnnouncer *announcer()
{
    TAnnouncer *found = nullptr;
    for (QLabel *label : fmMain->findChildren<QLabel *>())
        if (auto *announcer = dynamic_cast<TAnnouncer *>(label)) {
            if (found)
                return nullptr; // one only
            found = announcer;
        }
    return found;
}

// What the notifications that a screen reader can find in the main window say.
QStringList showingNotifications()
{
    QStringList said;
    for (QWidget *widget : fmMain->findChildren<QWidget *>())
        if (widget->isVisible() && seen(widget).role == QAccessible::Notification)
            said << seen(widget).name;
    return said;
}

// The announcements made while it lives (Qt 6.8 and later), as a screen reader gets them: with
// Qt's accessibility on, as a screen reader turns it on.
class HeardAnnouncements {
public:
    HeardAnnouncements()
    {
        heard.clear();
        QAccessible::setActive(true);
        m_previous = QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
            if (event->type() == QAccessible::Announcement)
                heard << static_cast<QAccessibleAnnouncementEvent *>(event)->message();
#else
            Q_UNUSED(event);
#endif
        });
    }
    ~HeardAnnouncements()
    {
        QAccessible::installUpdateHandler(m_previous);
        QAccessible::setActive(false);
    }
    static inline QStringList heard;

private:
    QAccessible::UpdateHandler m_previous;
};

} // namespace

class TestAccessibility : public GuiTest {
    Q_OBJECT

    // Role, name and description of each control a player meets in a game.
    void verifyControls(int heap)
    {
        const QList<std::tuple<QObject *, QAccessible::Role, QString, QString>> expected = {
            {fmMain->mmProtokol, QAccessible::EditableText, "Протокол игры", ""},
            {fmMain->gbPole, QAccessible::Grouping, "Игровое поле", QStringLiteral("Фигур на поле: %1").arg(heap)},
            {Figures[1], QAccessible::Client, "Спичка", ""},
            {fmMain->b1, QAccessible::Button, "1", "Сколько взять спичек?"},
            {fmMain->b2, QAccessible::Button, "2", "Сколько взять спичек?"},
            {fmMain->b3, QAccessible::Button, "3", "Сколько взять спичек?"},
            {fmMain->bMakeStep, QAccessible::Button, "Сделать ход", ""},
            {fmMain->mnMain, QAccessible::MenuBar, "Меню", ""},
        };
        for (const auto &[object, role, name, description] : expected) {
            const Seen found = seen(object);
            const QString what = name;
            QVERIFY2(found.role == role, qPrintable(what));
            QCOMPARE(found.name, name);
            QCOMPARE(found.description, description);
        }
        QCOMPARE(seen(announcer()).role, QAccessible::Notification);
    }

private slots:
    void controlsAndAnnouncementsThroughAGame_data()
    {
        QTest::addColumn<int>("firstMover"); // 0: the human
        QTest::newRow("human first") << 0;
        QTest::newRow("computer first") << 1;
    }

    void controlsAndAnnouncementsThroughAGame()
    {
        QFETCH(int, firstMover);
        start();
        const HeardAnnouncements announcements;
        fmSettings->rgFirst->SetItemIndex(firstMover);
        QVERIFY(announcer());
        newGame();
        const int dealt = FigureCount;
        verifyControls(dealt);
        // The window looks as before: the announcer draws nothing and takes no click. With Qt
        // 6.8 the news are announcements, and a notification in sight would be read as such.
        QCOMPARE(announcer()->isVisible(), QT_VERSION < QT_VERSION_CHECK(6, 8, 0));
        QCOMPARE(announcer()->size(), QSize(1, 1));
        QVERIFY(announcer()->testAttribute(Qt::WA_TransparentForMouseEvents));
        const QString opening = QStringLiteral("На игровом поле %1 фигур.").arg(dealt);
        if (firstMover == 0) {
            QCOMPARE(announcer()->text(), opening + " Ваш ход.");
            QCOMPARE(QApplication::focusWidget(), fmMain->b1);
            QTest::mouseClick(fmMain->b2, Qt::LeftButton);
            QCOMPARE(announcer()->text(), QStringLiteral("Ходит человек. Убирается фигур:2. Остается фигур:%1 Ходит компьютер.")
                                              .arg(dealt - 2));
            QCOMPARE(QApplication::focusWidget(), fmMain->bMakeStep);
            verifyControls(dealt - 2);
        } else {
            QCOMPARE(announcer()->text(), opening + " Ходит компьютер.");
            QCOMPARE(QApplication::focusWidget(), fmMain->bMakeStep);
            QTest::mouseClick(fmMain->bMakeStep, Qt::LeftButton);
            const QString line = logLines().last();
            QVERIFY(line.startsWith("Ходит компьютер."));
            QCOMPARE(announcer()->text(), line + " Ваш ход.");
            QCOMPARE(QApplication::focusWidget(), fmMain->b1);
            verifyControls(FigureCount);
        }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        // Each news once, as the label holds it.
        QCOMPARE(HeardAnnouncements::heard.size(), 2);
        QCOMPARE(HeardAnnouncements::heard.last(), announcer()->text());
        QVERIFY(HeardAnnouncements::heard.first().startsWith(opening));
#endif
    }

    // The last move is said before the box that names the winner; after the box the focus is
    // on the menu bar, the one visible control, where the arrow keys open "Игра".
    void lastMoveAnnouncedBeforeTheWinner()
    {
        start();
        const HeardAnnouncements announcements;
        newGame();
        cutHeapTo(1);
        QString saidWhileBoxOpen;
        watcher->onBox = [&](QMessageBox *) { saidWhileBoxOpen = announcer()->text(); };
        QTest::mouseClick(fmMain->b1, Qt::LeftButton);
        QCOMPARE(watcher->texts(), QStringList{"Человек выиграл!"});
        QCOMPARE(saidWhileBoxOpen, QStringLiteral("Ходит человек. Убирается фигур:1. Остается фигур:0"));
        activateMain();
        QCOMPARE(showingNotifications(), QStringList{}); // nothing of the game over is left to read
        QCOMPARE(QApplication::focusWidget(), fmMain->mnMain);
        QVERIFY(!fmMain->mnMain->activeAction()); // nothing drops open by itself
        QTest::keyClick(fmMain->mnMain, Qt::Key_Down);
        QCOMPARE(QApplication::activePopupWidget(), fmMain->N1);
        QTest::keyClick(fmMain->N1, Qt::Key_Down);
        QTest::keyClick(fmMain->N1, Qt::Key_Down);
        QTest::keyClick(fmMain->N1, Qt::Key_Return);
        QCOMPARE(FigureCount, int(fmMain->gbPole->findChildren<TFigure *>().size())); // a new game
        QVERIFY(FigureCount >= 10);
        const QString opening = QStringLiteral("На игровом поле %1 фигур. Ваш ход.").arg(FigureCount);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QCOMPARE(HeardAnnouncements::heard.last(), opening);
#else
        QCOMPARE(showingNotifications(), QStringList{opening});
#endif
    }

    // A screen reader reads the log line by line: it has a text cursor.
    void logReadableByKeyboard()
    {
        start();
        newGame();
        QTest::mouseClick(fmMain->b1, Qt::LeftButton);
        QVERIFY(fmMain->mmProtokol->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        QVERIFY(fmMain->mmProtokol->isReadOnly());
        fmMain->mmProtokol->setFocus();
        fmMain->mmProtokol->moveCursor(QTextCursor::Start);
        QTest::keyClick(fmMain->mmProtokol, Qt::Key_Down);
        QCOMPARE(fmMain->mmProtokol->textCursor().blockNumber(), 1);
        QCOMPARE(fmMain->lbProtokol->buddy(), fmMain->mmProtokol);
    }

    // The three pictures are a choice: named, the chosen one checked.
    void settingsPicturesAreChoices()
    {
        start();
        fmSettings->imFlagClick();
        const QList<std::tuple<TPictureBox *, QString, bool>> expected = {
            {fmSettings->imMatch, "Спички", false}, {fmSettings->imKey, "Ключи", false}, {fmSettings->imFlag, "Флажки", true}};
        for (const auto &[picture, name, checked] : expected) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(picture);
            QVERIFY(accessible);
            QCOMPARE(accessible->role(), QAccessible::RadioButton);
            QCOMPARE(accessible->text(QAccessible::Name), name);
            QVERIFY(accessible->state().checkable);
            QCOMPARE(bool(accessible->state().checked), checked);
        }
    }

    // The dialog opens on the chosen picture; Tab goes left to right through the dialog and
    // enters "Фигура" at the chosen picture; the arrows move; Space does what a click does.
    void settingsFigureChosenByKeyboard()
    {
        start();
        QTest::mouseClick(fmSettings->imFlag, Qt::LeftButton);
        const QList<QImage> afterClick = {fmSettings->imMatch->Picture(), fmSettings->imKey->Picture(),
                                          fmSettings->imFlag->Picture()};
        fmSettings->FormCreate();
        QCOMPARE(int(FigureKind), FigureMatch);
        QList<QWidget *> tabStops;
        bool chosen = false;
        watcher->onWindow = [&](QDialog *window) {
            const auto close = qScopeGuard([window] { window->done(QDialog::Accepted); });
            QVERIFY(QTest::qWaitForWindowActive(window));
            tabStops << QApplication::focusWidget();
            for (int i = 0; i < 5; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                tabStops << QApplication::focusWidget();
            }
            QCOMPARE(QApplication::focusWidget(), fmSettings->imMatch);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            QCOMPARE(QApplication::focusWidget(), fmSettings->imKey);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            QCOMPARE(QApplication::focusWidget(), fmSettings->imFlag);
            QCOMPARE(int(FigureKind), FigureMatch); // moving chooses nothing
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            chosen = FigureKind == FigureFlag;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), fmSettings->imFlag); // the chosen one is the tab stop now
        };
        fmMain->N3->trigger();
        QVERIFY(chosen);
        const QList<QWidget *> expectedStops = {fmSettings->imMatch, fmSettings->rgStep->Item(0),
                                                fmSettings->rgFirst->Item(0), fmSettings->bbOk,
                                                fmSettings->bbCancel, fmSettings->imMatch};
        QCOMPARE(tabStops, expectedStops);
        QCOMPARE(fmSettings->imMatch->Picture(), afterClick[0]);
        QCOMPARE(fmSettings->imKey->Picture(), afterClick[1]);
        QCOMPARE(fmSettings->imFlag->Picture(), afterClick[2]);
        QVERIFY(fmSettings->imFlag->Checked());
    }

    // The box's text reaches a screen reader with the focused OK button.
    void aboutBoxReadOnOpen()
    {
        start();
        QString focusedName;
        QString focusedDescription;
        watcher->onWindow = [&](QDialog *window) {
            QVERIFY(QTest::qWaitForWindowActive(window));
            const Seen focused = seen(QApplication::focusWidget());
            focusedName = focused.name;
            focusedDescription = focused.description;
            window->done(QDialog::Accepted);
        };
        fmMain->N7->trigger();
        QCOMPARE(focusedName, QStringLiteral("OK"));
        QCOMPARE(focusedDescription, QStringLiteral("Игра \"Зурбаты\". Версия 1.0."));
        QCOMPARE(seen(fmAbout->ProgramIcon).name, QStringLiteral("Значок игры"));
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
