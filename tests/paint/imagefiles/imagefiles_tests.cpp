/*
 * Checks the bitmap, PNG and JPEG code by comparing pixels, raw bytes and file state against
 * values worked out here or by another decoder. The helpers take a PNG apart, forge its header or
 * write a rare kind, so the results do not rest on the code under test. The bitmap tests come
 * first, then reading and writing of PNG, then JPEG, then one rule shared by the writers. Files go
 * into a temporary folder made by each test, so the tests share no state. A failing call is
 * checked for what it leaves behind, the old file or the old picture, as well as for its result.
 */
#include "imagefiles/dib_section.h"
#include "imagefiles/jpg_file.h"
#include "imagefiles/png_file.h"
#include "picture/picture.h"

#include "forms/picture_box.h"
#include "damaged_fixtures.h"
#include "picture_fixtures.h"
#include "readonly_folder.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <png.h>
#include <climits>
#include <functional>
#include <sys/stat.h>

using namespace zuvov;

namespace {

using picfix::encodeWithQt;
using picfix::pattern;
using picfix::readFile;
using picfix::writeFile;

// One chunk as found in the file; crcOk tells whether the stored CRC equals the one computed here
// over type and data.
struct Chunk {
    QByteArray type;
    QByteArray data;
    bool crcOk;
};

// The CRC that PNG prescribes, one bit at a time: start with all ones, end with the complement. It
// is written out here so that a wrong CRC from the writer cannot be confirmed by the same library
// code.
quint32 crc32(const QByteArray& bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : bytes) {
        // Without the cast a signed char from 0x80 up would be sign-extended and disturb the upper
        // 24 bits.
        c ^= quint8(ch);
        // 0u - (c & 1u) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// An independent walk over a PNG's chunks.
std::vector<Chunk> chunksOf(const QByteArray& png)
{
    std::vector<Chunk> out;
    // The chunks begin after the 8 signature bytes, which the caller has compared already.
    int at = 8;
    // Length, type and CRC take 4 bytes each, so 12 bytes is the smallest chunk, one without data.
    while (at + 12 <= png.size()) {
        const quint32 len = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        const QByteArray data = png.mid(at + 8, int(len));
        const quint32 crc = qFromBigEndian<quint32>(png.constData() + at + 8 + len);
        // The CRC covers type and data but not the length field.
        out.push_back({type, data, crc == crc32(type + data)});
        // An IHDR has 13 data bytes and takes 25, so the walk goes from 8 to 33.
        at += 12 + int(len);
    }
    return out;
}

// A PNG whose IHDR declares another size (the CRC kept valid).
QByteArray withDeclaredSize(QByteArray png, quint32 w, quint32 h)
{
    // IHDR data starts at 16: 8 bytes of signature, 4 of length, 4 of type. Width is there and
    // height follows at 20.
    qToBigEndian<quint32>(w, png.data() + 16);
    qToBigEndian<quint32>(h, png.data() + 20);
    // The 17 bytes from 12 are the type and the 13 data bytes, and the CRC follows at 29. Left
    // stale, it would get the file refused for its checksum and the size would go untested.
    qToBigEndian<quint32>(crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

// An interlaced 16-bit grey + alpha PNG written with libpng.
QByteArray interlacedGreyAlpha16(const QString& path, int w, int h)
{
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 16, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Two channels of two bytes make 4 bytes a pixel. The rows get their full size here, so the
    // pointers collected below stay valid.
    std::vector<std::vector<png_byte>> rows(size_t(h), std::vector<png_byte>(size_t(w) * 4));
    std::vector<png_bytep> ptrs;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int g = (x * 20 + y * 3) & 0xFF;
            rows[size_t(y)][size_t(x) * 4] = png_byte(g); // big-endian 16-bit: high byte first
            // With 0x7F as low byte the 8-bit result is g whether a reader drops that byte or
            // scales and rounds: for g = 255 the sample is 65407, and 65407 / 257 rounds to 255.
            rows[size_t(y)][size_t(x) * 4 + 1] = 0x7F;
            // Alpha runs from 0 in the first column upwards, so a reader that composited would
            // change the greys.
            rows[size_t(y)][size_t(x) * 4 + 2] = png_byte(x * 30);
            rows[size_t(y)][size_t(x) * 4 + 3] = 0;
        }
        ptrs.push_back(rows[size_t(y)].data());
    }
    // Adam7 goes over the picture in seven passes, which is why all rows must be in memory before
    // this call.
    png_write_image(png, ptrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the buffered bytes; read earlier, the file could be short.
    std::fclose(f);
    return readFile(path);
}

} // namespace

// A row takes 3 bytes a pixel, rounded up to a multiple of four: 5 pixels are 15 bytes and become
// 16, while 4 pixels are 12 and need no padding.
TEST(DIBSection, ScanLinesAreThreeBytesAPixelPaddedToFour)
{
    const std::pair<int, int> cases[] = {{1, 4}, {4, 12}, {5, 16}, {1000, 3000}, {2, 8}, {3, 12}};
    for (auto [w, bytes] : cases) {
        cDIBSection dib;
        ASSERT_TRUE(dib.Create(w, 2));
        EXPECT_EQ(dib.BytesPerScanLine(), bytes) << w;
        EXPECT_EQ(dib.header().biSizeImage, std::uint32_t(bytes * 2));
        EXPECT_EQ(dib.header().biBitCount, 24);
        EXPECT_EQ(dib.header().biHeight, 2);
    }
    cDIBSection dib;
    // Empty and negative sizes are refused, and so are sizes too large. 40000 x 2 would need just
    // 240000 bytes, so it is the width that is refused there, not the memory. A refused Create
    // leaves no bits behind.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 5}, {40000, 2}, {20000, 20000}}) {
        EXPECT_FALSE(dib.Create(w, h)) << w << "x" << h;
        EXPECT_TRUE(dib.isEmpty());
        EXPECT_EQ(dib.DIBSectionBitsPtr(), nullptr);
    }
}

TEST(DIBSection, RowsAreBottomUpBlueFirstAndRoundTrip)
{
    // Five pixels a row give 15 bytes and one of padding, so the offsets below count in rows of
    // 16.
    const QImage src = pattern(5, 3);
    cDIBSection dib;
    ASSERT_TRUE(dib.CreateFromPicture(src));
    const std::uint8_t* bits = dib.DIBSectionBitsPtr();
    // Memory row 0 holds the picture's bottom row.
    const QRgb bottomLeft = src.pixel(0, 2);
    EXPECT_EQ(bits[0], qBlue(bottomLeft));
    EXPECT_EQ(bits[1], qGreen(bottomLeft));
    EXPECT_EQ(bits[2], qRed(bottomLeft));
    EXPECT_EQ(bits[15], 0) << "padding byte";
    const QRgb topRight = src.pixel(4, 0);
    // Memory row 2 is the picture's top row, and pixel 4 starts 12 bytes into it: 2 * 16 + 12 =
    // 44.
    EXPECT_EQ(bits[2 * 16 + 12], qBlue(topRight));

    QImage back(5, 3, QImage::Format_RGB32);
    back.fill(Qt::black);
    // A width and height of -1 stand for the whole picture.
    ASSERT_TRUE(dib.PaintPicture(back, 0, 0, -1, -1));
    EXPECT_EQ(back, src);
    EXPECT_EQ(dib.toImage(), src);

    // A part, placed elsewhere, clipped at the destination's edge.
    QImage dest(4, 4, QImage::Format_RGB32);
    dest.fill(Qt::white);
    // Source pixel (1, 1) lands on (2, 1). Only destination columns 2 and 3 exist from there on,
    // so the rest of each row is cut off, and column 1 keeps its white.
    ASSERT_TRUE(dib.PaintPicture(dest, 2, 1, -1, -1, 1, 1));
    EXPECT_EQ(dest.pixel(2, 1), src.pixel(1, 1));
    EXPECT_EQ(dest.pixel(3, 2), src.pixel(2, 2));
    EXPECT_EQ(dest.pixel(1, 1), qRgb(255, 255, 255));

    // Raster operations act per byte; an unknown one is refused.
    cDIBSection inv;
    ASSERT_TRUE(inv.Create(5, 3));
    ASSERT_TRUE(inv.LoadPictureBlt(src, 0, 0, -1, -1, rop::NOTSRCCOPY));
    // The complement also turns the alpha byte from 255 to 0, so it is set again before comparing
    // with an opaque pixel.
    EXPECT_EQ(inv.toImage().pixel(1, 1), ~src.pixel(1, 1) | 0xFF000000u);
    EXPECT_FALSE(inv.LoadPictureBlt(src, 0, 0, -1, -1, 0x12345678));

    dib.ClearUp();
    EXPECT_TRUE(dib.isEmpty());
    EXPECT_EQ(dib.Width(), 5) << "size survives ClearUp";
}

// Follow the first case: 60 rows lie above the destination, so its row 0 would need source row
// INT_MAX + 60. In 32 bits that sum turns negative, so a range check made after the wrap could be
// misled. The other cases do the same sideways and at the lowest values.
TEST(DIBSection, FarOffsetsCopyNothingInEitherDirection)
{
    // Offset sums that leave 32 bits must not wrap back into either picture
    // (PaintPicture(64 x 64, 0, -60, -1, 61, 0, INT_MAX) on a 64 x 17 DIB
    // used to read far outside it).
    const QImage src = pattern(64, 17);
    cDIBSection dib;
    ASSERT_TRUE(dib.CreateFromPicture(src));
    struct {
        int dx, dy, w, h, sx, sy;
    } cases[] = {
        {0, -60, -1, 61, 0, INT_MAX},
        {-60, 0, 61, -1, INT_MAX, 0},
        {0, 0, 5, 5, INT_MIN, 0},
        {0, 0, 5, 5, 0, INT_MIN},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MAX - 1, 0, INT_MAX, 5, INT_MIN, 0},
        {-INT_MAX, -INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " from " << c.sx << "," << c.sy);
        QImage dest(64, 64, QImage::Format_RGB32);
        dest.fill(Qt::white);
        // A rectangle that meets neither picture counts as success with nothing to copy, not as a
        // failure.
        EXPECT_TRUE(dib.PaintPicture(dest, c.dx, c.dy, c.w, c.h, c.sx, c.sy));
        QImage white(64, 64, QImage::Format_RGB32);
        white.fill(Qt::white);
        EXPECT_EQ(dest, white);

        cDIBSection into;
        ASSERT_TRUE(into.Create(64, 17));
        EXPECT_TRUE(into.LoadPictureBlt(src, c.sx, c.sy, c.w, c.h));
        EXPECT_EQ(into.toImage().pixel(0, 0), qRgb(0, 0, 0));
        // The same offsets with the axes exchanged, and XOR instead of a copy. XOR onto black
        // yields the source's own value, so stray pixels would still show.
        EXPECT_TRUE(into.LoadPictureBlt(src, c.sy, c.sx, c.h, c.w, rop::SRCINVERT));
        EXPECT_EQ(into.toImage().pixel(63, 16), qRgb(0, 0, 0));
    }
}

