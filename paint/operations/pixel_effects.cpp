/*
 * Changes whole pictures of 32-bit pixels: each routine reads the source picture while it writes a
 * separate result buffer, and hands that buffer to the surfaces only when it is complete. Most
 * colour effects supply one function per pixel, which channelEffect runs through stripPass and
 * inBands; the others bring their own row loops. Large pictures are split by rows over several
 * threads, while progress reports stay on the calling thread. The spare picture, the buffer table
 * and the loaded channels are statics without a lock, so the routines have to run one after
 * another.
 */
#include "operations/pixel_effects.h"

#include "operations/random_source.h"

#include "basic/basic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zuvov {

namespace {

using orv::OleColor;

// Columns worked through between two progress reports: narrow enough for a
// live bar, wide enough that a row's pixels of a strip share cache lines.
constexpr int kStrip = 64;
// The key as stored (0x00RRGGBB, alpha left out).
constexpr QRgb kKeyNative = 0xA09488u;
// The back colour of a cleared work picture (&H80000009: white).
constexpr QRgb kWhite = 0xFFFFFFFFu;

// The top byte is masked off first, so a key pixel is recognised whatever its alpha byte holds.
inline bool isKey(QRgb p) { return (p & 0xFFFFFFu) == kKeyNative; }
inline int red(QRgb p) { return static_cast<int>((p >> 16) & 0xFFu); }
inline int green(QRgb p) { return static_cast<int>((p >> 8) & 0xFFu); }
inline int blue(QRgb p) { return static_cast<int>(p & 0xFFu); }
// A pixel from channel values; anything above 255 is written as 255.
inline QRgb compose(int r, int g, int b)
{
    // Only the upper end is limited. Callers must pass values of 0 or more, because the sign bits
    // of a negative number would spill into the channels above it.
    return 0xFF000000u | (static_cast<QRgb>(std::min(r, 255)) << 16) | (static_cast<QRgb>(std::min(g, 255)) << 8)
        | static_cast<QRgb>(std::min(b, 255));
}
// The packed colour number (blue * 65536 + green * 256 + red).
inline std::int32_t packed(QRgb p) { return static_cast<std::int32_t>(Surface::fromNative(p) & 0xFFFFFFu); }

// Nearest integer, halves to even, as the default rounding mode does it: the
// sum's low bits are the rounded value (|v| well below 2^51).
inline int roundEven(double v)
{
    // At this size a double has no room for fraction bits, so the addition itself rounds: 2.5
    // becomes 2 and 3.5 becomes 4. The two operations must stay separate; simplified to plain v,
    // the cast would cut the fraction off instead.
    constexpr double kShift = 6755399441055744.0; // 1.5 * 2^52
    return static_cast<int>((v + kShift) - kShift);
}

void report(ProgressBar& pb, int x, double n)
{
    // x only decides whether to report; n is the value written. Position 0 is skipped, and a bar
    // that has reached its maximum takes no more reports until its value is lowered.
    if (x > 0 && pb.Max() > pb.Value())
        pb.setValue(static_cast<float>(n));
}

// Result pictures live in buffers of our own, so that a picture nobody
// needs any more can lend its pages (already in memory) to the next result
// of the same byte size, whatever its shape: a fresh picture of a large size
// costs more in page faults than the routine costs in work.
struct PixelBuffer {
    std::unique_ptr<QRgb[]> pixels;
    // Counted in pixels, not bytes. newImage compares it to decide whether the buffer fits another
    // shape.
    size_t count = 0;
};
// Every live buffer by its first pixel, so a picture can be traced back.
std::map<const uchar*, std::weak_ptr<PixelBuffer>>& buffers()
{
    // The weak pointers let a buffer die with its last picture; entries left behind are removed by
    // the next newImage.
    static std::map<const uchar*, std::weak_ptr<PixelBuffer>> table;
    return table;
}
// Qt calls this when the last QImage sharing the pixels goes away. It gives up that picture's
// share, and the pixels are freed only if nobody else holds the buffer.
void releaseBuffer(void* info) { delete static_cast<std::shared_ptr<PixelBuffer>*>(info); }

QImage wrap(const std::shared_ptr<PixelBuffer>& buffer, const QSize& size)
{
    // The heap copy of the pointer is what keeps the buffer alive for as long as the picture;
    // releaseBuffer deletes it.
    auto* keep = new std::shared_ptr<PixelBuffer>(buffer);
    // Rows follow each other without padding, so a buffer of the right count serves any width and
    // height.
    return QImage(reinterpret_cast<uchar*>(buffer->pixels.get()), size.width(), size.height(),
                  size.width() * static_cast<int>(sizeof(QRgb)), QImage::Format_RGB32, releaseBuffer, keep);
}

QImage& scratch()
{
    // There is one slot, emptied by every newImage whether or not the picture in it could be used.
    static QImage spare;
    return spare;
}

QImage newImage(int w, int h)
{
    // A side of 0 is raised to 1, so a null result means that the memory could not be had, not
    // that the picture was empty.
    const QSize size(std::max(w, 1), std::max(h, 1));
    const size_t count = static_cast<size_t>(size.width()) * static_cast<size_t>(size.height());
    QImage spare = std::move(scratch());
    scratch() = QImage();
    auto& table = buffers();
    // Dead entries go before the lookup below, since a freed address may by now belong to other
    // pixels.
    for (auto it = table.begin(); it != table.end();)
        it = it->second.expired() ? table.erase(it) : std::next(it);
    // A picture that something else still shares is passed over. This is why a result never lies
    // on top of a source that its caller is still reading.
    if (!spare.isNull() && spare.isDetached()) {
        // The pixels come back with their old content, and a fresh buffer is not cleared either,
        // so callers have to write every pixel they mean to show.
        if (spare.size() == size && spare.format() == QImage::Format_RGB32)
            return spare;
        const auto found = table.find(spare.constBits());
        if (found != table.end()) {
            // The share is taken before the spare picture is dropped; the other way round, the
            // pixels would be freed with it. After the drop a use count of 1 shows that no picture
            // is left on the buffer. An 800 x 600 picture can then serve 600 x 800, as both have
            // 480,000 pixels.
            std::shared_ptr<PixelBuffer> buffer = found->second.lock();
            spare = QImage(); // the buffer is ours alone now
            if (buffer && buffer.use_count() == 1 && buffer->count == count)
                return wrap(buffer, size);
        }
    }
    auto buffer = std::make_shared<PixelBuffer>();
    // The nothrow form turns a failed allocation into a null pointer, which the callers see as a
    // null picture.
    buffer->pixels.reset(new (std::nothrow) QRgb[count]);
    if (!buffer->pixels)
        return QImage();
    buffer->count = count;
    // Assignment replaces any entry already at this address. A spare buffer let go just above can
    // leave one, and the new block may get the same address.
    table[reinterpret_cast<const uchar*>(buffer->pixels.get())] = buffer;
    return wrap(buffer, size);
}

QImage copyOf(const QImage& src)
{
    QImage img = newImage(src.width(), src.height());
    if (img.isNull() || src.isNull())
        return img;
    // Copied row by row, because the two pictures may differ in bytes per line. The size assumes
    // four bytes per source pixel.
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(img.scanLine(y), src.constScanLine(y), sizeof(QRgb) * static_cast<size_t>(src.width()));
    return img;
}

std::vector<const QRgb*> rowsOf(const QImage& img)
{
    // The pointers are good only while the picture lives and its pixels are not replaced.
    // constScanLine is used because it never makes a private copy of shared pixels.
    std::vector<const QRgb*> rows(static_cast<size_t>(img.height()));
    for (int y = 0; y < img.height(); ++y)
        rows[static_cast<size_t>(y)] = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    return rows;
}

std::vector<QRgb*> writableRowsOf(QImage& img)
{
    // scanLine may detach a shared picture and so move its pixels. Calling it for every row here,
    // before threads start, leaves the workers with plain pointers only.
    std::vector<QRgb*> rows(static_cast<size_t>(img.height()));
    for (int y = 0; y < img.height(); ++y)
        rows[static_cast<size_t>(y)] = reinterpret_cast<QRgb*>(img.scanLine(y));
    return rows;
}

// d[i] = s[w - 1 - i].
void reverseRow(const QRgb* s, QRgb* d, int w)
{
    int i = 0;
#if defined(__SSE2__)
    // Takes four pixels at a time from the end of the source and reverses their order within the
    // register. With w = 10, the steps read s[6..9] and s[2..5], and the plain loop below does
    // s[1] and s[0].
    for (; i + 4 <= w; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + w - 4 - i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_shuffle_epi32(v, 0x1B));
    }
#endif
    // Finishes the last 0 to 3 pixels, or does the whole row where SSE2 is not available.
    for (; i < w; ++i)
        d[i] = s[w - 1 - i];
}

