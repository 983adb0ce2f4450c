// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a Windows BMP file by name.
#include "bitmap_file.h"

#include "app_error.h"
#include "data_file.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

const QString NotValidText = QStringLiteral("Bitmap image is not valid");

constexpr qsizetype FileHeaderSize = 14;
constexpr qsizetype CoreHeaderSize = 12;
constexpr qsizetype InfoHeaderSize = 40;

using BitmapHeader = std::array<char, FileHeaderSize + InfoHeaderSize>;

template <typename T>
T field(const BitmapHeader &header, qsizetype offset)
{
    return qFromLittleEndian<T>(header.data() + offset);
}

// Qt's reader accepts uncompressed pixel rows that stop short of what the header
// declares and leaves the missing rows uninitialised, so the length is checked first.
bool pixelRowsComplete(const QByteArray &bytes)
{
    BitmapHeader header{}; // zero past the end of a short file
    std::memcpy(header.data(), bytes.constData(), size_t(std::min(bytes.size(), qsizetype(header.size()))));

    if (bytes.size() < FileHeaderSize + 4 || !bytes.startsWith("BM"))
        return false;
    const qint64 pixelOffset = field<quint32>(header, 10);
    const quint32 infoSize = field<quint32>(header, 14);
    qint64 width, height, bitsPerPixel;
    quint32 compression = 0;
    if (infoSize == CoreHeaderSize) {
        if (bytes.size() < FileHeaderSize + CoreHeaderSize)
            return false;
        width = field<quint16>(header, 18);
        height = field<quint16>(header, 20);
        bitsPerPixel = field<quint16>(header, 24);
    } else {
        if (infoSize < InfoHeaderSize || bytes.size() < FileHeaderSize + InfoHeaderSize)
            return false;
        width = field<qint32>(header, 18);
        height = std::llabs(field<qint32>(header, 22));
        bitsPerPixel = field<quint16>(header, 28);
        compression = field<quint32>(header, 30);
    }
    constexpr quint32 uncompressed = 0, bitFields = 3, alphaBitFields = 6;
    if (compression != uncompressed && compression != bitFields && compression != alphaBitFields)
        return true; // run-length data has no fixed size; Qt checks it while decoding
    if (width <= 0 || height <= 0 || bitsPerPixel <= 0 || bitsPerPixel > 32)
        return false;
    const qint64 rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    const qint64 pixelBytes = bytes.size() - pixelOffset;
    // Divided first: rows of a huge width times a huge height overflow 64 bits.
    return pixelBytes >= 0 && rowBytes <= pixelBytes / height;
}

} // namespace

QImage DecodeBitmap(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    if (!pixelRowsComplete(bytes))
        throw AppError(NotValidText);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage image = reader.read();
    if (image.isNull())
        throw AppError(NotValidText);
    return image;
}

QImage LoadBitmapFile(const QString &fileName)
{
    return DecodeBitmap(ReadDataFile(fileName));
}
