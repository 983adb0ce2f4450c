// SPDX-License-Identifier: GPL-3.0-or-later
// A scripted session for the leak check: start-up, games of every kind played to their end,
// a game left in mid-play, every window opened and closed, then shutdown as the program does.
// Run it in a folder holding the data files; it exits 0 when the session went as planned.
#include "about_u.h"
#include "help_u.h"
#include "main_u.h"
#include "radio_group.h"
#include "settings_u.h"
#include "startup.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace {

int boxesClosed = 0;

// Closes whatever modal window is open, as a user would with OK or the title bar.
void closeModals()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        box->button(QMessageBox::Ok)->click();
        ++boxesClosed;
    } else {
        modal->close();
    }
}

// For the leak check's own check: a block of ours that nothing frees.
void plantLeak()
{
    [[maybe_unused]] static int *volatile planted;
    planted = new int[16];
    planted = nullptr;
}

void playToTheEnd()
{
    while (FigureCount > 0)
        (fmMain->b1->isVisibleTo(fmMain) ? fmMain->b1 : fmMain->bMakeStep)->click();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, closeModals);
    closer.start(10);

    CreateForms();
    fmMain->show();
    QTimer::singleShot(0, [] {
        for (int rule = 0; rule < 2; ++rule) {
            fmSettings->rgStep->SetItemIndex(rule);
            for (auto choose : {&TfmSettings::imMatchClick, &TfmSettings::imKeyClick, &TfmSettings::imFlagClick}) {
                (fmSettings->*choose)();
                fmMain->N4->trigger();
                playToTheEnd();
            }
        }
        fmMain->N4->trigger();
        fmMain->b1->click();
        fmMain->N3->trigger();
        fmMain->N6->trigger();
        fmMain->N7->trigger();
        fmMain->N4->trigger(); // a new game over a running one
        fmMain->N5->trigger(); // quit in mid-game
    });
    const int result = application.exec();
    DestroyForms();
    if (!qEnvironmentVariableIsEmpty("ZURBATY_PLANT_LEAK"))
        plantLeak();
    std::printf("session: %d boxes closed\n", boxesClosed);
    return result == 0 && boxesClosed == 6 ? 0 : 1;
}
