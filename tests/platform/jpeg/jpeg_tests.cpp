/*
 * Encodes synthetic pictures as JPEG and decodes them again with Qt to check orientation, row
 * padding, channel order, quality and error reporting. colourAt defines the expected picture:
 * dibBits lays it out as raw rows for the encoder, and worstDiff compares the decoded pixels with
 * the same formula. Because JPEG loses detail, pictures are compared within a tolerance, while the
 * failure test compares the old file's bytes exactly.
 */
#include "jpeg/jpeg.h"
#include "picture_fixtures.h"
#include "readonly_folder.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using orv::jpeg::Source;

namespace {

using picfix::readFile;

// Smooth colours (JPEG keeps them closely) with a sharp top/bottom split, so
// an upside-down or skewed picture shows.
QRgb colourAt(int x, int y, int h)
{
    // The mask wraps the ramps: in the top half green reaches 255 at x = 85 and falls to 2 at x =
    // 86.
    return y < h / 2 ? qRgb(200, (x * 3) & 0xFF, 40) : qRgb(30, 90, (x * 2 + 60) & 0xFF);
}

// Bottom-up BGR rows padded to a multiple of 4, as a DIB holds them.
std::vector<std::uint8_t> dibBits(int w, int h, qsizetype& stride)
{
    // Rounds the row up to a multiple of 4: a width of 5 needs 15 bytes and gets 16, a width of 4
    // needs 12 and gets no padding.
    stride = (3 * w + 3) & ~3;
    // Padding keeps the value 0xEE, so a writer that took it for pixels would produce wrong
    // colours.
    std::vector<std::uint8_t> bits(size_t(stride * h), 0xEE);
    for (int y = 0; y < h; ++y) {
        // Picture row 0 goes into the last row of the buffer; with h = 40 it starts at 39 *
        // stride.
        std::uint8_t* row = bits.data() + (h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const QRgb c = colourAt(x, y, h);
            row[3 * x] = std::uint8_t(qBlue(c));
            row[3 * x + 1] = std::uint8_t(qGreen(c));
            row[3 * x + 2] = std::uint8_t(qRed(c));
        }
    }
    return bits;
}

// Returns the largest difference in any one channel. The 8 rows on either side of the split are
// skipped, so h = 40 compares rows 0 to 11 and 29 to 39, while a height of 17 or less compares
// nothing and returns 0.
int worstDiff(const QImage& img, int h)
{
    int worst = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y), q = colourAt(x, y, h);
            // Leave out the rows next to the split: ringing is expected there.
            if (std::abs(y - h / 2) <= 8)
                continue;
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

TEST(JpegWriter, PaddedBottomUpRowsComeOutUprightAtEveryWidth)
{
    QTemporaryDir dir;
    // Widths 1 and 5 leave one byte of padding per row, 4 and 1000 leave none.
    for (int w : {1, 4, 5, 1000}) {
        SCOPED_TRACE(w);
        const int h = 40;
        qsizetype stride = 0;
        const auto bits = dibBits(w, h, stride);
        // The source points into bits, so the vector must outlive the save.
        Source s{bits.data(), w, h, stride, true, Source::Order::BGR};
        const QString path = dir.filePath(QStringLiteral("w%1.jpg").arg(w));
        const auto r = orv::jpeg::saveJpeg(path, s, 100);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const QByteArray bytes = readFile(path);
        ASSERT_TRUE(bytes.startsWith("\xff\xd8\xff"));
        EXPECT_TRUE(bytes.contains("\xff\xc0")) << "baseline frame";
        const QImage back = QImage::fromData(bytes, "JPEG");
        ASSERT_EQ(back.size(), QSize(w, h));
        // A flipped picture would be off by 170 in red alone (200 against 30), far beyond this
        // limit.
        EXPECT_LE(worstDiff(back, h), 10);
    }
}

TEST(JpegWriter, RgbPictureAndQualityScale)
{
    // Unlike the padded BGR rows above, this picture has four bytes per pixel and runs from the
    // top down.
    QImage img(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, colourAt(x, y, 48));
    QByteArray best, small;
    ASSERT_TRUE(orv::jpeg::encodeJpeg(orv::jpeg::sourceOf(img), 100, best).ok);
    ASSERT_TRUE(orv::jpeg::encodeJpeg(orv::jpeg::sourceOf(img), 5, small).ok);
    EXPECT_LT(small.size(), best.size());
    EXPECT_LE(worstDiff(QImage::fromData(best, "JPEG"), 48), 8);
    EXPECT_EQ(orv::jpeg::clampQuality(0), 1);
    EXPECT_EQ(orv::jpeg::clampQuality(250), 100);
}

TEST(JpegWriter, FailuresAreReportedAndKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("old.jpg");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old picture");
    }
    qsizetype stride = 0;
    const auto bits = dibBits(8, 8, stride);
    const Source good{bits.data(), 8, 8, stride, true, Source::Order::BGR};

    // Nothing to write, rows shorter than the width.
    EXPECT_FALSE(orv::jpeg::saveJpeg(target, Source{}, 90).ok);
    // Eight BGR pixels need 24 bytes, so a stride of 10 must be refused.
    EXPECT_FALSE(orv::jpeg::saveJpeg(target, Source{bits.data(), 8, 8, 10, true, Source::Order::BGR}, 90).ok);
    // The library's own write error (a full disk) comes back as a result.
    if (std::FILE* full = std::fopen("/dev/full", "wb")) {
        // Without buffering the error appears during writeJpeg and not only at fclose, which the
        // caller does itself.
        std::setvbuf(full, nullptr, _IONBF, 0);
        const auto r = orv::jpeg::writeJpeg(full, good, 90);
        std::fclose(full);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
    }
    EXPECT_FALSE(orv::jpeg::saveJpeg(dir.filePath("missing/x.jpg"), good, 90).ok);
    {
        // The block ends the lock before the last save, which must be able to write here again.
        ReadOnlyFolder lock(dir.path());
        if (lock.ok()) {
            const auto r = orv::jpeg::saveJpeg(target, good, 90);
            EXPECT_FALSE(r.ok);
            EXPECT_FALSE(r.error.isEmpty());
        }
    }
    EXPECT_EQ(readFile(target), QByteArray("old picture"));
    // The same source and target now succeed, so the earlier refusals came from their conditions
    // and not from the picture.
    EXPECT_TRUE(orv::jpeg::saveJpeg(target, good, 90).ok);
    EXPECT_EQ(QImage::fromData(readFile(target), "JPEG").size(), QSize(8, 8));
}
