// SPDX-License-Identifier: GPL-3.0-or-later
// The standard error box: every handler body runs inside RunGuarded, so no error
// ever unwinds through Qt's event code; it is shown with the application's title.
#pragma once

#include "app_error.h"

#include <QString>

// The executable's file name cut at its first full stop, all but the first letter lower case.
QString ApplicationTitle(const QString &executablePath);

// The message with a full stop appended, unless it is empty or ends in a character
// whose code is not above that of the full stop.
QString ErrorBoxText(const QString &message);

void ShowErrorBox(const QString &message);

template <typename Handler>
void RunGuarded(Handler &&handler)
{
    try {
        handler();
    } catch (const AppError &error) {
        ShowErrorBox(error.message());
    } catch (const std::exception &error) {
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
    }
}
