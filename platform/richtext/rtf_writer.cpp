/*
 * Turns a range of a QTextDocument into RTF bytes by writing the body first and its tables
 * afterwards. The walk over blocks and fragments appends paragraphs, text runs and pictures to one
 * buffer, and on the way registers each font, colour and list it meets under a number. Once the
 * walk is done those registers are complete, so the list tables are built, then the font and
 * colour tables, and everything is joined in the order header, tables, body. The numbers in the
 * body are positions in the registers, so entries must keep their order once handed out.
 */
#include "rtf_writer.h"

#include "basic/basic.h"
#include "richtext/codepage.h"
#include "richtext/document_format.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <array>
#include <vector>

namespace orv::richtext {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendHexByte(QByteArray& out, unsigned char b)
{
    out.append(kHex[b >> 4]);
    out.append(kHex[b & 15]);
}

// Text in RTF's ASCII-only form.
void appendEscaped(QByteArray& out, QStringView text)
{
    // Works on single UTF-16 units, so a character outside the basic plane goes out as two
    // escapes, one per surrogate.
    for (const QChar qc : text) {
        const char16_t u = qc.unicode();
        switch (u) {
        case '\\': out.append("\\\\"); continue;
        case '{': out.append("\\{"); continue;
        case '}': out.append("\\}"); continue;
        // The blank ends the control word and is swallowed by the reader. Without it, letters that
        // follow would join the word. Symbols such as \~ end by themselves and take no blank.
        case '\t': out.append("\\tab "); continue;
        case 0x2028: out.append("\\line "); continue;
        case 0x00A0: out.append("\\~"); continue;
        case 0x00AD: out.append("\\-"); continue;
        case 0x2011: out.append("\\_"); continue;
        default: break;
        }
        if (u >= 0x20 && u < 0x7F) {
            out.append(static_cast<char>(u));
            continue;
        }
        const int b = cp1252Byte(qc);
        if (b >= 0) {
            out.append("\\'");
            appendHexByte(out, static_cast<unsigned char>(b));
        } else {
            const int signedValue = u > 32767 ? static_cast<int>(u) - 65536 : static_cast<int>(u);
            out.append("\\u");
            out.append(QByteArray::number(signedValue));
            out.append('?');
        }
    }
}

constexpr int kListLevels = 9;

bool isBulletStyle(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
           style == QTextListFormat::ListSquare;
}

// The list table's number format of a list style.
int numberFormatOf(QTextListFormat::Style style)
{
    // The codes are those of \levelnfc: 23 is a bullet and 0, the default here, is plain decimal.
    switch (style) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare: return 23;
    case QTextListFormat::ListUpperRoman: return 1;
    case QTextListFormat::ListLowerRoman: return 2;
    case QTextListFormat::ListUpperAlpha: return 3;
    case QTextListFormat::ListLowerAlpha: return 4;
    default: return 0;
    }
}

// Holds the state of one export. Nothing resets the registers or the body, so an instance serves a
// single write() call.
class Writer {
public:
    explicit Writer(const QTextDocument& doc) : doc_(doc) {}
    QByteArray write(int from, int to);

private:
    const QTextDocument& doc_;
    // Fonts count from 0, the index in this list. Colours below count from 1, because entry 0 of
    // the colour table is the automatic colour.
    QStringList fonts_;
    QHash<QString, int> fontIndex_;
    QList<QRgb> colors_;
    QHash<QRgb, int> colorIndex_;
    QByteArray body_;
    // The character properties last written in the current paragraph. Cleared at each paragraph
    // start, so the first run there states its properties in full.
    QByteArray lastProps_;

    // A list of the list table: the document's lists nested in one another
    // (one Qt list per level) become the levels of one list, \lsN.
    struct ListGroup {
        // The level of the list that opened the group. Its slot in levels is filled as soon as the
        // group is made, so listTables() can read it without a null check.
        int baseLevel = 0;
        std::array<const QTextList*, kListLevels> levels{};
    };
    std::vector<ListGroup> groups_;
    // Remembers the group of each list already seen, so a list that resumes after other paragraphs
    // keeps its \ls number.
    QHash<const QTextList*, int> groupOf_;
    int openGroup_ = -1; // the previous paragraph's list group, -1 after other paragraphs

    int listGroupOf(const QTextList* list, int level);
    QByteArray listTables();

    int fontOf(const QString& family);
    int colorOf(QRgb rgb);
    QByteArray charProps(const QTextCharFormat& f);
    void writeParagraphStart(const QTextBlock& block);
    void writeText(const QTextCharFormat& f, QStringView text);
    void writePicture(const QTextImageFormat& f);
};

