#pragma once
// PNG files. The writer goes through libpng with a 24-bit DIB section
// between the picture and the library and gives exactly signature, IHDR
// (8-bit RGB, no interlace), sBIT 8/8/8, IDAT and IEND at libpng's default
// compression and row filters, through safe replace (never over a file
// marked read-only). The reader checks the signature and turns every kind
// of PNG into true RGB (palette, grey, 16-bit and alpha expanded or
// dropped), decoding straight into the picture's rows (png_decode.h);
// damaged files, and declared sizes beyond 32,767 a side or 256 megapixels,
// give false.

#include <QImage>
#include <QString>

namespace orv::forms {
class PictureBox;
}

namespace zuvov {

bool SavePNG(const QImage& picture, const QString& path, QString* error = nullptr);
// The picture box's persistent image.
bool SavePNG(const orv::forms::PictureBox& box, const QString& path, QString* error = nullptr);

// The PNG as an RGB32 picture; `picture` is unchanged on failure.
bool LoadPNG(const QString& path, QImage& picture, QString* error = nullptr);
// Sizes the box to the PNG, clears it and draws the PNG into its persistent
// image; the box is unchanged on failure.
bool LoadPNG(const QString& path, orv::forms::PictureBox& box, QString* error = nullptr);

} // namespace zuvov
