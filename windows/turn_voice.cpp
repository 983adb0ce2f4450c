// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's voice for screen readers, and its focus moves.
#include "turn_voice.h"

#include "announcer.h"

#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>
#include <QMainWindow>

namespace {

// Said after the log's line.
const QString HumansTurnText = QStringLiteral("Ваш ход.");
const QString ComputersTurnText = QStringLiteral("Ходит компьютер.");

} // namespace

void TMainMenu::keyPressEvent(QKeyEvent *event)
{
    const QList<int> openingKeys = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right,
                                    Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space};
    // With a menu already active, QMenuBar handles the keys itself, so moving between menus works
    // as usual.
    if (!activeAction() && event->modifiers() == Qt::NoModifier && openingKeys.contains(event->key())
        && !actions().isEmpty()) {
        // Besides highlighting the first entry, this opens its menu.
        setActiveAction(actions().first());
        return;
    }
    QMenuBar::keyPressEvent(event);
}

// The announcer is built on the central widget, so the window needs to have one by now.
TTurnVoice::TTurnVoice(QMainWindow *window)
    : QObject(window), m_window(window), m_announcer(new TAnnouncer(window->centralWidget()))
{
    window->installEventFilter(this);
}

void TTurnVoice::SayTurn(const QString &line, bool humansTurn, QWidget *next)
{
    // Drops a menu focus still waiting for activation; otherwise it would later take the keyboard
    // from the control for the next move.
    m_menuTakesFocus = false;
    next->setFocus();
    m_announcer->Announce(line + QLatin1Char(' ') + (humansTurn ? HumansTurnText : ComputersTurnText));
}

void TTurnVoice::SayLastMove(const QString &line)
{
    m_announcer->Announce(line);
}

void TTurnVoice::DescribeField(QWidget *field, int figureCount)
{
    field->setAccessibleDescription(QStringLiteral("Фигур на поле: %1").arg(figureCount));
}

void TTurnVoice::FocusMenuOnceActive()
{
    m_menuTakesFocus = true;
    // Tries at once in case the window is already active; if not, the request stands until
    // eventFilter() sees the activation.
    focusMenuIfActive();
}

void TTurnVoice::Clear()
{
    m_announcer->Clear();
}

bool TTurnVoice::eventFilter(QObject *watched, QEvent *event)
{
    // This event comes on losing activation too, so focusMenuIfActive() checks the window's state
    // itself.
    if (watched == m_window && event->type() == QEvent::ActivationChange)
        focusMenuIfActive();
    return false;
}

void TTurnVoice::focusMenuIfActive()
{
    if (!m_menuTakesFocus || !m_window->isActiveWindow())
        return;
    // One request moves the focus once; later activations leave it where the player put it.
    m_menuTakesFocus = false;
    QMenuBar *menu = m_window->menuBar();
    menu->setFocus();
    // Qt tells screen readers of no focus on a menu bar; it leaves that to the menus.
    QAccessibleEvent focused(menu, QAccessible::Focus);
    QAccessible::updateAccessibility(&focused);
}
