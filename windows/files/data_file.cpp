// SPDX-License-Identifier: GPL-3.0-or-later
// Reads one of the program's data files whole.
#include "data_file.h"

#include "app_error.h"

#include <QFile>

namespace {

const QString CannotOpenText = QStringLiteral("Cannot open file %1");

} // namespace

QByteArray ReadDataFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(CannotOpenText.arg(fileName));
    return file.readAll();
}
