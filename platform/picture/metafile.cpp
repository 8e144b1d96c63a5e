// Metafiles: WMF through libwmf's SVG device, EMF through libemf2svg; both
// SVG texts are drawn with QtSvg at the metafile's own size in pixels.

#include "picture/picture.h"
#include "units/units.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <libwmf/api.h>
#include <libwmf/svg.h>
}
#include <emf2svg.h>

namespace orv::picture {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The last step of both metafile paths: parses the SVG text and stretches it over an image of
// exactly width by height pixels. The result is null on failure, with the reason in error when the
// caller gave one.
QImage drawSvg(const QByteArray& svg, int width, int height, QString* error)
{
    if (!sizeAcceptable(width, height)) {
        setError(error, QStringLiteral("The metafile's size is out of range (%1 x %2)").arg(width).arg(height));
        return {};
    }
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        setError(error, QStringLiteral("The metafile could not be drawn"));
        return {};
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        setError(error, QStringLiteral("Not enough memory for the picture"));
        return {};
    }
    // A new QImage's pixels are uninitialised, and the SVG may leave parts of the area unpainted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, width, height));
    painter.end();
    return image;
}

// HIMETRIC (0.01 mm) to screen pixels, as the picture object sizes itself.
int himetricToPixels(double himetric, bool vertical)
{
    // An inch is 2540 HIMETRIC units or 1440 twips, so 2540 gives 1440 twips, which is 96 pixels
    // where a pixel is 15 twips.
    const double twips = himetric * 1440.0 / 2540.0;
    return vertical ? orv::units::twipsToPixelsY(twips) : orv::units::twipsToPixelsX(twips);
}

// libwmf looks fonts up by their PostScript names; the standard faces map to
// the installed Liberation and DejaVu files (text is drawn by QtSvg anyway,
// libwmf only needs their metrics).
struct PsFont {
    const char* name;
    const char* file;
};
constexpr const char* fontFolderLiberation = "/usr/share/fonts/truetype/liberation";
constexpr const char* fontFolderDejaVu = "/usr/share/fonts/truetype/dejavu";
constexpr PsFont psFonts[] = {
    {"Times-Roman", "LiberationSerif-Regular.ttf"},
    {"Times-Italic", "LiberationSerif-Italic.ttf"},
    {"Times-Bold", "LiberationSerif-Bold.ttf"},
    {"Times-BoldItalic", "LiberationSerif-BoldItalic.ttf"},
    {"Helvetica", "LiberationSans-Regular.ttf"},
    {"Helvetica-Oblique", "LiberationSans-Italic.ttf"},
    {"Helvetica-Bold", "LiberationSans-Bold.ttf"},
    {"Helvetica-BoldOblique", "LiberationSans-BoldItalic.ttf"},
    {"Courier", "LiberationMono-Regular.ttf"},
    {"Courier-Oblique", "LiberationMono-Italic.ttf"},
    {"Courier-Bold", "LiberationMono-Bold.ttf"},
    {"Courier-BoldOblique", "LiberationMono-BoldItalic.ttf"},
    {"Symbol", "DejaVuSans.ttf"},
    {"ZapfDingbats", "DejaVuSans.ttf"},
};

// Owns the strings behind the raw pointers that libwmf is given, so it has to live as long as any
// session using them. A copy's ps and dirs would still point into the original's strings.
struct WmfFonts {
    std::vector<std::string> names;
    std::vector<std::string> files;
    std::vector<wmfMapping> ps;
    std::vector<char*> dirs;
    std::string liberation = fontFolderLiberation;
    std::string dejavu = fontFolderDejaVu;
    WmfFonts()
    {
        names.reserve(std::size(psFonts));
        files.reserve(std::size(psFonts));
        for (const PsFont& f : psFonts) {
            names.emplace_back(f.name);
            const bool dv = std::string_view(f.file).starts_with("DejaVu");
            files.emplace_back((dv ? dejavu : liberation) + "/" + f.file);
        }
        // The pointers are taken only once both vectors are full: a later growth could move the
        // strings and leave the mappings dangling.
        for (size_t i = 0; i < names.size(); ++i)
            ps.push_back(wmfMapping{names[i].data(), files[i].data(), FT_ENCODING_UNICODE});
        // libwmf walks both lists without a count, so each ends with a null entry.
        ps.push_back(wmfMapping{nullptr, nullptr, FT_ENCODING_NONE});
        dirs = {liberation.data(), dejavu.data(), nullptr};
    }
};