// Returns the zero-based group of a list, making one if needed. The level indexes the array
// directly and must lie in 0 to 8, which the caller's qBound ensures.
int Writer::listGroupOf(const QTextList* list, int level)
{
    const auto it = groupOf_.constFind(list);
    if (it != groupOf_.constEnd())
        return *it;
    // A list that starts right inside another, one level deeper or more, is
    // that list's next level.
    int g = openGroup_;
    // A new group is needed when no list is open, when the list is not deeper than the group's
    // base, or when another list holds that level. With a base of 0, a first list at level 1 joins
    // the group; a second, different list at level 1 opens a new group.
    if (g < 0 || level <= groups_[g].baseLevel || groups_[g].levels[level]) {
        groups_.push_back(ListGroup{level, {}});
        g = static_cast<int>(groups_.size()) - 1;
    }
    groups_[g].levels[level] = list;
    groupOf_.insert(list, g);
    return g;
}

// Needs the finished body, since writing paragraphs is what fills the groups. Returns nothing when
// the range has no lists, and then does not register the Symbol font either.
QByteArray Writer::listTables()
{
    if (groups_.empty())
        return {};
    const QByteArray sym = QByteArray::number(fontOf(QStringLiteral("Symbol")));
    QByteArray lists = "{\\*\\listtable";
    QByteArray overrides = "{\\*\\listoverridetable";
    for (size_t g = 0; g < groups_.size(); ++g) {
        const ListGroup& group = groups_[g];
        const QByteArray id = QByteArray::number(static_cast<int>(g) + 1);
        lists += "\r\n{\\list\\listtemplateid" + id;
        // Levels no list of the document holds take the outer level's style.
        QTextListFormat::Style style = group.levels[group.baseLevel]->format().style();
        // All nine levels are written, used or not. In a group whose base is 1, level 0 borrows
        // the base list's style, and levels below the deepest list repeat that list's style.
        for (int k = 0; k < kListLevels; ++k) {
            if (group.levels[k])
                style = group.levels[k]->format().style();
            // Level 0 gets 360 twips and level 2 gets 1080, the same steps writeParagraphStart()
            // uses for lists without indents of their own.
            const QByteArray indent = QByteArray::number(360 * (k + 1));
            lists += "{\\listlevel\\levelnfc" + QByteArray::number(numberFormatOf(style)) +
                     "\\leveljc0\\levelfollow0\\levelstartat1";
            if (isBulletStyle(style)) {
                // The first byte of \leveltext is the length: one character, the bullet at b7 in
                // the Symbol font. A bullet has no number in it, so \levelnumbers stays empty.
                lists += "{\\leveltext\\'01\\'b7;}{\\levelnumbers;}\\f" + sym;
            } else {
                // Length two: a placeholder byte holding the level index, then a full stop.
                // \levelnumbers says the placeholder is character 1. Level 2 thus gives \'02\'02.
                // and shows that level's own number.
                lists += "{\\leveltext\\'02\\'";
                appendHexByte(lists, static_cast<unsigned char>(k));
                lists += ".;}{\\levelnumbers\\'01;}";
            }
            lists += "\\fi-360\\li" + indent + "}";
        }
        // List id and \ls share one number, the group index plus 1, which is also what
        // writeParagraphStart() writes.
        lists += "\\listid" + id + "}";
        overrides += "{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + id + "}";
    }
    return lists + "}\r\n" + overrides + "}\r\n";
}

int Writer::fontOf(const QString& family)
{
    QString name = family;
    // A semicolon ends an entry of the font table, so it can't stay in a name.
    name.remove(QLatin1Char(';'));
    if (name.isEmpty())
        name = QStringLiteral("Arial");
    const auto it = fontIndex_.constFind(name);
    if (it != fontIndex_.constEnd())
        return *it;
    fonts_.append(name);
    fontIndex_.insert(name, fonts_.size() - 1);
    return fonts_.size() - 1;
}

int Writer::colorOf(QRgb rgb)
{
    // Drops the alpha, so colours that differ in transparency alone share one table entry.
    rgb = qRgb(qRed(rgb), qGreen(rgb), qBlue(rgb));
    const auto it = colorIndex_.constFind(rgb);
    if (it != colorIndex_.constEnd())
        return *it;
    colors_.append(rgb);
    colorIndex_.insert(rgb, colors_.size()); // 0 is the automatic colour
    return colors_.size();
}

