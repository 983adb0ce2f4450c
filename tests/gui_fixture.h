// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the window tests: a temporary folder holding copies of data/ as the current
// directory, a watcher that records and closes every modal box, the secondary windows as a
// table column, and the look of the main window.
#pragma once

#include "cut_heap.h"

#include "about_u.h"
#include "error_box.h"
#include "figures_u.h"
#include "help_u.h"
#include "main_u.h"
#include "settings_u.h"
#include "startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <initializer_list>
#include <memory>

// The bytes of one of the bundled data files.
inline QByteArray dataFile(const QString &name)
{
    QFile file(QStringLiteral(ZURBATY_DATA_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A picture in another format than BMP.
inline QByteArray pngBytes()
{
    QImage image(25, 75, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The text of the error the operation raises; empty when it raises none.
inline QString raisedText(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const AppError &error) {
        return error.message();
    }
    return {};
}

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality;
};

// Polls for modal windows: message boxes are recorded and closed with OK; another modal
// window is handed to `onWindow` once, which must close it.
class ModalWatcher : public QObject {
public:
    ModalWatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::poll);
        m_timer.start(5);
    }

    QList<SeenBox> boxes;
    std::function<void(QDialog *)> onWindow;
    // Called while a message box is open, before it is closed.
    std::function<void(QMessageBox *)> onBox;

    QStringList texts() const
    {
        QStringList result;
        for (const SeenBox &box : boxes)
            result << box.text;
        return result;
    }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (!box->isVisible())
                return;
            boxes.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->windowModality()});
            if (onBox)
                onBox(box);
            box->button(QMessageBox::Ok)->click();
        } else if (auto *window = qobject_cast<QDialog *>(modal); window && window->isVisible() && onWindow) {
            // Run outside this timer's slot: Qt does not fire a timer again while its slot
            // runs, so a box opened by the handler would never be closed.
            QTimer::singleShot(0, window, [handler = std::move(onWindow), window] { handler(window); });
            onWindow = nullptr;
        }
    }

    QTimer m_timer;
};

// Which of the main window's commands ran, by the names the tests give them.
class CommandWitness : public QObject {
public:
    CommandWitness()
    {
        const QList<std::pair<QAction *, const char *>> actions = {
            {fmMain->N3, "settings"}, {fmMain->N4, "new game"}, {fmMain->N5, "exit"},
            {fmMain->N6, "rules"}, {fmMain->N7, "about"}};
        for (const auto &[action, name] : actions)
            connect(action, &QAction::triggered, this, [this, command = name] { commands << QLatin1String(command); });
    }

    QStringList commands;
};

// A temporary copy of data/ as the current directory for as long as it lives.
class DataFolder {
public:
    DataFolder() : m_previous(QDir::currentPath())
    {
        const QDir source(QStringLiteral(ZURBATY_DATA_DIR));
        for (const QString &name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), m_folder.filePath(name));
        QDir::setCurrent(m_folder.path());
    }
    ~DataFolder() { QDir::setCurrent(m_previous); }

    QString path(const QString &name) const { return m_folder.filePath(name); }
    void remove(const QString &name) const { QFile::remove(path(name)); }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void restore(const QString &name) const
    {
        remove(name);
        QFile::copy(QDir(QStringLiteral(ZURBATY_DATA_DIR)).filePath(name), path(name));
    }

private:
    QString m_previous;
    QTemporaryDir m_folder;
};

// The program's secondary windows and its two message boxes, for tests that do the same
// with each of them.
enum class Secondary { Settings, Rules, About, EndOfGameBox, ErrorBox };
Q_DECLARE_METATYPE(Secondary)

inline const char *nameOf(Secondary window)
{
    switch (window) {
    case Secondary::Settings: return "settings";
    case Secondary::Rules: return "rules";
    case Secondary::About: return "about";
    case Secondary::EndOfGameBox: return "end of game";
    case Secondary::ErrorBox: return "error";
    }
    return "";
}

// The window; none for a box, which lives only while it is open.
inline QDialog *dialogOf(Secondary window)
{
    switch (window) {
    case Secondary::Settings: return fmSettings;
    case Secondary::Rules: return fmHelp;
    case Secondary::About: return fmAbout;
    default: return nullptr;
    }
}

// The menu item that opens the window; none for a box.
inline QAction *commandOf(Secondary window)
{
    switch (window) {
    case Secondary::Settings: return fmMain->N3;
    case Secondary::Rules: return fmMain->N6;
    case Secondary::About: return fmMain->N7;
    default: return nullptr;
    }
}

// The button that ends the open window or box with OK; none for the rules, which have only
// their title bar's close.
inline QAbstractButton *okButtonOf(QWidget *opened)
{
    if (opened == fmSettings)
        return fmSettings->bbOk;
    if (opened == fmAbout)
        return fmAbout->OKButton;
    if (auto *box = qobject_cast<QMessageBox *>(opened))
        return box->button(QMessageBox::Ok);
    return nullptr;
}

// A _data column "window" with a row for each of the windows, named by nameOf.
inline void addSecondaryRows(std::initializer_list<Secondary> windows = {Secondary::Settings, Secondary::Rules,
                                                                        Secondary::About})
{
    QTest::addColumn<Secondary>("window");
    for (Secondary window : windows)
        QTest::newRow(nameOf(window)) << window;
}

// The offscreen platform warns at every window shown with a size limit; thousands of those
// would use up QtTest's warning allowance and hide the messages that matter.
inline void dropOffscreenSizeHintWarnings()
{
    static QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (!message.contains(QLatin1String("does not support propagateSizeHints")))
                previous(type, context, message);
        });
}