TEST(PngFile, WrittenChunksAreExactlyIhdrSbitIdatIend)
{
    QTemporaryDir dir;
    // These widths give rows of 3, 12, 15 and 3000 bytes, some a multiple of four and some not, so
    // row padding that leaked into the file would show.
    for (int w : {1, 4, 5, 1000}) {
        SCOPED_TRACE(w);
        const QImage src = pattern(w, 7);
        const QString path = dir.filePath(QStringLiteral("p%1.png").arg(w));
        QString error;
        ASSERT_TRUE(SavePNG(src, path, &error)) << error.toStdString();
        const QByteArray bytes = readFile(path);
        ASSERT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
        const auto chunks = chunksOf(bytes);
        ASSERT_GE(chunks.size(), 4u);
        EXPECT_EQ(chunks[0].type, "IHDR");
        // The 13 bytes are width, height, depth 8 and colour type 2 (true colour). The last three
        // stay zero: compression, filter method and no interlacing.
        QByteArray ihdr(13, '\0');
        qToBigEndian<quint32>(quint32(w), ihdr.data());
        qToBigEndian<quint32>(7u, ihdr.data() + 4);
        ihdr[8] = 8;
        ihdr[9] = 2;
        EXPECT_EQ(chunks[0].data, ihdr);
        EXPECT_EQ(chunks[1].type, "sBIT");
        // Eight significant bits for each of red, green and blue.
        EXPECT_EQ(chunks[1].data, QByteArray("\x08\x08\x08"));
        // The compressed data may be split over several IDAT chunks, so everything between sBIT
        // and the last chunk is checked.
        for (size_t i = 2; i + 1 < chunks.size(); ++i)
            EXPECT_EQ(chunks[i].type, "IDAT");
        EXPECT_EQ(chunks.back().type, "IEND");
        for (const Chunk& c : chunks)
            EXPECT_TRUE(c.crcOk) << c.type.constData();
        // libpng's default compression: the zlib stream's level field says
        // "default" (2), not "fast" (1) or "fastest" (0).
        ASSERT_GE(chunks[2].data.size(), 2);
        // The level sits in the top two bits of the second zlib byte; in the usual default header
        // 78 9C, 0x9C >> 6 gives 2.
        EXPECT_EQ((quint8(chunks[2].data[1]) >> 6) & 3, 2);
        // An independent decoder and ours both give the same pixels.
        EXPECT_EQ(QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_RGB32), src);
        QImage loaded;
        ASSERT_TRUE(LoadPNG(path, loaded));
        EXPECT_EQ(loaded, src);
    }
}

