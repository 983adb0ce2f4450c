// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes the rules file.
#include "rules_text.h"

#include <QRegularExpression>
#include <QStringDecoder>

// Decodes before replacing, so the pattern works on characters; CR LF is tried before CR, so a
// pair gives one LF.
QString DecodeRulesText(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1251");
    QString text = decoder.decode(bytes);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r"));
    return text.replace(lineBreak, QStringLiteral("\n"));
}