// Cleans up on every return path of renderWmf: the memory input is closed first, because closing
// it needs the API object that is destroyed next.
struct WmfSession {
    wmfAPI* api = nullptr;
    bool memOpen = false;
    ~WmfSession()
    {
        if (api) {
            if (memOpen)
                wmf_mem_close(api);
            wmf_api_destroy(api);
        }
    }
};

} // namespace

QImage renderWmf(const QByteArray& bytes, QString* error)
{
    if (!validateWmf(bytes, error))
        return {};
    WmfSession s;
    static WmfFonts fonts;
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    options.fontdirs = fonts.dirs.data();
    options.font.ps = fonts.ps.data();
    // The FUNCTION, FONTDIRS and FONTMAP bits tell libwmf which fields of options are filled in;
    // without its bit a field is ignored.
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG | WMF_OPT_FONTDIRS | WMF_OPT_FONTMAP;
    if (wmf_api_create(&s.api, flags, &options) != wmf_E_None) {
        setError(error, QStringLiteral("The metafile reader could not start"));
        return {};
    }
    // libwmf only reads the buffer.
    QByteArray data = bytes;
    if (wmf_mem_open(s.api, reinterpret_cast<unsigned char*>(data.data()), long(data.size())) != wmf_E_None) {
        setError(error, QStringLiteral("The metafile could not be read"));
        return {};
    }
    // Set only after the open succeeded, so the destructor does not close an input that was never
    // opened.
    s.memOpen = true;
    wmfD_Rect bbox{};
    if (wmf_scan(s.api, 0, &bbox) != wmf_E_None) {
        setError(error, QStringLiteral("The metafile is damaged"));
        return {};
    }

    int width = 0;
    int height = 0;
    // libwmf works in points; a placeable file's frame (not the extent of
    // what it draws) is the picture, so the frame becomes the bounding box.
    const bool placeable = bytes.size() >= 22 && qFromLittleEndian<quint32>(bytes.constData()) == 0x9AC6CDD7u;
    if (placeable) {
        const auto word = [&](int at) { return qFromLittleEndian<qint16>(bytes.constData() + at); };
        // The placeable header holds left, top, right and bottom at bytes 6 to 12 and the units
        // per inch at 14. A frame from 0 to 2000 at 1000 units an inch is 2 inches: 5080 HIMETRIC
        // for the pixel width and 144 points for the bounding box. The absolute values accept a
        // frame with its edges swapped.
        const int inch = qFromLittleEndian<quint16>(bytes.constData() + 14);
        if (inch > 0) {
            width = himetricToPixels(std::abs(word(10) - word(6)) * 2540.0 / inch, false);
            height = himetricToPixels(std::abs(word(12) - word(8)) * 2540.0 / inch, true);
            bbox.TL = {0.0f, 0.0f};
            bbox.BR = {float(std::abs(word(10) - word(6)) * 72.0 / inch),
                       float(std::abs(word(12) - word(8)) * 72.0 / inch)};
        }
    }
    // Reached by a plain file, by a placeable one with zero units an inch and by a frame that
    // rounds to no pixels. libwmf then works out the size at the screen's resolution, 96 DPI for
    // 15 twips a pixel.
    if (width <= 0 || height <= 0) {
        unsigned int w = 0;
        unsigned int h = 0;
        const double dpi = 1440.0 / orv::units::twipsPerPixelX();
        if (wmf_display_size(s.api, &w, &h, dpi, dpi) != wmf_E_None) {
            setError(error, QStringLiteral("The metafile has no size"));
            return {};
        }
        width = int(w);
        height = int(h);
    }
    // Checked before playing, so that a size out of range costs no drawing work; drawSvg checks
    // again for itself.
    if (!sizeAcceptable(width, height)) {
        setError(error, QStringLiteral("The metafile's size is out of range (%1 x %2)").arg(width).arg(height));
        return {};
    }

    wmf_svg_t* ddata = WMF_SVG_GetData(s.api);
    // With no file given, libwmf collects the SVG text in memory, to be fetched when the stream is
    // destroyed.
    ddata->out = wmf_stream_create(s.api, nullptr);
    if (!ddata->out) {
        setError(error, QStringLiteral("Not enough memory for the metafile"));
        return {};
    }
    ddata->Description = nullptr;
    ddata->bbox = bbox;
    ddata->width = unsigned(width);
    ddata->height = unsigned(height);
    // Bitmaps are embedded in the SVG text itself, so drawSvg needs nothing besides that text.
    ddata->flags |= WMF_SVG_INLINE_IMAGES;

    const wmf_error_t played = wmf_play(s.api, 0, &bbox);
    char* text = nullptr;
    unsigned long length = 0;
    // Done before played is examined, so the stream and its text are released after a failed play
    // as well. The text belongs to libwmf's allocator and must go back through wmf_free while the
    // session is alive, hence the copy into svg.
    wmf_stream_destroy(s.api, ddata->out, &text, &length);
    ddata->out = nullptr;
    QByteArray svg;
    if (text) {
        svg = QByteArray(text, qsizetype(length));
        wmf_free(s.api, text);
    }
    if (played != wmf_E_None || svg.isEmpty()) {
        setError(error, QStringLiteral("The metafile is damaged"));
        return {};
    }
    return drawSvg(svg, width, height, error);
}

