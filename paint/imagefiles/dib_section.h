#pragma once
// One 24-bit device-independent bitmap in memory: rows stored bottom-up
// (memory row 0 is the picture's bottom row), three bytes per pixel in blue,
// green, red order, each row padded to a multiple of four bytes. Image
// libraries read and write the pixel memory in place through
// DIBSectionBitsPtr; pictures move in and out by block transfer.

#include <QImage>

#include <cstdint>
#include <vector>

namespace zuvov {

// Raster operations of the block transfers.
namespace rop {
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t SRCPAINT = 0x00EE0086;
constexpr std::uint32_t SRCAND = 0x008800C6;
constexpr std::uint32_t SRCINVERT = 0x00660046;
constexpr std::uint32_t NOTSRCCOPY = 0x00330008;
constexpr std::uint32_t DSTINVERT = 0x00550009;
constexpr std::uint32_t BLACKNESS = 0x00000042;
constexpr std::uint32_t WHITENESS = 0x00FF0062;
} // namespace rop

// The bitmap-info header as the DIB carries it (40 bytes, no colour table).
struct BitmapInfoHeader {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;     // positive: bottom-up rows
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 24;
    std::uint32_t biCompression = 0; // BI_RGB
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

class cDIBSection {
public:
    cDIBSection() = default;
    ~cDIBSection() { ClearUp(); }
    cDIBSection(const cDIBSection&) = delete;
    cDIBSection& operator=(const cDIBSection&) = delete;

    // An empty DIB of that size; false (and empty) for a size of 0 or less,
    // beyond 32,767 a side or 256 megapixels, or when memory runs out.
    bool Create(std::int32_t width, std::int32_t height);
    // A DIB of the picture's size holding its pixels; false when Create fails.
    bool CreateFromPicture(const QImage& picture);

    static std::int32_t BytesPerScanLine(std::int32_t width) { return (3 * width + 3) & ~3; }
    std::int32_t BytesPerScanLine() const { return BytesPerScanLine(header_.biWidth); }
    std::int32_t Width() const { return header_.biWidth; }
    std::int32_t Height() const { return header_.biHeight; }

    // Copies from the source picture (at sourceLeft, sourceTop) into the DIB
    // at (0, 0); a width or height below 0 means the DIB's own. Parts outside
    // either picture are left out. False for an unknown raster operation or
    // an empty DIB.
    bool LoadPictureBlt(const QImage& source, int sourceLeft = 0, int sourceTop = 0, int sourceWidth = -1,
                        int sourceHeight = -1, std::uint32_t rasterOp = rop::SRCCOPY);
    // Copies from the DIB (at sourceLeft, sourceTop) into the destination (an
    // RGB32 or ARGB32 picture) at (destLeft, destTop).
    bool PaintPicture(QImage& destination, int destLeft = 0, int destTop = 0, int destWidth = -1,
                      int destHeight = -1, int sourceLeft = 0, int sourceTop = 0,
                      std::uint32_t rasterOp = rop::SRCCOPY) const;

    std::uint8_t* DIBSectionBitsPtr() { return bits_.empty() ? nullptr : bits_.data(); }
    const std::uint8_t* DIBSectionBitsPtr() const { return bits_.empty() ? nullptr : bits_.data(); }
    const BitmapInfoHeader& header() const { return header_; }
    bool isEmpty() const { return bits_.empty(); }

    // The DIB as an RGB32 picture (a null image when empty).
    QImage toImage() const;

    // Releases the pixel memory; Width and Height keep their values.
    void ClearUp();

private:
    BitmapInfoHeader header_;
    std::vector<std::uint8_t> bits_;
};

} // namespace zuvov
