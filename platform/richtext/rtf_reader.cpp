/*
 * Parses RTF bytes into a QTextDocument in one pass over the input. readRtf clears the document
 * and hands it to a Reader, whose run loop splits the bytes into braces, control words, control
 * symbols and text. A stack of State, one entry per open group, holds the formatting and says
 * where text goes: into the document, a table, picture data or nowhere. Document text passes
 * through two buffers, undecoded bytes (flushBytes) and decoded text of one format (flushRun), and
 * both must be flushed before other content goes in, or the order breaks. Fonts and colours are
 * looked up when a run is inserted and list styles when \ls or \ilvl is read, so the tables have
 * to come before the text that uses them.
 */
#include "rtf_reader.h"

#include "picture/picture.h"
#include "richtext/codepage.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orv::richtext {

// Leading blanks and line ends are passed over, so "\r\n{\rtf1" is accepted. Empty or very short
// data fails, because mid then gives fewer than five bytes. Reader::run depends on this test: what
// follows the blanks is an opening brace, which becomes the root group.
bool looksLikeRtf(const QByteArray& bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.mid(i, 5) == "{\\rtf";
}

namespace {

// Words with the same effect share one value, such as \cell and \nestcell. SkipDest differs from a
// word missing in the table: it silences its group, while an unknown word is ignored and the
// group's text still shows, unless \* stands before it.
enum class Kw {
    // header
    Rtf, Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U,
    // destinations
    FontTbl, ColorTbl, Pict, Object, Result, ShpPict, ListTable, ListOverrideTable, Pn, SkipDest,
    // font and colour tables
    F, FCharset, Cpg, Red, Green, Blue,
    // characters
    Plain, B, I, Ul, UlNone, Strike, Fs, Cf, Highlight, Up, Dn, Super, Sub, NoSuperSub, V,
    // paragraphs
    Pard, Ql, Qr, Qc, Qj, Li, Ri, Fi, Sb, Sa, Ls, Ilvl,
    // bullets and numbering of the older form
    PnLvlBlt, PnLvlBody, PnLvlCont, PnLvl, PnDec, PnUcLtr, PnLcLtr, PnUcRm, PnLcRm,
    // list tables
    List, ListLevel, LevelNfc, ListId, ListOverride,
    // special characters
    Par, Line, Tab, Cell, Row, Page, Sect, EmDash, EnDash, LQuote, RQuote, LDblQuote, RDblQuote,
    Bullet, EmSpace, EnSpace, QmSpace, Zwj, Zwnj, LtrMark, RtlMark,
    // pictures
    PngBlip, JpegBlip, EmfBlip, WMetafile, DiBitmap, WBitmap, OtherPicture, PicW, PicH,
    PicWGoal, PicHGoal, PicScaleX, PicScaleY, WbmWidthBytes, WbmBitsPixel, Bin,
};

// Built on the first call and shared by later ones. The keys are views of string literals, which
// live as long as the program, so nothing is copied. Lookup is case-sensitive, as the mixed-case
// "mmathPr" needs.
const std::unordered_map<std::string_view, Kw>& keywords()
{
    static const std::unordered_map<std::string_view, Kw> map = [] {
        std::unordered_map<std::string_view, Kw> m = {
            {"rtf", Kw::Rtf}, {"ansi", Kw::Ansi}, {"mac", Kw::Mac}, {"pc", Kw::Pc}, {"pca", Kw::Pca},
            {"ansicpg", Kw::AnsiCpg}, {"deff", Kw::Deff}, {"uc", Kw::Uc}, {"u", Kw::U},
            {"fonttbl", Kw::FontTbl}, {"colortbl", Kw::ColorTbl}, {"pict", Kw::Pict},
            {"object", Kw::Object}, {"result", Kw::Result}, {"shppict", Kw::ShpPict},
            {"listtable", Kw::ListTable}, {"listoverridetable", Kw::ListOverrideTable}, {"pn", Kw::Pn},
            {"f", Kw::F}, {"fcharset", Kw::FCharset}, {"cpg", Kw::Cpg},
            {"red", Kw::Red}, {"green", Kw::Green}, {"blue", Kw::Blue},
            {"plain", Kw::Plain}, {"b", Kw::B}, {"i", Kw::I}, {"ulnone", Kw::UlNone},
            {"strike", Kw::Strike}, {"striked", Kw::Strike}, {"fs", Kw::Fs}, {"cf", Kw::Cf},
            {"highlight", Kw::Highlight}, {"cb", Kw::Highlight}, {"chcbpat", Kw::Highlight},
            {"up", Kw::Up}, {"dn", Kw::Dn}, {"super", Kw::Super}, {"sub", Kw::Sub},
            {"nosupersub", Kw::NoSuperSub}, {"v", Kw::V},
            {"pard", Kw::Pard}, {"ql", Kw::Ql}, {"qr", Kw::Qr}, {"qc", Kw::Qc}, {"qj", Kw::Qj},
            {"qd", Kw::Qj}, {"li", Kw::Li}, {"lin", Kw::Li}, {"ri", Kw::Ri}, {"rin", Kw::Ri},
            {"fi", Kw::Fi}, {"sb", Kw::Sb}, {"sa", Kw::Sa}, {"ls", Kw::Ls}, {"ilvl", Kw::Ilvl},
            {"pnlvlblt", Kw::PnLvlBlt}, {"pnlvlbody", Kw::PnLvlBody}, {"pnlvlcont", Kw::PnLvlCont},
            {"pnlvl", Kw::PnLvl}, {"pndec", Kw::PnDec}, {"pnucltr", Kw::PnUcLtr},
            {"pnlcltr", Kw::PnLcLtr}, {"pnucrm", Kw::PnUcRm}, {"pnlcrm", Kw::PnLcRm},
            {"list", Kw::List}, {"listlevel", Kw::ListLevel}, {"levelnfc", Kw::LevelNfc},
            {"levelnfcn", Kw::LevelNfc}, {"listid", Kw::ListId}, {"listoverride", Kw::ListOverride},
            {"par", Kw::Par}, {"line", Kw::Line}, {"tab", Kw::Tab}, {"cell", Kw::Cell},
            {"nestcell", Kw::Cell}, {"row", Kw::Row}, {"nestrow", Kw::Row}, {"page", Kw::Page},
            {"sect", Kw::Sect}, {"emdash", Kw::EmDash}, {"endash", Kw::EnDash},
            {"lquote", Kw::LQuote}, {"rquote", Kw::RQuote}, {"ldblquote", Kw::LDblQuote},
            {"rdblquote", Kw::RDblQuote}, {"bullet", Kw::Bullet}, {"emspace", Kw::EmSpace},
            {"enspace", Kw::EnSpace}, {"qmspace", Kw::QmSpace}, {"zwj", Kw::Zwj},
            {"zwnj", Kw::Zwnj}, {"ltrmark", Kw::LtrMark}, {"rtlmark", Kw::RtlMark},
            {"pngblip", Kw::PngBlip}, {"jpegblip", Kw::JpegBlip}, {"emfblip", Kw::EmfBlip},
            {"wmetafile", Kw::WMetafile}, {"dibitmap", Kw::DiBitmap}, {"wbitmap", Kw::WBitmap},
            {"macpict", Kw::OtherPicture}, {"pmmetafile", Kw::OtherPicture},
            {"picw", Kw::PicW}, {"pich", Kw::PicH}, {"picwgoal", Kw::PicWGoal},
            {"pichgoal", Kw::PicHGoal}, {"picscalex", Kw::PicScaleX}, {"picscaley", Kw::PicScaleY},
            {"wbmwidthbytes", Kw::WbmWidthBytes}, {"wbmbitspixel", Kw::WbmBitsPixel}, {"bin", Kw::Bin},
        };
        // Every underline style reads as underline.
        for (const char* u : {"ul", "ulw", "uld", "uldb", "uldash", "uldashd", "uldashdd", "ulth",
                              "ulwave", "ulhwave", "ululdbwave", "ulthd", "ulthdash", "ulldash",
                              "ulthldash", "ulthdashd", "ulthdashdd"})
            m.emplace(u, Kw::Ul);
        // Destinations whose content is never shown.
        for (const char* d : {"info", "stylesheet", "header", "headerl", "headerr", "headerf",
                              "footer", "footerl", "footerr", "footerf", "footnote", "annotation",
                              "nonshppict", "xe", "tc", "txe", "comment", "author", "operator",
                              "title", "subject", "keywords", "doccomm", "company", "fldinst",
                              "pntext", "listtext", "pntxta", "pntxtb", "objdata", "objclass",
                              "objname", "template", "shpinst", "sp", "sn", "sv", "themedata",
                              "colorschememapping", "latentstyles", "datastore", "xmlnstbl",
                              "rsidtbl", "generator", "filetbl", "revtbl", "listpicture",
                              "atnid", "atnauthor", "atrfstart", "atrfend", "bkmkstart",
                              "bkmkend", "rxe", "do", "docvar", "userprops", "mmathPr",
                              "listname", "leveltext", "levelnumbers", "falt", "panose",
                              "fontemb", "fontfile", "picprop", "blipuid", "pgdsctbl",
                              "shptxt", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc",
                              "aftncn", "protusertbl", "passwordhash", "wgrffmtfilter",
                              "formfield", "datafield", "ud", "upr"})
            m.emplace(d, Kw::SkipDest);
        return m;
    }();
    return map;
}

// Bounds \ilvl to 0..8, sizes the per-level arrays and is the factor in the list key of
// finishParagraph. All three must agree, or two levels could share a key.
constexpr int kListLevels = 9;

// Where the text of a group goes. A nested group inherits it from its parent, so one word silences
// or redirects a whole subtree. In Skip, words and text are ignored, but \bin is still obeyed,
// because its raw bytes have to be stepped over.
enum class Dest { Normal, Skip, FontTable, ColorTable, Pict, ListTable, ListOverrideTable, Pn, Object };

// Formatting as the RTF states it, with table numbers instead of resolved fonts and colours. The
// comparison decides when a run ends and whether the cached QTextCharFormat still fits, so a new
// attribute must be a member here to take effect.
struct CharState {
    // -1 means no \f was read since the start or the last \plain; the default font deff_ then
    // applies.
    int font = -1;
    // Half-points: 24 is 12 points.
    int fs = 24;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    // An index into colors_. Entry 0 and numbers outside the table leave the colour unset.
    int color = 0;
    int highlight = 0;
    int up = 0;   // half-points, positive raises
    int vert = 0; // 1 superscript, -1 subscript
    bool operator==(const CharState&) const = default;
};

// Indents and spacing are in twips. \pard resets the whole struct, list membership included.
struct ParaState {
    int align = 0; // 0 left, 1 right, 2 centred, 3 justified
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;
    // 0 can stand for none because the Qt list styles are negative numbers.
    int listStyle = 0; // a QTextListFormat::Style, 0 for none
    int ls = 0, ilvl = 0;
};

// What a group changes and its closing brace undoes. pushGroup copies the parent's entry, popGroup
// drops the copy, and the parent's values are in force again.
struct State {
    Dest dest = Dest::Normal;
    // True when a word in this very group chose dest, false when it was inherited. popGroup uses
    // it to finish a picture once, at the brace of the \pict group, and not at the end of a group
    // nested in it.
    bool ownsDest = false;
    CharState ch;
    ParaState para;
    int uc = 1;
    // The style collected inside a \pn group; popGroup passes it to the paragraph state of the
    // enclosing group.
    int pnStyle = 0;
};

enum class PictType { Unknown, Png, Jpeg, Emf, Wmf, Dib, Wbitmap, Other };

// One \pict group while it is being read. Goal sizes are twips and scales are percent. The
// declared size is pixels for a device bitmap and hundredths of a millimetre for a metafile.
struct PictState {
    PictType type = PictType::Unknown;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    int widthBytes = 0, bitsPixel = 1;
    QByteArray data;
    // The first digit of a hex pair waiting for its second, or -1. Line ends may split a pair,
    // since characters that are no hex digits are passed over.
    int nibble = -1;
    // Once set, further hex data is ignored and finishPicture counts the picture as dropped.
    bool tooBig = false;
};

// Maps a \levelnfc number to a Qt list style. 255 gives 0, which keeps the paragraph out of a
// list; number formats without a Qt counterpart fall back to decimal.
int listStyleOfNfc(int nfc)
{
    switch (nfc) {
    case 23: return QTextListFormat::ListDisc;
    case 0: return QTextListFormat::ListDecimal;
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    case 255: return 0;
    default: return QTextListFormat::ListDecimal;
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A device-dependent bitmap: rows top-down, no palette.
QImage decodeDeviceBitmap(const PictState& p)
{
    // The size is checked before the image is allocated, since it comes straight from the file.
    if (p.picw <= 0 || p.pich <= 0 || !picture::sizeAcceptable(p.picw, p.pich))
        return {};
    const int bpp = p.bitsPixel;
    if (bpp != 1 && bpp != 24 && bpp != 32)
        return {};
    qint64 stride = p.widthBytes;
    // Without a declared row length, rows are padded to 16 bits: 10 pixels at 1 bit give (10 + 15)
    // / 16 = 1 word, 2 bytes; 3 pixels at 24 bits give 87 / 16 = 5 words, 10 bytes.
    if (stride <= 0)
        stride = ((static_cast<qint64>(p.picw) * bpp + 15) / 16) * 2;
    // A declared row length too short for the width is refused, because the pixel loop would read
    // past the end of the row.
    if (stride * 8 < static_cast<qint64>(p.picw) * bpp)
        return {};
    QImage img(p.picw, p.pich, QImage::Format_RGB32);
    if (img.isNull())
        return {};
    // Rows the data does not reach stay white, so a truncated bitmap still shows its upper part.
    img.fill(Qt::white);
    const auto* bits = reinterpret_cast<const unsigned char*>(p.data.constData());
    const qint64 size = p.data.size();
    for (int y = 0; y < p.pich; ++y) {
        const qint64 row = y * stride;
        // A row is read when it lies wholly inside the data; this is the bounds check for the
        // pixel reads below.
        if (row + stride > size)
            break;
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < p.picw; ++x) {
            if (bpp == 1) {
                // The highest bit is the leftmost pixel, and a set bit is white.
                const bool on = bits[row + x / 8] & (0x80 >> (x % 8));
                out[x] = on ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            } else {
                // Bytes are stored blue, green, red; the fourth byte of a 32-bit pixel is ignored.
                const unsigned char* px = bits + row + static_cast<qint64>(x) * (bpp / 8);
                out[x] = qRgb(px[2], px[1], px[0]);
            }
        }
    }
    return img;
}

// Reads one document and is then used up, as its state is not reset. It keeps references to the
// bytes and the document, so both must outlive it.
class Reader {
public:
    Reader(const QByteArray& bytes, QTextDocument& doc) : in_(bytes), doc_(doc), cursor_(&doc) {}

    RtfReadResult run();

private:
    // input
    const QByteArray& in_;
    qsizetype pos_ = 0;
    QTextDocument& doc_;
    QTextCursor cursor_;

    // Empty before the first brace and after the root group closes; top() must not be called then.
    std::vector<State> stack_;
    // Open groups beyond kMaxGroupDepth, which have no entry on stack_.
    int overflow_ = 0;
    // Set by \* and used up by the next control word, which may then silence its group.
    bool star_ = false;
    int skipChars_ = 0;
    bool done_ = false;
    bool finished_ = false;

    // document-wide
    int docCp_ = 1252;
    // Font number used for text without \f and for numbers the font table lacks.
    int deff_ = 0;
    struct FontDef { QString name; int cp = 0; };
    QHash<int, FontDef> fonts_;
    // In table order, so \cf and \highlight index it directly. An invalid QColor is an automatic
    // colour.
    std::vector<QColor> colors_;

    // font and colour table entries in progress
    int ftNumber_ = -1;
    // -1 until \fcharset is read. commitFont derives the code page from it when the entry has no
    // \cpg.
    int ftCharset_ = -1;
    int ftCp_ = 0;
    QByteArray ftBytes_;
    QString ftName_;
    bool ftOpen_ = false;
    int colR_ = 0, colG_ = 0, colB_ = 0;
    // Tells an explicit black from an entry without components, which would otherwise both be 0,
    // 0, 0.
    bool colSet_ = false;

    // list tables
    using LevelFormats = std::array<int, kListLevels>; // number format per level, -1 unset
    QHash<int, LevelFormats> listNfc_; // \listid -> its levels' number formats
    QHash<int, int> lsToList_;         // \ls -> \listid
    LevelFormats curListNfc_{};
    // Levels seen so far in the current \list; level n of the file fills element n - 1.
    int curListLevels_ = 0;
    int curOverrideList_ = 0;

    // text
    QByteArray pendingBytes_;
    // The code page of pendingBytes_. Bytes are collected before decoding because a character may
    // take two: in code page 932, \'82\'a0 is one character.
    int pendingCp_ = 1252;
    // Decoded text that shares runCh_ and is not yet in the document. It is empty whenever
    // pendingPara_ is set.
    QString runText_;
    CharState runCh_;
    // Kept across emitText calls, so a CR LF split between two of them still makes one break.
    bool lastWasCr_ = false;
    char16_t highSurrogate_ = 0;
    // A paragraph has ended but the next block is not inserted yet. Content to come inserts it, so
    // a final \par leaves no empty paragraph behind.
    bool pendingPara_ = false;

    // lists being built
    QTextList* pnList_ = nullptr;
    int pnListStyle_ = 0;
    bool lastParaInPnList_ = false;
    // One list per (\ls, \ilvl): a 64-bit key, since \ls may be any int.
    QHash<qint64, QTextList*> lsLists_;

    // character format cache
    CharState cachedCh_;
    // Valid for cachedCh_ alone. The font and colour tables are not part of the key, so they must
    // be complete before the text they format.
    QTextCharFormat cachedFormat_;
    bool cacheValid_ = false;

    PictState pict_;
    RtfReadResult result_;

    State& top() { return stack_.back(); }

    void pushGroup();
    void popGroup();
    void controlWord(std::string_view name, bool hasParam, int param);
    void controlSymbol(char c);
    void textByte(char c);
    void hexByte(unsigned char b);
    void unicodeChar(int value);

    void flushBytes();
    void emitText(const QString& s);
    void addRunText(QStringView s);
    void flushRun();
    void paragraphBreak();
    void ensureParagraph();
    void finishParagraph();
    void finishDocument();
    void commitFont();
    void commitColor();
    void finishPicture();
    int currentCodePage();
    int listStyleOf(int ls, int ilvl) const;
    QTextCharFormat charFormatOf(const CharState& ch);
    void readBinary(int count);
};

RtfReadResult Reader::run()
{
    if (!looksLikeRtf(in_)) {
        result_.error = QStringLiteral("The data is not RTF.");
        return result_;
    }
    const qsizetype n = in_.size();
    const char* d = in_.constData();
    while (pos_ < n && !done_) {
        const char c = d[pos_];
        if (c == '{') {
            ++pos_;
            skipChars_ = 0;
            pushGroup();
        } else if (c == '}') {
            ++pos_;
            skipChars_ = 0;
            popGroup();
        } else if (c == '\\') {
            ++pos_;
            if (pos_ >= n)
                break; // a lone backslash at the end
            const char s = d[pos_];
            if (isLetter(s)) {
                const qsizetype start = pos_;
                while (pos_ < n && isLetter(d[pos_]))
                    ++pos_;
                std::string_view name(d + start, static_cast<size_t>(pos_ - start));
                // An overlong name becomes the empty name, which is not in the table. It is then
                // handled as an unknown word, so \* before it still silences the group.
                if (name.size() > 32)
                    name = std::string_view(); // no such word
                bool hasParam = false;
                bool negative = false;
                long long value = 0;
                // A minus belongs to the number only when a digit follows; otherwise it is left in
                // the input as text.
                if (pos_ < n && d[pos_] == '-' && pos_ + 1 < n && isDigit(d[pos_ + 1])) {
                    negative = true;
                    ++pos_;
                }
                int digits = 0;
                while (pos_ < n && isDigit(d[pos_])) {
                    hasParam = true;
                    // Ten digits fit a long long, and further ones are consumed without being
                    // added, so no length of number overflows. \fs99999999999 gives 9999999999,
                    // which the clamp below turns into the largest int.
                    if (digits < 10)
                        value = value * 10 + (d[pos_] - '0');
                    ++digits;
                    ++pos_;
                }
                if (negative)
                    value = -value;
                value = std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max());
                // One space ends the word and is part of it; a second space is text.
                if (pos_ < n && d[pos_] == ' ')
                    ++pos_;
                // A whole control word counts as one fallback character. \bin still has to step
                // over its data, or raw bytes would be read as markup.
                if (skipChars_ > 0) {
                    --skipChars_;
                    if (name == "bin" && hasParam)
                        readBinary(static_cast<int>(value));
                    continue;
                }
                controlWord(name, hasParam, static_cast<int>(value));
            } else if (s == '\'') {
                ++pos_;
                int hi = pos_ < n ? hexValue(d[pos_]) : -1;
                int lo = pos_ + 1 < n ? hexValue(d[pos_ + 1]) : -1;
                // \'4g drops the 4 and reads g as text. With \'} nothing after the quote is
                // consumed, so the brace still closes its group.
                if (hi < 0 || lo < 0) {
                    // Bad or truncated escape: drop it, read on after it.
                    if (hi >= 0)
                        ++pos_;
                    continue;
                }
                pos_ += 2;
                if (skipChars_ > 0) {
                    --skipChars_;
                    continue;
                }
                hexByte(static_cast<unsigned char>(hi * 16 + lo));
            } else {
                ++pos_;
                if (skipChars_ > 0) {
                    --skipChars_;
                    continue;
                }
                controlSymbol(s);
            }
        } else {
            ++pos_;
            // Line ends in the source are layout, not text. The test stands before the fallback
            // count, so they do not use it up.
            if (c == '\r' || c == '\n' || c == '\0')
                continue;
            if (skipChars_ > 0) {
                --skipChars_;
                continue;
            }
            textByte(c);
        }
    }
    // Truncated input ends where it stops.
    finishDocument();
    result_.ok = true;
    return result_;
}

void Reader::finishDocument()
{
    // Both the root's closing brace and the end of run come here. Without the flag the second
    // call, with the stack empty, would set the last paragraph back to default formatting.
    if (finished_)
        return;
    finished_ = true;
    flushBytes();
    flushRun();
    // A last paragraph mark ends the last paragraph; it opens no new one.
    if (!pendingPara_)
        finishParagraph();
}

// Opens a group with a copy of its parent's state, after flushing the bytes that belong to the
// parent.
void Reader::pushGroup()
{
    if (stack_.empty()) {
        State s;
        s.ch.font = -1;
        stack_.push_back(s);
        return;
    }
    // Groups nested too deeply are only counted. Their words and text act on the deepest kept
    // group, and popGroup takes off the same number of braces before it pops a real entry.
    if (static_cast<int>(stack_.size()) >= kMaxGroupDepth) {
        ++overflow_;
        return;
    }
    flushBytes();
    State s = top();
    // The copy inherits the destination but did not choose it.
    s.ownsDest = false;
    stack_.push_back(s);
}

// Ends a group: completes what its destination was collecting, then restores the parent's state.
void Reader::popGroup()
{
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    if (stack_.empty())
        return;
    // Bytes read inside the group must get its formatting, so they go out before the entry is
    // popped.
    flushBytes();
    const State popped = stack_.back();
    if (popped.ownsDest) {
        switch (popped.dest) {
        case Dest::FontTable: commitFont(); break;
        case Dest::Pict: finishPicture(); break;
        default: break;
        }
    } else if (popped.dest == Dest::FontTable && ftOpen_) {
        // {\f1 Name;} groups inside the table end their entry too.
        commitFont();
    }
    if (stack_.size() == 1) {
        // Has to run before the pop, since the last paragraph takes its formatting from top().
        // Anything after this brace is ignored.
        finishDocument();
        stack_.pop_back();
        done_ = true;
        return;
    }
    stack_.pop_back();
    // The \pn group describes the paragraph around it, so its style is written after the pop, when
    // top() is the enclosing group.
    if (popped.ownsDest && popped.dest == Dest::Pn)
        top().para.listStyle = popped.pnStyle;
}

// The list style of a level of a list-table list; a list the tables do not
// define shows bullets, a level they leave out takes the first level's format.
int Reader::listStyleOf(int ls, int ilvl) const
{
    const auto l = lsToList_.constFind(ls);
    if (l == lsToList_.constEnd())
        return listStyleOfNfc(23);
    const auto levels = listNfc_.constFind(*l);
    if (levels == listNfc_.constEnd())
        return listStyleOfNfc(23);
    // A list whose level and first level are both unset ends as 23, a bullet.
    int nfc = (*levels)[qBound(0, ilvl, kListLevels - 1)];
    if (nfc < 0)
        nfc = (*levels)[0];
    return listStyleOfNfc(nfc < 0 ? 23 : nfc);
}

// The current font's code page, so text in a Greek or Japanese font decodes properly in a document
// of another code page. A font without one, or missing from the table, uses the document's.
int Reader::currentCodePage()
{
    const int f = top().ch.font < 0 ? deff_ : top().ch.font;
    const auto it = fonts_.constFind(f);
    if (it != fonts_.constEnd() && it->cp != 0)
        return it->cp;
    return docCp_;
}

// Consumes the raw bytes after \bin, which may contain braces and backslashes. A negative count
// takes nothing and one beyond the input takes what is left. The bytes are kept in a \pict group
// and otherwise passed over.
void Reader::readBinary(int count)
{
    const qsizetype avail = in_.size() - pos_;
    const qsizetype take = std::clamp<qsizetype>(count, 0, avail);
    if (!stack_.empty() && top().dest == Dest::Pict && skipChars_ == 0) {
        if (pict_.data.size() + take > kMaxPictureBytes)
            pict_.tooBig = true;
        else
            pict_.data.append(in_.constData() + pos_, take);
    }
    pos_ += take;
}

// Acts on one control word according to the destination of the current group. Most destinations
// know a few words and ignore the rest; formatting, special characters and new destinations are
// handled at the end, for Normal.
void Reader::controlWord(std::string_view name, bool hasParam, int param)
{
    if (stack_.empty())
        return;
    const auto& map = keywords();
    const auto it = map.find(name);
    const bool wasStar = star_;
    star_ = false;
    State& st = top();
    if (it == map.end()) {
        // \* marks a destination that a reader may skip when it does not know it. An unknown word
        // without \* is ignored and the group's text stays.
        if (wasStar && st.dest != Dest::Skip) {
            flushBytes();
            st.dest = Dest::Skip;
            st.ownsDest = true;
        }
        return;
    }
    const Kw kw = it->second;
    const int p1 = hasParam ? param : 1; // toggles: no number or non-zero is on
    // Handled before the Skip test, because data in a silenced group has to be stepped over as
    // well.
    if (kw == Kw::Bin) {
        readBinary(hasParam ? param : 0);
        return;
    }
    if (st.dest == Dest::Skip)
        return;
    // An embedded object shows just its \result group, which returns to Normal; other text in the
    // object is dropped.
    if (st.dest == Dest::Object) {
        if (kw == Kw::Result) {
            st.dest = Dest::Normal;
            st.ownsDest = true;
        } else if (wasStar) {
            st.dest = Dest::Skip;
            st.ownsDest = true;
        }
        return;
    }
    // Known words that may follow \* and still be read. After \*\shppict, for example, the picture
    // inside must stay visible; other starred words silence the group.
    if (wasStar && kw != Kw::ShpPict && kw != Kw::ListTable && kw != Kw::ListOverrideTable &&
        kw != Kw::Pn && kw != Kw::Pict) {
        flushBytes();
        st.dest = Dest::Skip;
        st.ownsDest = true;
        return;
    }
    // st stays valid throughout this method, since nothing it calls pushes or pops a group.
    auto setDest = [&](Dest d) {
        flushBytes();
        st.dest = d;
        st.ownsDest = true;
    };

    switch (st.dest) {
    case Dest::FontTable:
        switch (kw) {
        case Kw::F:
            if (ftOpen_)
                commitFont();
            ftNumber_ = param;
            ftCharset_ = -1;
            ftCp_ = 0;
            ftOpen_ = true;
            break;
        case Kw::FCharset: ftCharset_ = param; break;
        case Kw::Cpg: ftCp_ = param; break;
        case Kw::U: unicodeChar(param); break;
        case Kw::Uc: st.uc = qBound(0, param, 10); break;
        case Kw::SkipDest: setDest(Dest::Skip); break;
        default: break;
        }
        return;
    case Dest::ColorTable:
        switch (kw) {
        case Kw::Red: colR_ = qBound(0, param, 255); colSet_ = true; break;
        case Kw::Green: colG_ = qBound(0, param, 255); colSet_ = true; break;
        case Kw::Blue: colB_ = qBound(0, param, 255); colSet_ = true; break;
        default: break;
        }
        return;
    case Dest::ListTable:
        switch (kw) {
        // -1 marks a level without a number format, which listStyleOf replaces with the first
        // level's.
        case Kw::List:
            curListNfc_.fill(-1);
            curListLevels_ = 0;
            break;
        case Kw::ListLevel: ++curListLevels_; break;
        case Kw::LevelNfc:
            // Levels beyond the ninth are counted but not stored.
            if (curListLevels_ >= 1 && curListLevels_ <= kListLevels)
                curListNfc_[curListLevels_ - 1] = param;
            break;
        // Stores a copy of the levels read so far, so \listid has to follow them in its \list
        // group.
        case Kw::ListId: listNfc_.insert(param, curListNfc_); break;
        case Kw::SkipDest: setDest(Dest::Skip); break;
        default: break;
        }
        return;
    case Dest::ListOverrideTable:
        switch (kw) {
        case Kw::ListOverride: curOverrideList_ = 0; break;
        case Kw::ListId: curOverrideList_ = param; break;
        // Links the \ls number to the \listid read before it in the same \listoverride.
        case Kw::Ls: lsToList_.insert(param, curOverrideList_); break;
        case Kw::SkipDest: setDest(Dest::Skip); break;
        default: break;
        }
        return;
    // The last word wins: \pnlvlbody sets decimal, and a \pnucltr after it changes that to capital
    // letters.
    case Dest::Pn:
        switch (kw) {
        case Kw::PnLvlBlt: st.pnStyle = QTextListFormat::ListDisc; break;
        case Kw::PnLvlBody:
        case Kw::PnLvl:
        case Kw::PnDec: st.pnStyle = QTextListFormat::ListDecimal; break;
        case Kw::PnUcLtr: st.pnStyle = QTextListFormat::ListUpperAlpha; break;
        case Kw::PnLcLtr: st.pnStyle = QTextListFormat::ListLowerAlpha; break;
        case Kw::PnUcRm: st.pnStyle = QTextListFormat::ListUpperRoman; break;
        case Kw::PnLcRm: st.pnStyle = QTextListFormat::ListLowerRoman; break;
        case Kw::PnLvlCont: st.pnStyle = 0; break;
        case Kw::SkipDest: setDest(Dest::Skip); break;
        default: break;
        }
        return;
    case Dest::Pict:
        switch (kw) {
        case Kw::PngBlip: pict_.type = PictType::Png; break;
        case Kw::JpegBlip: pict_.type = PictType::Jpeg; break;
        case Kw::EmfBlip: pict_.type = PictType::Emf; break;
        case Kw::WMetafile: pict_.type = PictType::Wmf; break;
        case Kw::DiBitmap: pict_.type = PictType::Dib; break;
        case Kw::WBitmap: pict_.type = PictType::Wbitmap; break;
        case Kw::OtherPicture: pict_.type = PictType::Other; break;
        case Kw::PicW: pict_.picw = param; break;
        case Kw::PicH: pict_.pich = param; break;
        case Kw::PicWGoal: pict_.goalw = param; break;
        case Kw::PicHGoal: pict_.goalh = param; break;
        case Kw::PicScaleX: pict_.scalex = param; break;
        case Kw::PicScaleY: pict_.scaley = param; break;
        case Kw::WbmWidthBytes: pict_.widthBytes = param; break;
        case Kw::WbmBitsPixel: pict_.bitsPixel = param; break;
        case Kw::SkipDest: setDest(Dest::Skip); break;
        default: break;
        }
        return;
    case Dest::Skip:
    case Dest::Object:
        return;
    case Dest::Normal:
        break;
    }

    // Text read so far belongs to the formatting before this word.
    flushBytes();
    CharState& ch = st.ch;
    ParaState& pa = st.para;
    switch (kw) {
    case Kw::Rtf: break;
    case Kw::Ansi: docCp_ = 1252; break;
    case Kw::Mac: docCp_ = 10000; break;
    case Kw::Pc: docCp_ = 437; break;
    case Kw::Pca: docCp_ = 850; break;
    case Kw::AnsiCpg: docCp_ = param > 0 ? param : 1252; break;
    case Kw::Deff: deff_ = param; break;
    case Kw::Uc: st.uc = qBound(0, param, 10); break;
    case Kw::U: unicodeChar(param); break;
    case Kw::FontTbl: setDest(Dest::FontTable); ftOpen_ = false; break;
    case Kw::ColorTbl:
        setDest(Dest::ColorTable);
        // A later colour table replaces the earlier one.
        colors_.clear();
        colR_ = colG_ = colB_ = 0;
        colSet_ = false;
        break;
    case Kw::Pict:
        setDest(Dest::Pict);
        pict_ = PictState();
        break;
    case Kw::Object: setDest(Dest::Object); break;
    case Kw::ListTable: setDest(Dest::ListTable); break;
    case Kw::ListOverrideTable: setDest(Dest::ListOverrideTable); break;
    case Kw::Pn:
        setDest(Dest::Pn);
        // A \pn group that names no format numbers in decimal.
        st.pnStyle = QTextListFormat::ListDecimal;
        break;
    case Kw::SkipDest: setDest(Dest::Skip); break;
    case Kw::ShpPict:
    case Kw::Result:
        break;

    case Kw::F: flushBytes(); ch.font = param; break;
    case Kw::Plain: flushBytes(); ch = CharState(); break;
    case Kw::B: ch.bold = p1 != 0; break;
    case Kw::I: ch.italic = p1 != 0; break;
    case Kw::Ul: ch.underline = p1 != 0; break;
    case Kw::UlNone: ch.underline = false; break;
    case Kw::Strike: ch.strike = p1 != 0; break;
    // Kept to 2..3276 half-points, which is 1 to 1638 points. A missing, zero or negative size
    // means 24, 12 points.
    case Kw::Fs: ch.fs = hasParam && param > 0 ? qBound(2, param, 3276) : 24; break;
    case Kw::Cf: ch.color = param; break;
    case Kw::Highlight: ch.highlight = param; break;
    case Kw::Up: ch.up = qBound(-3276, hasParam ? param : 6, 3276); break;
    // The bound is applied before the sign changes, so even the smallest int can be negated.
    case Kw::Dn: ch.up = -qBound(-3276, hasParam ? param : 6, 3276); break;
    case Kw::Super: ch.vert = 1; break;
    case Kw::Sub: ch.vert = -1; break;
    case Kw::NoSuperSub: ch.vert = 0; break;
    case Kw::V: ch.hidden = p1 != 0; break;

    case Kw::Pard: pa = ParaState(); break;
    case Kw::Ql: pa.align = 0; break;
    case Kw::Qr: pa.align = 1; break;
    case Kw::Qc: pa.align = 2; break;
    case Kw::Qj: pa.align = 3; break;
    case Kw::Li: pa.li = param; break;
    case Kw::Ri: pa.ri = param; break;
    case Kw::Fi: pa.fi = param; break;
    case Kw::Sb: pa.sb = param; break;
    case Kw::Sa: pa.sa = param; break;
    case Kw::Ls:
        pa.ls = param;
        pa.listStyle = listStyleOf(pa.ls, pa.ilvl);
        break;
    case Kw::Ilvl:
        pa.ilvl = qBound(0, param, kListLevels - 1);
        // The style is looked up again because \ls and \ilvl may come in either order.
        if (pa.ls > 0)
            pa.listStyle = listStyleOf(pa.ls, pa.ilvl);
        break;

    // Table rows, pages and sections have no structure of their own in the result: each ends a
    // paragraph, and a cell ends with a tab. "a\cell b\cell\row" becomes a, tab, b, tab in one
    // paragraph.
    case Kw::Par:
    case Kw::Row:
    case Kw::Page:
    case Kw::Sect:
        flushBytes();
        paragraphBreak();
        break;
    // U+2028 is Qt's line break inside a paragraph, and emitText lets it through.
    case Kw::Line: emitText(QString(QChar(0x2028))); break;
    case Kw::Tab:
    case Kw::Cell: emitText(QStringLiteral("\t")); break;
    case Kw::EmDash: emitText(QString(QChar(0x2014))); break;
    case Kw::EnDash: emitText(QString(QChar(0x2013))); break;
    case Kw::LQuote: emitText(QString(QChar(0x2018))); break;
    case Kw::RQuote: emitText(QString(QChar(0x2019))); break;
    case Kw::LDblQuote: emitText(QString(QChar(0x201C))); break;
    case Kw::RDblQuote: emitText(QString(QChar(0x201D))); break;
    case Kw::Bullet: emitText(QString(QChar(0x2022))); break;
    case Kw::EmSpace: emitText(QString(QChar(0x2003))); break;
    case Kw::EnSpace: emitText(QString(QChar(0x2002))); break;
    case Kw::QmSpace: emitText(QString(QChar(0x2005))); break;
    case Kw::Zwj: emitText(QString(QChar(0x200D))); break;
    case Kw::Zwnj: emitText(QString(QChar(0x200C))); break;
    case Kw::LtrMark: emitText(QString(QChar(0x200E))); break;
    case Kw::RtlMark: emitText(QString(QChar(0x200F))); break;
    default: break;
    }
}

void Reader::controlSymbol(char c)
{
    if (stack_.empty())
        return;
    // Escaped backslashes and braces join the pending bytes instead, since they may be the second
    // byte of a double-byte character.
    if (c != '\\' && c != '{' && c != '}')
        flushBytes(); // text read so far comes before the symbol
    switch (c) {
    case '*': star_ = true; return;
    case '\\':
    case '{':
    case '}': textByte(c); return;
    case '~':
        if (top().dest == Dest::Normal)
            emitText(QString(QChar(0x00A0)));
        return;
    case '-':
        if (top().dest == Dest::Normal)
            emitText(QString(QChar(0x00AD)));
        return;
    case '_':
        if (top().dest == Dest::Normal)
            emitText(QString(QChar(0x2011)));
        return;
    // A backslash before a line end means the same as \par.
    case '\r':
    case '\n':
        if (top().dest == Dest::Normal) {
            flushBytes();
            paragraphBreak();
        }
        return;
    default: return;
    }
}

// Takes one character of plain or escaped text to the current destination: document bytes, a font
// name, the end of a colour entry or a picture's hex digits.
void Reader::textByte(char c)
{
    if (stack_.empty())
        return;
    star_ = false;
    State& st = top();
    switch (st.dest) {
    case Dest::Normal: {
        const int cp = currentCodePage();
        // The pending bytes share one code page, so a change of it decodes what is there first.
        if (!pendingBytes_.isEmpty() && cp != pendingCp_)
            flushBytes();
        pendingCp_ = cp;
        pendingBytes_.append(c);
        return;
    }
    case Dest::FontTable:
        if (c == ';') {
            commitFont();
        } else {
            ftBytes_.append(c);
            ftOpen_ = true;
        }
        return;
    case Dest::ColorTable:
        if (c == ';')
            commitColor();
        return;
    case Dest::Pict: {
        if (pict_.tooBig)
            return;
        const int v = hexValue(c);
        if (v < 0)
            return;
        if (pict_.nibble < 0) {
            pict_.nibble = v;
        } else {
            // The limit is tested before each byte, so the buffer does not grow past
            // kMaxPictureBytes.
            if (pict_.data.size() >= kMaxPictureBytes) {
                pict_.tooBig = true;
                return;
            }
            pict_.data.append(static_cast<char>(pict_.nibble * 16 + v));
            pict_.nibble = -1;
        }
        return;
    }
    default: return;
    }
}

void Reader::hexByte(unsigned char b)
{
    if (stack_.empty())
        return;
    star_ = false;
    switch (top().dest) {
    case Dest::Normal: textByte(static_cast<char>(b)); return;
    // Goes straight into the name, so an escaped \'3b does not end the entry as a plain semicolon
    // does.
    case Dest::FontTable: ftBytes_.append(static_cast<char>(b)); return;
    default: return;
    }
}

void Reader::unicodeChar(int value)
{
    State& st = top();
    // Set before the value is checked, so the fallback text disappears even when the character
    // itself is dropped.
    skipChars_ = st.uc;
    if (value < 0)
        value += 65536;
    if (value < 0 || value > 0xFFFF)
        return;
    const char16_t u = static_cast<char16_t>(value);
    if (st.dest == Dest::FontTable) {
        ftName_ += decodeCodePage(ftBytes_, 1252);
        ftBytes_.clear();
        ftName_ += QChar(u);
        return;
    }
    if (st.dest != Dest::Normal)
        return;
    flushBytes();
    if (QChar::isHighSurrogate(u)) {
        highSurrogate_ = u;
        return;
    }
    if (QChar::isLowSurrogate(u)) {
        // A low surrogate without its first half is dropped, as is a high one that other text
        // follows.
        if (highSurrogate_) {
            const QChar pair[2] = {QChar(highSurrogate_), QChar(u)};
            highSurrogate_ = 0;
            emitText(QString(pair, 2));
        }
        return;
    }
    highSurrogate_ = 0;
    emitText(QString(QChar(u)));
}

// Decodes the waiting bytes and emits them with the formatting of top(). It must therefore run
// before that formatting or the group changes.
void Reader::flushBytes()
{
    if (pendingBytes_.isEmpty())
        return;
    const QString s = decodeCodePage(pendingBytes_, pendingCp_);
    pendingBytes_.clear();
    emitText(s);
}

// Splits decoded text at control characters: paragraph breaks end the run, a vertical tab becomes
// a line break, and NUL and the codes Qt reserves for pictures and frames are dropped. The text
// between them goes to addRunText in slices.
void Reader::emitText(const QString& s)
{
    if (stack_.empty())
        return;
    // Text between the two halves of a surrogate pair breaks the pair.
    highSurrogate_ = 0;
    qsizetype start = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i].unicode();
        const bool cr = u == '\r';
        const bool breakChar = cr || u == '\n' || u == 0x2029 || u == 0x000B || u == 0xFFFC ||
                               u == 0xFDD0 || u == 0xFDD1 || u == 0;
        if (!breakChar) {
            lastWasCr_ = false;
            continue;
        }
        if (i > start)
            addRunText(QStringView(s).mid(start, i - start));
        start = i + 1;
        if (u == 0x000B) {
            // The LF of a CR LF matches neither branch, so "a\r\nb" breaks once, at the CR, while
            // "a\n\nb" breaks twice.
            addRunText(u"\u2028");
        } else if (cr || u == 0x2029 || (u == '\n' && !lastWasCr_)) {
            paragraphBreak();
        }
        lastWasCr_ = cr;
    }
    if (start < n) {
        addRunText(QStringView(s).mid(start));
        lastWasCr_ = false;
    }
}

