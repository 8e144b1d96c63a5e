#include "jpeg/jpeg.h"

#include "files/files.h"

#include <QFile>

#include <csetjmp>
#include <cstdlib>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace orv::jpeg {

namespace {

// The library reports through this manager; a fatal error jumps back to the
// encoder with the message instead of ending the program.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void onMessage(j_common_ptr) {}

bool validSource(const Source& s, QString& why)
{
    const qsizetype bpp = s.order == Source::Order::BGR ? 3 : 4;
    if (!s.bits || s.width <= 0 || s.height <= 0) {
        why = QStringLiteral("There is no picture to write");
        return false;
    }
    if (s.width > JPEG_MAX_DIMENSION || s.height > JPEG_MAX_DIMENSION) {
        why = QStringLiteral("The picture is too large for a JPEG file");
        return false;
    }
    if (s.stride < bpp * s.width) {
        why = QStringLiteral("The picture's rows are too short");
        return false;
    }
    return true;
}

// Runs the compressor on an already chosen destination. The caller sets the
// destination inside `setDest` so that its errors are caught here too.
template <typename SetDest>
Result compress(const Source& source, int quality, SetDest setDest)
{
    Result result;
    if (!validSource(source, result.error))
        return result;
    // Row pointers in picture order, built before the jump point.
    std::vector<JSAMPROW> rows(size_t(source.height));
    for (int r = 0; r < source.height; ++r) {
        const int memRow = source.bottomUp ? source.height - 1 - r : r;
        rows[size_t(r)] = const_cast<JSAMPROW>(source.bits + qsizetype(memRow) * source.stride);
    }

    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
    if (setjmp(err.jump)) {
        result.ok = false;
        result.status = err.pub.msg_code;
        result.error = QString::fromLocal8Bit(err.message);
        jpeg_destroy_compress(&cinfo);
        return result;
    }
    jpeg_create_compress(&cinfo);
    setDest(cinfo);
    cinfo.image_width = JDIMENSION(source.width);
    cinfo.image_height = JDIMENSION(source.height);
    cinfo.input_components = source.order == Source::Order::BGR ? 3 : 4;
    cinfo.in_color_space = source.order == Source::Order::BGR ? JCS_EXT_BGR : JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    const int q = clampQuality(quality);
    jpeg_set_quality(&cinfo, q, TRUE);
    if (q >= 90) {
        cinfo.comp_info[0].h_samp_factor = 1;
        cinfo.comp_info[0].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const JDIMENSION done = cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, rows.data() + done, cinfo.image_height - done);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    result.ok = true;
    return result;
}

} // namespace

Source sourceOf(const QImage& rgb32)
{
    Source s;
    if (rgb32.format() != QImage::Format_RGB32 && rgb32.format() != QImage::Format_ARGB32
        && rgb32.format() != QImage::Format_ARGB32_Premultiplied)
        return s;
    s.bits = rgb32.constBits();
    s.width = rgb32.width();
    s.height = rgb32.height();
    s.stride = rgb32.bytesPerLine();
    s.order = Source::Order::BGRX;
    return s;
}

int clampQuality(int quality)
{
    return quality < 1 ? 1 : quality > 100 ? 100 : quality;
}

Result writeJpeg(std::FILE* out, const Source& source, int quality)
{
    if (!out)
        return {false, 0, QStringLiteral("No file to write to")};
    Result r = compress(source, quality, [out](jpeg_compress_struct& c) { jpeg_stdio_dest(&c, out); });
    if (r.ok && (std::fflush(out) != 0 || std::ferror(out))) {
        r.ok = false;
        r.error = QStringLiteral("The file could not be written");
    }
    return r;
}

Result encodeJpeg(const Source& source, int quality, QByteArray& out)
{
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    Result r = compress(source, quality, [&](jpeg_compress_struct& c) { jpeg_mem_dest(&c, &buffer, &size); });
    if (r.ok)
        out = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return r;
}

Result saveJpeg(const QString& path, const Source& source, int quality)
{
    Result result;
    if (!validSource(source, result.error))
        return result;
    const orv::files::WriteResult written =
        orv::files::safeReplaceViaPath(path, [&](const QString& tempPath, QString& error) {
            std::FILE* f = std::fopen(QFile::encodeName(tempPath).constData(), "wb");
            if (!f) {
                error = QStringLiteral("The file could not be created");
                return false;
            }
            result = writeJpeg(f, source, quality);
            if (std::fclose(f) != 0 && result.ok) {
                result.ok = false;
                result.error = QStringLiteral("The file could not be written");
            }
            error = result.error;
            return result.ok;
        });
    if (!written.ok) {
        result.ok = false;
        if (result.error.isEmpty())
            result.error = written.error;
    }
    return result;
}

} // namespace orv::jpeg
