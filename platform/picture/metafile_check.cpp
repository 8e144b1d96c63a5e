// The one check every WMF passes before the metafile library sees it: the
// library trusts the header's largest-record size (it reserves that much
// memory) and decodes the bitmaps inside records as they claim to be, which
// a damaged bitmap header turns into an endless loop.

#include "picture/picture.h"

#include <QtEndian>

namespace orv::picture {

namespace {

constexpr quint32 kPlaceableKey = 0x9AC6CDD7u;

// Where the device-independent bitmap starts inside a record's parameters,
// for the records that carry one; -1 for the others.
int dibOffset(quint16 function, quint32 recordWords)
{
    // A record of exactly its fixed size carries no bitmap (the variants
    // without a source).
    const bool bare = recordWords == quint32(function >> 8) + 3;
    switch (function) {
    case 0x0940: return bare ? -1 : 16; // DIBBITBLT
    case 0x0B41: return bare ? -1 : 20; // DIBSTRETCHBLT
    case 0x0F43: return 22;             // STRETCHDIB
    case 0x0D33: return 18;             // SETDIBTODEV
    case 0x0142: return 4;              // DIBCREATEPATTERNBRUSH
    default: return -1;
    }
}

bool checkDib(const char* p, qint64 size, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("The metafile is damaged (%1)").arg(why);
        return false;
    };
    if (size < 12)
        return fail(QStringLiteral("a bitmap's header is cut short"));
    const quint32 headerSize = qFromLittleEndian<quint32>(p);
    qint64 w = 0, h = 0;
    int planes = 0, bits = 0;
    quint32 compression = 0, used = 0, sizeImage = 0;
    if (headerSize == 12) {
        w = qFromLittleEndian<quint16>(p + 4);
        h = qFromLittleEndian<quint16>(p + 6);
        planes = qFromLittleEndian<quint16>(p + 8);
        bits = qFromLittleEndian<quint16>(p + 10);
    } else if (headerSize == 40 || headerSize == 108 || headerSize == 124) {
        if (size < headerSize)
            return fail(QStringLiteral("a bitmap's header is cut short"));
        w = qFromLittleEndian<qint32>(p + 4);
        h = qFromLittleEndian<qint32>(p + 8);
        planes = qFromLittleEndian<quint16>(p + 12);
        bits = qFromLittleEndian<quint16>(p + 14);
        compression = qFromLittleEndian<quint32>(p + 16);
        sizeImage = qFromLittleEndian<quint32>(p + 20);
        used = qFromLittleEndian<quint32>(p + 32);
    } else {
        return fail(QStringLiteral("a bitmap header of %1 bytes").arg(headerSize));
    }
    if (planes != 1)
        return fail(QStringLiteral("a bitmap of %1 planes").arg(planes));
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return fail(QStringLiteral("a bitmap of %1 bits a pixel").arg(bits));
    h = h < 0 ? -h : h;
    if (!sizeAcceptable(w, h))
        return fail(QStringLiteral("a bitmap of %1 x %2 pixels").arg(w).arg(h));
    // The library reserves the colour table the header names, whatever the
    // bit count.
    const quint32 most = bits <= 8 ? (1u << bits) : 256u;
    if (used > most)
        return fail(QStringLiteral("a bitmap of %1 colours").arg(used));
    const qint64 table = qint64(used != 0 ? used : bits <= 8 ? most : 0) * (headerSize == 12 ? 3 : 4);
    const qint64 masks = headerSize == 40 && (compression == 3 || compression == 6) ? (compression == 3 ? 12 : 16) : 0;
    qint64 pixels = 0;
    if (compression == 0 || compression == 3 || compression == 6)
        pixels = ((w * bits + 31) / 32) * 4 * h;
    else if (compression == 1 || compression == 2)
        pixels = sizeImage;
    else
        return fail(QStringLiteral("a bitmap compressed as type %1").arg(compression));
    if (qint64(headerSize) + masks + table + pixels > size)
        return fail(QStringLiteral("a bitmap larger than its record"));
    return true;
}

} // namespace

bool validateWmf(const QByteArray& bytes, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("The metafile is damaged (%1)").arg(why);
        return false;
    };
    const char* base = bytes.constData();
    const qint64 n = bytes.size();
    qint64 at = 0;
    if (n >= 4 && qFromLittleEndian<quint32>(base) == kPlaceableKey)
        at = 22;
    if (at + 18 > n)
        return fail(QStringLiteral("its header is cut short"));
    const quint16 headerWords = qFromLittleEndian<quint16>(base + at + 2);
    const quint32 maxRecordWords = qFromLittleEndian<quint32>(base + at + 12);
    if (headerWords != 9)
        return fail(QStringLiteral("a header of %1 words").arg(headerWords));
    const qint64 body = n - at;
    if (qint64(maxRecordWords) * 2 > body)
        return fail(QStringLiteral("its largest record of %1 bytes is larger than the file").arg(qint64(maxRecordWords) * 2));
    // The library plays records for as long as the header's size says, end
    // record or not: that size must be the file's, and every record in it
    // is checked.
    const quint32 sizeWords = qFromLittleEndian<quint32>(base + at + 6);
    if (sizeWords < 12 || qint64(sizeWords) * 2 > body)
        return fail(QStringLiteral("a size of %1 bytes in a file of %2").arg(qint64(sizeWords) * 2).arg(body));
    const qint64 end = at + qint64(sizeWords) * 2;
    at += 18;
    while (at + 6 <= end) {
        const quint32 words = qFromLittleEndian<quint32>(base + at);
        const quint16 function = qFromLittleEndian<quint16>(base + at + 4);
        if (words < 3 || qint64(words) * 2 > end - at)
            return fail(QStringLiteral("a record runs past the end of the file"));
        const int dib = dibOffset(function, words);
        if (dib >= 0) {
            const qint64 params = qint64(words) * 2 - 6;
            if (dib > params)
                return fail(QStringLiteral("a bitmap record is cut short"));
            if (!checkDib(base + at + 6 + dib, params - dib, error))
                return false;
        }
        at += qint64(words) * 2;
    }
    return true;
}

bool validateEmf(QByteArray& bytes, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("The metafile is damaged (%1)").arg(why);
        return false;
    };
    const qint64 n = bytes.size();
    if (n < 88)
        return fail(QStringLiteral("its header is cut short"));
    char* base = bytes.data();
    const quint32 headerSize = qFromLittleEndian<quint32>(base + 4);
    const quint32 total = qFromLittleEndian<quint32>(base + 48);
    if (headerSize < 88 || headerSize > n || total > n || total < headerSize)
        return fail(QStringLiteral("its header's sizes"));
    // The description is only text for a viewer's information; the library
    // reads it wherever its offset points, so one that lies is left out.
    const quint32 count = qFromLittleEndian<quint32>(base + 60);
    const quint32 offset = qFromLittleEndian<quint32>(base + 64);
    if (count == 0 || offset < 88 || qint64(offset) + 2 * qint64(count) > headerSize) {
        qToLittleEndian<quint32>(0, base + 60);
        qToLittleEndian<quint32>(0, base + 64);
    }
    qint64 at = headerSize;
    while (at + 8 <= qint64(total)) {
        const quint32 type = qFromLittleEndian<quint32>(base + at);
        const quint32 size = qFromLittleEndian<quint32>(base + at + 4);
        if (size < 8 || size % 4 != 0 || qint64(size) > qint64(total) - at)
            return fail(QStringLiteral("a record runs past the end of the file"));
        at += size;
        if (type == 14) // the end record
            break;
    }
    return true;
}

} // namespace orv::picture