TEST(PngFile, EveryKindOfPngReadsAsTrueColour)
{
    QTemporaryDir dir;
    // Alpha grows with x and is 0 in the first column, where compositing would lose the colour
    // altogether.
    QImage rgba(6, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            rgba.setPixel(x, y, qRgba(x * 40, y * 60, 200, x * 40));
    // Fewer colours or greys change the pixels, so the expected values below come from the
    // converted image, not from the pattern.
    QImage palette = pattern(6, 4).convertToFormat(QImage::Format_Indexed8);
    QImage grey = pattern(6, 4).convertToFormat(QImage::Format_Grayscale8);
    QImage deep = pattern(6, 4).convertToFormat(QImage::Format_RGBX64);
    struct Case {
        const char* name;
        QImage image;
    } cases[] = {{"rgba", rgba}, {"palette", palette}, {"grey", grey}, {"16-bit", deep}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".png");
        writeFile(path, encodeWithQt(c.image, "png"));
        QImage loaded;
        QString error;
        ASSERT_TRUE(LoadPNG(path, loaded, &error)) << error.toStdString();
        ASSERT_EQ(loaded.size(), QSize(6, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                // Alpha is dropped, not composited: the colours stay.
                const QRgb want = c.image.pixel(x, y) | 0xFF000000u;
                const QRgb got = loaded.pixel(x, y);
                // For rgba the expected colour comes straight from the formula: a fully
                // transparent pixel in column 0 must still read as (0, y * 60, 200).
                if (std::string(c.name) == "rgba")
                    EXPECT_EQ(got, qRgb(x * 40, y * 60, 200));
                else
                    EXPECT_EQ(got, want) << x << "," << y;
            }
    }
    const QString lace = dir.filePath("interlaced.png");
    interlacedGreyAlpha16(lace, 9, 7);
    QImage loaded;
    ASSERT_TRUE(LoadPNG(lace, loaded));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            // The writer's formula again; the largest value here, at (8, 6), is 178.
            const int g = (x * 20 + y * 3) & 0xFF;
            EXPECT_EQ(loaded.pixel(x, y), qRgb(g, g, g));
        }
}

