// The PNG reader's fast road against libpng's own, pixel for pixel, on
// files of every colour type, bit depth and filter written by libpng.

#include "imagefiles/png_decode.h"
#include "imagefiles/png_file.h"
#include "picture/picture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <png.h>

namespace {

// One way to store a PNG. colourType uses PNG's own numbers: 0 grey, 2 RGB, 3 palette, 4 grey with
// alpha, 6 RGBA. interlace is 0 for none and 1 for Adam7.
struct Kind {
    const char* name;
    int colourType;
    int depth;
    int interlace;
    int filters; // PNG_ALL_FILTERS or one of them
};

// A w x h PNG of the kind, written by libpng, with samples that make every
// filter worth something.
QByteArray writePng(const Kind& k, int w, int h, const QString& path)
{
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), k.depth, k.colourType, k.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PNG_ALL_FILTERS lets libpng choose row by row. A single filter confines it to that one, so
    // the kinds named after a filter do not depend on that choice.
    png_set_filter(png, 0, k.filters);
    if (k.colourType == PNG_COLOR_TYPE_PALETTE) {
        // Depths 1, 2, 4 and 8 give 2, 4, 16 and 256 entries. The colour sums wrap to a byte. At
        // depth 1 both entries are kept; the others lose their last, leaving 3, 15 and 255.
        std::vector<png_color> palette(std::size_t(1) << k.depth);
        for (std::size_t i = 0; i < palette.size(); ++i)
            palette[i] = png_color{png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * i)};
        // One entry short, so the last index falls outside the palette.
        png_set_PLTE(png, info, palette.data(), int(palette.size() > 2 ? palette.size() - 1 : palette.size()));
        // Index 0 is fully transparent and index 1 about half; indexes beyond the list count as
        // opaque. Palette and transparency must be set before png_write_info, which writes them
        // out.
        png_byte alpha[2] = {0, 128};
        png_set_tRNS(png, info, alpha, 2, nullptr);
    }
    png_write_info(png, info);
    const int channels = k.colourType == 2 ? 3 : k.colourType == 4 ? 2 : k.colourType == 6 ? 4 : 1;
    // Samples under 8 bits share bytes and the row is rounded up: 13 pixels of 4 bits are 52 bits
    // and take 7 bytes.
    const std::size_t rowBytes = (std::size_t(w) * channels * k.depth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(h), std::vector<png_byte>(rowBytes));
    std::vector<png_bytep> pointers;
    // The seed is fixed and starts afresh for each file, so a failure can be repeated with the
    // same bytes.
    unsigned seed = 12345;
    for (int y = 0; y < h; ++y) {
        // Bytes are filled rather than samples, whatever the depth, so the noise also reaches the
        // unused bits at a row's end. It adds 0 to 7, taken from the generator's higher bits
        // because its low bits repeat quickly.
        for (std::size_t i = 0; i < rowBytes; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Smooth with some noise.
            rows[std::size_t(y)][i] = png_byte((i * 3 + std::size_t(y) * 5) + ((seed >> 16) & 7));
        }
        pointers.push_back(rows[std::size_t(y)].data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The file must be closed before it is read back, or buffered bytes could be missing.
    std::fclose(f);
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    return in.readAll();
}

} // namespace

// Each kind is written by libpng, then decoded three ways: by libpng as the reference, by the fast
// road, and by LoadPNG from the file on disk.
TEST(PngRoads, TheFastRoadGivesLibpngsPixelsForEveryKindOfFile)
{
    const Kind kinds[] = {
        {"rgb 8", 2, 8, 0, PNG_ALL_FILTERS},      {"rgb 8 sub", 2, 8, 0, PNG_FILTER_SUB},
        {"rgb 8 up", 2, 8, 0, PNG_FILTER_UP},     {"rgb 8 average", 2, 8, 0, PNG_FILTER_AVG},
        {"rgb 8 paeth", 2, 8, 0, PNG_FILTER_PAETH}, {"rgb 8 none", 2, 8, 0, PNG_FILTER_NONE},
        {"rgb 16", 2, 16, 0, PNG_ALL_FILTERS},    {"rgba 8", 6, 8, 0, PNG_ALL_FILTERS},
        {"rgba 16", 6, 16, 0, PNG_ALL_FILTERS},   {"grey 1", 0, 1, 0, PNG_ALL_FILTERS},
        {"grey 2", 0, 2, 0, PNG_ALL_FILTERS},     {"grey 4", 0, 4, 0, PNG_ALL_FILTERS},
        {"grey 8", 0, 8, 0, PNG_ALL_FILTERS},     {"grey 16", 0, 16, 0, PNG_ALL_FILTERS},
        {"grey alpha 8", 4, 8, 0, PNG_ALL_FILTERS}, {"grey alpha 16", 4, 16, 0, PNG_ALL_FILTERS},
        {"palette 1", 3, 1, 0, PNG_ALL_FILTERS},  {"palette 2", 3, 2, 0, PNG_ALL_FILTERS},
        {"palette 4", 3, 4, 0, PNG_ALL_FILTERS},  {"palette 8", 3, 8, 0, PNG_ALL_FILTERS},
        {"rgb 8 interlaced", 2, 8, 1, PNG_ALL_FILTERS}, {"palette 4 interlaced", 3, 4, 1, PNG_ALL_FILTERS},
        {"grey alpha 16 interlaced", 4, 16, 1, PNG_ALL_FILTERS},
    };
    QTemporaryDir dir;
    for (const Kind& k : kinds) {
        // Filters work from the pixel to the left and the row above: 1 x 1 has neither, and 13
        // pixels leave the last byte partly filled at depths below 8. 64 x 33 gives longer runs.
        for (auto [w, h] : {std::pair{1, 1}, std::pair{13, 7}, std::pair{64, 33}}) {
            SCOPED_TRACE(testing::Message() << k.name << " " << w << " x " << h);
            const QString path = dir.filePath("k.png");
            const QByteArray bytes = writePng(k, w, h, path);
            QImage reference;
            QString error;
            ASSERT_TRUE(zuvov::png::decodeWithLibpng(bytes, reference, &error)) << error.toStdString();
            // The fast road gets a copy, so nothing it does to its input can reach the original
            // bytes.
            QByteArray work = bytes;
            QImage fast;
            const zuvov::png::Fast road = zuvov::png::decodeFast(work, fast, &error);
            // An interlaced file must be declined as NotHandled, not reported as damaged; the
            // picture is then checked through LoadPNG alone.
            if (k.interlace) {
                EXPECT_EQ(road, zuvov::png::Fast::NotHandled);
            } else {
                ASSERT_EQ(road, zuvov::png::Fast::Decoded) << error.toStdString();
                EXPECT_EQ(fast, reference);
            }
            // LoadPNG takes whichever road and gives the same picture.
            QImage loaded;
            ASSERT_TRUE(zuvov::LoadPNG(path, loaded, &error)) << error.toStdString();
            EXPECT_EQ(loaded, reference);
        }
    }
}
