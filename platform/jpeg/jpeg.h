#pragma once
// JPEG reading and writing on libjpeg-turbo. Writing: baseline, upright,
// from 24-bit BGR rows (bottom-up or top-down, any row padding) or from an
// RGB32 picture. The library's errors end in a result with its message code
// and text, never in the end of the program. Files are written through safe
// replace. Reading: straight into the rows of an RGB32 picture.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdio>

namespace orv::jpeg {

struct Source {
    enum class Order { BGR, BGRX };      // BGRX: an RGB32 QImage's bytes
    const std::uint8_t* bits = nullptr;  // first row in memory
    int width = 0;
    int height = 0;
    qsizetype stride = 0;                // bytes from one memory row to the next
    bool bottomUp = false;               // memory row 0 is the picture's bottom row
    Order order = Order::BGR;
};

// A top-down BGRX source over an RGB32 picture (which must outlive it).
Source sourceOf(const QImage& rgb32);

struct Result {
    bool ok = false;
    int status = 0;                      // libjpeg's message code on failure
    QString error;
    explicit operator bool() const { return ok; }
};

// Quality 1 (smallest) to 100 (best), clamped. From 90 up the colour is not
// subsampled.
int clampQuality(int quality);

Result writeJpeg(std::FILE* out, const Source& source, int quality);
Result encodeJpeg(const Source& source, int quality, QByteArray& out);
// Through safe replace: on failure an existing file stays as it was.
Result saveJpeg(const QString& path, const Source& source, int quality);

// The JPEG as an RGB32 picture (grey, colour and CMYK files). A null image
// with the reason in *error for damaged data, a file that ends before its
// last scan ("premature end"), or a declared size beyond `maxSide` a side or
// `maxPixels`.
QImage decodeJpeg(const QByteArray& bytes, int maxSide, qint64 maxPixels, QString* error = nullptr);

} // namespace orv::jpeg
