// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the start-up benchmark: a bare Qt main window with the game's menu, in a
// program linked only against Qt Widgets. Prints "painted" at its first paint.
#include "first_paint.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

namespace {

QMainWindow *bareWindow()
{
    auto *window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Зурбаты"));
    QMenu *game = window->menuBar()->addMenu(QStringLiteral("Игра"));
    game->addAction(QStringLiteral("Установки"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    game->addAction(QStringLiteral("Новая игра"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    game->addAction(QStringLiteral("Выход"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    QMenu *help = window->menuBar()->addMenu(QStringLiteral("Справка"));
    help->addAction(QStringLiteral("Правила игры"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    help->addAction(QStringLiteral("О программе"));
    window->setCentralWidget(new QWidget);
    window->move(128, 111);
    window->resize(622, window->menuBar()->sizeHint().height() + 384);
    return window;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    return runProbe(bareWindow(), argc, argv);
}
