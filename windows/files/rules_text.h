// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes the rules file: Windows-1251 bytes as text, line breaks made uniform.
#pragma once

#include <QByteArray>
#include <QString>

// A lone CR, a lone LF and CR LF each end a line.
QString DecodeRulesText(const QByteArray &bytes);