// The result becomes the picture of both (target first, then work).
void commit(const QImage& result, Surface& work, Surface& target)
{
    target.setImage(result);
    work.setImage(result);
}

// Threads for a pass over w x h pixels: small pictures stay on one.
int threadsFor(int w, int h)
{
    // The limit is 262,144 pixels, so 512 x 512 is the smallest square that gets threads. The
    // product is formed in 64 bits so that large sides can't overflow.
    if (static_cast<long long>(w) * h < (1 << 18))
        return 1;
    // The library may answer 0 when it does not know the number; the clamp turns that into 1.
    const unsigned hw = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(hw, 1u, 8u));
}

// Runs rows(y0, y1) (y1 exclusive) over every row, in shares on a few
// threads; the calling thread does the first share band by band and reports
// the done fraction of the whole through progress(), 1 at the end. The rows
// of different calls never overlap, and rows() touches no shared state.
template <class Rows, class Progress>
void inBands(int w, int h, const Rows& rows, const Progress& progress)
{
    const int n = threadsFor(w, h);
    // Rounded up so that no row is left over: 1001 rows on 8 threads give shares of 126, the last
    // one getting 119.
    const int share = n > 1 ? (h + n - 1) / n : h;
    std::vector<std::thread> others;
    for (int k = 1; k < n; ++k) {
        const int y0 = k * share, y1 = std::min(h, y0 + share);
        // With few rows the later shares can be empty: 10 rows on 8 threads give shares of 2, and
        // from the sixth on nothing is left. The bounds are captured by value because they change
        // with each turn of the loop, while rows outlives the threads thanks to the join below.
        if (y0 < y1)
            others.emplace_back([&rows, y0, y1] { rows(y0, y1); });
    }
    const int mine = std::min(share, h);
    for (int ys = 0; ys < mine; ys += kStrip) {
        const int ye = std::min(mine, ys + kStrip);
        rows(ys, ye);
        // The fraction of the first share stands for the whole picture, on the assumption that the
        // other threads keep pace. Only this thread touches the progress bar.
        progress(static_cast<double>(ye) / std::max(mine, 1));
    }
    // Nothing may be committed before every share is written, and the workers still use the
    // caller's row tables.
    for (std::thread& t : others)
        t.join();
    progress(1.0);
}

