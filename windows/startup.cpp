// SPDX-License-Identifier: GPL-3.0-or-later
// Creating and destroying the program's four windows.
#include "startup.h"

#include "about_u.h"
#include "design_font.h"
#include "error_box.h"
#include "help_u.h"
#include "main_u.h"
#include "settings_u.h"

#include <QApplication>
#include <algorithm>

void CreateForms()
{
    // The menu bar and the message boxes too: then only one font family is ever loaded.
    QApplication::setFont(DesignFont(WindowFontPixels));
    fmMain = new TfmMain;
    RunGuarded([] { fmMain->FormCreate(); });
    fmAbout = new TfmAbout;
    fmSettings = new TfmSettings;
    RunGuarded([] { fmSettings->FormCreate(); });
    fmHelp = new TfmHelp;
    RunGuarded([] { fmHelp->FormCreate(); });
}

void DestroyForms()
{
    // The figures on the field go with the main window.
    delete fmMain;
    fmMain = nullptr;
    std::fill(std::begin(Figures), std::end(Figures), nullptr);
    delete fmAbout;
    fmAbout = nullptr;
    delete fmSettings;
    fmSettings = nullptr;
    delete fmHelp;
    fmHelp = nullptr;
}
