/*
 * Feeds pictures held in memory to detectKind and loadPictureData, then does the same with files
 * through loadPicture, encodeBmp24 and savePicture. Good input comes from Qt's writers, the
 * byte-by-byte builders in picfix and encodeBmp24 itself, and the decoded pixels are compared with
 * the source. Bad input is mostly made from good bytes, by cutting them short or overwriting a
 * header field at a fixed offset. A refusal has to give a null image, nearly always checked
 * together with an error text. Each test builds its own data, so they can run in any order.
 */
#include "picture/picture.h"
#include "damaged_fixtures.h"
#include "picture_fixtures.h"
#include "readonly_folder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

using namespace orv::picture;

namespace {

using picfix::encodeWithQt;
using picfix::pattern;
using picfix::readFile;
using picfix::writeFile;

// Largest difference in red, green or blue at any one pixel; alpha is ignored. For example (10,
// 20, 30) against (12, 20, 25) gives 5. The loops run over a's size, so b must be at least as
// large: callers assert equal sizes first.
int maxChannelDiff(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

TEST(PictureLoader, ReadsRasterFormatsByContentWithTheirSizeAndPixels)
{
    // A width of 7 makes a 24-bit BMP row 21 bytes, stored as 24, so a reader that forgot the
    // padding would skew the rows.
    const QImage src = pattern(7, 5);
    QByteArray cur = encodeWithQt(src, "ico");
    cur[2] = 2; // same directory layout, cursor type
    // Also serves as the DIB case: without its 14-byte file header the data starts at the info
    // header, and the kind must be told without the BM signature.
    const QByteArray bmp = encodeBmp24(src);
    struct Case {
        const char* name;
        QByteArray bytes;
        Kind kind;
        int tolerance;
    } cases[] = {
        {"bmp", bmp, Kind::Bmp, 0},
        {"dib", bmp.mid(14), Kind::Dib, 0},
        {"png", encodeWithQt(src, "png"), Kind::Png, 0},
        {"ico", encodeWithQt(src, "ico"), Kind::Ico, 0},
        {"cur", cur, Kind::Cur, 0},
        {"qt bmp", encodeWithQt(src, "bmp"), Kind::Bmp, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectKind(c.bytes), c.kind);
        QString error;
        const QImage img = loadPictureData(c.bytes, &error);
        ASSERT_FALSE(img.isNull()) << error.toStdString();
        ASSERT_EQ(img.size(), src.size());
        EXPECT_LE(maxChannelDiff(img, src), c.tolerance);
    }
}

TEST(PictureLoader, JpegWithinToleranceAndGifWithItsPalette)
{
    // Gradients rather than pattern(), because JPEG loses much more on pixels that differ sharply
    // from their neighbours. The factors keep the channels in range: 39 * 6 = 234 and 23 * 10 =
    // 230.
    const QImage smooth = [] {
        QImage img(40, 24, QImage::Format_RGB32);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 40; ++x)
                img.setPixel(x, y, qRgb(x * 6, y * 10, 128));
        return img;
    }();
    const QImage jpg = loadPictureData(encodeWithQt(smooth, "jpeg", 95));
    ASSERT_EQ(jpg.size(), smooth.size());
    EXPECT_LE(maxChannelDiff(jpg, smooth), 12);

    const QRgb palette[4] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 255, 255)};
    // Diagonal stripes, so swapped or shifted rows show up: pixel (3, 2) has index 5 % 4 = 1,
    // which is blue.
    const QByteArray gif = picfix::gif(5, 3, palette, [](int x, int y) { return (x + y) % 4; });
    EXPECT_EQ(detectKind(gif), Kind::Gif);
    QString error;
    const QImage img = loadPictureData(gif, &error);
    ASSERT_EQ(img.size(), QSize(5, 3)) << error.toStdString();
    // The loaded alpha is forced to opaque before comparing, as qRgb() colours are opaque; only
    // the colours count here.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(img.pixel(x, y) | 0xFF000000u, palette[(x + y) % 4]) << x << "," << y;
}

TEST(PictureLoader, MetafilesAreDrawnAtTheirOwnSize)
{
    // All cases must give the same 100 x 50 picture. The second one has its frame and window start
    // at (300, 300), so a loader that ignored the origin would miss the rectangle.
    struct Case {
        const char* name;
        QByteArray bytes;
        Kind kind;
    } cases[] = {{"wmf", picfix::wmf(100, 50), Kind::Wmf},
                 {"wmf away from the origin", picfix::wmf(100, 50, 300), Kind::Wmf},
                 {"emf", picfix::emf(100, 50), Kind::Emf}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectKind(c.bytes), c.kind);
        QString error;
        const QImage img = loadPictureData(c.bytes, &error);
        ASSERT_FALSE(img.isNull()) << error.toStdString();
        EXPECT_EQ(img.size(), QSize(100, 50));
        // The drawn half is red, the undrawn half lets the ground through.
        EXPECT_EQ(img.pixel(20, 25), qRgb(255, 0, 0));
        EXPECT_EQ(qAlpha(img.pixel(80, 25)), 0);
    }
}