// One pass over the picture in bands of rows (the pixels of a row lie
// together in memory). Pixels inside `inside` take f(x, y, p) (unless
// spared as key), all others keep their value. While it runs the bar shows
// base + the share of `lastReported` done, and base + lastReported at the
// end, as a pass column by column would.
template <class F>
void stripPass(const QImage& src, QImage& dst, const QRect& inside, bool spareKey, ProgressBar& pb, double base,
               int lastReported, F f)
{
    const int w = src.width(), h = src.height();
    // Columns are clipped to the picture here, so callers may pass a rectangle that reaches past
    // the right edge. Rows need no clipping, as only existing rows are visited.
    const int ix0 = std::max(0, inside.left()), ix1 = std::min(w - 1, inside.right());
    const std::vector<const QRgb*> in = rowsOf(src);
    const std::vector<QRgb*> out = writableRowsOf(dst);
    auto rows = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const QRgb* s = in[static_cast<size_t>(y)];
            QRgb* d = out[static_cast<size_t>(y)];
            // The test for an empty column range also guards the loops below: a left edge beyond
            // the row would make the first loop run past its end.
            if (y < inside.top() || y > inside.bottom() || ix0 > ix1) {
                std::memcpy(d, s, sizeof(QRgb) * static_cast<size_t>(w));
                continue;
            }
            // Pixels beside the rectangle are copied explicitly, since the result buffer starts
            // with arbitrary content.
            for (int x = 0; x < ix0; ++x)
                d[x] = s[x];
            // The choice is made once per row, which keeps it out of the inner loops.
            if (spareKey) {
                for (int x = ix0; x <= ix1; ++x) {
                    const QRgb p = s[x];
                    d[x] = isKey(p) ? p : f(x, y, p);
                }
            } else {
                for (int x = ix0; x <= ix1; ++x)
                    d[x] = f(x, y, s[x]);
            }
            for (int x = ix1 + 1; x < w; ++x)
                d[x] = s[x];
        }
    };
    inBands(w, h, rows, [&](double done) {
        const int at = static_cast<int>(lastReported * done);
        report(pb, at, base + at);
    });
}

// The channel-array frame: maximum, LoadPixels, the pass, value 0, commit.
template <class F>
void channelEffect(Surface& work, Surface& target, ProgressBar& pb, double maximum, const QRect& inside,
                   int lastColumn, bool spareKey, F f)
{
    const int w = work.width(), h = work.height();
    pb.setMax(static_cast<float>(maximum));
    // Loading reports up to w - 1 and the pass continues from there. With w = 101 and a maximum of
    // 200, the bar stands at 100 after loading and runs from 100 to 200 during the pass.
    LoadPixels(work, pb);
    // This is a reference into PixArray, so the table must not be released or reloaded before the
    // pass is over.
    const QImage& src = PixArray().image();
    QImage result = newImage(w, h);
    if (!src.isNull() && !result.isNull() && w > 0 && h > 0)
        stripPass(src, result, inside, spareKey, pb, w - 1, lastColumn, f);
    pb.setValue(0);
    // From here on src refers to an empty picture. The table gives up its share of the old pixels
    // before the surfaces are given the new ones.
    PixArray().release();
    if (!result.isNull())
        commit(result, work, target);
}

} // namespace