TEST(PngFile, DamagedForeignAndOversizedFilesAreRefusedAndLeaveTheBoxAlone)
{
    QTemporaryDir dir;
    const QByteArray good = encodeWithQt(pattern(64, 64), "png");
    QByteArray badCrc = good;
    // Signature and IHDR end at byte 33, so byte 40 belongs to the next chunk's type. The CRC
    // covers the type, so the stored one no longer fits.
    badCrc[40] = char(badCrc[40] ^ 0x5A);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"truncated", good.left(good.size() / 2)},
        {"zero bytes", {}},
        {"bmp named png", encodeWithQt(pattern(4, 4), "bmp")},
        {"40000 wide", withDeclaredSize(good, 40000, 10)},
        {"20000 x 20000", withDeclaredSize(good, 20000, 20000)},
        {"damaged data", badCrc},
        {"cut to a third", good.left(good.size() / 3)},
        {"without IEND", good.left(good.size() - 12)},
        {"32767 x 8191 in 68 bytes", picfix::pngBomb()},
        {"tEXt chunk of 2 GB", picfix::pngHugeText()},
    };
    // One small box with a known colour serves all the cases. A reader that resized or painted it
    // before the whole file had proved good would be caught by the checks in the loop.
    orv::forms::PictureBox box;
    box.setSizePixels(3, 2);
    box.image().fill(qRgb(1, 2, 3));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("bad.png");
        writeFile(path, c.bytes);
        QString error;
        EXPECT_FALSE(LoadPNG(path, box, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(box.width(), 3);
        EXPECT_EQ(box.image().pixel(0, 0), qRgb(1, 2, 3));
    }
    // A missing file is refused too, here without an error string, which is optional.
    EXPECT_FALSE(LoadPNG(dir.filePath("missing.png"), box));

    // The good file sizes the box and fills it.
    const QString path = dir.filePath("good.png");
    writeFile(path, good);
    ASSERT_TRUE(LoadPNG(path, box));
    EXPECT_EQ(box.size(), QSize(64, 64));
    EXPECT_EQ(box.image(), pattern(64, 64));
}