// Begins with \plain, so each result describes the format completely and owes nothing to the run
// before. That lets writeText() compare results as strings. Building it also registers the font
// and colours it names.
QByteArray Writer::charProps(const QTextCharFormat& f)
{
    QByteArray p = "\\plain";
    const QStringList families = f.fontFamilies().toStringList();
    const QString family = families.isEmpty() ? doc_.defaultFont().family() : families.first();
    p += "\\f" + QByteArray::number(fontOf(family));
    const double pt = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                                                                : doc_.defaultFont().pointSizeF();
    // \fs counts half points: 10.5 pt becomes 21. The lower bound of 2 is 1 pt.
    p += "\\fs" + QByteArray::number(qMax(2, static_cast<int>(basic::roundHalfEven(pt * 2))));
    if (f.fontWeight() >= QFont::DemiBold)
        p += "\\b";
    if (f.fontItalic())
        p += "\\i";
    if (f.fontUnderline())
        p += "\\ul";
    if (f.fontStrikeOut())
        p += "\\strike";
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        p += "\\cf" + QByteArray::number(colorOf(f.foreground().color().rgb()));
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        p += "\\highlight" + QByteArray::number(colorOf(f.background().color().rgb()));
    const int offset = f.intProperty(prop::CharOffsetTwips);
    const int halfPoints = static_cast<int>(basic::roundHalfEven(offset / 10.0));
    if (halfPoints > 0)
        p += "\\up" + QByteArray::number(halfPoints);
    else if (halfPoints < 0)
        p += "\\dn" + QByteArray::number(-halfPoints);
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        p += "\\super";
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        p += "\\sub";
    // Ends the last control word. Without the blank, text starting with a digit would be read as
    // part of its number.
    p += ' ';
    return p;
}

void Writer::writeParagraphStart(const QTextBlock& block)
{
    const QTextBlockFormat bf = block.blockFormat();
    body_ += "\\pard";
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        body_ += "\\qc";
    else if (a & Qt::AlignRight)
        body_ += "\\qr";
    else if (a & Qt::AlignJustify)
        body_ += "\\qj";
    QTextList* list = block.textList();
    int li = bf.intProperty(prop::LeftIndentTwips);
    int fi = bf.intProperty(prop::FirstIndentTwips);
    // One stored indent, left or first-line, is enough to keep the paragraph's own values. With
    // neither, a list at indent 2 gets \li720\fi-360.
    if (list && !bf.hasProperty(prop::LeftIndentTwips) && !bf.hasProperty(prop::FirstIndentTwips)) {
        // A list paragraph made here: the hanging indent word processors show.
        li = 360 * list->format().indent();
        fi = -360;
    }
    const auto twips = [&](const char* word, int value) {
        // Zero is left out because \pard has just reset these values.
        if (value != 0)
            body_ += word + QByteArray::number(value);
    };
    twips("\\fi", fi);
    twips("\\li", li);
    twips("\\ri", bf.intProperty(prop::RightIndentTwips));
    twips("\\sb", bf.intProperty(prop::SpaceBeforeTwips));
    twips("\\sa", bf.intProperty(prop::SpaceAfterTwips));
    if (!list) {
        // Breaks the nesting: a new list after this paragraph starts a group of its own instead of
        // joining the earlier one.
        openGroup_ = -1;
    } else {
        // Qt counts list indents from 1 and RTF levels from 0: indent 1 is level 0, and anything
        // beyond 9 stays at level 8.
        const int level = qBound(0, list->format().indent() - 1, kListLevels - 1);
        // The lookup reads openGroup_ as the previous paragraph left it, so it must come before
        // the assignment below.
        const int group = listGroupOf(list, level);
        openGroup_ = group;
        body_ += "\\ls" + QByteArray::number(group + 1);
        if (level > 0)
            body_ += "\\ilvl" + QByteArray::number(level);
        // The number as text, for readers without list tables.
        if (isBulletStyle(list->format().style())) {
            body_ += "{\\listtext\\f" + QByteArray::number(fontOf(QStringLiteral("Symbol"))) +
                     "\\'b7\\tab}";
        } else {
            body_ += "{\\listtext\\f" + QByteArray::number(fontOf(doc_.defaultFont().family())) + ' ';
            appendEscaped(body_, list->itemText(block));
            body_ += "\\tab}";
        }
    }
    // What follows starts with a control word or a group: no delimiter, a
    // blank after a closing brace would be text.
    lastProps_.clear();
}

// Writes the properties only when they differ from the last ones in this paragraph. Empty text
// still writes them, which write() uses for empty paragraphs.
void Writer::writeText(const QTextCharFormat& f, QStringView text)
{
    const QByteArray props = charProps(f);
    if (props != lastProps_) {
        body_ += props;
        lastProps_ = props;
    }
    appendEscaped(body_, text);
}