// A second offer replaces the first, and the earlier picture loses this holder.
void offerScratch(QImage image) { scratch() = std::move(image); }

const char* effectName(int index)
{
    // The order must match FiltIndexes, because the index is used directly.
    static constexpr const char* names[kEffectCount] = {"Sharpen",  "Blur",   "Diffuse", "Greyscale", "Invert",
                                                        "Brighter", "Darker", "Outline", "Emboss",    "Pixelate"};
    return index >= 0 && index < kEffectCount ? names[index] : "";
}

// ---- the loaded channels ---------------------------------------------------

int PixelTable::channel(int c, int x, int y) const
{
    // Everything outside the picture reads 0, which supplies the zero column W and zero row H as
    // well as negative positions.
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return 0;
    const QRgb p = reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x];
    return c == 0 ? red(p) : c == 1 ? green(p) : blue(p);
}

PixelTable& PixArray()
{
    static PixelTable table;
    return table;
}

void LoadPixels(const Surface& picture, ProgressBar& pb)
{
    PixArray().load(picture.image());
    // The channels are read where they lie: every column is there at once.
    const int w = picture.width();
    report(pb, w - 1, w - 1);
}

void WhiteRules(int r, int g, int b, int& R, int& G, int& B)
{
    // This rule looks at the old channels, so a nearly white pixel becomes white even when
    // darkened: old (245, 245, 100) ends as 255 in all three.
    if ((r > 240 && g > 240) || (b > 240 && g > 240) || (r > 240 && b > 240))
        R = G = B = 255;
    // From here the new channels are tested, and each rule sees what the one before it wrote.
    // (250, 10, 245) first gets G = 255, and then R and B follow. (250, 245, 10) meets only the
    // last rule and becomes (250, 245, 255).
    if (R > 240 && B > 240)
        G = 255;
    if (G > 240 && B > 240)
        R = 255;
    if (R > 240 && G > 240)
        B = 255;
}

// ---- colour step -------------------------------------------------------------

void ColorStep(Surface& work, Surface& target, int mode, ProgressBar& pb)
{
    const int w = work.width(), h = work.height();
    // Mode 4, for example, gives channel 1 and a step of -20: green goes down.
    const int channel = mode % 3; // 0 red, 1 green, 2 blue
    const int step = mode < 3 ? 20 : -20;
    channelEffect(work, target, pb, (w - 1) * 2.0, QRect(0, 0, w, h), w - 1, false, [&](int, int, QRgb p) {
        const int r = red(p), g = green(p), b = blue(p);
        int R = r, G = g, B = b;
        // The absolute value folds results below zero back up: 5 lowered by 20 becomes 15, not 0.
        // At the other end 250 raised by 20 is 270, which compose writes as 255.
        if (channel == 0)
            R = std::abs(r + step);
        else if (channel == 1)
            G = std::abs(g + step);
        else
            B = std::abs(b + step);
        WhiteRules(r, g, b, R, G, B);
        return compose(R, G, B);
    });
}

// ---- the channel-array effects ---------------------------------------------------

void FiltSharpen(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey)
{
    const int w = work.width(), h = work.height();
    // c' for every pair of a channel and its upper-left neighbour.
    std::vector<std::uint8_t> table(256 * 256);
    // Each channel is pushed away from its neighbour by half the level times their difference. At
    // level 2, c = 120 and p = 100 give 140.
    const double k = level * 0.5;
    for (int c = 0; c < 256; ++c)
        for (int p = 0; p < 256; ++p) {
            int v = roundEven(k * (c - p) + c);
            // Values above 200 all jump to 240, so 201 to 239 never come out. At level 2, c = 150
            // and p = 90 give 210 and are stored as 240; c = 10 and p = 50 give -30 and are stored
            // as 0.
            if (v > 200)
                v = 240;
            if (v < 0)
                v = 0;
            table[static_cast<size_t>(c * 256 + p)] = static_cast<std::uint8_t>(v);
        }
    const QImage& src = work.image();
    const std::vector<const QRgb*> rows = rowsOf(src);
    const std::uint8_t* t = table.data();
    // The rectangle starts at (1, 1) because the first row and column have no upper-left
    // neighbour; they are copied unchanged.
    channelEffect(work, target, pb, 2.0 * (w - 1), QRect(1, 1, w - 1, h - 1), w - 1, spareKey,
                  [&](int x, int y, QRgb p) {
                      // The neighbour comes from the unchanged source, so the outcome does not
                      // depend on the order in which rows are worked.
                      const QRgb q = rows[static_cast<size_t>(y - 1)][x - 1];
                      return compose(t[red(p) * 256 + red(q)], t[green(p) * 256 + green(q)],
                                     t[blue(p) * 256 + blue(q)]);
                  });
}

