#include "imagefiles/png_file.h"

#include "imagefiles/dib_section.h"

#include "files/files.h"
#include "forms/picture_box.h"
#include "picture/picture.h"

#include <QFile>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

namespace zuvov {

namespace {

// libpng's errors jump back into the one call that is running; the message is
// kept for the caller. Only plain data lives in the frames that set the jump.
struct PngErrorText {
    char text[200] = {};
};

void onPngError(png_structp png, png_const_charp message)
{
    auto* e = static_cast<PngErrorText*>(png_get_error_ptr(png));
    if (e)
        std::snprintf(e->text, sizeof e->text, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString textOf(const PngErrorText& e, const char* fallback)
{
    return QString::fromLatin1(e.text[0] ? e.text : fallback);
}

bool writeRows(png_structp png, png_infop info, std::FILE* file, png_uint_32 w, png_uint_32 h, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color_8 sig{};
    sig.red = 8;
    sig.green = 8;
    sig.blue = 8;
    png_set_sBIT(png, info, &sig);
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// The file's bytes as libpng reads them; reading past their end is an error.
struct MemoryInput {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (!in || length > in->size - in->at)
        png_error(png, "The PNG file is cut short");
    std::memcpy(out, in->data + in->at, length);
    in->at += length;
}

// No chunk other than the image data may take more memory than this (text,
// profiles; compressed ones once inflated).
constexpr png_alloc_size_t kChunkMemoryLimit = 8 * 1024 * 1024;

bool readHeader(png_structp png, png_infop info, MemoryInput* input, png_uint_32* w, png_uint_32* h,
                png_size_t* rowBytes)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, input, readFromMemory);
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, orv::picture::maxSide, orv::picture::maxSide);
    png_set_chunk_malloc_max(png, kChunkMemoryLimit);
    png_read_info(png, info);
    *w = png_get_image_width(png, info);
    *h = png_get_image_height(png, info);
    if (!orv::picture::sizeAcceptable(*w, *h))
        return true;
    // Everything becomes 8-bit RGB in blue, green, red order.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool readRows(png_structp png, png_infop end, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, end);
    return true;
}

std::vector<png_bytep> bottomUpRows(cDIBSection& dib)
{
    const int h = dib.Height();
    std::vector<png_bytep> rows(static_cast<std::size_t>(h));
    std::uint8_t* bits = dib.DIBSectionBitsPtr();
    for (int r = 0; r < h; ++r)
        rows[std::size_t(r)] = bits + std::size_t(h - 1 - r) * std::size_t(dib.BytesPerScanLine());
    return rows;
}

} // namespace

bool SavePNG(const QImage& picture, const QString& path, QString* error)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        setError(error, QStringLiteral("There is no picture to save"));
        return false;
    }
    cDIBSection dib;
    if (!dib.CreateFromPicture(picture)) {
        setError(error, QStringLiteral("The picture is too large"));
        return false;
    }
    if (const auto allowed = orv::picture::checkReplaceable(path); !allowed.ok) {
        setError(error, allowed.error);
        return false;
    }
    std::vector<png_bytep> rows = bottomUpRows(dib);
    const auto result = orv::files::safeReplaceViaPath(path, [&](const QString& temp, QString& why) {
        std::FILE* file = std::fopen(QFile::encodeName(temp).constData(), "wb");
        if (!file) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        PngErrorText errText;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errText, onPngError, onPngWarning);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        errno = 0;
        bool ok = png && info
                  && writeRows(png, info, file, png_uint_32(dib.Width()), png_uint_32(dib.Height()), rows.data());
        // A failed write leaves its cause in errno (libpng only says "Write Error").
        const int writeErrno = errno;
        if (!png || !info)
            why = QStringLiteral("libpng could not start");
        else if (!ok)
            why = writeErrno != 0 && std::ferror(file) ? QString::fromLocal8Bit(std::strerror(writeErrno))
                                                       : textOf(errText, "libpng error");
        png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
        if (std::fflush(file) != 0 || std::ferror(file)) {
            if (ok)
                why = QString::fromLocal8Bit(std::strerror(errno));
            ok = false;
        }
        if (std::fclose(file) != 0 && ok) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            ok = false;
        }
        return ok;
    });
    if (!result.ok)
        setError(error, result.error);
    return result.ok;
}

bool SavePNG(const orv::forms::PictureBox& box, const QString& path, QString* error)
{
    return SavePNG(box.image(), path, error);
}

bool LoadPNG(const QString& path, QImage& picture, QString* error)
{
    const orv::files::ReadResult file = orv::files::readRegularFile(path, orv::picture::maxFileBytes);
    if (!file.ok) {
        setError(error, file.error);
        return false;
    }
    if (file.bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(file.bytes.constData()), 0, 8) != 0) {
        setError(error, QStringLiteral("The file is not a PNG file"));
        return false;
    }
    // Whole chunks and enough image data for the declared size, before
    // libpng or the pixel memory sees the file.
    if (!orv::picture::checkPngStructure(file.bytes, error))
        return false;
    MemoryInput input{reinterpret_cast<const unsigned char*>(file.bytes.constData()), std::size_t(file.bytes.size()), 8};
    PngErrorText errText;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errText, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    png_infop end = info ? png_create_info_struct(png) : nullptr;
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
    if (!end) {
        setError(error, QStringLiteral("libpng could not start"));
        return false;
    }
    png_uint_32 w = 0, h = 0;
    png_size_t rowBytes = 0;
    if (!readHeader(png, info, &input, &w, &h, &rowBytes)) {
        setError(error, textOf(errText, "The PNG file is damaged"));
        return false;
    }
    if (!orv::picture::sizeAcceptable(w, h)) {
        setError(error, QStringLiteral("The PNG file's size is out of range (%1 x %2)").arg(w).arg(h));
        return false;
    }
    cDIBSection dib;
    if (!dib.Create(std::int32_t(w), std::int32_t(h))) {
        setError(error, QStringLiteral("Not enough memory for the picture"));
        return false;
    }
    if (rowBytes != png_size_t(3) * w) {
        setError(error, QStringLiteral("The PNG file has an unexpected pixel layout"));
        return false;
    }
    std::vector<png_bytep> rows = bottomUpRows(dib);
    if (!readRows(png, end, rows.data())) {
        setError(error, textOf(errText, "The PNG file is damaged"));
        return false;
    }
    QImage image = dib.toImage();
    if (image.isNull()) {
        setError(error, QStringLiteral("Not enough memory for the picture"));
        return false;
    }
    picture = std::move(image);
    return true;
}

bool LoadPNG(const QString& path, orv::forms::PictureBox& box, QString* error)
{
    QImage picture;
    if (!LoadPNG(path, picture, error))
        return false;
    box.setSizePixels(picture.width(), picture.height());
    box.cls();
    QImage& surface = box.image();
    if (surface.size() == picture.size())
        surface = picture;
    box.refresh();
    return true;
}

} // namespace zuvov
