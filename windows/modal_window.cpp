// SPDX-License-Identifier: GPL-3.0-or-later
// A secondary window shown modally.
#include "modal_window.h"

#include "main_u.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWindow>
#include <algorithm>

namespace {

// Called once the window is placed and before it appears: a box told earlier would be
// centred on the main window by Qt. Before the main window is first shown (an error at
// start-up) there is nothing to stand above. On X11 only the dialogs are told: Qt names the
// parent of a dialog alone to the window manager (WM_TRANSIENT_FOR), which GNOME and KDE then
// keep with the main window; the settings and the rules stay normal windows at their own
// places there, and told, they lost the keyboard to the main window under openbox 3.6.1.
void keepAboveMainWindow(QWidget *window)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window->windowType() != Qt::Dialog)
        return;
    if (fmMain && fmMain->windowHandle() && window->windowHandle())
        window->windowHandle()->setTransientParent(fmMain->windowHandle());
}

// Enter, from the main keys or the keypad, on a window whose focus is not on a push button: the
// window's default button is pressed, as a dialog does under Qt's own theme. Qt's GNOME and
// gtk3 themes let Return and Enter press the focused control of any kind, as GTK does: a
// focused radio button, or the group box around a focused figure, would take the key, and the
// default button would never see it. So the key is taken at the window, before any control.
bool pressDefaultButton(QWidget *window, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = (key->key() == Qt::Key_Return && key->modifiers() == Qt::NoModifier)
                       || (key->key() == Qt::Key_Enter && key->modifiers() == Qt::KeypadModifier);
    if (!enter || qobject_cast<QPushButton *>(window->focusWidget()))
        return false;
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->isDefault() && button->isVisible()) {
            if (button->isEnabled())
                button->click();
            return true;
        }
    }
    return false;
}

// What both kinds of window take first of their platform window's events: whether it has come
// on screen, and Enter, before any control. True when the event is used up.
bool takeWindowEvent(QWidget *window, bool &onScreen, QEvent *event)
{
    if (event->type() == QEvent::Expose && window->windowHandle()->isExposed())
        onScreen = true;
    return pressDefaultButton(window, event);
}

} // namespace

// Qt Wayland may report a window's activation after the window has ended. Activating a hidden
// window, Qt finds its focus widget hidden and moves the focus on along the tab chain: the
// settings' OK would pass it to "По умолчанию", where Enter restores the defaults. So the
// window opens again with the focus it had when it ended (needed while Qt applies an activation
// to a hidden window).
void TModalWindow::showEvent(QShowEvent *event)
{
    m_onScreen = false;
    QDialog::showEvent(event);
    keepAboveMainWindow(this);
    windowHandle()->installEventFilter(this);
    if (m_focusWhenEnded && focusWidget() != m_focusWhenEnded)
        m_focusWhenEnded->setFocus();
}

bool TModalWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && takeWindowEvent(this, m_onScreen, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Desktops write a title in a bold font larger than the box's own, and cut one that does not
// fit: the box is at least as wide as its caption in such a font, with room for title-bar
// buttons on each side. A box sizes itself to its layout, which so holds a strut that wide.
void TMessageBox::makeRoomForCaption()
{
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    title.setPointSizeF(std::max(title.pointSizeF(), 12.0));
    const QFontMetrics metrics(title);
    const int width = metrics.horizontalAdvance(windowTitle()) + 4 * metrics.height();
    auto *grid = qobject_cast<QGridLayout *>(layout());
    if (!grid)
        return;
    if (!m_captionStrut) {
        m_captionStrut = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        grid->addItem(m_captionStrut, grid->rowCount(), 0, 1, grid->columnCount());
    }
    m_captionStrut->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    grid->invalidate();
}

// Since Qt 6.6 a platform theme may show a message box of its own in place of this one
// (Plasma 6.7's does): the box as designed is this one, whatever the desktop.
void TMessageBox::setVisible(bool visible)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    if (visible)
        setOption(QMessageBox::Option::DontUseNativeDialog);
#endif
    QMessageBox::setVisible(visible);
}

void TMessageBox::showEvent(QShowEvent *event)
{
    m_onScreen = false;
    makeRoomForCaption();
    for (QAbstractButton *button : buttons()) {
        // Desktop themes give the standard buttons pictures and access letters ("&OK").
        button->setIcon(QIcon());
        if (button == this->button(QMessageBox::Ok))
            button->setText(QStringLiteral("OK"));
        // Orca 48 reads a box's title and the button with the focus, not the box's text: so
        // the buttons describe themselves with it.
        button->setAccessibleDescription(text());
    }
    QMessageBox::showEvent(event);
    keepAboveMainWindow(this);
    windowHandle()->installEventFilter(this);
}