void FiltBlur(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey)
{
    const int w = work.width(), h = work.height();
    // Nine channel values add up to at most 2295, which sets the table size. The sum is divided by
    // ten, not nine, so an even area gets darker: nine times 100 gives 90.
    std::array<std::uint16_t, 9 * 255 + 1> tenth{};
    for (size_t s = 0; s < tenth.size(); ++s)
        tenth[s] = static_cast<std::uint16_t>(roundEven(std::abs(static_cast<double>(s)) / 10));
    const QImage& src = work.image();
    const std::vector<const QRgb*> rows = rowsOf(src);
    // The last column worked satisfies x + level = w, just one step outside the picture. With w =
    // 100 and level 3 that is column 97, whose right neighbours lie in the zero column 100.
    const int lastX = roundEven(static_cast<double>(w) - level), lastY = roundEven(static_cast<double>(h) - level);
    const QRect inside(QPoint(1, 1), QPoint(lastX, lastY));
    channelEffect(work, target, pb, (w - 1.0) + (w - level), inside, lastX, spareKey, [&](int x, int y, QRgb) {
        // The distance shrinks near the left and top edges so that x - d and y - d never go below
        // 0: at x = 1 with level 3, d is 1.
        int d = level;
        if (x < d)
            d = x;
        if (y < d)
            d = y;
        int sr = 0, sg = 0, sb = 0;
        auto add = [&](QRgb q) {
            sr += red(q);
            sg += green(q);
            sb += blue(q);
        };
        // When all nine positions lie inside, they are read without further tests.
        if (x + d < w && y + d < h) {
            for (const QRgb* row : {rows[static_cast<size_t>(y - d)], rows[static_cast<size_t>(y)],
                                    rows[static_cast<size_t>(y + d)]}) {
                add(row[x - d]);
                add(row[x]);
                add(row[x + d]);
            }
        } else {
            // A position outside adds nothing, yet the divisor stays ten, so pixels next to the
            // right and bottom edges come out darker.
            for (int yy : {y - d, y, y + d}) {
                if (yy >= h)
                    continue; // the zero row
                const QRgb* row = rows[static_cast<size_t>(yy)];
                for (int xx : {x - d, x, x + d})
                    if (xx < w) // else the zero column
                        add(row[xx]);
            }
        }
        return compose(tenth[static_cast<size_t>(sr)], tenth[static_cast<size_t>(sg)], tenth[static_cast<size_t>(sb)]);
    });
}

void FiltGreyscale(Surface& work, Surface& target, ProgressBar& pb, bool spareKey)
{
    const int w = work.width(), h = work.height();
    // The three products are looked up, but rounding happens once on their sum. (10, 20, 30) gives
    // 3 + 11.8 + 3.3 = 18.1, stored as 18.
    std::array<double, 256> rt{}, gt{}, bt{};
    for (int c = 0; c < 256; ++c) {
        gt[static_cast<size_t>(c)] = c * 0.59;
        rt[static_cast<size_t>(c)] = c * 0.3;
        bt[static_cast<size_t>(c)] = c * 0.11;
    }
    channelEffect(work, target, pb, 2.0 * (w - 1), QRect(0, 0, w, h), w - 1, spareKey, [&](int, int, QRgb p) {
        const int r = red(p), g = green(p), b = blue(p);
        int v = roundEven(gt[static_cast<size_t>(g)] + rt[static_cast<size_t>(r)] + bt[static_cast<size_t>(b)]);
        // Two bright channels are enough for white: (250, 245, 0) would weigh in at 220 but is
        // stored as 255.
        if ((r > 240 && g > 240) || (g > 240 && b > 240) || (b > 240 && r > 240))
            v = 255;
        return compose(v, v, v);
    });
}

void FiltBrightness(Surface& work, Surface& target, int level, ProgressBar& pb, bool spareKey)
{
    const int w = work.width(), h = work.height();
    channelEffect(work, target, pb, 2.0 * (w - 1), QRect(0, 0, w, h), w - 1, spareKey, [&](int, int, QRgb p) {
        const int r = red(p), g = green(p), b = blue(p);
        // A negative level darkens, with the same folding at zero as in ColorStep: at level -30,
        // 20 becomes 10 and 0 becomes 30.
        int R = std::abs(r + level), G = std::abs(g + level), B = std::abs(b + level);
        WhiteRules(r, g, b, R, G, B);
        return compose(R, G, B);
    });
}

