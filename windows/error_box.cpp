// SPDX-License-Identifier: GPL-3.0-or-later
// The standard error box.
#include "error_box.h"

#include "modal_window.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

// Builds the error box from a title cut out of the executable's path and a punctuated message:
// "/opt/MyGame.real.exe" gives "Mygame", and a file name starting with a full stop gives an empty
// title.
QString ApplicationTitle(const QString &executablePath)
{
    const QString name = QFileInfo(executablePath).fileName().section(QLatin1Char('.'), 0, 0);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString ErrorBoxText(const QString &message)
{
    // The codes are compared, so "Stop!" stays as it is while "Stop?" becomes "Stop?.".
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + QLatin1Char('.');
}

void ShowErrorBox(const QString &message)
{
    TMessageBox box(QMessageBox::Critical, ApplicationTitle(QCoreApplication::applicationFilePath()),
                    ErrorBoxText(message), QMessageBox::Ok);
    box.exec();
}
