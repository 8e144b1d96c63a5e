/*
 * Decodes PNG data into RGB32 images by two routes. The fast route, decodeFast for bytes and
 * decodeFastFile for a descriptor, shares decodeIn: it gathers the image data in place, inflates
 * it in one call, then unfilters and converts row by row. The libpng route converts inside the
 * library and also takes interlaced files. A caller-supplied function provides the memory for the
 * fast route, and the filtered rows may lie inside the picture's own memory, so the order of
 * reading and writing matters throughout. Fast::NotHandled comes back before the error text is set
 * or the output image is touched.
 */
#include "imagefiles/png_decode.h"

#include "picture/picture.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <new>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <libdeflate.h>
#include <sys/mman.h>
#include <unistd.h>
#include <png.h>

namespace zuvov::png {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The result is unsigned, so a size of 0x80000000 stored in a 64-bit variable stays positive and
// is refused as too large instead of turning negative.
quint32 be32(const char* p) { return qFromBigEndian<quint32>(p); }

// ---- unfiltering --------------------------------------------------------

inline std::uint8_t paeth(int a, int b, int c)
{
    // The order of the tests settles ties: a before b, and b before c. With a = 10, b = 20 and c =
    // 15, p is 15 and the distances are 5, 5 and 0, so c is returned. The vector version in
    // rgb8Row has to settle ties the same way.
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

// Undoes one row's filter: `cur` gets the row from `raw` (its bytes after
// the filter type) given the previous row `prev` (zeros above the first).
// `bpp` is the filter's byte distance; false for an unknown filter.
template <int BPP>
bool unfilterRow(int type, const std::uint8_t* raw, std::uint8_t* cur, const std::uint8_t* prev, std::size_t n,
                 int bppRuntime = BPP)
{
    // A non-zero BPP makes the distance a compile-time constant for the loops; BPP 0 uses the
    // runtime value.
    const std::size_t bpp = BPP ? std::size_t(BPP) : std::size_t(bppRuntime);
    switch (type) {
    case 0: std::memcpy(cur, raw, n); return true;
    case 1:
        // The first pixel has no left neighbour, so the missing bytes count as zero and the raw
        // bytes are taken over. The later loop may then read cur[i - bpp] without leaving the row.
        for (std::size_t i = 0; i < bpp && i < n; ++i)
            cur[i] = raw[i];
        for (std::size_t i = bpp; i < n; ++i)
            cur[i] = std::uint8_t(raw[i] + cur[i - bpp]);
        return true;
    case 2:
        for (std::size_t i = 0; i < n; ++i)
            cur[i] = std::uint8_t(raw[i] + prev[i]);
        return true;
    case 3:
        for (std::size_t i = 0; i < bpp && i < n; ++i)
            cur[i] = std::uint8_t(raw[i] + (prev[i] >> 1));
        // The sum is formed as int, so 200 and 100 average to 150; only the final addition wraps
        // at 256.
        for (std::size_t i = bpp; i < n; ++i)
            cur[i] = std::uint8_t(raw[i] + ((cur[i - bpp] + prev[i]) >> 1));
        return true;
    case 4:
        // With a and c both zero the predictor always comes out as b, so the first pixel needs
        // only the byte above it.
        for (std::size_t i = 0; i < bpp && i < n; ++i)
            cur[i] = std::uint8_t(raw[i] + prev[i]);
        for (std::size_t i = bpp; i < n; ++i)
            cur[i] = std::uint8_t(raw[i] + paeth(cur[i - bpp], prev[i], prev[i - bpp]));
        return true;
    default: return false;
    }
}

bool unfilter(int type, const std::uint8_t* raw, std::uint8_t* cur, const std::uint8_t* prev, std::size_t n, int bpp)
{
    switch (bpp) {
    case 1: return unfilterRow<1>(type, raw, cur, prev, n);
    case 2: return unfilterRow<2>(type, raw, cur, prev, n);
    case 3: return unfilterRow<3>(type, raw, cur, prev, n);
    case 4: return unfilterRow<4>(type, raw, cur, prev, n);
    case 6: return unfilterRow<6>(type, raw, cur, prev, n);
    case 8: return unfilterRow<8>(type, raw, cur, prev, n);
    default: return unfilterRow<0>(type, raw, cur, prev, n, bpp);
    }
}

// ---- the common case: 8-bit RGB, unfiltered and turned into RGB32 at once --

inline QRgb rgb32Of(std::uint32_t rgb)
{
    // load3 leaves red in the lowest byte while QRgb wants blue there, so the two swap ends. Bytes
    // 11 22 33 load as 0x332211 and become 0xFF112233.
    return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Reads exactly three bytes. A four-byte load would run past the row buffer at the last pixel.
inline std::uint32_t load3(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
}

inline void store3(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
}

#if defined(__SSE2__)
inline __m128i px(std::uint32_t v) { return _mm_cvtsi32_si128(int(v)); }
// The mask keeps the three colour bytes, so nothing from the fourth lane reaches rgb32Of.
inline std::uint32_t bits(__m128i v) { return std::uint32_t(_mm_cvtsi128_si32(v)) & 0xFFFFFFu; }
#endif

// One row of 8-bit RGB: `cur` gets the unfiltered bytes (the next row's
// `prev`), `out` the row as RGB32. The pixel-serial filters (sub, average,
// Paeth) work a pixel at a time in vector registers.
bool rgb8Row(int type, const std::uint8_t* raw, std::uint8_t* cur, const std::uint8_t* prev, int w, QRgb* out)
{
#if defined(__SSE2__)
    // In the vector loops out may overlap raw, because the picture can share memory with its
    // filtered rows. The tightest case is the last row: counted from the start of the output row,
    // raw pixel x + 1 begins at w + 3x + 3 and output up to pixel x ends at 4x + 4. Since x + 1 <=
    // w, writing does not overtake reading. Reading ahead less or writing more per pixel would
    // break this.
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero; // the pixel to the left, reconstructed
    __m128i c = zero; // the pixel above that one
    switch (type) {
    // Neither filter depends on the pixel to the left, so both leave the switch for the generic
    // row code below, which fills cur completely before out is written.
    case 0:
    case 2:
        break;
    case 1:
        for (int x = 0; x < w; ++x) {
            // Bytes add without carrying into each other, which is the modulo 256 the filter needs
            // for each channel.
            a = _mm_add_epi8(px(load3(raw + 3 * x)), a);
            const std::uint32_t v = bits(a);
            store3(cur + 3 * x, v);
            out[x] = rgb32Of(v);
        }
        return true;
    case 3: {
        const __m128i one = _mm_set1_epi8(1);
        for (int x = 0; x < w; ++x) {
            const __m128i b = px(load3(prev + 3 * x));
            // floor((a + b) / 2): the rounding-up average less the odd bit.
            const __m128i avg = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
            a = _mm_add_epi8(px(load3(raw + 3 * x)), avg);
            const std::uint32_t v = bits(a);
            store3(cur + 3 * x, v);
            out[x] = rgb32Of(v);
        }
        return true;
    }
    case 4: {
        __m128i a16 = zero, c16 = zero;
        for (int x = 0; x < w; ++x) {
            // The bytes are widened to 16 bits because the differences are signed and p - c can
            // reach 510 either way.
            const __m128i b16 = _mm_unpacklo_epi8(px(load3(prev + 3 * x)), zero);
            // p = a + b - c; the predictor is the one of a, b, c nearest p.
            const __m128i pa0 = _mm_sub_epi16(b16, c16);            // p - a
            const __m128i pb0 = _mm_sub_epi16(a16, c16);            // p - b
            const __m128i pc0 = _mm_add_epi16(pa0, pb0);            // p - c
            // The larger of a value and its negative is the absolute value; SSE2 has no 16-bit
            // instruction for it.
            const __m128i pa = _mm_max_epi16(pa0, _mm_sub_epi16(zero, pa0));
            const __m128i pb = _mm_max_epi16(pb0, _mm_sub_epi16(zero, pb0));
            const __m128i pc = _mm_max_epi16(pc0, _mm_sub_epi16(zero, pc0));
            // c wins only when it is strictly nearer than both others, and b only when strictly
            // nearer than a, which gives the tie order of paeth. The three masks exclude each
            // other, so the OR below picks one predictor per channel.
            const __m128i useC = _mm_and_si128(_mm_cmpgt_epi16(pa, pc), _mm_cmpgt_epi16(pb, pc));
            const __m128i useB = _mm_andnot_si128(useC, _mm_cmpgt_epi16(pa, pb));
            const __m128i useA = _mm_andnot_si128(_mm_or_si128(useB, useC), _mm_set1_epi16(-1));
            const __m128i pred = _mm_or_si128(_mm_or_si128(_mm_and_si128(useA, a16), _mm_and_si128(useB, b16)),
                                              _mm_and_si128(useC, c16));
            const __m128i r16 = _mm_unpacklo_epi8(px(load3(raw + 3 * x)), zero);
            // Cutting the sum to its low byte has to happen before the pack, which saturates: 200
            // + 100 must become 44, not 255. It also leaves a16 as a plain byte value for the next
            // pixel.
            a16 = _mm_and_si128(_mm_add_epi16(r16, pred), _mm_set1_epi16(0xFF));
            // The pixel above this one is the upper-left neighbour of the next.
            c16 = b16;
            const std::uint32_t v = bits(_mm_packus_epi16(a16, zero));
            store3(cur + 3 * x, v);
            out[x] = rgb32Of(v);
        }
        return true;
    }
    default: return false;
    }
    (void)c;
#endif
    // Handles the filters the vector loops leave over, or each filter when SSE2 is absent. The
    // filter works on bytes, hence three per pixel.
    if (!unfilterRow<3>(type, raw, cur, prev, std::size_t(w) * 3))
        return false;
    for (int x = 0; x < w; ++x)
        out[x] = rgb32Of(load3(cur + 3 * x));
    return true;
}

// ---- one row to RGB32 -----------------------------------------------------

struct Layout {
    int colourType = 0;
    int depth = 8;
    int channels = 1;
    std::array<QRgb, 256> palette{}; // black beyond the file's entries
};

inline QRgb grey(std::uint8_t g) { return 0xFF000000u | (QRgb(g) << 16) | (QRgb(g) << 8) | g; }

void toRgb32(const Layout& l, const std::uint8_t* row, QRgb* out, int w)
{
    // PNG stores 16-bit samples with the high byte first, so reading at the sample's start and
    // stepping by two drops the low byte.
    const int step = l.depth == 16 ? 2 : 1; // 16-bit samples: the high byte
    switch (l.colourType) {
    case 2: // RGB
    case 6: { // RGBA, alpha dropped
        const int px = l.channels * step;
        for (int x = 0; x < w; ++x, row += px)
            out[x] = 0xFF000000u | (QRgb(row[0]) << 16) | (QRgb(row[step]) << 8) | row[2 * step];
        return;
    }
    case 4: // grey and alpha
        for (int x = 0; x < w; ++x, row += 2 * step)
            out[x] = grey(row[0]);
        return;
    case 0: // grey
        if (l.depth >= 8) {
            for (int x = 0; x < w; ++x, row += step)
                out[x] = grey(row[0]);
            return;
        }
        [[fallthrough]];
    case 3: { // palette, or grey of 1, 2 or 4 bits
        if (l.depth == 8) {
            for (int x = 0; x < w; ++x)
                out[x] = l.palette[row[x]];
            return;
        }
        // Samples are packed from the high bits down. At depth 2 there are 4 per byte, the mask is
        // 3 and the scale 85; pixel 1 is shifted by 8 - 2 * 2 = 4, and a grey value of 2 becomes
        // 170. Palette indices are used unscaled.
        const int perByte = 8 / l.depth;
        const int mask = (1 << l.depth) - 1;
        const int scale = 255 / mask;
        for (int x = 0; x < w; ++x) {
            const int shift = 8 - l.depth * (x % perByte + 1);
            const int v = (row[x / perByte] >> shift) & mask;
            out[x] = l.colourType == 3 ? l.palette[v] : grey(std::uint8_t(v * scale));
        }
        return;
    }
    default: return;
    }
}

// Lists the depths PNG allows for each colour type. toRgb32 relies on it: its packed branch
// divides by the depth, which must be 1, 2 or 4 there.
bool validHeader(int depth, int colourType)
{
    switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

bool crcMatches(const char* typeAndData, std::size_t length, quint32 stored)
{
    // The checksum covers the four type bytes and the data but not the length field, hence length
    // + 4 from the type onwards.
    return libdeflate_crc32(0, typeAndData, length + 4) == stored;
}

// A big picture's memory straight from the system, asking for huge pages:
// a 4000 x 3000 picture then costs a few dozen page faults, not 12,000.
QImage newPicture(int w, int h)
{
    // The limit is 8 MiB: 1920 x 1080 needs 8,294,400 bytes and stays with QImage's own
    // allocation, while 4000 x 3000 needs 48,000,000 and is mapped.
    const std::size_t bytes = std::size_t(w) * 4 * std::size_t(h);
    if (bytes < (std::size_t(8) << 20))
        return QImage(w, h, QImage::Format_RGB32);
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return {};
    ::madvise(memory, bytes, MADV_HUGEPAGE);
    struct Mapping {
        void* memory;
        std::size_t bytes;
    };
    auto* mapping = new Mapping{memory, bytes};
    // The image does not copy the mapping. Its cleanup function unmaps the memory when the last
    // QImage sharing it goes away, so the size has to travel along in the Mapping.
    return QImage(
        static_cast<uchar*>(memory), w, h, qsizetype(w) * 4, QImage::Format_RGB32,
        [](void* info) {
            auto* m = static_cast<Mapping*>(info);
            ::munmap(m->memory, m->bytes);
            delete m;
        },
        mapping);
}

struct Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Decompressor()
    {
        if (d)
            libdeflate_free_decompressor(d);
    }
};

// ---- libpng ---------------------------------------------------------------


struct PngErrorText {
    char text[200] = {};
};

// libpng requires that an error handler does not return. The message is saved in the caller's
// PngErrorText before the jump lands in whichever of readHeader or readRows called setjmp last.
void onPngError(png_structp png, png_const_charp message)
{
    auto* e = static_cast<PngErrorText*>(png_get_error_ptr(png));
    if (e)
        std::snprintf(e->text, sizeof e->text, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

// Warnings are dropped, so they neither reach stderr nor end the decoding.
void onPngWarning(png_structp, png_const_charp) {}

struct MemoryInput {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    // A request beyond the remaining bytes becomes a libpng error, which jumps away, so the copy
    // below runs only when the whole length is there.
    auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (!in || length > in->size - in->at)
        png_error(png, "The PNG file is cut short");
    std::memcpy(out, in->data + in->at, length);
    in->at += length;
}

// No chunk other than the image data may take more memory than this (text,
// profiles; compressed ones once inflated).
constexpr png_alloc_size_t kChunkMemoryLimit = 8 * 1024 * 1024;

bool readHeader(png_structp png, png_infop info, MemoryInput* input, png_uint_32* w, png_uint_32* h)
{
    // The jump target is valid only while this function is running, so readRows sets its own. Both
    // functions hold no local objects with destructors, which a longjmp would skip.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, input, readFromMemory);
    // The input starts at offset 8, and this tells libpng that the signature is already consumed.
    // The two numbers must agree.
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, orv::picture::maxSide, orv::picture::maxSide);
    png_set_chunk_malloc_max(png, kChunkMemoryLimit);
    png_read_info(png, info);
    *w = png_get_image_width(png, info);
    *h = png_get_image_height(png, info);
    // Returns true on purpose: reading worked, and the caller repeats the size test to give its
    // own message.
    if (!orv::picture::sizeAcceptable(*w, *h))
        return true;
    // Everything becomes 8-bit blue, green, red and a filler: RGB32's bytes.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // The transformations count only from this call on; the row size checked in decodeWithLibpng
    // is the converted one.
    png_read_update_info(png, info);
    return true;
}

bool readRows(png_structp png, png_infop end, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    // Reads the chunks after the image data, so damage there can still fail the decoding.
    png_read_end(png, end);
    return true;
}

// The picture's memory and where the filtered rows are inflated to.
struct Target {
    QImage image;
    std::uint8_t* filtered = nullptr;
};
using MakeTarget = std::function<bool(int w, int h, std::size_t raw, Target& target)>;

// The bytes of a PNG that checkPngStructure passed (work space: the image
// data is gathered in place) to a picture made by `make`.
Fast decodeIn(char* data, qint64 n, const MakeTarget& make, QImage& out, QString* error)
{
    const auto failed = [error](const QString& why) {
        setError(error, why);
        return Fast::Failed;
    };
    // The signature is 8 bytes and the header chunk 25: length 4, type 4, data 13, checksum 4.
    // That puts the width at byte 16, the height at 20 and the five single-byte fields at 24 to
    // 28.
    if (n < 8 + 25)
        return Fast::NotHandled;
    const std::int64_t w = be32(data + 16), h = be32(data + 20);
    Layout layout;
    layout.depth = quint8(data[24]);
    layout.colourType = quint8(data[25]);
    const int compression = quint8(data[26]), filterMethod = quint8(data[27]), interlace = quint8(data[28]);
    if (interlace != 0)
        return Fast::NotHandled; // interlaced files keep libpng's road
    if (!validHeader(layout.depth, layout.colourType) || compression != 0 || filterMethod != 0 || interlace > 1)
        return failed(QStringLiteral("The PNG file is damaged (its header)"));
    if (!orv::picture::sizeAcceptable(w, h))
        return failed(QStringLiteral("The PNG file's size is out of range (%1 x %2)").arg(w).arg(h));
    layout.channels = layout.colourType == 2 ? 3 : layout.colourType == 4 ? 2 : layout.colourType == 6 ? 4 : 1;
    // Each entry starts as opaque black, so a pixel index beyond a short palette gives black.
    for (int i = 0; i < 256; ++i)
        layout.palette[std::size_t(i)] = 0xFF000000u;

    // The chunks: critical ones checked, the image data gathered at the
    // front of the buffer (overwriting what was read already).
    qint64 at = 8;
    qint64 gathered = 0;
    bool havePalette = false, ended = false;
    // A chunk takes 12 bytes besides its data: length, type and checksum. The chunk lengths are
    // used as they stand, which is why the bytes must have passed checkPngStructure first.
    while (at + 12 <= n && !ended) {
        const qint64 length = be32(data + at);
        const char* type = data + at + 4;
        for (int i = 0; i < 4; ++i) {
            const char c = type[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                return failed(QStringLiteral("The PNG file is damaged (a chunk without a name)"));
        }
        // Bit 0x20 is the lower-case bit, and a capital first letter marks a critical chunk. Other
        // chunks are skipped without a checksum test, so a tRNS chunk has no effect on this route.
        const bool critical = (type[0] & 0x20) == 0;
        if (critical && !crcMatches(type, std::size_t(length), be32(data + at + 8 + length)))
            return failed(QStringLiteral("The PNG file is damaged (a %1 chunk's checksum)").arg(QString::fromLatin1(type, 4)));
        if (std::memcmp(type, "IDAT", 4) == 0) {
            // gathered grows by the data length while at grows by 12 more, so the target always
            // lies before the source; memmove is needed because the two may still overlap. The
            // move can overwrite this chunk's type, so the checksum and the type tests have to
            // come before it.
            std::memmove(data + gathered, data + at + 8, std::size_t(length));
            gathered += length;
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            // Three bytes per entry and at most 256 entries give the limit of 768.
            if (length % 3 != 0 || length > 768)
                return failed(QStringLiteral("The PNG file is damaged (its palette)"));
            for (qint64 i = 0; i < length / 3; ++i) {
                const auto* c = reinterpret_cast<const std::uint8_t*>(data + at + 8 + 3 * i);
                layout.palette[std::size_t(i)] = 0xFF000000u | (QRgb(c[0]) << 16) | (QRgb(c[1]) << 8) | c[2];
            }
            havePalette = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if (critical && std::memcmp(type, "IHDR", 4) != 0) {
            return failed(QStringLiteral("The PNG file is damaged (an unknown %1 chunk)").arg(QString::fromLatin1(type, 4)));
        }
        at += 12 + length;
    }
    if (layout.colourType == 3 && !havePalette)
        return failed(QStringLiteral("The PNG file has no palette"));
    if (layout.colourType == 0)
        for (int i = 0; i < 256; ++i)
            layout.palette[std::size_t(i)] = grey(std::uint8_t(i));

    const int bitsPerPixel = layout.channels * layout.depth;
    // Rows are padded to whole bytes: 5 pixels of 1 bit take one byte, 10 pixels of 8-bit RGB take
    // 30. In the inflated data each row has one filter byte in front, so those 10 pixels take 31.
    const std::size_t rowBytes = std::size_t((w * bitsPerPixel + 7) / 8);
    // The filter distance is at least one byte even when several pixels share a byte; 16-bit RGB
    // gives 48 / 8 = 6.
    const int filterBpp = std::max(1, bitsPerPixel / 8);
    const std::size_t raw = std::size_t(h) * (rowBytes + 1);

    Target target;
    // Memory is requested only after the chunks have passed, and with the exact size of the rows.
    // In decodeFastFile the gathered data lies at the front of the same block as the picture, so
    // no picture row may be written before inflating is complete.
    if (!make(int(w), int(h), raw, target))
        return failed(QStringLiteral("Not enough memory for the picture"));
    QImage& image = target.image;
    std::uint8_t* base = image.bits();
    std::uint8_t* filtered = target.filtered;
    Decompressor inflater;
    if (!inflater.d)
        return failed(QStringLiteral("Not enough memory for the picture"));
    std::size_t produced = 0;
    // The output space is exactly raw bytes, so success with fewer bytes means missing rows, and
    // running out of space means the stream holds more than the header declares.
    const libdeflate_result r =
        libdeflate_zlib_decompress(inflater.d, data, std::size_t(gathered), filtered, raw, &produced);
    if (r == LIBDEFLATE_SHORT_OUTPUT || (r == LIBDEFLATE_SUCCESS && produced < raw))
        return failed(QStringLiteral("Not enough image data"));
    if (r != LIBDEFLATE_SUCCESS && r != LIBDEFLATE_INSUFFICIENT_SPACE)
        return failed(QStringLiteral("The PNG file is damaged (its image data)"));
    if (r == LIBDEFLATE_INSUFFICIENT_SPACE)
        return failed(QStringLiteral("The PNG file holds more image data than its size"));

    // The first row has nothing above it, so prev must start as zeros. Unfiltered rows are kept in
    // these two buffers because the next row needs the original samples, not the converted pixels.
    std::vector<std::uint8_t> rowA(rowBytes, 0), rowB(rowBytes, 0);
    std::uint8_t* prev = rowA.data();
    std::uint8_t* cur = rowB.data();
    const qsizetype stride = image.bytesPerLine();
    const bool rgb8 = layout.colourType == 2 && layout.depth == 8;
    for (std::int64_t y = 0; y < h; ++y) {
        const std::uint8_t* in = filtered + std::size_t(y) * (rowBytes + 1);
        auto* line = reinterpret_cast<QRgb*>(base + y * stride);
        // unfilter empties the input row into cur before toRgb32 writes the line; rgb8Row does
        // both at once and keeps its own order.
        const bool ok = rgb8 ? rgb8Row(in[0], in + 1, cur, prev, int(w), line)
                             : unfilter(in[0], in + 1, cur, prev, rowBytes, filterBpp);
        if (!ok)
            return failed(QStringLiteral("The PNG file is damaged (a row's filter)"));
        if (!rgb8)
            toRgb32(layout, cur, line, int(w));
        // The finished row becomes the row above the next one, and the older buffer is reused.
        std::swap(prev, cur);
    }
    // The caller's image is replaced only here, so a failed decoding leaves it as it was.
    out = std::move(image);
    return Fast::Decoded;
}

// The size and row layout the header declares: false for no PNG header.
bool headerOf(const char* data, qint64 n, std::int64_t& w, std::int64_t& h, std::size_t& raw)
{
    if (n < 33 || std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    w = be32(data + 16);
    h = be32(data + 20);
    const int depth = quint8(data[24]), colourType = quint8(data[25]);
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    // The fields are not validated yet, so the caller must test the size before using raw.
    // decodeIn computes the same number from the checked header.
    raw = std::size_t(h) * (std::size_t((w * channels * depth + 7) / 8) + 1);
    return true;
}

} // namespace

// Decodes from a byte array that must have passed checkPngStructure, and uses it as work space.
// Both NotHandled exits come before any chunk is moved, so the bytes are then still intact for
// decodeWithLibpng; after any other result their contents may have changed.
Fast decodeFast(QByteArray& bytes, QImage& out, QString* error)
{
    const MakeTarget make = [](int w, int h, std::size_t raw, Target& t) {
        t.image = newPicture(w, h);
        if (t.image.isNull())
            return false;
        // The filtered rows go into the end of the picture's own memory
        // when they fit (they do for 8-bit colour, grey and palettes): each
        // output row is written only over rows already read.
        const std::size_t total = std::size_t(t.image.sizeInBytes());
        // Sharing works when a filtered row is no longer than a picture row. At 8-bit RGB that is
        // 3w + 1 against 4w bytes, which holds from w = 1; 8-bit RGBA needs 4w + 1 and gets its
        // own buffer.
        if (raw <= total) {
            t.filtered = t.image.bits() + (total - raw);
            return true;
        }
        auto* separate = new (std::nothrow) std::uint8_t[raw];
        if (!separate)
            return false;
        // Freed with the picture's own memory no later than the decoder ends.
        static thread_local std::unique_ptr<std::uint8_t[]> held;
        held.reset(separate);
        t.filtered = separate;
        return true;
    };
    return decodeIn(bytes.data(), bytes.size(), make, out, error);
}

// Decodes straight from a descriptor inside a single mapping and runs the structure check itself.
// pread leaves the file position alone, so after NotHandled the caller can still read the file
// another way. Deflate expands at most 1032 to 1, so a file too small for its declared rows is
// turned away before the mapping is made.
Fast decodeFastFile(int fd, qint64 size, QImage& out, QString* error)
{
    char head[33];
    if (size < 33 || ::pread(fd, head, sizeof head, 0) != qint64(sizeof head))
        return Fast::NotHandled;
    std::int64_t w = 0, h = 0;
    std::size_t raw = 0;
    if (!headerOf(head, sizeof head, w, h, raw) || head[28] != 0 || !orv::picture::sizeAcceptable(w, h))
        return Fast::NotHandled;
    // A file that cannot inflate to its rows takes no memory here (the other
    // road says why).
    if ((size + 64) * 1032 < qint64(raw))
        return Fast::NotHandled;
    // One block: the file at its start, the filtered rows at its end, the
    // picture over all of it; as large as the picture unless the file and
    // its rows together need a little more.
    const std::size_t pixels = std::size_t(w) * 4 * std::size_t(h);
    // The second size keeps the compressed bytes and the filtered rows apart while inflating,
    // because one is read as the other is written. For 8-bit RGBA the rows alone exceed the pixels
    // by one byte each, so that size applies.
    const std::size_t block = std::max(pixels, std::size_t(size) + raw);
    void* memory = ::mmap(nullptr, block, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        setError(error, QStringLiteral("Not enough memory for the picture"));
        return Fast::Failed;
    }
    if (block >= (std::size_t(8) << 20))
        ::madvise(memory, block, MADV_HUGEPAGE);
    struct Mapping {
        void* memory;
        std::size_t bytes;
    };
    auto* mapping = new Mapping{memory, block};
    const auto release = [](void* info) {
        auto* m = static_cast<Mapping*>(info);
        ::munmap(m->memory, m->bytes);
        delete m;
    };
    char* data = static_cast<char*>(memory);
    qint64 have = 0;
    while (have < size) {
        const ssize_t r = ::pread(fd, data + have, std::size_t(size - have), have);
        // An interrupted read is repeated. A result of 0 means the file ended before the given
        // size, which counts as a failure.
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            release(mapping);
            setError(error, QStringLiteral("The PNG file could not be read"));
            return Fast::Failed;
        }
        have += r;
    }
    // fromRawData wraps the mapping without a copy. The check must come before decodeIn, which
    // overwrites the chunks while gathering.
    if (!orv::picture::checkPngStructure(QByteArray::fromRawData(data, qsizetype(size)), error)) {
        release(mapping);
        return Fast::Failed;
    }
    // Records who frees the block. Until an image takes it, this function must release it;
    // afterwards the image's cleanup does, also when decodeIn fails later and destroys its target.
    bool handedOver = false;
    const MakeTarget make = [&](int pw, int ph, std::size_t rawRows, Target& t) {
        // The block was sized from the first read of the header. A different answer from decodeIn
        // would mean the file changed in between, and the rows might not fit.
        if (rawRows != raw || pw != w || ph != h)
            return false;
        t.image = QImage(static_cast<uchar*>(memory), pw, ph, qsizetype(pw) * 4, QImage::Format_RGB32, release, mapping);
        handedOver = !t.image.isNull();
        t.filtered = static_cast<std::uint8_t*>(memory) + (block - raw);
        return handedOver;
    };
    const Fast result = decodeIn(data, size, make, out, error);
    if (!handedOver)
        release(mapping);
    return result;
}

bool decodeWithLibpng(const QByteArray& bytes, QImage& out, QString* error)
{
    PngErrorText errText;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errText, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    png_infop end = info ? png_create_info_struct(png) : nullptr;
    // Holds references, so it destroys whatever has been created by the time any return is
    // reached, including a start that failed halfway.
    struct Destroy {
        png_structp& png;
        png_infop& info;
        png_infop& end;
        ~Destroy()
        {
            if (png)
                png_destroy_read_struct(&png, info ? &info : nullptr, end ? &end : nullptr);
        }
    } destroy{png, info, end};
    // Each structure is created only if the one before it was, so testing the last covers all
    // three.
    if (!end) {
        setError(error, QStringLiteral("libpng could not start"));
        return false;
    }
    MemoryInput input{reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size()), 8};
    png_uint_32 w = 0, h = 0;
    if (!readHeader(png, info, &input, &w, &h)) {
        setError(error, QString::fromLatin1(errText.text[0] ? errText.text : "The PNG file is damaged"));
        return false;
    }
    if (!orv::picture::sizeAcceptable(w, h)) {
        setError(error, QStringLiteral("The PNG file's size is out of range (%1 x %2)").arg(w).arg(h));
        return false;
    }
    // Four bytes per pixel is what the rows of the image below have room for, so any other layout
    // is refused before libpng writes into them.
    if (png_get_rowbytes(png, info) != png_size_t(4) * w) {
        setError(error, QStringLiteral("The PNG file has an unexpected pixel layout"));
        return false;
    }
    QImage image(int(w), int(h), QImage::Format_RGB32);
    if (image.isNull()) {
        setError(error, QStringLiteral("Not enough memory for the picture"));
        return false;
    }
    // Belongs to this function and not to readRows, so a libpng error jump cannot skip the
    // vector's destructor.
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = image.scanLine(int(y));
    if (!readRows(png, end, rows.data())) {
        setError(error, QString::fromLatin1(errText.text[0] ? errText.text : "The PNG file is damaged"));
        return false;
    }
    out = std::move(image);
    return true;
}

} // namespace zuvov::png