QImage renderEmf(const QByteArray& bytes, QString* error)
{
    // ENHMETAHEADER: type 1, size, bounds (device), frame (0.01 mm), " EMF",
    // version, total bytes, records.
    if (bytes.size() < 88) {
        setError(error, QStringLiteral("The metafile is damaged"));
        return {};
    }
    const auto i32 = [&](int at) { return qFromLittleEndian<qint32>(bytes.constData() + at); };
    // Read as unsigned, a negative size becomes a very large one and fails the comparisons below.
    const quint32 headerSize = quint32(i32(4));
    const quint32 totalBytes = quint32(i32(48));
    if (headerSize < 88 || headerSize > quint32(bytes.size()) || totalBytes > quint32(bytes.size())
        || totalBytes < headerSize) {
        setError(error, QStringLiteral("The metafile is damaged"));
        return {};
    }
    // The subtraction is done in 64 bits because the two edges may lie at opposite ends of the
    // 32-bit range. A frame from 0 to 5080 is 2 inches, or 192 pixels at 15 twips a pixel.
    int width = himetricToPixels(double(qint64(i32(32)) - i32(24)), false);
    int height = himetricToPixels(double(qint64(i32(36)) - i32(28)), true);
    if (width <= 0 || height <= 0) {
        // The bounds include their last pixel, so 0 to 99 is 100 pixels wide.
        width = int(qint64(i32(16)) - i32(8) + 1);
        height = int(qint64(i32(20)) - i32(12) + 1);
    }
    if (!sizeAcceptable(width, height)) {
        setError(error, QStringLiteral("The metafile's size is out of range (%1 x %2)").arg(width).arg(height));
        return {};
    }

    generatorOptions options{};
    char nameSpace[] = "";
    options.nameSpace = nameSpace;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    options.imgWidth = width;
    options.imgHeight = height;
    // Bytes after the declared total are left off. validateEmf may clear the description fields in
    // this array; the caller's bytes stay as they were, since QByteArray copies on write.
    QByteArray data = bytes.left(qsizetype(totalBytes));
    if (!validateEmf(data, error))
        return {};
    char* out = nullptr;
    size_t outLength = 0;
    const int ok = emf2svg(data.data(), size_t(data.size()), &out, &outLength, &options);
    QByteArray svg;
    // The buffer comes from malloc and is freed whether or not the conversion succeeded.
    if (out) {
        svg = QByteArray(out, qsizetype(outLength));
        std::free(out);
    }
    if (!ok || svg.isEmpty()) {
        setError(error, QStringLiteral("The metafile is damaged"));
        return {};
    }
    return drawSvg(svg, width, height, error);
}

} // namespace orv::picture
