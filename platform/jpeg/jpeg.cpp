/*
 * Compresses BGR or BGRX rows to JPEG and expands JPEG bytes into RGB32 pictures, turning
 * libjpeg's fatal errors into return values with setjmp and longjmp. The stream, memory and file
 * writers all go through compress() and differ only in the destination they install; saveJpeg()
 * runs the stream writer on a temporary path given by the safe replace. For reading, decodeJpeg()
 * owns the output and error state, decodeInto() does the work that may be jumped out of, and the
 * reason it leaves behind is then worded for the caller. Library state is local to each call.
 */
#include "jpeg/jpeg.h"

#include "files/files.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace orv::jpeg {

namespace {

// The library reports through this manager; a fatal error jumps back to the
// encoder with the message instead of ending the program.
struct ErrorManager {
    // Must stay the first member: the library holds a pointer to it, and the handlers cast that
    // pointer back to the whole struct.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The library requires that error_exit does not return. The text is formatted before the jump
// because compress() reads it afterwards.
void onError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Replaces the library's default, which prints to stderr.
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
    // A row may be longer than its pixels but not shorter: 5 BGR pixels need 15 bytes, so a stride
    // of 16 passes and 14 does not.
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
        // With height 3 and bottomUp, picture row 0 is memory row 2, so the encoder sees the rows
        // upright and no pixels are copied. The const_cast is there because the library's row type
        // is not const; compression only reads the rows.
        const int memRow = source.bottomUp ? source.height - 1 - r : r;
        rows[size_t(r)] = const_cast<JSAMPROW>(source.bits + qsizetype(memRow) * source.stride);
    }

    // Zeroed so that the destroy call after a jump also works when creation itself failed.
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
    // Gives 0 on the first pass and non-zero after a jump from onError(). It must be set before
    // the first library call that can fail.
    if (setjmp(err.jump)) {
        result.ok = false;
        result.status = err.pub.msg_code;
        result.error = QString::fromLocal8Bit(err.message);
        jpeg_destroy_compress(&cinfo);
        return result;
    }
    jpeg_create_compress(&cinfo);
    // Has to follow the create call, which clears the struct and would wipe out a destination set
    // earlier.
    setDest(cinfo);
    cinfo.image_width = JDIMENSION(source.width);
    cinfo.image_height = JDIMENSION(source.height);
    cinfo.input_components = source.order == Source::Order::BGR ? 3 : 4;
    cinfo.in_color_space = source.order == Source::Order::BGR ? JCS_EXT_BGR : JCS_EXT_BGRX;
    // Derives its settings from the input colour space, so that is set first; quality and sampling
    // come after, or they would be overwritten.
    jpeg_set_defaults(&cinfo);
    const int q = clampQuality(quality);
    jpeg_set_quality(&cinfo, q, TRUE);
    // The defaults store colour at half resolution both ways by giving component 0, the
    // brightness, a factor of 2. Setting it to 1 puts it level with the colour components: quality
    // 90 keeps full colour, 89 does not.
    if (q >= 90) {
        cinfo.comp_info[0].h_samp_factor = 1;
        cinfo.comp_info[0].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The library may take fewer rows than offered and advances next_scanline by what it took,
        // so each round offers all that remain.
        const JDIMENSION done = cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, rows.data() + done, cinfo.image_height - done);
    }
    // Writes out what is still buffered and the end marker, and can still fail and jump; ok is
    // therefore set only after it.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    result.ok = true;
    return result;
}

// Decoding: fatal errors jump back like the encoder's; a warning that the
// data ended early (the library would go on with grey rows) jumps too.
struct DecodeErrors {
    // First member for the same reason as in ErrorManager: the handlers cast from it.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool cutShort = false;
};

void onDecodeError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<DecodeErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void onDecodeMessage(j_common_ptr cinfo, int level)
{
    // Warnings have a negative level and the rest is trace output. Warnings other than the two
    // below are ignored and decoding goes on.
    if (level >= 0)
        return;
    auto* err = reinterpret_cast<DecodeErrors*>(cinfo->err);
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) {
        err->cutShort = true;
        std::longjmp(err->jump, 1);
    }
}

// Progressive files may hold any number of scans; real ones hold a few dozen.
constexpr int kMaxScans = 1000;

// Bounds the work a small file can cause: scan 1000 is still accepted, 1001 is not. cutShort stays
// false, so the caller reports damage along with this message.
void onProgress(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<DecodeErrors*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "The JPEG file holds too many scans");
        std::longjmp(err->jump, 1);
    }
}

} // namespace

