#pragma once
// The system picture loader and SavePicture: pictures read by their content
// (never by their extension) and a picture written as a 24-bit BMP file.
//
// Read: BMP, a bare DIB (a bitmap-info header without the file header), GIF
// (first frame), JPEG, PNG, ICO and CUR (first image), WMF (placeable or
// plain) and EMF, the metafiles drawn at their own size on a transparent
// ground. A picture with transparency comes back as ARGB32 premultiplied,
// every other one as RGB32. Declared sizes above 32,767 pixels a side or
// 256 megapixels are refused before anything is decoded. A file that ends
// before the pixel data its headers declare is refused before any pixel
// memory is taken, and so is a PNG whose image data could not hold its
// declared size even at the best compression: a damaged file costs memory in
// proportion to its own size.

#include "files/files.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace orv::picture {

enum class Kind { Unknown, Bmp, Dib, Gif, Jpeg, Png, Ico, Cur, Wmf, Emf };

// What the bytes are, by their first bytes.
Kind detectKind(const QByteArray& bytes);
QString kindName(Kind kind);

// Largest picture the readers accept.
constexpr int maxSide = 32767;
constexpr qint64 maxPixels = 256LL * 1024 * 1024;
bool sizeAcceptable(qint64 width, qint64 height);

// Largest file the picture loader reads (a 32-bit BMP of the largest size,
// with room for its headers).
constexpr qint64 maxFileBytes = maxPixels * 4 + 16 * 1024 * 1024;

// Whether a PNG's chunks are whole and its image data plausible for its
// declared size: every chunk lies inside the bytes, IHDR comes first with a
// size within the limits, IEND is there, and the IDAT bytes could inflate to
// the declared pixels. Readers run it before any library sees the bytes.
bool checkPngStructure(const QByteArray& bytes, QString* error = nullptr);

// A null image with the reason in *error when the bytes are no picture this
// loader reads, are damaged, or declare a size beyond the limits.
QImage loadPictureData(const QByteArray& bytes, QString* error = nullptr);
QImage loadPicture(const QString& path, QString* error = nullptr);

// The picture as a 24-bit bottom-up BMP file (alpha dropped). Empty when
// the picture is null.
QByteArray encodeBmp24(const QImage& image);

// Whether a picture may be saved under `path`: the safe replace's own rule
// (orv::files::checkWritable), asked before a picture is encoded.
orv::files::WriteResult checkReplaceable(const QString& path);

// Writes the picture as a 24-bit BMP through safe replace: on failure, and
// over a file marked read-only, an existing file is left byte-identical.
orv::files::WriteResult savePicture(const QImage& image, const QString& path);

// The metafile check run before the WMF library sees any bytes (by
// renderWmf, so also for snapshots and rich-text pictures): the header's
// largest record fits in the file, every record lies inside it, and every
// bitmap a record carries has a sane header (12, 40, 108 or 124 bytes, one
// plane, 1/4/8/16/24/32 bits a pixel, a size within the limits) and no more
// bytes than its record holds. False with the reason in *error.
bool validateWmf(const QByteArray& bytes, QString* error = nullptr);
// The same for an EMF (the header's sizes, every record inside the file),
// run by renderEmf on its own copy of the bytes: a description the header
// places outside itself is dropped from the copy.
bool validateEmf(QByteArray& bytes, QString* error = nullptr);

// Metafile renderers (also reached through loadPictureData).
QImage renderWmf(const QByteArray& bytes, QString* error = nullptr);
QImage renderEmf(const QByteArray& bytes, QString* error = nullptr);

} // namespace orv::picture
