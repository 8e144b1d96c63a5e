/*
 * Keeps a picture as padded 24-bit rows in memory and exchanges pixels with 32-bit QImages through
 * a raster operation. Create has to succeed before either transfer does anything; an empty pixel
 * vector, not a zero size, marks a DIB without pixels. Both transfers pick the byte operation,
 * clip the two axes separately, then walk the picture rows from the top while computing the
 * matching memory row from the bottom.
 */
#include "imagefiles/dib_section.h"

#include "picture/picture.h"

#include <algorithm>
#include <new>

namespace zuvov {

namespace {

// The byte operation of a raster op on source s and destination d.
bool ropFunction(std::uint32_t op, std::uint8_t (*&f)(std::uint8_t, std::uint8_t))
{
    // Bitwise operations carry nothing from bit to bit, so working on one colour byte at a time
    // gives the same result as on a whole pixel. An unknown code leaves f as it was, and both
    // transfers return before using it.
    switch (op) {
    case rop::SRCCOPY: f = [](std::uint8_t s, std::uint8_t) { return s; }; return true;
    case rop::SRCPAINT: f = [](std::uint8_t s, std::uint8_t d) { return std::uint8_t(s | d); }; return true;
    case rop::SRCAND: f = [](std::uint8_t s, std::uint8_t d) { return std::uint8_t(s & d); }; return true;
    case rop::SRCINVERT: f = [](std::uint8_t s, std::uint8_t d) { return std::uint8_t(s ^ d); }; return true;
    case rop::NOTSRCCOPY: f = [](std::uint8_t s, std::uint8_t) { return std::uint8_t(~s); }; return true;
    case rop::DSTINVERT: f = [](std::uint8_t, std::uint8_t d) { return std::uint8_t(~d); }; return true;
    case rop::BLACKNESS: f = [](std::uint8_t, std::uint8_t) { return std::uint8_t(0); }; return true;
    case rop::WHITENESS: f = [](std::uint8_t, std::uint8_t) { return std::uint8_t(0xFF); }; return true;
    default: return false;
    }
}

// The rectangle [x0, x0 + w) of a transfer clipped so that both sides stay
// inside their pictures; false when nothing is left. In 64 bits: offsets
// near the int limits must not wrap back into either picture.
bool clip(int& sx, int& dx, int& w, int sourceSize, int destSize)
{
    // A negative start on one side moves the other side's start by the same amount, so pixels stay
    // paired. With sx = -5, dx = 0, w = 20, a source of 100 and a destination of 10, this gives d
    // = 5, n = 15, s = 0, and the minimum of 15, 100 and 5 leaves 5 pixels.
    long long s = sx, d = dx, n = w;
    if (s < 0) {
        d -= s;
        n += s;
        s = 0;
    }
    if (d < 0) {
        s -= d;
        n += d;
        d = 0;
    }
    n = std::min({n, sourceSize - s, destSize - d});
    if (n <= 0)
        return false;
    sx = int(s);
    dx = int(d);
    w = int(n);
    return true;
}

} // namespace

bool cDIBSection::Create(std::int32_t width, std::int32_t height)
{
    // The old pixels go first, so a failed Create does not bring them back. The header is filled
    // before the size test, so Width and Height report a refused size while isEmpty is true.
    ClearUp();
    header_ = BitmapInfoHeader{};
    header_.biWidth = width;
    header_.biHeight = height;
    if (!orv::picture::sizeAcceptable(width, height))
        return false;
    // A width of 5 takes 15 bytes, padded to 16, so 5 x 4 pixels need 64 bytes.
    const std::size_t bytes = std::size_t(BytesPerScanLine(width)) * std::size_t(height);
    header_.biSizeImage = std::uint32_t(bytes);
    try {
        bits_.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        bits_.clear();
        return false;
    }
    return true;
}

bool cDIBSection::CreateFromPicture(const QImage& picture)
{
    if (picture.isNull() || !Create(picture.width(), picture.height()))
        return false;
    return LoadPictureBlt(picture, 0, 0, -1, -1, rop::SRCCOPY);
}

bool cDIBSection::LoadPictureBlt(const QImage& source, int sourceLeft, int sourceTop, int sourceWidth,
                                 int sourceHeight, std::uint32_t rasterOp)
{
    std::uint8_t (*f)(std::uint8_t, std::uint8_t) = nullptr;
    if (bits_.empty() || source.isNull() || !ropFunction(rasterOp, f))
        return false;
    // The three accepted formats keep red, green and blue in the same bits, so their pixels are
    // read in place. Alpha is ignored, and premultiplied colours are taken as stored.
    const QImage src = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                               || source.format() == QImage::Format_ARGB32_Premultiplied
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
    int w = sourceWidth < 0 ? Width() : sourceWidth;
    int h = sourceHeight < 0 ? Height() : sourceHeight;
    int sx = sourceLeft, dx = 0, sy = sourceTop, dy = 0;
    // No overlap counts as success and leaves the DIB unchanged.
    if (!clip(sx, dx, w, src.width(), Width()) || !clip(sy, dy, h, src.height(), Height()))
        return true;
    const std::int32_t stride = BytesPerScanLine();
    const bool copy = rasterOp == rop::SRCCOPY;
    for (int r = 0; r < h; ++r) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy + r)) + sx;
        // In a DIB 5 wide and 4 high, picture row 0 is memory row 3 and starts at byte 3 * 16 =
        // 48.
        std::uint8_t* out = bits_.data() + std::size_t(Height() - 1 - (dy + r)) * std::size_t(stride) + 3 * std::size_t(dx);
        if (copy) {
            for (int x = 0; x < w; ++x, out += 3) {
                const QRgb c = in[x];
                out[0] = std::uint8_t(c);
                out[1] = std::uint8_t(c >> 8);
                out[2] = std::uint8_t(c >> 16);
            }
        } else {
            for (int x = 0; x < w; ++x, out += 3) {
                const QRgb c = in[x];
                out[0] = f(std::uint8_t(c), out[0]);
                out[1] = f(std::uint8_t(c >> 8), out[1]);
                out[2] = f(std::uint8_t(c >> 16), out[2]);
            }
        }
    }
    return true;
}