TEST(PictureLoader, RefusesDamagedEmptyOversizedAndForeignData)
{
    const QByteArray png = encodeWithQt(pattern(30, 30), "png");
    const QByteArray jpg = encodeWithQt(pattern(30, 30), "jpeg");
    QByteArray hugeBmp = encodeBmp24(pattern(2, 2));
    // Offset 18 is the width: 14 bytes of file header, then 4 into the info header. The pixel data
    // stays that of a 2 x 2 picture.
    qToLittleEndian<qint32>(40000, hugeBmp.data() + 18);
    QByteArray hugeEmf = picfix::emf(100, 50);
    // Offset 32 is the right edge of the frame, in units of 0.01 mm: 2540 to the inch, so 400
    // inches would be 38400 pixels at 96 DPI.
    qToLittleEndian<qint32>(2540 * 400, hugeEmf.data() + 32); // 400 inches wide
    // The first 20 bytes keep the JPEG start marker, so the data still begins like a JPEG and goes
    // wrong only afterwards.
    QByteArray corruptJpeg = jpg.left(20) + QByteArray(200, '\x55');
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"text", "just some words, no picture here"},
        {"truncated png", png.left(png.size() / 2)},
        {"corrupt jpeg", corruptJpeg},
        {"bmp of 40000 pixels", hugeBmp},
        {"emf of 400 inches", hugeEmf},
        {"truncated emf", picfix::emf(100, 50).left(60)},
        {"wmf header only", picfix::wmf(100, 50).left(30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_TRUE(loadPictureData(c.bytes, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PictureLoader, FilesCutShortOrLyingAboutTheirSizeAreRefused)
{
    // Each used to come back as a picture (black or half grey rows) or to
    // take the declared size's memory first.
    const QImage src = picfix::photo(300, 200);
    // Rows take 900 bytes, the file 54 + 900 * 200 = 180054. Half of it, 90027 bytes, holds a
    // whole header and 99 full rows, so only a check of the length against the declared size
    // notices the cut.
    const QByteArray bmp = encodeBmp24(src);
    const QByteArray jpg = encodeWithQt(src, "jpeg", 90);
    const QByteArray png = encodeWithQt(src, "png");
    const QRgb palette[4] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 255, 255)};
    // The header and colour table end at byte 13 + 12 = 25, so the 20-byte cut below falls inside
    // the table, while the cut at half the size falls in the image data.
    const QByteArray gif = picfix::gif(60, 40, palette, [](int x, int y) { return (x * y) % 4; });
    // The uncut files must load first, otherwise the refusals below could have a cause other than
    // the cut.
    ASSERT_FALSE(loadPictureData(gif).isNull());
    ASSERT_FALSE(loadPictureData(jpg).isNull());
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"bmp of 16000 x 16000 in 154 bytes", picfix::bmpCutShortHuge(), "cut short"},
        {"bmp cut in half", bmp.left(bmp.size() / 2), "cut short"},
        {"dib cut in half", bmp.mid(14, bmp.size() / 2), "cut short"},
        {"jpeg cut to a third", jpg.left(jpg.size() / 3), "cut short"},
        {"jpeg without its end", jpg.left(jpg.size() - 2), "cut short"},
        {"gif cut in its picture", gif.left(gif.size() / 2), "cut short"},
        {"gif header only", gif.left(20), "cut short"},
        {"png cut to a third", png.left(png.size() / 3), "cut short"},
        {"png without IEND", png.left(png.size() - 12), "cut short"},
        {"png of 32767 x 8191 in 68 bytes", picfix::pngBomb(), "too little image data"},
        {"png with a tEXt chunk of 2 GB", picfix::pngHugeText(), "runs past its end"},
    };
    // The reason is matched too, so a case refused for some other fault does not pass. The
    // smallest cuts remove just the closing part: 2 bytes for the JPEG end marker, 12 for an IEND
    // chunk (length, type and checksum, no data).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_TRUE(loadPictureData(c.bytes, &error).isNull());
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
    // 8 bytes of signature, 25 of IHDR, 23 of IDAT and 12 of IEND. The IDAT size depends on how
    // zlib packs 16 zero bytes.
    EXPECT_EQ(picfix::pngBomb().size(), 68);
}