namespace {

// Minimised alone, a modal window or box would leave the game showing a main window that
// takes nothing: the game goes down as a whole, and comes back with the main window. Only a
// minimise that the player can have made counts, of a window that was on screen; and only a
// main window on screen goes down with it. Mutter 48 reports an X11 window minimised for a
// moment while it maps it (WM_STATE Iconic, 45 ms before the first expose); before the main
// window was first shown (an error box at start-up), showMinimized() would show it, minimised.
void minimiseTheGameWith(QWidget *window, bool onScreen, QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && window->isMinimized() && window->isVisible() && onScreen
        && fmMain && fmMain->isVisible() && !fmMain->isMinimized())
        fmMain->showMinimized();
}

// A window of one size that a desktop maximises (labwc offers maximise on every window) goes
// back to that size: maximised, it would stand in a corner of a screen-sized empty window.
void keepTheOneSize(QWidget *window, QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && window->isMaximized()
        && window->minimumSize() == window->maximumSize())
        window->showNormal();
}

} // namespace

void TModalWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    minimiseTheGameWith(this, m_onScreen, event);
    keepTheOneSize(this, event);
}

void TMessageBox::changeEvent(QEvent *event)
{
    QMessageBox::changeEvent(event);
    minimiseTheGameWith(this, m_onScreen, event);
    keepTheOneSize(this, event);
}

void TModalWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Since Qt 6.3 QDialog::done() closes the window, and an accepted close destroys its platform
// window while the QWindow lives on. Qt Wayland learns of an activation a round trip late and
// may then take that QWindow as its focus window; its next activation reads the missing
// platform window and crashes. Hiding keeps the platform window, and ends exec() all the same.
// On X11 the platform window goes with the hiding, as before: Qt's xcb platform (6.4 and 6.8)
// takes a _NET_ACTIVE_WINDOW message for a window as its focus-in even once the window is
// hidden, and then sends every key to it; Xwayland delivers such a message for a window shown
// and ended at once. A destroyed window's late messages find nothing there. That branch can go
// once Qt's xcb platform ignores the message for an unmapped window.
void TModalWindow::done(int result)
{
    m_focusWhenEnded = focusWidget();
    setResult(result);
    hide();
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        windowHandle()->destroy();
    if (result == Accepted)
        emit accepted();
    else if (result == Rejected)
        emit rejected();
    emit finished(result);
}

// The close is refused, so that Qt keeps the platform window; the window hides itself.
void TModalWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    done(Accepted);
}

// Qt's message box ends its run by closing its window, and not always through done() (Qt 6.4
// calls QDialogPrivate::close): so the close is stopped at the window, for the reason given at
// TModalWindow::done. The box is told of it as Qt would tell it, and hidden if it agrees: by
// taking the close, or, closed from the title bar, by choosing its escape button (its reject()
// cannot hide it from inside that close). A box is deleted after its run, its platform window
// with it.
bool TMessageBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && takeWindowEvent(this, m_onScreen, event))
        return true;
    if (watched != windowHandle() || event->type() != QEvent::Close)
        return QMessageBox::eventFilter(watched, event);
    QCoreApplication::sendEvent(this, event);
    if (event->isAccepted() || clickedButton())
        hide();
    return true;
}

namespace {

// Ends the program's modal window or box as its OK does; false for another window.
bool endByOk(QWidget *open)
{
    if (auto *window = dynamic_cast<TModalWindow *>(open)) {
        window->done(QDialog::Accepted);
        return true;
    }
    auto *box = dynamic_cast<TMessageBox *>(open);
    QAbstractButton *ok = box ? box->button(QMessageBox::Ok) : nullptr;
    if (!ok)
        return false;
    ok->click();
    return !box->isVisible();
}

// Sees the request to end before the application acts on it.
class EndModalWindowsOnQuit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
            QWidget *open = nullptr;
            while ((open = QApplication::activeModalWidget()) && open->isVisible() && endByOk(open)) {
            }
        }
        return false;
    }
};

} // namespace

void EndModalWindowsWhenTheProgramEnds()
{
    static QPointer<QObject> installed; // goes with the application
    if (installed)
        return;
    installed = new EndModalWindowsOnQuit(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

void BringBackModalWindow()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (modal->isMinimized())
        modal->showNormal();
    modal->raise();
    modal->activateWindow();
}
