// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the program's windows in one chosen state for a few seconds, so that a screenshot
// can be taken of states that play reaches only by chance (a heap of 30, say).
// Run it in a folder holding the data files: snapshot heap-match|heap-key|heap-flag|end|settings|help|about
#include "../cut_heap.h"
#include "about_u.h"
#include "help_u.h"
#include "main_u.h"
#include "settings_u.h"
#include "startup.h"

#include <QApplication>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    // A picture needs no sound, and a machine without a sound device would end the deal.
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication application(argc, argv);
    const QString state = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    CreateForms();
    fmMain->show();
    const QStringList heaps = {"heap-match", "heap-key", "heap-flag"};
    if (heaps.contains(state)) {
        FigureKind = quint8(heaps.indexOf(state));
        fmMain->N4Click();
        ClearFigures();
        FigureCount = MaxFigures;
        DealFigures(FigureKind, fmMain->gbPole);
        fmMain->mmProtokol->setPlainText(QStringLiteral("На игровом поле 30 фигур."));
    } else if (state == "end") {
        fmMain->N4Click();
        cutHeapTo(1);
        QTimer::singleShot(0, fmMain, [] { fmMain->b1->click(); });
    } else if (state == "settings") {
        fmSettings->imKeyClick();
        QTimer::singleShot(0, fmSettings, [] { fmSettings->exec(); });
    } else if (state == "help") {
        QTimer::singleShot(0, fmHelp, [] { fmHelp->exec(); });
    } else if (state == "about") {
        QTimer::singleShot(0, fmAbout, [] { fmAbout->exec(); });
    } else {
        std::fprintf(stderr, "usage: snapshot heap-match|heap-key|heap-flag|end|settings|help|about\n");
        return 2;
    }
    // Both in one timer: a modal window refuses the close that a quit sends it, and timers
    // of seconds are coarse, so that two of them may fire in either order.
    QTimer::singleShot(4000, &application, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        QApplication::quit();
    });
    const int result = application.exec();
    DestroyForms();
    return result;
}
