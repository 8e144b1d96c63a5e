/*
 * Saving copies the picture into a DIB section, lists its rows from the top down and lets libpng
 * write them to a temporary file that the safe replace supplies. Loading first tries to decode
 * from an open descriptor; when that road declines, it reads the whole file, checks signature and
 * structure, and tries the in-memory fast decoder before libpng. Each decode goes into a local
 * image that is moved to the caller's picture only on success. The picture box overloads wrap
 * these two and add no file handling of their own.
 */
#include "imagefiles/png_file.h"

#include "imagefiles/dib_section.h"
#include "imagefiles/png_decode.h"

#include "files/files.h"
#include "forms/picture_box.h"
#include "picture/picture.h"

#include <QFile>

#include <cerrno>
#include <csetjmp>

#include <sys/stat.h>
#include <unistd.h>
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

// libpng requires an error handler that does not return, so this ends in the jump back to
// writeRows. The text is copied first because the message may not outlive the jump; snprintf cuts
// it to 199 characters and the terminator.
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

// A libpng error during any call below lands at setjmp a second time, now nonzero, and gives
// false. The jump skips destructors, so objects that own something stay in the caller, which also
// destroys the libpng structs.
bool writeRows(png_structp png, png_infop info, std::FILE* file, png_uint_32 w, png_uint_32 h, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The significant-bits record has to be set before png_write_info, which writes the chunks
    // that precede the image data.
    png_color_8 sig{};
    sig.red = 8;
    sig.green = 8;
    sig.blue = 8;
    png_set_sBIT(png, info, &sig);
    png_write_info(png, info);
    // The DIB rows hold blue first while PNG stores red first; libpng swaps the bytes as it
    // writes, so the rows themselves stay unchanged.
    png_set_bgr(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// The DIB's lowest picture row comes first in memory. With a height of 3, picture row 0 points 2
// scan lines in and row 2 points at the start. The pointers borrow the DIB's memory, so `dib` must
// outlive the table.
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
    // Asked before any temporary file is made, so a refused target costs no encoding.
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
        // libpng keeps a pointer to this text, so it must live until the write struct is
        // destroyed.
        PngErrorText errText;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errText, onPngError, onPngWarning);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        // Cleared so that a value left by an earlier call is not reported as the cause of a failed
        // write.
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
        // Reached after success and failure alike; null stands for whichever struct was not
        // created.
        png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
        // stdio may still hold the last bytes, so a full disk can first show here. An earlier
        // reason in `why` is kept, because it is nearer the cause.
        if (std::fflush(file) != 0 || std::ferror(file)) {
            if (ok)
                why = QString::fromLocal8Bit(std::strerror(errno));
            ok = false;
        }
        // fclose stands first in the condition so the file is closed even when the write has
        // already failed.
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
    // The fast road reads the file straight into the picture's memory.
    {
        const int fd = orv::files::openRegularFile(path, error);
        if (fd < 0)
            return false;
        // Closes the descriptor on each way out of the block, the returns inside the switch
        // included.
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        struct stat st {};
        // A failed fstat or a file over the limit skips the fast road; the read below applies the
        // same limit and reports the error.
        if (::fstat(fd, &st) == 0 && st.st_size <= orv::picture::maxFileBytes) {
            QImage image;
            switch (png::decodeFastFile(fd, st.st_size, image, error)) {
            case png::Fast::Decoded: picture = std::move(image); return true;
            case png::Fast::Failed: return false;
            case png::Fast::NotHandled: break;
            }
        }
    }
    orv::files::ReadResult file = orv::files::readRegularFile(path, orv::picture::maxFileBytes);
    if (!file.ok) {
        setError(error, file.error);
        return false;
    }
    // The length is tested first because the signature compare reads 8 bytes.
    if (file.bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(file.bytes.constData()), 0, 8) != 0) {
        setError(error, QStringLiteral("The file is not a PNG file"));
        return false;
    }
    // Whole chunks and enough image data for the declared size, before
    // any decoder or the pixel memory sees the file.
    if (!orv::picture::checkPngStructure(file.bytes, error))
        return false;
    QImage image;
    // The libpng fallback reads the same buffer that decodeFast may use as work space, so it
    // depends on NotHandled leaving those bytes intact.
    switch (png::decodeFast(file.bytes, image, error)) {
    case png::Fast::Decoded: break;
    case png::Fast::Failed: return false;
    case png::Fast::NotHandled:
        if (!png::decodeWithLibpng(file.bytes, image, error))
            return false;
        break;
    }
    picture = std::move(image);
    return true;
}

bool LoadPNG(const QString& path, orv::forms::PictureBox& box, QString* error)
{
    // Decoded into a local picture first, so a failure returns before the box is touched.
    QImage picture;
    if (!LoadPNG(path, picture, error))
        return false;
    box.setSizePixels(picture.width(), picture.height());
    box.cls();
    // Taken after the resize, so the size test compares against the box's new dimensions.
    QImage& surface = box.image();
    if (surface.size() == picture.size())
        surface = picture;
    box.refresh();
    return true;
}

} // namespace zuvov