void FiltEmboss(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey)
{
    const int w = work.width(), h = work.height();
    const QImage& src = work.image();
    const std::vector<const QRgb*> rows = rowsOf(src);
    channelEffect(work, target, pb, 2.0 * (w - 1), QRect(0, 0, w, h), w - 1, spareKey, [&](int x, int y, QRgb p) {
        // The neighbour beyond the last column or row is the zero of the table.
        const QRgb q = (x + 1 < w && y + 1 < h) ? rows[static_cast<size_t>(y + 1)][x + 1] : 0u;
        // An even area takes the level itself as its value. At level 128, c = 200 and n = 50 give
        // 278, limited to 220, while c = 10 and n = 200 give -62, turned into 62.
        auto one = [level](int c, int n) { return std::min(std::abs(c - n + level), 220); };
        return compose(one(red(p), red(q)), one(green(p), green(q)), one(blue(p), blue(q)));
    });
}

// ---- the effects that read the picture itself ----------------------------------

void FiltDiffuse(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey)
{
    const int w = work.width(), h = work.height();
    pb.setMax(static_cast<float>(h - 3));
    const QImage src = work.image();
    // Starting from a copy leaves the border and spared pixels right without further work, since
    // the loop writes only columns 1 to w - 3 and rows 1 to h - 3.
    QImage result = copyOf(src);
    if (!result.isNull() && !src.isNull()) {
        const std::vector<const QRgb*> in = rowsOf(src);
        const std::vector<QRgb*> out = writableRowsOf(result);
        const int lastY = h - 3, lastX = w - 3;
        // Two draws per pixel, rows top to bottom, each left to right: a
        // band of rows starts where the draws of the rows above it end.
        const RandomState start = randomState();
        // Too narrow a picture draws nothing, and the test keeps a negative width from turning
        // into a huge unsigned number.
        const unsigned long long perRow = lastX >= 1 ? 2ull * static_cast<unsigned long long>(lastX) : 0;
        auto clip = [](int c) { return c > 240 ? 200 : c; };
        auto rows = [&](int y0, int y1) {
            const int first = std::max(y0, 1), last = std::min(y1 - 1, lastY);
            if (first > last)
                return;
            // Row 1 is the first that draws, hence first - 1. With w = 103 each row takes 200
            // draws, so a share that begins at row 65 skips 12,800.
            RandomState state = randomJump(start, perRow * static_cast<unsigned long long>(first - 1));
            for (int y = first; y <= last; ++y) {
                QRgb* d = out[static_cast<size_t>(y)];
                const QRgb* own = in[static_cast<size_t>(y)];
                for (int x = 1; x <= lastX; ++x) {
                    // Both numbers are drawn before the key test below. If key pixels skipped
                    // their draws, the fixed count per row, and with it the jump for each band,
                    // would no longer hold.
                    const float u1 = static_cast<float>(nextRandomBits(state)) / 16777216.0f;
                    const float u2 = static_cast<float>(nextRandomBits(state)) / 16777216.0f;
                    const int sx = x + roundEven(level * static_cast<double>(u1));
                    const int sy = y + roundEven(level * static_cast<double>(u2));
                    if (spareKey && isKey(own[x]))
                        continue;
                    // Outside the picture the read gives -1: three bytes of 255.
                    const QRgb q = (sx >= 0 && sy >= 0 && sx < w && sy < h) ? in[static_cast<size_t>(sy)][sx]
                                                                              : 0xFFFFFFFFu;
                    d[x] = compose(clip(red(q)), clip(green(q)), clip(blue(q)));
                }
            }
        };
        inBands(w, h, rows, [&](double done) {
            const int at = static_cast<int>(lastY * done);
            report(pb, at, at);
        });
        // Leaves the generator where a single pass over all rows would have left it, so neither
        // this picture nor later draws depend on the number of threads.
        if (lastY >= 1)
            setRandomState(randomJump(start, perRow * static_cast<unsigned long long>(lastY)));
    }
    pb.setValue(0);
    if (!result.isNull())
        commit(result, work, target);
}