// Collects text while the format stays the same, so that one insertText covers many small pieces.
// Hidden text is dropped before it can open a paragraph.
void Reader::addRunText(QStringView s)
{
    const CharState& ch = top().ch;
    if (ch.hidden || s.isEmpty())
        return;
    ensureParagraph();
    // The old run must go in under its own format before runCh_ is replaced.
    if (!runText_.isEmpty() && !(ch == runCh_))
        flushRun();
    runCh_ = ch;
    runText_ += s;
}

// Resolves table numbers into a Qt format. The last result is cached, since neighbouring runs and
// empty paragraphs often ask for the same one.
QTextCharFormat Reader::charFormatOf(const CharState& ch)
{
    if (cacheValid_ && ch == cachedCh_)
        return cachedFormat_;
    QTextCharFormat f;
    const int fontNo = ch.font < 0 ? deff_ : ch.font;
    auto it = fonts_.constFind(fontNo);
    // A font number missing from the table uses the default font's entry; when that is missing or
    // has no name, no family is set.
    if (it == fonts_.constEnd())
        it = fonts_.constFind(deff_);
    if (it != fonts_.constEnd() && !it->name.isEmpty())
        f.setFontFamilies(QStringList{it->name});
    const double pt = ch.fs / 2.0;
    f.setFontPointSize(pt);
    f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(ch.italic);
    f.setFontUnderline(ch.underline);
    f.setFontStrikeOut(ch.strike);
    if (ch.color > 0 && ch.color < static_cast<int>(colors_.size()) && colors_[ch.color].isValid())
        f.setForeground(colors_[ch.color]);
    if (ch.highlight > 0 && ch.highlight < static_cast<int>(colors_.size()) &&
        colors_[ch.highlight].isValid())
        f.setBackground(colors_[ch.highlight]);
    if (ch.up != 0)
        applyCharOffset(f, ch.up * 10, pt);
    if (ch.vert > 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (ch.vert < 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    cachedCh_ = ch;
    cachedFormat_ = f;
    cacheValid_ = true;
    return f;
}

void Reader::flushRun()
{
    if (runText_.isEmpty())
        return;
    cursor_.insertText(runText_, charFormatOf(runCh_));
    runText_.clear();
}

void Reader::ensureParagraph()
{
    if (!pendingPara_)
        return;
    pendingPara_ = false;
    // Fresh formats keep the new block out of the previous paragraph's list and free of its
    // indents; finishParagraph sets its own later.
    cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat());
}

// Ends the current paragraph. When a break is already pending, ensureParagraph first makes the
// empty block that this one closes: "a\par\par b" gives a, an empty paragraph and b.
void Reader::paragraphBreak()
{
    flushRun();
    ensureParagraph();
    finishParagraph();
    pendingPara_ = true;
}

// Formats the block at the cursor from the paragraph state in force at its end, as RTF defines it,
// and puts it in a list if it has a style.
void Reader::finishParagraph()
{
    const ParaState pa = stack_.empty() ? ParaState() : top().para;
    QTextBlockFormat bf;
    switch (pa.align) {
    case 1: bf.setAlignment(Qt::AlignRight); break;
    case 2: bf.setAlignment(Qt::AlignHCenter); break;
    case 3: bf.setAlignment(Qt::AlignJustify); break;
    default: bf.setAlignment(Qt::AlignLeft); break;
    }
    const auto keep = [&](int property, int twips) {
        if (twips != 0)
            bf.setProperty(property, twips);
    };
    keep(prop::LeftIndentTwips, pa.li);
    keep(prop::RightIndentTwips, pa.ri);
    keep(prop::FirstIndentTwips, pa.fi);
    keep(prop::SpaceBeforeTwips, pa.sb);
    keep(prop::SpaceAfterTwips, pa.sa);
    const bool inList = pa.listStyle != 0;
    refreshBlockMargins(bf, inList);
    cursor_.setBlockFormat(bf);
    // Length 1 is just the separator, an empty paragraph. It has no text to carry a font, so the
    // block gets the format itself.
    if (cursor_.block().length() == 1 && !stack_.empty())
        cursor_.setBlockCharFormat(charFormatOf(top().ch));

    if (!inList) {
        lastParaInPnList_ = false;
        return;
    }
    QTextList* list = nullptr;
    // \ilvl is 0..8, so each pair has its own key: \ls2 with \ilvl3 is 2 * 9 + 3 = 21.
    const qint64 lsKey = static_cast<qint64>(pa.ls) * kListLevels + pa.ilvl;
    // Paragraphs of one \ls and level share a list however far apart they stand, so the numbering
    // goes on. Older \pn lists continue only from the paragraph directly before, and only in the
    // same style.
    if (pa.ls > 0) {
        list = lsLists_.value(lsKey);
    } else if (lastParaInPnList_ && pnList_ && pnListStyle_ == pa.listStyle) {
        list = pnList_;
    }
    if (list) {
        list->add(cursor_.block());
    } else {
        QTextListFormat lf;
        lf.setStyle(static_cast<QTextListFormat::Style>(pa.listStyle));
        // Qt counts indents from 1, RTF levels from 0.
        lf.setIndent(pa.ilvl + 1);
        list = cursor_.createList(lf);
        if (pa.ls > 0)
            lsLists_.insert(lsKey, list);
    }
    if (pa.ls > 0) {
        lastParaInPnList_ = false;
    } else {
        pnList_ = list;
        pnListStyle_ = pa.listStyle;
        lastParaInPnList_ = true;
    }
}

void Reader::commitFont()
{
    // An entry without a font number is dropped.
    if (ftOpen_ && ftNumber_ >= 0) {
        int cp = ftCp_;
        // \cpg has precedence over \fcharset. When neither gives a code page, the name is read in
        // the document's, and cp stays 0 so that text in this font uses it too.
        if (cp == 0 && ftCharset_ >= 0)
            cp = codePageOfCharset(ftCharset_);
        ftName_ += decodeCodePage(ftBytes_, cp == 0 ? docCp_ : cp);
        FontDef def;
        def.name = ftName_.trimmed();
        def.cp = cp;
        fonts_.insert(ftNumber_, def);
    }
    ftBytes_.clear();
    ftName_.clear();
    ftOpen_ = false;
}

void Reader::commitColor()
{
    // In "{\colortbl;\red255;}" the first semicolon stores an invalid colour as entry 0 and the
    // second stores red as entry 1, so \cf1 is red.
    colors_.push_back(colSet_ ? QColor(colR_, colG_, colB_) : QColor());
    colR_ = colG_ = colB_ = 0;
    colSet_ = false;
}

// Decodes the collected data and inserts the picture at its display size. Pictures that are too
// big, empty, of an unsupported kind or unreadable are counted in droppedPictures, and reading
// goes on.
void Reader::finishPicture()
{
    PictState p = std::move(pict_);
    pict_ = PictState();
    if (p.tooBig || p.data.isEmpty() || p.type == PictType::Other) {
        ++result_.droppedPictures;
        return;
    }
    QImage image;
    QByteArray original;
    if (p.type == PictType::Wbitmap) {
        image = decodeDeviceBitmap(p);
    } else {
        // The kind is detected from the bytes, whatever the blip word said. The PNG or JPEG data
        // is passed along with the decoded image.
        const picture::Kind kind = picture::detectKind(p.data);
        image = picture::loadPictureData(p.data);
        if (kind == picture::Kind::Png || kind == picture::Kind::Jpeg)
            original = p.data;
    }
    if (image.isNull()) {
        ++result_.droppedPictures;
        return;
    }
    const bool metafile = p.type == PictType::Wmf || p.type == PictType::Emf;
    // Display size in twips: the goal, else a metafile's declared size, else 15 twips per pixel,
    // 96 to the inch. A metafile with \picw5080 gives 5080 * 1440 / 2540 = 2880 twips, and
    // \picscalex50 halves that to 1440. The result is kept between one pixel and picture::maxSide
    // pixels.
    const auto side = [&](int goal, int declared, int pixels, int scale) {
        double tw = goal > 0 ? goal
                  : (metafile && declared > 0 ? declared * 1440.0 / 2540.0 : pixels * 15.0);
        tw = tw * qBound(1, scale, 1000) / 100.0;
        return static_cast<int>(qBound(15.0, tw, picture::maxSide * 15.0));
    };
    const int w = side(p.goalw, p.picw, image.width(), p.scalex);
    const int h = side(p.goalh, p.pich, image.height(), p.scaley);
    // Text before the picture must be in the document first, and a pending paragraph has to be
    // opened for it.
    flushBytes();
    flushRun();
    ensureParagraph();
    cursor_.insertImage(makePictureFormat(doc_, image, original, w, h));
    ++result_.pictures;
}

} // namespace

// The document is cleared before the data is examined, so data that is not RTF leaves it empty and
// the result carries the error.
RtfReadResult readRtf(const QByteArray& bytes, QTextDocument& doc)
{
    const bool undo = doc.isUndoRedoEnabled();
    doc.clear();
    // Nothing of the load is recorded for undo. Switching undo off also discards the history, so
    // the document starts without one when its former setting is restored.
    doc.setUndoRedoEnabled(false);
    // One edit block: no layout work while the content grows.
    QTextCursor block(&doc);
    block.beginEditBlock();
    Reader reader(bytes, doc);
    RtfReadResult r = reader.run();
    block.endEditBlock();
    doc.setUndoRedoEnabled(undo);
    return r;
}

} // namespace orv::richtext