enum class Look { Idle, HumansTurn, ComputersTurn };

// Each test gets a fresh data folder and modal watcher; start() runs start-up as the program does.
class GuiTest : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<DataFolder> folder;
    std::unique_ptr<ModalWatcher> watcher;

    void start()
    {
        FigureKind = FigureMatch;
        CreateForms();
        fmMain->show();
        activateMain();
    }

    // The main window as Qt's focus window. Qt may keep a secondary window that was hidden as
    // its focus window (offscreen, nothing moves the focus), and counts the main window active
    // through it, its transient child: activateWindow() would then ask for nothing.
    static void activateMain()
    {
        fmMain->windowHandle()->requestActivate();
        QCoreApplication::processEvents(); // where the platform answers at once, as offscreen
        QVERIFY(QTest::qWaitFor([] { return QGuiApplication::focusWindow() == fmMain->windowHandle(); }));
    }

    static QStringList logLines()
    {
        const QString text = fmMain->mmProtokol->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

    static bool shown(QWidget *control) { return control->isVisibleTo(fmMain); }

    // The visibility of the ten game controls in each look.
    static void verifyLook(Look look)
    {
        const bool game = look != Look::Idle;
        const bool human = look == Look::HumansTurn;
        QCOMPARE(shown(fmMain->gbPole), game);
        QCOMPARE(shown(fmMain->lbHodit), game);
        QCOMPARE(shown(fmMain->lbWho), game);
        QCOMPARE(shown(fmMain->lbProtokol), game);
        QCOMPARE(shown(fmMain->mmProtokol), game);
        QCOMPARE(shown(fmMain->lbHowMany), human);
        QCOMPARE(shown(fmMain->b1), human);
        QCOMPARE(shown(fmMain->b2), human);
        QCOMPARE(shown(fmMain->b3), human);
        QCOMPARE(shown(fmMain->bMakeStep), look == Look::ComputersTurn);
        if (game)
            QCOMPARE(fmMain->lbWho->text(), human ? QStringLiteral("Человек") : QStringLiteral("Компьютер"));
        QVERIFY(fmMain->b1->isEnabled());
    }

    // Slots 1..FigureCount are live figures in their places; the rest are empty.
    static void verifyBoard()
    {
        for (int i = 1; i <= MaxFigures; ++i) {
            if (i <= FigureCount) {
                QVERIFY2(Figures[i], qPrintable(QString::number(i)));
                QCOMPARE(Figures[i]->parentWidget(), fmMain->gbPole);
                QCOMPARE(Figures[i]->pos(), QPoint((i - 1) * 20, 20));
            } else {
                QVERIFY2(!Figures[i], qPrintable(QString::number(i)));
            }
        }
        int onField = 0;
        for (QObject *child : fmMain->gbPole->children())
            onField += child->isWidgetType();
        QCOMPARE(onField, FigureCount);
    }

    static void newGame() { QTest::keyClick(fmMain, Qt::Key_N, Qt::ControlModifier); }

    // Opens the window or box as a mouse player does, from the idle main window: a window by
    // its menu item; the end-of-game box by the human's winning move, the error box by a new
    // game whose track is missing, each game started from the menu.
    void openSecondary(Secondary window) const
    {
        switch (window) {
        case Secondary::EndOfGameBox:
            fmMain->N4->trigger();
            cutHeapTo(1);
            QTest::mouseClick(fmMain->b1, Qt::LeftButton);
            break;
        case Secondary::ErrorBox:
            folder->remove("scorpions.mp3");
            fmMain->N4->trigger();
            break;
        default:
            commandOf(window)->trigger();
        }
    }

    // Opens the window or box as a mouse player does and runs `look` while it is open; then
    // ends it, unless the box's watcher does.
    void lookWhileOpenedByMouse(Secondary window, const std::function<void(QWidget *)> &look)
    {
        watcher->onWindow = [look](QDialog *opened) {
            look(opened);
            opened->done(QDialog::Accepted);
        };
        watcher->onBox = look;
        openSecondary(window);
    }

    // Opens the window (by `open`, or by its menu item) and runs `steps` while it is the modal
    // window; then ends it, unless the steps did, and gives the main window back the focus.
    void whileModal(Secondary window, const std::function<void()> &steps, const std::function<void()> &open = {})
    {
        QDialog *const expected = dialogOf(window);
        QPointer<QDialog> seen;
        watcher->onWindow = [&](QDialog *opened) {
            const auto end = qScopeGuard([opened] {
                if (opened->isVisible())
                    opened->close();
            });
            seen = opened;
            QCOMPARE(opened, expected);
            QCOMPARE(opened->windowModality(), Qt::ApplicationModal);
            steps();
        };
        if (open)
            open();
        else
            openSecondary(window);
        QTRY_VERIFY(seen);
        if (QTest::currentTestFailed()) // in the steps
            return;
        QVERIFY(!expected->isVisible());
        activateMain();
    }

    // After a failure that showed one box: a new game of matches plays.
    void verifyNextGamePlays() const
    {
        activateMain();
        FigureKind = FigureMatch;
        newGame();
        QCOMPARE(watcher->boxes.size(), 1);
        verifyLook(Look::HumansTurn);
        verifyBoard();
    }

protected slots: // a test that adds to them calls these from its own

    void init()
    {
        dropOffscreenSizeHintWarnings();
        folder = std::make_unique<DataFolder>();
        watcher = std::make_unique<ModalWatcher>();
    }

    void cleanup()
    {
        DestroyForms();
        ResetGame();
        watcher.reset();
        folder.reset();
    }
};