void FiltOutline(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey)
{
    const int w = work.width(), h = work.height();
    pb.setMax(static_cast<float>(w - 1));
    // The source here is the target picture, while the size comes from work; the two must have the
    // same size.
    const QImage src = target.image();
    QImage result = newImage(w, h);
    if (!result.isNull() && !src.isNull()) {
        const std::vector<const QRgb*> in = rowsOf(src);
        const std::vector<QRgb*> out = writableRowsOf(result);
        // The difference is taken between packed colour numbers, so channels weigh very
        // differently. At level 10 the threshold is 1000: a change in red alone never reaches it,
        // a change of 4 in green gives 1024, and a single step in blue gives 65,536.
        const double threshold = static_cast<double>(level) * level * level;
        auto rows = [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const QRgb* s = in[static_cast<size_t>(y)];
                const QRgb* up = y >= 1 ? in[static_cast<size_t>(y - 1)] : nullptr;
                QRgb* d = out[static_cast<size_t>(y)];
                for (int x = 0; x < w; ++x) {
                    // White stays for the first row and column, which lack an upper or left
                    // neighbour, and for every pixel close to both of its neighbours.
                    QRgb v = kWhite;
                    if (x >= 1 && up) {
                        const std::int32_t t = packed(s[x]);
                        if (std::abs(static_cast<double>(t) - packed(up[x])) > threshold
                            || std::abs(static_cast<double>(t) - packed(s[x - 1])) > threshold)
                            v = 0xFF000000u;
                    }
                    d[x] = spareKey && isKey(s[x]) ? s[x] : v;
                }
            }
        };
        inBands(w, h, rows, [&](double done) {
            const int at = static_cast<int>((w - 1) * done);
            report(pb, at, at);
        });
    }
    pb.setValue(0);
    if (!result.isNull())
        commit(result, work, target);
}

void FiltInvert(Surface& work, Surface& target, bool spareKey)
{
    const int w = work.width(), h = work.height();
    const QImage src = work.image();
    QImage result = newImage(w, h);
    // Without memory or a source both pictures stay as they were.
    if (result.isNull() || src.isNull())
        return;
    const std::vector<const QRgb*> in = rowsOf(src);
    const std::vector<QRgb*> out = writableRowsOf(result);
    auto rows = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const QRgb* s = in[static_cast<size_t>(y)];
            QRgb* d = out[static_cast<size_t>(y)];
            if (spareKey) {
                // Flipping all eight bits of a channel gives 255 minus its value, so 200 becomes
                // 55; the alpha byte is set to opaque.
                for (int x = 0; x < w; ++x)
                    d[x] = isKey(s[x]) ? s[x] : (s[x] ^ 0x00FFFFFFu) | 0xFF000000u;
            } else {
                for (int x = 0; x < w; ++x)
                    d[x] = (s[x] ^ 0x00FFFFFFu) | 0xFF000000u;
            }
        }
    };
    inBands(w, h, rows, [](double) {});
    commit(result, work, target);
}

void FiltPixelate(Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey)
{
    const int w = work.width(), h = work.height();
    // A step of 0 or less would never move the loops forward.
    const int L = std::max(level, 1);
    pb.setMax(static_cast<float>(L + w));
    const QImage src = work.image();
    QImage result = copyOf(target.image());
    if (result.isNull() || src.isNull() || w < 1 || h < 1) {
        pb.setValue(0);
        return;
    }
    auto sample = [&](int x, int y) {
        // Past the last pixel the block takes the nearest pixel inside.
        const int sx = std::min(x + 1, w - 1), sy = std::min(y + 1, h - 1);
        // A block takes the colour of the pixel one right and one below its corner, read from the
        // work picture and so unaffected by blocks already drawn.
        return reinterpret_cast<const QRgb*>(src.constScanLine(sy))[sx] | 0xFF000000u;
    };
    // The end value w is included on purpose. With w = 8 and L = 4, x = 8 is moved back to column
    // 7, which gets a block of its own; with w = 10 the last block starts at 8 and is cut off at
    // 9.
    for (int x = 0; x <= w; x += L) {
        bool lastColumn = false;
        for (int y = 0; y <= h; y += L) {
            bool lastRow = false;
            // Moving back requires the break further down: with L = 1, the next step would reach h
            // again and the loop would never end.
            if (y + 1 > h) {
                y = h - 1;
                lastRow = true;
            }
            // This changes the outer loop's variable during the first row of blocks, so the whole
            // column of blocks uses the moved x.
            if (x + 1 > w) {
                x = w - 1;
                lastColumn = true;
            }
            const QRgb colour = sample(x, y);
            // The square from (x, y) to (x + L, y + L), both corners included.
            const int x1 = std::min(x + L, w - 1), y1 = std::min(y + L, h - 1);
            for (int yy = y; yy <= y1; ++yy) {
                auto* d = reinterpret_cast<QRgb*>(result.scanLine(yy));
                // Neighbouring blocks share a column and a row, since both corners count; the
                // block drawn later wins there.
                std::fill(d + x, d + x1 + 1, colour);
            }
            // A block moved back onto the last row or column is the last one.
            if (lastRow)
                break;
        }
        report(pb, x, x);
        if (lastColumn)
            break;
    }
    // The blocks have painted over the key pixels by now, so these are put back from the work
    // picture as a last step.
    if (spareKey) {
        for (int y = 0; y < h; ++y) {
            const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            auto* d = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (int x = 0; x < w; ++x)
                if (isKey(s[x]))
                    d[x] = s[x];
        }
    }
    pb.setValue(0);
    target.setImage(result);
}

