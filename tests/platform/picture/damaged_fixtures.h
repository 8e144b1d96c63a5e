#pragma once
// Damaged and lying picture files: cut short, or declaring far more than
// they hold. Shared by the readers' tests and the open tables.

#include "picture_fixtures.h"

#include <QByteArray>
#include <QImage>
#include <QtEndian>

namespace picfix {

inline quint32 pngCrc(const QByteArray& bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// One chunk; `claimed` overrides the length field (a lying chunk).
inline QByteArray pngChunk(const char* type, const QByteArray& data, qint64 claimed = -1)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(claimed < 0 ? data.size() : claimed), out.data());
    out += QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(pngCrc(QByteArray(type, 4) + data), crc.data());
    return out + crc;
}

inline QByteArray pngHeader(quint32 w, quint32 h, int depth = 8, int colourType = 2)
{
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(w, ihdr.data());
    qToBigEndian<quint32>(h, ihdr.data() + 4);
    ihdr[8] = char(depth);
    ihdr[9] = char(colourType);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr);
}

// A zlib stream of `n` zero bytes.
inline QByteArray zlibZeros(int n) { return qCompress(QByteArray(n, '\0'), 9).mid(4); }

// A tiny PNG declaring 32767 x 8191 RGB pixels (about 800 MB) with one
// short row of image data.
inline QByteArray pngBomb()
{
    return pngHeader(32767, 8191) + pngChunk("IDAT", zlibZeros(16)) + pngChunk("IEND", {});
}

// A 1 x 1 PNG whose tEXt chunk claims 2 GB.
inline QByteArray pngHugeText()
{
    return pngHeader(1, 1) + pngChunk("tEXt", QByteArray("Comment\0x", 9), 0x7FFFFFF0);
}

// A BMP header declaring 16000 x 16000 24-bit pixels and 100 bytes of them.
inline QByteArray bmpCutShortHuge()
{
    QByteArray b("BM");
    put32(b, 54 + 3LL * 16000 * 16000);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, 16000);
    put32(b, 16000);
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, 0);
    put32(b, 3780);
    put32(b, 3780);
    put32(b, 0);
    put32(b, 0);
    return b + QByteArray(100, '\x40');
}

// A photo-like picture: smooth gradients with some detail, so compressed
// files have a realistic size.
inline QImage photo(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((x * 255 / w + (x * y % 7)) & 0xFF, (y * 255 / h) & 0xFF, ((x + y) * 3 + (x ^ y) % 11) & 0xFF);
    }
    return img;
}

} // namespace picfix
