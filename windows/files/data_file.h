// SPDX-License-Identifier: GPL-3.0-or-later
// Reads one of the program's data files (pictures, rules) whole, by its bare name.
#pragma once

#include <QByteArray>
#include <QString>

// Raises "Cannot open file <name>" when the file is missing, unreadable or a folder.
QByteArray ReadDataFile(const QString &fileName);
