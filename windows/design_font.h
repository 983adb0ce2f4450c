// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' font at a designed pixel size. Liberation Sans has the metrics of the
// narrow sans fonts the layout was drawn for, so every text fits its designed width;
// where it is missing, fontconfig substitutes the nearest font it has. (A second family
// named here would be loaded at start-up whether needed or not.)
#pragma once

#include <QFont>

inline QFont DesignFont(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

constexpr int WindowFontPixels = 11;