bool cDIBSection::PaintPicture(QImage& destination, int destLeft, int destTop, int destWidth, int destHeight,
                               int sourceLeft, int sourceTop, std::uint32_t rasterOp) const
{
    std::uint8_t (*f)(std::uint8_t, std::uint8_t) = nullptr;
    if (bits_.empty() || destination.isNull() || !ropFunction(rasterOp, f))
        return false;
    // This converts the caller's own image, which stays RGB32 afterwards even when clipping leaves
    // nothing to paint.
    if (destination.format() != QImage::Format_RGB32 && destination.format() != QImage::Format_ARGB32
        && destination.format() != QImage::Format_ARGB32_Premultiplied)
        destination.convertTo(QImage::Format_RGB32);
    int w = destWidth < 0 ? Width() : destWidth;
    int h = destHeight < 0 ? Height() : destHeight;
    int sx = sourceLeft, dx = destLeft, sy = sourceTop, dy = destTop;
    if (!clip(sx, dx, w, Width(), destination.width()) || !clip(sy, dy, h, Height(), destination.height()))
        return true;
    const std::int32_t stride = BytesPerScanLine();
    for (int r = 0; r < h; ++r) {
        const std::uint8_t* in = bits_.data() + std::size_t(Height() - 1 - (sy + r)) * std::size_t(stride) + 3 * std::size_t(sx);
        auto* out = reinterpret_cast<QRgb*>(destination.scanLine(dy + r)) + dx;
        // Both branches write alpha as 0xFF, so painted pixels are opaque whatever the destination
        // held.
        if (rasterOp == rop::SRCCOPY) {
            for (int x = 0; x < w; ++x, in += 3)
                out[x] = 0xFF000000u | (QRgb(in[2]) << 16) | (QRgb(in[1]) << 8) | in[0];
            continue;
        }
        for (int x = 0; x < w; ++x, in += 3) {
            const QRgb d = out[x];
            out[x] = qRgb(f(in[2], std::uint8_t(d >> 16)), f(in[1], std::uint8_t(d >> 8)), f(in[0], std::uint8_t(d)));
        }
    }
    return true;
}

QImage cDIBSection::toImage() const
{
    if (bits_.empty())
        return {};
    QImage image(Width(), Height(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // A new QImage has undefined pixels; the default copy covers the whole size and so sets each
    // of them.
    PaintPicture(image);
    return image;
}

void cDIBSection::ClearUp()
{
    // Swapping with an empty vector gives the memory back, where clear() alone would keep the
    // capacity.
    std::vector<std::uint8_t>().swap(bits_);
}

} // namespace zuvov
