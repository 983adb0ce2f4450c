// Reads a Windows BMP file by name.
#include "bitmap_file.h"

#include "error_box.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <cstdlib>

namespace {

const QString CannotOpenText = QStringLiteral("Cannot open file %1");
const QString NotValidText = QStringLiteral("Bitmap image is not valid");

// Does no bounds check of its own: callers compare the array's size with the end of the field
// first.
template <typename T>
T readLittleEndian(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

// Qt's reader accepts uncompressed pixel rows that stop short of what the header
// declares and leaves the missing rows uninitialised, so the length is checked first.
bool pixelRowsComplete(const QByteArray &bytes)
{
    constexpr qsizetype fileHeaderSize = 14;
    // The four bytes past the file header hold the info header's size, which picks the layout to
    // read below.
    if (bytes.size() < fileHeaderSize + 4 || !bytes.startsWith("BM"))
        return false;
    const qint64 pixelOffset = readLittleEndian<quint32>(bytes, 10);
    const quint32 infoSize = readLittleEndian<quint32>(bytes, 14);
    qint64 width, height, bitsPerPixel;
    quint32 compression = 0;
    // The 12-byte header has unsigned 16-bit dimensions and no compression field, so compression
    // stays 0 and the length check below still applies.
    if (infoSize == 12) {
        if (bytes.size() < fileHeaderSize + 12)
            return false;
        width = readLittleEndian<quint16>(bytes, 18);
        height = readLittleEndian<quint16>(bytes, 20);
        bitsPerPixel = readLittleEndian<quint16>(bytes, 24);
    } else {
        if (infoSize < 40 || bytes.size() < fileHeaderSize + 40)
            return false;
        width = readLittleEndian<qint32>(bytes, 18);
        // A negative height marks rows stored top to bottom; only their number matters here.
        // Widening before negating keeps the lowest 32-bit value in range.
        height = std::llabs(readLittleEndian<qint32>(bytes, 22));
        bitsPerPixel = readLittleEndian<quint16>(bytes, 28);
        compression = readLittleEndian<quint32>(bytes, 30);
    }
    constexpr quint32 uncompressed = 0, bitFields = 3, alphaBitFields = 6;
    if (compression != uncompressed && compression != bitFields && compression != alphaBitFields)
        return true; // run-length data has no fixed size; Qt checks it while decoding
    if (width <= 0 || height <= 0 || bitsPerPixel <= 0 || bitsPerPixel > 32)
        return false;
    // Rows are padded to whole four-byte units: 105 pixels of 24 bits are 2520 bits, (2520 + 31) /
    // 32 = 79 units, so 316 bytes for 315 of pixels.
    const qint64 rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    return pixelOffset + rowBytes * height <= bytes.size();
}

} // namespace

QImage DecodeBitmap(const QByteArray &bytes)
{
    // Tested before the length check, which would reject an empty array as too short.
    if (bytes.isEmpty())
        return {};
    if (!pixelRowsComplete(bytes))
        throw AppError(NotValidText);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage image = reader.read();
    // Passing the length check is not enough: damaged run-length data, for one, only fails here.
    if (image.isNull())
        throw AppError(NotValidText);
    return image;
}

QImage LoadBitmapFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(CannotOpenText.arg(fileName));
    return DecodeBitmap(file.readAll());
}