// The failing saves come first and a single comparison after them shows that the old bytes
// outlived them all. The last save then proves that the target could be replaced.
TEST(PngFile, FailedSavesKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("old.png");
    writeFile(target, "old png");
    EXPECT_FALSE(SavePNG(QImage(), target));
    EXPECT_FALSE(SavePNG(pattern(2, 2), dir.filePath("gone/x.png")));
    {
        // The inner scope ends the lock before the final save, which has to succeed. Where the
        // lock does not take hold, this step is left out.
        ReadOnlyFolder lock(dir.path());
        if (lock.ok()) {
            QString error;
            EXPECT_FALSE(SavePNG(pattern(2, 2), target, &error));
            EXPECT_FALSE(error.isEmpty());
        }
    }
    EXPECT_EQ(readFile(target), QByteArray("old png"));
    ASSERT_TRUE(SavePNG(pattern(2, 2), target)) << "saving over a file replaces it";
    QImage back;
    ASSERT_TRUE(LoadPNG(target, back));
    EXPECT_EQ(back, pattern(2, 2));
}

TEST(JpgFile, SaveAsKeepsTheReplacedFilesDatesAndReportsFailures)
{
    QTemporaryDir dir;
    // JPEG blurs colours across its blocks, so the picture has two plain halves meeting at row 20.
    // They are sampled at rows 3 and 36, well away from that edge, against a limit of 180 rather
    // than the exact 220.
    QImage src(5, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 5; ++x)
            src.setPixel(x, y, y < 20 ? qRgb(220, 30, 30) : qRgb(30, 30, 220));
    const QString path = dir.filePath("photo.jpg");
    writeFile(path, "older file");
    const QByteArray native = QFile::encodeName(path);
    // The first entry is the access time, the second the modification time. The second is checked
    // after the save, which would otherwise have stamped the file with the present time.
    const struct timespec old[2] = {{1000000000, 0}, {1100000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), old, 0), 0);

    JpegError error;
    ASSERT_TRUE(SaveJPG(src, path, 100, &error));
    struct stat st {};
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
    const QImage back = QImage::fromData(readFile(path), "JPEG");
    ASSERT_EQ(back.size(), QSize(5, 40));
    // Upright: red on top, blue below.
    EXPECT_GT(qRed(back.pixel(2, 3)), 180);
    EXPECT_GT(qBlue(back.pixel(2, 36)), 180);

    // These are the bytes of the good JPEG; the failed saves up to the comparison must leave them
    // as they are.
    const QByteArray before = readFile(path);
    EXPECT_FALSE(SaveJPG(src, dir.filePath("nowhere/x.jpg"), 100, &error));
    EXPECT_EQ(error.number, kJpegErrorNumber);
    EXPECT_TRUE(error.source.endsWith(".mIntelJPEGLibrary"));
    EXPECT_TRUE(error.description.startsWith("Failed to save to JPG "));
    {
        ReadOnlyFolder lock(dir.path());
        if (lock.ok())
            EXPECT_FALSE(SaveJPG(pattern(3, 3), path, 100));
    }
    EXPECT_EQ(readFile(path), before);

    QString why;
    ASSERT_TRUE(WriteJpegFile(src, path, 50, &why)) << why.toStdString();
    EXPECT_EQ(QImage::fromData(readFile(path), "JPEG").size(), QSize(5, 40));
    // A null image is refused.
    EXPECT_FALSE(WriteJpegFile(QImage(), path, 50, &why));
}

TEST(ImageFileWriters, AFileMarkedReadOnlyIsNotReplaced)
{
    QTemporaryDir dir;
    const QImage src = pattern(4, 3);
    // The savers report failure in different ways, so each is wrapped to take a path and return a
    // bool. The SaveJPG wrapper also demands a description whenever the save fails.
    const std::pair<const char*, std::function<bool(const QString&)>> writers[] = {
        {"png", [&](const QString& p) { return SavePNG(src, p); }},
        {"jpg", [&](const QString& p) {
             JpegError error;
             const bool ok = SaveJPG(src, p, 100, &error);
             EXPECT_TRUE(ok || error.description.startsWith("Failed to save to JPG "));
             return ok;
         }},
        {"jpeg", [&](const QString& p) { return WriteJpegFile(src, p, 50); }},
        {"bmp", [&](const QString& p) { return orv::picture::savePicture(src, p).ok; }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QStringLiteral("locked.") + QString::fromLatin1(name));
        writeFile(path, "old file");
        // Only the file is read-only, not its folder. On POSIX a rename may replace such a file,
        // so a writer has to respect the file's own mode for this test to pass.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        EXPECT_FALSE(write(path));
        EXPECT_EQ(readFile(path), QByteArray("old file"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask drops the file type bits that st_mode also carries.
        EXPECT_EQ(st.st_mode & 0777, 0444u);
        // Writable again, it is replaced and keeps its permission bits.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        EXPECT_TRUE(write(path));
        EXPECT_NE(readFile(path), QByteArray("old file"));
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // A new file under the common umask of 022 would get 0644, so 0640 shows that the bits
        // were carried over from the replaced file.
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
}