namespace {

// What the decoder fills in; it lives outside the frame that sets the jump,
// so nothing the library can jump over owns memory.
struct DecodeOutput {
    QImage image;
    std::vector<unsigned char> cmykRow;
    // Stays None until decodeInto() fails; decodeJpeg() picks its message from it.
    enum class Why { None, CutShort, TooLarge, NoMemory, Damaged } why = Why::None;
    qint64 width = 0;
    qint64 height = 0;
};

bool decodeInto(const QByteArray& bytes, int maxSide, qint64 maxPixels, DecodeOutput* out, DecodeErrors* err)
{
    jpeg_decompress_struct cinfo{};
    jpeg_progress_mgr progress{};
    progress.progress_monitor = onProgress;
    cinfo.err = jpeg_std_error(&err->pub);
    err->pub.error_exit = onDecodeError;
    err->pub.emit_message = onDecodeMessage;
    if (setjmp(err->jump)) {
        jpeg_destroy_decompress(&cinfo);
        out->why = err->cutShort ? DecodeOutput::Why::CutShort : DecodeOutput::Why::Damaged;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Set after the create call, which clears the struct.
    cinfo.progress = &progress;
    // The library reads straight from this memory, so bytes must stay alive and unchanged until
    // decoding ends.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    out->width = cinfo.image_width;
    out->height = cinfo.image_height;
    // Checked on the header alone, before memory for the picture is reserved. The product is taken
    // in 64 bits: 60000 x 60000 is 3,600,000,000, more than a 32-bit int holds.
    if (out->width <= 0 || out->height <= 0 || out->width > maxSide || out->height > maxSide
        || out->width * out->height > maxPixels) {
        jpeg_destroy_decompress(&cinfo);
        out->why = DecodeOutput::Why::TooLarge;
        return false;
    }
    // The library turns YCCK into CMYK but does not turn CMYK into RGB, so ink files are read as
    // CMYK and converted row by row below.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    out->image = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    if (out->image.isNull()) {
        jpeg_destroy_decompress(&cinfo);
        out->why = DecodeOutput::Why::NoMemory;
        return false;
    }
    if (cmyk)
        out->cmykRow.resize(size_t(cinfo.output_width) * 4);
    // Adobe's files keep the inks inverted.
    const bool inverted = cinfo.saw_Adobe_marker;
    uchar* bits = out->image.bits();
    const qsizetype stride = out->image.bytesPerLine();
    while (cinfo.output_scanline < cinfo.output_height) {
        // Worked out before the read, which advances output_scanline. The picture's own stride is
        // used, as its rows may be padded.
        uchar* line = bits + qsizetype(cinfo.output_scanline) * stride;
        if (!cmyk) {
            JSAMPROW row = line;
            jpeg_read_scanlines(&cinfo, &row, 1);
            continue;
        }
        JSAMPROW row = out->cmykRow.data();
        jpeg_read_scanlines(&cinfo, &row, 1);
        auto* px = reinterpret_cast<QRgb*>(line);
        for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
            const unsigned char* p = row + 4 * x;
            int c = p[0], m = p[1], y = p[2], k = p[3];
            // From here on 255 means no ink. Plain values 0, 255, 255, 0 become 255, 0, 0, 255 and
            // give pure red; a product is at most 255 * 255, so the result stays within 255.
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            px[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
        }
    }
    // Reads on to the end marker, so a file that lacks it can still jump out as cut short after
    // every row is filled.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

QImage decodeJpeg(const QByteArray& bytes, int maxSide, qint64 maxPixels, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    if (bytes.size() < 4)
        return fail(QStringLiteral("The JPEG file is cut short"));
    DecodeOutput out;
    DecodeErrors err{};
    if (decodeInto(bytes, maxSide, maxPixels, &out, &err))
        return std::move(out.image);
    switch (out.why) {
    case DecodeOutput::Why::CutShort: return fail(QStringLiteral("The JPEG file is cut short"));
    case DecodeOutput::Why::TooLarge:
        return fail(QStringLiteral("The picture is too large (%1 x %2 pixels)").arg(out.width).arg(out.height));
    case DecodeOutput::Why::NoMemory: return fail(QStringLiteral("Not enough memory for the picture"));
    case DecodeOutput::Why::Damaged:
    case DecodeOutput::Why::None: break;
    }
    if (!err.message[0])
        return fail(QStringLiteral("The JPEG file is damaged"));
    return fail(QStringLiteral("The JPEG file is damaged: %1").arg(QString::fromLocal8Bit(err.message)));
}

// The result borrows the picture's pixels. Other formats give an empty source, which validSource()
// refuses; an alpha byte is passed along as the unused fourth byte.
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
    // The stream may still hold data, so a full disk can show only at this flush. EIO stands in
    // when errno gives no cause. The stream is left open for the caller.
    if (r.ok && (std::fflush(out) != 0 || std::ferror(out))) {
        r.ok = false;
        r.error = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
    }
    return r;
}

Result encodeJpeg(const Source& source, int quality, QByteArray& out)
{
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Captured by reference because the library stores the buffer's address and size in these
    // variables, the final ones when it finishes. They are read only on success, and out is
    // untouched otherwise.
    Result r = compress(source, quality, [&](jpeg_compress_struct& c) { jpeg_mem_dest(&c, &buffer, &size); });
    if (r.ok)
        out = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return r;
}

Result saveJpeg(const QString& path, const Source& source, int quality)
{
    Result result;
    // Checked before the safe replace starts, so an unusable picture never touches the path.
    if (!validSource(source, result.error))
        return result;
    const orv::files::WriteResult written =
        orv::files::safeReplaceViaPath(path, [&](const QString& tempPath, QString& error) {
            std::FILE* f = std::fopen(QFile::encodeName(tempPath).constData(), "wb");
            if (!f) {
                error = QString::fromLocal8Bit(std::strerror(errno));
                return false;
            }
            // Cleared so that a value left by an earlier call is not taken for the cause of a
            // failed write.
            errno = 0;
            result = writeJpeg(f, source, quality);
            // libjpeg's "out of disk space?" guess: the cause is in errno.
            if (!result.ok && errno != 0 && std::ferror(f))
                result.error = QString::fromLocal8Bit(std::strerror(errno));
            // Closing can reveal a late write error. It counts only if all went well before, so
            // the first cause is the one reported.
            if (std::fclose(f) != 0 && result.ok) {
                result.ok = false;
                result.error = QString::fromLocal8Bit(std::strerror(errno));
            }
            error = result.error;
            return result.ok;
        });
    if (!written.ok) {
        // The safe replace's reason names the file and the cause.
        result.ok = false;
        // The status is left alone: it keeps libjpeg's code if encoding failed and stays 0 if only
        // the replace did.
        result.error = written.error;
    }
    return result;
}

} // namespace orv::jpeg