TEST(PictureLoader, JpegReadsGreyAndColourFilesUpright)
{
    // Dark above and light below, so a flipped picture fails. The edge at row 8 lies on a JPEG
    // block boundary, which keeps both halves flat and allows a tolerance of 4.
    QImage grey(24, 16, QImage::Format_Grayscale8);
    for (int y = 0; y < 16; ++y)
        std::memset(grey.scanLine(y), y < 8 ? 30 : 220, 24);
    QString error;
    const QImage g = loadPictureData(encodeWithQt(grey, "jpeg", 95), &error);
    ASSERT_EQ(g.size(), QSize(24, 16)) << error.toStdString();
    EXPECT_EQ(g.format(), QImage::Format_RGB32);
    EXPECT_LE(std::abs(qRed(g.pixel(5, 2)) - 30), 4);
    EXPECT_LE(std::abs(qBlue(g.pixel(5, 13)) - 220), 4);
    EXPECT_EQ(qAlpha(g.pixel(5, 13)), 255);
    // A size beyond the limits is refused from the header.
    QByteArray wide = encodeWithQt(grey, "jpeg", 95);
    // FF C0 opens the baseline frame header: marker 2 bytes, length 2, precision 1, height 2, then
    // the width at +7, big-endian. indexOf gives -1 if the marker is absent, and the assert stops
    // the test before the write.
    const int sof = wide.indexOf("\xff\xc0");
    ASSERT_GT(sof, 0);
    qToBigEndian<quint16>(40000, wide.data() + sof + 7);
    EXPECT_TRUE(loadPictureData(wide, &error).isNull());
    EXPECT_TRUE(error.contains("too large")) << error.toStdString();
}

TEST(PictureLoader, FileErrorsAreReported)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_TRUE(loadPicture(dir.filePath("missing.bmp"), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    // Cleared because a message left from the first call would satisfy the next check.
    error.clear();
    EXPECT_TRUE(loadPicture(dir.path(), &error).isNull()); // a folder
    EXPECT_FALSE(error.isEmpty());
    // A PNG that carries a BMP name is still read as what it is.
    writeFile(dir.filePath("pic.bmp"), encodeWithQt(pattern(3, 3), "png"));
    EXPECT_EQ(loadPicture(dir.filePath("pic.bmp")).size(), QSize(3, 3));
}

TEST(SavePicture, WritesA24BitBottomUpBmpWithPaddedRows)
{
    // The widths cover rows with and without padding: 3 bytes become 4, 12 stay 12, 15 become 16
    // and 3000 stay 3000.
    for (int w : {1, 4, 5, 1000}) {
        SCOPED_TRACE(w);
        const QImage src = pattern(w, 3);
        const QByteArray bmp = encodeBmp24(src);
        const int stride = (3 * w + 3) & ~3;
        ASSERT_EQ(bmp.size(), 54 + stride * 3);
        // Both offsets count from the file start, past the 14-byte file header: the bit count is
        // at 14 + 14, the height at 14 + 8. A positive height is what marks the rows as stored
        // bottom-up.
        EXPECT_EQ(qFromLittleEndian<quint16>(bmp.constData() + 28), 24);
        EXPECT_EQ(qFromLittleEndian<qint32>(bmp.constData() + 22), 3); // bottom-up
        // First stored row is the picture's bottom row, blue first.
        const QRgb bottomLeft = src.pixel(0, 2);
        EXPECT_EQ(uchar(bmp[54]), qBlue(bottomLeft));
        EXPECT_EQ(uchar(bmp[56]), qRed(bottomLeft));
        // Converted first because QImage's == treats images of different formats as unequal.
        EXPECT_EQ(loadPictureData(bmp).convertToFormat(QImage::Format_RGB32), src);
    }
}

TEST(SavePicture, FailedWritesLeaveTheOldFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("keep.bmp");
    writeFile(target, "old contents");
    EXPECT_FALSE(savePicture(QImage(), target).ok);
    EXPECT_EQ(readFile(target), QByteArray("old contents"));

    EXPECT_FALSE(savePicture(pattern(2, 2), dir.filePath("no/such/folder/x.bmp")).ok);

    {
        // Only the folder is locked; keep.bmp keeps its own permissions. A save that overwrote it
        // in place would therefore succeed and fail this test: savePicture has to need a new or
        // renamed file in the folder. The block ends the lock before the last save and before
        // QTemporaryDir removes the folder.
        ReadOnlyFolder lock(dir.path());
        if (!lock.ok())
            GTEST_SKIP() << "cannot make a read-only folder here";
        const auto result = savePicture(pattern(2, 2), target);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());
    }
    EXPECT_EQ(readFile(target), QByteArray("old contents"));
    // The same call works once the lock is gone, which ties the failure above to the folder.
    ASSERT_TRUE(savePicture(pattern(2, 2), target).ok);
    EXPECT_EQ(loadPicture(target).size(), QSize(2, 2));
}