void runEffect(int index, Surface& work, Surface& target, ProgressBar& pb, int level, bool spareKey)
{
    // Greyscale and Invert have no use for the level, and Invert does not report progress.
    switch (index) {
    case FiltSharpenIndex: FiltSharpen(work, target, pb, level, spareKey); break;
    case FiltBlurIndex: FiltBlur(work, target, pb, level, spareKey); break;
    case FiltDiffuseIndex: FiltDiffuse(work, target, pb, level, spareKey); break;
    case FiltGreyscaleIndex: FiltGreyscale(work, target, pb, spareKey); break;
    case FiltInvertIndex: FiltInvert(work, target, spareKey); break;
    case FiltBrighterIndex: FiltBrightness(work, target, level, pb, spareKey); break;
    case FiltDarkerIndex: FiltBrightness(work, target, -level, pb, spareKey); break;
    case FiltOutlineIndex: FiltOutline(work, target, pb, level, spareKey); break;
    case FiltEmbossIndex: FiltEmboss(work, target, pb, level, spareKey); break;
    case FiltPixelateIndex: FiltPixelate(work, target, pb, level, spareKey); break;
    default: break;
    }
}

// ---- flips and turns -------------------------------------------------------------

void FlipPicture(Surface& destination, const Surface& source, bool horizontal)
{
    // Holding the source picture by value keeps its pixels in place even if both arguments are the
    // same surface.
    const QImage src = source.image();
    const int w = src.width(), h = src.height();
    QImage result = newImage(w, h);
    if (result.isNull() || src.isNull())
        return;
    for (int y = 0; y < h; ++y) {
        auto* d = reinterpret_cast<QRgb*>(result.scanLine(y));
        if (horizontal) {
            reverseRow(reinterpret_cast<const QRgb*>(src.constScanLine(y)), d, w);
        } else {
            // Top to bottom needs no pixel reordering, only whole rows taken from the opposite
            // end.
            std::memcpy(d, src.constScanLine(h - 1 - y), sizeof(QRgb) * static_cast<size_t>(w));
        }
    }
    destination.setImage(result);
}

void RotatePicture(const Surface& source, Surface& destination, double angle)
{
    const QImage src = source.image();
    const int w = src.width(), h = src.height();
    QImage result = newImage(h, w);
    if (result.isNull() || src.isNull())
        return;
    // Whole turns are removed first, so 630 counts as 270. Every angle that does not come down to
    // 270 takes the 90-degree path.
    const bool clockwise = std::lround(angle) % 360 != 270;
    const std::vector<const QRgb*> in = rowsOf(src);
    const std::vector<QRgb*> out = writableRowsOf(result);
    // Tiles keep both the reads and the writes within a few cache lines.
    constexpr int kTile = 32;
    const int dw = h;
    // The row numbers are those of the result, which correspond to columns of the source. With a 3
    // x 2 source, result pixel (0, 0) takes source (0, 1) for 90 degrees and source (2, 0) for
    // 270.
    auto rows = [&](int y0, int y1) {
        for (int ty = y0; ty < y1; ty += kTile) {
            const int ty1 = std::min(y1, ty + kTile);
            for (int tx = 0; tx < dw; tx += kTile) {
                const int tx1 = std::min(dw, tx + kTile);
                for (int y = ty; y < ty1; ++y) {
                    QRgb* d = out[static_cast<size_t>(y)];
                    if (clockwise) {
                        // 90: (x', y') takes (y', H - 1 - x').
                        for (int x = tx; x < tx1; ++x)
                            d[x] = in[static_cast<size_t>(h - 1 - x)][y];
                    } else {
                        // 270: (x', y') takes (W - 1 - y', x').
                        const int sx = w - 1 - y;
                        for (int x = tx; x < tx1; ++x)
                            d[x] = in[static_cast<size_t>(x)][sx];
                    }
                }
            }
        }
    };
    // Width and height are exchanged because the work is divided by result rows. Each band of 64
    // rows holds two full tiles, apart from a possible remainder at the end.
    inBands(h, w, rows, [](double) {});
    destination.setImage(result);
}

} // namespace zuvov