void Writer::writePicture(const QTextImageFormat& f)
{
    // Stored JPEG and PNG bytes, known by their signatures, go out unchanged and lose nothing to
    // re-encoding. Other data, or none, is replaced by the decoded image saved as PNG.
    QByteArray data = f.property(prop::PictureBytes).toByteArray();
    const QImage image = pictureImage(doc_, f);
    if (image.isNull() && data.isEmpty())
        return;
    QByteArray kind = "\\pngblip";
    if (data.startsWith("\xFF\xD8"))
        kind = "\\jpegblip";
    else if (!data.startsWith("\x89PNG")) {
        data.clear();
        QBuffer buf(&data);
        buf.open(QIODevice::WriteOnly);
        // Nothing of the picture has reached the body yet, so a failed save leaves no half-open
        // group behind.
        if (!image.save(&buf, "PNG"))
            return;
    }
    int wTw = f.intProperty(prop::PictureWidthTwips);
    int hTw = f.intProperty(prop::PictureHeightTwips);
    if (wTw <= 0)
        wTw = static_cast<int>(basic::roundHalfEven(f.width() * kTwipsPerDocPixel));
    if (hTw <= 0)
        hTw = static_cast<int>(basic::roundHalfEven(f.height() * kTwipsPerDocPixel));
    body_ += "{\\pict" + kind + "\\picw" + QByteArray::number(image.width()) + "\\pich" +
             QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(wTw) +
             "\\pichgoal" + QByteArray::number(hTw) + "\r\n";
    // Two hex digits per byte plus a two-byte line break per 64 bytes, which is size / 32. For
    // 6400 bytes that is 12800 + 200, and 8 to spare.
    body_.reserve(body_.size() + data.size() * 2 + data.size() / 32 + 8);
    for (qsizetype i = 0; i < data.size(); ++i) {
        appendHexByte(body_, static_cast<unsigned char>(data[i]));
        if (i % 64 == 63)
            body_ += "\r\n";
    }
    body_ += "}";
}

QByteArray Writer::write(int from, int to)
{
    // The character count includes the final paragraph separator: a document holding "abc" counts
    // 4, and its last position is 3.
    const int docEnd = qMax(0, doc_.characterCount() - 1);
    // A negative end means the whole rest of the document. The start is then held within 0 and the
    // end, so a start past the end gives an empty range.
    if (to < 0 || to > docEnd)
        to = docEnd;
    from = qBound(0, from, to);
    body_.reserve(doc_.characterCount() * 2 + 256);
    QTextBlock block = doc_.findBlock(from);
    while (block.isValid()) {
        const int bStart = block.position();
        // A block that begins exactly at the end position is still written, as a paragraph without
        // text.
        if (bStart > to)
            break;
        writeParagraphStart(block);
        // An empty paragraph keeps its font, and so its height.
        if (block.length() == 1)
            writeText(block.charFormat(), QStringView());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int fs = frag.position();
            const int fe = fs + frag.length();
            // Clips the fragment to the range. For a fragment at 10 to 15 and a range of 12 to 14,
            // the text taken is two characters from offset 2.
            const int s = qMax(fs, from);
            const int e = qMin(fe, to);
            if (s >= e)
                continue;
            const QTextCharFormat cf = frag.charFormat();
            if (cf.isImageFormat()) {
                const QString t = frag.text();
                // Equal images side by side can share one fragment, with one replacement character
                // each, so a picture is written per character.
                for (int i = s - fs; i < e - fs; ++i)
                    if (t.at(i) == QChar::ObjectReplacementCharacter)
                        writePicture(cf.toImageFormat());
                continue;
            }
            // The view points into a temporary string that lives until the call returns; storing
            // the view would leave it dangling.
            writeText(cf, QStringView(frag.text()).mid(s - fs, e - s));
        }
        body_ += "\\par\r\n";
        block = block.next();
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1";
    const QByteArray lists = listTables(); // before the font table: it names the bullet font
    // A range without any text or list registers no font, yet \deff0 needs entry 0 to exist.
    if (fonts_.isEmpty())
        fontOf(doc_.defaultFont().family());
    out += "{\\fonttbl";
    for (int i = 0; i < fonts_.size(); ++i) {
        const bool symbol = fonts_[i] == QLatin1String("Symbol");
        // Symbol is declared with the symbol character set, so that byte b7 selects its bullet
        // rather than a Latin character.
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" + (symbol ? "2 " : "0 ");
        appendEscaped(out, fonts_[i]);
        out += ";}";
    }
    out += "}\r\n";
    if (!colors_.isEmpty()) {
        // The lone semicolon is the empty entry 0, the automatic colour, which makes the first
        // registered colour number 1.
        out += "{\\colortbl ;";
        for (QRgb c : colors_)
            out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) +
                   "\\blue" + QByteArray::number(qBlue(c)) + ';';
        out += "}\r\n";
    }
    out += lists;
    out += body_;
    out += "}\r\n";
    return out;
}

} // namespace

// Each call uses a fresh Writer, so numbering starts anew; the document is held by reference for
// the length of the call.
QByteArray writeRtf(const QTextDocument& doc, int from, int to)
{
    return Writer(doc).write(from, to);
}

} // namespace orv::richtext
