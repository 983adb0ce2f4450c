// The windows' font at a designed pixel size. Liberation Sans has the metrics of the
// narrow sans fonts the layout was drawn for, so every text fits its designed width;
// the wider DejaVu Sans stands in where it is missing.
#pragma once

#include <QFont>
#include <QStringList>

inline QFont DesignFont(int pixelSize, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

constexpr int WindowFontPixels = 11;
