// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the bitmap loader on arbitrary bytes either raises its error or
// returns an image whose every pixel can be read.
#include "bitmap_file.h"
#include "app_error.h"

#include <cstdint>

// Where the pixels' sum goes, so that the optimiser keeps every read.
volatile quint32 pixelSum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const QImage image = DecodeBitmap(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        quint32 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += image.pixel(x, y);
        pixelSum = sum;
    } catch (const AppError &) {
    }
    return 0;
}
