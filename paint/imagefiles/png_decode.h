#pragma once
// The PNG reader's two roads to an RGB32 picture (palette, grey, 16-bit and
// alpha expanded or dropped, as libpng's expand, strip-16, grey-to-RGB and
// strip-alpha transformations give them). Both take bytes that
// orv::picture::checkPngStructure has passed.
//
// The fast road takes every non-interlaced file: the image data is inflated
// in one go by libdeflate straight into the end of the picture's own memory
// and unfiltered row by row into its rows, in blue, green, red order.
// Interlaced files go through libpng.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace zuvov::png {

enum class Fast { Decoded, NotHandled, Failed };

// `bytes` is used as work space (the image data is gathered in place).
Fast decodeFast(QByteArray& bytes, QImage& out, QString* error);
// The same from an open file of `size` bytes, read into the picture's own
// memory (which is then little more than the picture's pixels). Runs
// checkPngStructure itself; NotHandled for an interlaced file or one whose
// header this road does not read.
Fast decodeFastFile(int fd, qint64 size, QImage& out, QString* error);

// libpng's own road: any PNG.
bool decodeWithLibpng(const QByteArray& bytes, QImage& out, QString* error);

} // namespace zuvov::png
