#pragma once
// Tiny pictures built byte by byte: a GIF, a WMF and an EMF, each showing a
// red block on the left of a picture whose other pixels are a second colour
// (GIF) or left undrawn (metafiles).

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>
#include <vector>

namespace picfix {

// A picture whose every pixel differs from its neighbours.
inline QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 37 + y * 11) & 0xFF, (x * 5 + y * 71) & 0xFF, (x * y + 13) & 0xFF));
    return img;
}

// The picture in a format through Qt's own writers (an independent encoder).
inline QByteArray encodeWithQt(const QImage& img, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, format);
    if (quality >= 0)
        writer.setQuality(quality);
    writer.write(img);
    return bytes;
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline void put16(QByteArray& b, int v)
{
    char c[2];
    qToLittleEndian<quint16>(quint16(v), c);
    b.append(c, 2);
}

inline void put32(QByteArray& b, qint64 v)
{
    char c[4];
    qToLittleEndian<quint32>(quint32(v), c);
    b.append(c, 4);
}

// A w x h GIF with a 4-colour table; pixel (x, y) takes colour index
// index(x, y). LZW with a clear code before every second pixel keeps the
// codes 3 bits wide, so no dictionary is needed to write it.
template <typename F>
QByteArray gif(int w, int h, const QRgb (&palette)[4], F index)
{
    QByteArray b("GIF89a");
    put16(b, w);
    put16(b, h);
    b.append(char(0x81)); // global table, 2 bits per entry (4 colours)
    b.append('\0');
    b.append('\0');
    for (QRgb c : palette) {
        b.append(char(qRed(c)));
        b.append(char(qGreen(c)));
        b.append(char(qBlue(c)));
    }
    b.append(',');
    put16(b, 0);
    put16(b, 0);
    put16(b, w);
    put16(b, h);
    b.append('\0');
    b.append(char(2)); // LZW minimum code size
    std::vector<int> codes;
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (n % 2 == 0)
                codes.push_back(4);
            codes.push_back(index(x, y));
            ++n;
        }
    codes.push_back(5);
    QByteArray data;
    unsigned acc = 0;
    int bits = 0;
    for (int c : codes) {
        acc |= unsigned(c) << bits;
        bits += 3;
        while (bits >= 8) {
            data.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        data.append(char(acc & 0xFF));
    for (int i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        b.append(char(block.size()));
        b.append(block);
    }
    b.append('\0');
    b.append(';');
    return b;
}

// WMF record: size in words, function, parameters.
inline void wmfRecord(QByteArray& b, int function, std::initializer_list<int> params)
{
    put32(b, 3 + qint64(params.size()));
    put16(b, function);
    for (int p : params)
        put16(b, p);
}

// Placeable WMF, 96 units per inch, `w` x `h` units from (`org`, `org`): a
// red (BGR 0x0000FF) rectangle over the left half, drawn without a pen.
inline QByteArray wmf(int w, int h, int org = 0)
{
    QByteArray body;
    wmfRecord(body, 0x020B, {org, org});                   // SetWindowOrg
    wmfRecord(body, 0x020C, {h, w});                       // SetWindowExt
    wmfRecord(body, 0x02FC, {0, 0x00FF, 0x0000, 0});       // CreateBrushIndirect solid red
    wmfRecord(body, 0x012D, {0});                          // SelectObject brush
    wmfRecord(body, 0x02FA, {5, 0, 0, 0, 0});              // CreatePenIndirect PS_NULL
    wmfRecord(body, 0x012D, {1});                          // SelectObject pen
    wmfRecord(body, 0x041B, {org + h, org + w / 2, org, org}); // Rectangle(bottom, right, top, left)
    wmfRecord(body, 0x0000, {});                           // end
    QByteArray header;
    put16(header, 1);                                      // memory metafile
    put16(header, 9);
    put16(header, 0x0300);
    put32(header, (18 + body.size()) / 2);
    put16(header, 2);                                      // objects
    put32(header, 6);                                      // largest record (words)
    put16(header, 0);
    QByteArray placeable;
    put32(placeable, 0x9AC6CDD7);
    put16(placeable, 0);
    put16(placeable, org);
    put16(placeable, org);
    put16(placeable, org + w);
    put16(placeable, org + h);
    put16(placeable, 96);
    put32(placeable, 0);
    quint16 sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= qFromLittleEndian<quint16>(placeable.constData() + i);
    put16(placeable, sum);
    return placeable + header + body;
}

// EMF of w x h device pixels (frame in 0.01 mm at 96 DPI): a red rectangle
// over the left half with the null pen.
inline QByteArray emf(int w, int h)
{
    QByteArray records;
    put32(records, 39); put32(records, 24); put32(records, 1);       // CREATEBRUSHINDIRECT #1
    put32(records, 0); put32(records, 0x000000FF); put32(records, 0);
    put32(records, 37); put32(records, 12); put32(records, 1);       // SELECTOBJECT #1
    put32(records, 37); put32(records, 12); put32(records, 0x80000008); // NULL_PEN
    put32(records, 43); put32(records, 24);                           // RECTANGLE
    put32(records, 0); put32(records, 0); put32(records, w / 2); put32(records, h);
    put32(records, 14); put32(records, 20); put32(records, 0); put32(records, 16); put32(records, 20); // EOF
    QByteArray head;
    put32(head, 1);
    put32(head, 88);
    put32(head, 0); put32(head, 0); put32(head, w - 1); put32(head, h - 1);  // bounds
    put32(head, 0); put32(head, 0);
    put32(head, qint64(w * 2540.0 / 96.0 + 0.5)); put32(head, qint64(h * 2540.0 / 96.0 + 0.5)); // frame
    put32(head, 0x464D4520);
    put32(head, 0x10000);
    put32(head, 88 + records.size());
    put32(head, 6);
    put16(head, 2);
    put16(head, 0);
    put32(head, 0); put32(head, 0); put32(head, 0);
    put32(head, 1024); put32(head, 768);                 // device pixels
    put32(head, 271); put32(head, 203);                  // device millimetres (96 DPI)
    return head + records;
}

} // namespace picfix
