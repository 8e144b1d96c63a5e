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

namespace picfix {

// The metafile of wmf() whose rectangle record became a bitmap record
// (DIBCREATEPATTERNBRUSH): its parameters read as a bitmap header of 0
// bytes, on which the metafile library loops for ever.
inline QByteArray wmfWithDibRecord()
{
    QByteArray b = wmf(100, 50);
    const qsizetype at = b.indexOf(QByteArray("\x1b\x04", 2));
    b[at] = '\x42';
    b[at + 1] = '\x01';
    return b;
}

// A plain 24-byte WMF whose header says its largest record is 4 GB.
inline QByteArray wmfHugeLargestRecord()
{
    QByteArray b;
    put16(b, 1);
    put16(b, 9);
    put16(b, 0x0300);
    put32(b, 12);
    put16(b, 0);
    put32(b, 0x7FFFFFFF);
    put16(b, 0);
    wmfRecord(b, 0x0000, {});
    return b;
}

// A WMF drawing `dib` (a bitmap-info header, colours and pixels) with a
// DIBSTRETCHBLT record over a 100 x 50 frame.
inline QByteArray wmfWithDib(const QByteArray& dib)
{
    QByteArray rec;
    put32(rec, 3 + (20 + dib.size() + 1) / 2);
    put16(rec, 0x0B41);
    put32(rec, 0x00CC0020); // SRCCOPY
    for (int v : {2, 2, 0, 0, 50, 100, 0, 0})
        put16(rec, v);      // source height, width, y, x; destination the same
    rec += dib;
    if (rec.size() % 2)
        rec.append('\0');
    QByteArray b = wmf(100, 50);
    const qsizetype end = b.size() - 6; // before the end record
    b.insert(end, rec);
    // The header's size (in words) and largest record.
    qToLittleEndian<quint32>(quint32((b.size() - 22) / 2), b.data() + 22 + 6);
    qToLittleEndian<quint32>(quint32(rec.size() / 2), b.data() + 22 + 12);
    return b;
}

// A bitmap-info header and pixels: w x h at `bits` per pixel.
inline QByteArray dib(quint32 headerSize, qint32 w, qint32 h, int planes, int bits, qint64 pixelBytes)
{
    QByteArray d;
    put32(d, headerSize);
    put32(d, w);
    put32(d, h);
    put16(d, planes);
    put16(d, bits);
    put32(d, 0);
    put32(d, pixelBytes);
    put32(d, 3780);
    put32(d, 3780);
    put32(d, 0);
    put32(d, 0);
    d.resize(qMax<qsizetype>(d.size(), headerSize), '\0');
    if (bits <= 8)
        d += QByteArray(4 << bits, '\x7f');
    return d + QByteArray(pixelBytes, '\x40');
}

} // namespace picfix
