// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a Windows BMP file by name, raising the error texts the windows show.
#pragma once

#include <QImage>
#include <QString>

// A missing or unreadable file raises "Cannot open file <name>"; a file that is not a
// complete bitmap raises "Bitmap image is not valid"; an empty file gives a null image.
QImage LoadBitmapFile(const QString &fileName);

// The same for bytes already in memory (an empty array gives a null image).
QImage DecodeBitmap(const QByteArray &bytes);
