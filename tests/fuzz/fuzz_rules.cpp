// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the rules-file decoder turns every byte into one character and every
// line break (CR, LF or CR LF) into one LF.
#include "rules_text.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = DecodeRulesText(bytes);
    const qsizetype pairs = bytes.count("\r\n");
    const bool sound = !text.contains(QLatin1Char('\r')) && text.size() == bytes.size() - pairs
                       && text.count(QLatin1Char('\n')) == bytes.count('\n') + bytes.count('\r') - pairs;
    if (!sound)
        std::abort();
    return 0;
}
