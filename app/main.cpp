// SPDX-License-Identifier: GPL-3.0-or-later
// Зурбаты: a take-away game against the computer.
#include "main_u.h"
#include "startup.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    ChoosePlatform(argc, argv);
    QApplication application(argc, argv);
    application.setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.bmp")));
    CreateForms();
    fmMain->show();
    const int result = application.exec();
    DestroyForms();
    return result;
}
