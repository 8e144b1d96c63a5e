/*
 * Turns picture bytes of several formats into a QImage and writes images back as 24-bit BMP. The
 * format is judged from the leading bytes alone, not from a file name. BMP, DIB, GIF and PNG data
 * then pass a check of their own structure before Qt reads them, while JPEG and metafiles go to
 * their own decoders. Loading reports failure as a null image and puts the reason in an optional
 * error string.
 */
#include "picture/picture.h"

#include "jpeg/jpeg.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace orv::picture {

namespace {

// Callers may pass a null error when they do not want the reason.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Reading past the end gives 0 instead of failing, so header tests on short data simply do not
// match. u32 works the same way.
quint16 u16(const QByteArray& b, int at)
{
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

quint32 u32(const QByteArray& b, int at)
{
    return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}

bool startsWith(const QByteArray& b, const char* sig, int n)
{
    return b.size() >= n && std::memcmp(b.constData(), sig, n) == 0;
}

// A bare DIB becomes a BMP file by putting the 14-byte file header in front;
// the pixel offset follows the header, the masks and the colour table.
QByteArray dibToBmp(const QByteArray& dib)
{
    // The offset is 14 plus the header, masks and colour table. A 40-byte header with 8 bits a
    // pixel and no colour count gives 14 + 40 + 1024 = 1078.
    const quint32 headerSize = u32(dib, 0);
    qint64 tableBytes = 0;
    if (headerSize == 12) {
        const int bits = u16(dib, 10);
        // This old header has 3-byte colours and no count, so the table is full: 768 bytes at 8
        // bits.
        if (bits <= 8)
            tableBytes = 3LL << bits;
    } else {
        const int bits = u16(dib, 14);
        const quint32 compression = u32(dib, 16);
        const quint32 used = u32(dib, 32);
        // A colour count is honoured at any depth, as deeper pixels may carry a palette too.
        // Without a usable count, only depths up to 8 bits have a table, and it is a full one.
        if (used != 0 && used <= 256)
            tableBytes = 4LL * used;
        else if (bits <= 8)
            tableBytes = 4LL << bits;
        // Only the 40-byte header is followed by separate colour masks; the longer ones hold them
        // inside.
        if (headerSize == 40 && compression == 3)
            tableBytes += 12;
        else if (headerSize == 40 && compression == 6)
            tableBytes += 16;
    }
    const qint64 offset = 14 + qint64(headerSize) + tableBytes;
    const qint64 fileSize = 14 + qint64(dib.size());
    QByteArray bmp(14, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    qToLittleEndian<quint32>(quint32(fileSize), bmp.data() + 2);
    qToLittleEndian<quint32>(quint32(offset), bmp.data() + 10);
    return bmp + dib;
}

// Unlike u32 this has no bounds test: the caller must know that four bytes exist at that position.
quint32 u32be(const QByteArray& b, qint64 at)
{
    return qFromBigEndian<quint32>(b.constData() + at);
}

// A BMP (or a bare DIB given its file header) must hold the pixel bytes its
// header declares; the readers would otherwise take the whole picture's
// memory and hand back black rows.
bool checkBmpLength(const QByteArray& b, QString* error)
{
    // Positions here are those of the bitmap header plus the 14 bytes of the file header.
    const quint32 offset = u32(b, 10);
    const quint32 headerSize = u32(b, 14);
    qint64 w = 0, h = 0;
    int bits = 0;
    quint32 compression = 0, sizeImage = 0;
    if (headerSize == 12) {
        w = u16(b, 18);
        h = u16(b, 20);
        bits = u16(b, 24);
    } else if (headerSize >= 40 && b.size() >= 14 + 40) {
        // Both are signed in this header, and a negative height means rows stored top down. They
        // are widened to 64 bits so that the absolute value below exists even for the lowest
        // 32-bit number.
        w = qint32(u32(b, 18));
        h = qint32(u32(b, 22));
        bits = u16(b, 28);
        compression = u32(b, 30);
        sizeImage = u32(b, 34);
    } else {
        setError(error, QStringLiteral("The BMP file is damaged"));
        return false;
    }
    w = std::abs(w);
    h = std::abs(h);
    // Comes before the row arithmetic, which relies on bounded sides to stay within 64 bits.
    if (!sizeAcceptable(w, h)) {
        setError(error, QStringLiteral("The picture is too large (%1 x %2 pixels)").arg(w).arg(h));
        return false;
    }
    qint64 need = 0;
    if (compression == 0 || compression == 3 || compression == 6) {
        if (bits <= 0 || bits > 32) {
            setError(error, QStringLiteral("The BMP file is damaged"));
            return false;
        }
        // Rows are padded to four bytes. For 10 x 2 pixels at 24 bits a row takes 30 bytes and the
        // stride is 32, so with the pixels at 54 the file needs 54 + 32 + 30 = 116 bytes.
        const qint64 stride = ((w * bits + 31) / 32) * 4;
        // The last row's padding is often left out.
        need = qint64(offset) + stride * (h - 1) + (w * bits + 7) / 8;
    } else {
        // Compressed rows have no fixed length, so the size the header gives is used.
        need = qint64(offset) + sizeImage;
    }
    if (qint64(b.size()) < need) {
        setError(error, QStringLiteral("The BMP file is cut short (%1 of %2 bytes)").arg(b.size()).arg(need));
        return false;
    }
    return true;
}

// A GIF must hold its first image whole: every block up to the end of that
// image's data.
bool checkGifLength(const QByteArray& b, QString* error)
{
    auto cut = [&] {
        setError(error, QStringLiteral("The GIF file is cut short"));
        return false;
    };
    const qint64 n = b.size();
    auto byte = [&](qint64 at) { return quint8(b[qsizetype(at)]); };
    if (n < 13)
        return cut();
    // The signature and the screen description take 13 bytes. If the top flag bit is set a colour
    // table follows, its size coded in the low three bits: 1 means 4 colours, or 12 bytes.
    qint64 at = 13;
    if (byte(10) & 0x80)
        at += 3LL << ((byte(10) & 7) + 1);
    // Data comes as blocks led by a length byte, and a zero length ends the chain. A length may
    // carry the position past the end; the test at the top of the next round catches that.
    auto skipBlocks = [&]() {
        for (;;) {
            if (at >= n)
                return false;
            const int len = byte(at++);
            if (len == 0)
                return true;
            at += len;
        }
    };
    for (;;) {
        if (at >= n)
            return cut();
        const quint8 kind = byte(at);
        if (kind == 0x21) {
            // Steps over the introducer and the label, after which an extension is an ordinary
            // chain of blocks.
            at += 2;
            if (!skipBlocks())
                return cut();
        } else if (kind == 0x2C) {
            if (at + 10 > n)
                return cut();
            // The last of the descriptor's ten bytes says whether the image has its own colour
            // table.
            const quint8 flags = byte(at + 9);
            at += 10;
            if (flags & 0x80)
                at += 3LL << ((flags & 7) + 1);
            at += 1; // LZW code size
            // The first image decides the result, so later frames may be missing.
            return skipBlocks() ? true : cut();
        } else if (kind == 0x3B) {
            // The end mark came before any image.
            setError(error, QStringLiteral("The GIF file holds no picture"));
            return false;
        } else {
            setError(error, QStringLiteral("The GIF file is damaged"));
            return false;
        }
    }
}

// Gives the rest of the program two pixel formats to deal with: premultiplied when there is an
// alpha channel, RGB32 otherwise. A null image passes through unchanged.
QImage finish(QImage image)
{
    if (image.isNull())
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

QImage readWithQt(const QByteArray& bytes, const char* format, QString* error)
{
    // The readers' own allocation guard is lower than our size limit; the
    // declared size is checked here first instead.
    static const bool limitSet = [] {
        // The limit is in megabytes and holds for the whole process, so it is set once, on the
        // first read. It allows four bytes for each of maxPixels, plus 64 MB to spare.
        QImageReader::setAllocationLimit(int(maxPixels * 4 / (1024 * 1024)) + 64);
        return true;
    }();
    (void)limitSet;

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Keeps Qt to the format detectKind chose, whose checks have been run, instead of letting it
    // guess another from the content.
    reader.setDecideFormatFromContent(false);
    const QSize declared = reader.size();
    // Refuses an oversized picture before its pixels are decoded. A reader that cannot tell the
    // size in advance returns an invalid one, which is why the decoded image is measured again
    // below.
    if (declared.isValid() && !sizeAcceptable(declared.width(), declared.height())) {
        setError(error, QStringLiteral("The picture is too large (%1 x %2 pixels)")
                            .arg(declared.width())
                            .arg(declared.height()));
        return {};
    }
    QImage image = reader.read();
    if (image.isNull()) {
        setError(error, QStringLiteral("The picture could not be read: %1").arg(reader.errorString()));
        return {};
    }
    if (!sizeAcceptable(image.width(), image.height())) {
        setError(error, QStringLiteral("The picture is too large"));
        return {};
    }
    return finish(std::move(image));
}

} // namespace

// The product is formed only after both sides are known to be within maxSide, and zero or negative
// sides are refused.
bool sizeAcceptable(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= maxSide && height <= maxSide && width * height <= maxPixels;
}

// Walks the chunks from the signature to IEND, adding up the compressed data, and compares that
// sum with what the header's dimensions need. This finds a cut or nearly empty file before the
// full image is allocated.
bool checkPngStructure(const QByteArray& b, QString* error)
{
    const qint64 n = b.size();
    if (n < 8 || !startsWith(b, "\x89PNG\r\n\x1a\n", 8)) {
        setError(error, QStringLiteral("The file is not a PNG file"));
        return false;
    }
    qint64 at = 8;
    qint64 idat = 0;
    qint64 rawBytes = 0;
    bool first = true;
    for (;;) {
        // A chunk is a length, a type and a checksum of four bytes each around its data, so 12
        // bytes is the least it can take.
        if (at + 12 > n) {
            setError(error, QStringLiteral("The PNG file is cut short"));
            return false;
        }
        const qint64 length = u32be(b, at);
        const QByteArray type = b.mid(qsizetype(at + 4), 4);
        if (length > 0x7FFFFFFF || at + 12 + length > n) {
            setError(error, QStringLiteral("The PNG file is cut short (a %1 chunk runs past its end)")
                                .arg(QString::fromLatin1(type.toPercentEncoding())));
            return false;
        }
        if (first) {
            // The header must come first because the size and depth used after the loop are taken
            // from it.
            if (type != "IHDR" || length != 13) {
                setError(error, QStringLiteral("The PNG file is damaged (no header)"));
                return false;
            }
            const qint64 w = u32be(b, at + 8), h = u32be(b, at + 12);
            if (!sizeAcceptable(w, h)) {
                setError(error, QStringLiteral("The picture is too large (%1 x %2 pixels)").arg(w).arg(h));
                return false;
            }
            const int depth = quint8(b[qsizetype(at + 16)]);
            const int colourType = quint8(b[qsizetype(at + 17)]);
            // Colour types 2, 4 and 6 are RGB, grey with alpha and RGBA; grey and palette pictures
            // have one value a pixel.
            const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
            // A lower bound, since each row's filter byte is not counted. 1000 x 1000 RGBA pixels
            // at 8 bits give 4,000,000 bytes, so the test after the loop asks for at least 3812
            // bytes of IDAT: (3812 + 64) * 1032 is 4,000,032.
            rawBytes = (w * channels * depth + 7) / 8 * h;
            first = false;
        } else if (type == "IDAT") {
            // Image data may be split over several chunks, so their lengths are summed.
            idat += length;
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    // Deflate inflates at most 1032 times (the zlib stream's own bytes and a
    // little slack besides).
    if ((idat + 64) * 1032 < rawBytes) {
        setError(error, QStringLiteral("The PNG file holds too little image data for its size"));
        return false;
    }
    return true;
}

// The order matters: distinct signatures are tried first, then formats known only by a few
// plausible header fields, and last the bare DIB, which has no signature.
Kind detectKind(const QByteArray& b)
{
    if (startsWith(b, "\x89PNG\r\n\x1a\n", 8))
        return Kind::Png;
    if (startsWith(b, "\xff\xd8\xff", 3))
        return Kind::Jpeg;
    if (startsWith(b, "GIF87a", 6) || startsWith(b, "GIF89a", 6))
        return Kind::Gif;
    if (startsWith(b, "BM", 2) && b.size() >= 18)
        return Kind::Bmp;
    if (startsWith(b, "\xd7\xcd\xc6\x9a", 4))
        return Kind::Wmf;
    // ICO and CUR: a zero word, the type (1 icon, 2 cursor) and a count.
    if (b.size() >= 6 && u16(b, 0) == 0 && (u16(b, 2) == 1 || u16(b, 2) == 2) && u16(b, 4) > 0)
        return u16(b, 2) == 1 ? Kind::Ico : Kind::Cur;
    // A plain WMF: type 1 or 2, header size 9 words, version 1.0 or 3.0.
    if (b.size() >= 18 && (u16(b, 0) == 1 || u16(b, 0) == 2) && u16(b, 2) == 9
        && (u16(b, 4) == 0x0100 || u16(b, 4) == 0x0300))
        return Kind::Wmf;
    // This cannot be taken by the plain WMF test above: a leading 32-bit 1 makes the second word
    // 0, where that test wants 9.
    if (b.size() >= 88 && u32(b, 0) == 1 && u32(b, 40) == 0x464D4520)
        return Kind::Emf;
    const quint32 dibHeader = u32(b, 0);
    if ((dibHeader == 12 || dibHeader == 40 || dibHeader == 52 || dibHeader == 56 || dibHeader == 64
         || dibHeader == 108 || dibHeader == 124)
        && b.size() > qint64(dibHeader)) {
        // The short header has 16-bit sides, which puts its plane count four bytes earlier.
        // Requiring one plane keeps other data that happens to start with such a number from
        // passing as a DIB.
        const int planes = dibHeader == 12 ? u16(b, 8) : u16(b, 12);
        if (planes == 1)
            return Kind::Dib;
    }
    return Kind::Unknown;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Bmp: return QStringLiteral("BMP");
    case Kind::Dib: return QStringLiteral("DIB");
    case Kind::Gif: return QStringLiteral("GIF");
    case Kind::Jpeg: return QStringLiteral("JPEG");
    case Kind::Png: return QStringLiteral("PNG");
    case Kind::Ico: return QStringLiteral("ICO");
    case Kind::Cur: return QStringLiteral("CUR");
    case Kind::Wmf: return QStringLiteral("WMF");
    case Kind::Emf: return QStringLiteral("EMF");
    case Kind::Unknown: break;
    }
    return QStringLiteral("unknown");
}

// Each format's check runs before its decoder, and a failed check has already filled in error, so
// those branches return at once. Only unrecognised data reaches the message at the end.
QImage loadPictureData(const QByteArray& bytes, QString* error)
{
    if (bytes.isEmpty()) {
        setError(error, QStringLiteral("The file is empty"));
        return {};
    }
    switch (detectKind(bytes)) {
    case Kind::Bmp:
        if (!checkBmpLength(bytes, error))
            return {};
        return readWithQt(bytes, "bmp", error);
    case Kind::Dib: {
        // With a file header in front, a bare DIB can share both the length check and the reader
        // of BMP files.
        const QByteArray bmp = dibToBmp(bytes);
        if (!checkBmpLength(bmp, error))
            return {};
        return readWithQt(bmp, "bmp", error);
    }
    case Kind::Gif:
        if (!checkGifLength(bytes, error))
            return {};
        return readWithQt(bytes, "gif", error);
    // The decoder is handed the same limits that sizeAcceptable applies to the other formats.
    case Kind::Jpeg: return orv::jpeg::decodeJpeg(bytes, maxSide, maxPixels, error);
    case Kind::Png:
        if (!checkPngStructure(bytes, error))
            return {};
        return readWithQt(bytes, "png", error);
    case Kind::Ico: return readWithQt(bytes, "ico", error);
    case Kind::Cur: return readWithQt(bytes, "cur", error);
    case Kind::Wmf: return renderWmf(bytes, error);
    case Kind::Emf: return renderEmf(bytes, error);
    case Kind::Unknown: break;
    }
    setError(error, QStringLiteral("The file is not a picture"));
    return {};
}

QImage loadPicture(const QString& path, QString* error)
{
    const orv::files::ReadResult file = orv::files::readRegularFile(path, maxFileBytes);
    if (!file.ok) {
        setError(error, file.error);
        return {};
    }
    return loadPictureData(file.bytes, error);
}

// Writes a 14-byte file header, a 40-byte bitmap header and uncompressed rows. Returns an empty
// array for a null image or a file too long for the format.
QByteArray encodeBmp24(const QImage& source)
{
    if (source.isNull())
        return {};
    // In RGB32 each pixel is one QRgb, which the row loop below depends on.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const qint64 w = image.width();
    const qint64 h = image.height();
    // Rounds a row up to a multiple of four: 5 pixels are 15 bytes and take 16.
    const qint64 stride = (3 * w + 3) & ~qint64(3);
    const qint64 pixelBytes = stride * h;
    const qint64 total = 54 + pixelBytes;
    // The format stores its file size in 32 bits.
    if (total > 0xFFFFFFFFLL)
        return {};
    // The zero fill also supplies the row padding and the header fields not written below, among
    // them compression, where 0 means none.
    QByteArray out(total, '\0');
    char* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(total), p + 2);
    qToLittleEndian<quint32>(54, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(qint32(w), p + 18);
    qToLittleEndian<qint32>(qint32(h), p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(24, p + 28);
    qToLittleEndian<quint32>(quint32(pixelBytes), p + 34);
    // 96 DPI in pixels per metre.
    qToLittleEndian<qint32>(3780, p + 38);
    qToLittleEndian<qint32>(3780, p + 42);
    auto* bits = reinterpret_cast<uchar*>(p + 54);
    for (qint64 y = 0; y < h; ++y) {
        // A positive height in the header means the bottom row comes first, so for three rows the
        // source order is 2, 1, 0.
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(int(h - 1 - y)));
        uchar* dst = bits + y * stride;
        for (qint64 x = 0; x < w; ++x) {
            const QRgb c = src[x];
            // BMP stores blue first.
            dst[0] = uchar(qBlue(c));
            dst[1] = uchar(qGreen(c));
            dst[2] = uchar(qRed(c));
            dst += 3;
        }
    }
    return out;
}

orv::files::WriteResult checkReplaceable(const QString& path) { return orv::files::checkWritable(path); }

// Asks about the target before encoding, so a path that is refused costs no work, and writes only
// once the whole file is ready in memory.
orv::files::WriteResult savePicture(const QImage& image, const QString& path)
{
    if (image.isNull())
        return {false, QStringLiteral("There is no picture to save")};
    if (const auto allowed = checkReplaceable(path); !allowed.ok)
        return allowed;
    const QByteArray bmp = encodeBmp24(image);
    // A null image was ruled out above, so an empty result can only mean the size limit.
    if (bmp.isEmpty())
        return {false, QStringLiteral("The picture is too large for a BMP file")};
    return orv::files::safeReplace(path, bmp);
}

} // namespace orv::picture
