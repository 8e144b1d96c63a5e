// RTF reading and writing through the box: round trips of small documents,
// documents in the styles word processors write, code pages, and damaged or
// hostile input.

#include "richtext_support.h"

#include "richtext/rtf_reader.h"
#include "richtext/rtf_writer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QTextBlock>
#include <QTextList>

using namespace rtftest;
using orv::richtext::RichTextBox;

namespace {

// Four different colours, so swapped rows, columns or colour channels change the result.
QByteArray twoByTwoPng()
{
    QImage img(2, 2, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(0, 255, 0));
    img.setPixel(0, 1, qRgb(0, 0, 255));
    img.setPixel(1, 1, qRgb(255, 255, 255));
    return pngBytes(img);
}

// Writes the codes 1 to 255 as hex escapes, padded to two digits: 1 becomes \'01. Zero is left
// out.
QByteArray everyCode()
{
    QByteArray s = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\\f0\\fs20 ";
    for (int c = 1; c <= 0xFF; ++c)
        s += "\\'" + QByteArray::number(c, 16).rightJustified(2, '0');
    return s + "\\par}";
}

// The text expected for those bytes. An escaped line feed or carriage return counts as a paragraph
// break by itself, so the two codes give two breaks; the other codes follow code page 1252.
QString everyCodeText()
{
    QString t;
    for (int c = 1; c <= 0xFF; ++c) {
        if (c == 0x0A || c == 0x0D)
            t += QStringLiteral("\r\n");
        else
            t += orv::richtext::cp1252Char(static_cast<unsigned char>(c));
    }
    return t;
}

// Saved RTF has to be 7-bit. The cast is needed because plain char may be signed, and then no
// value would reach 0x80.
bool pureAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// One document with what its load must give. The same text is expected again after saving and
// reloading.
struct RoundTrip {
    const char* name;
    QByteArray rtf;
    QString text;
    // Matched as a part of the dump, so a case can name one run or the start of a paragraph line
    // and leave the rest open.
    QString mustShow; // a piece of the first load's dump: the formatting was read
};

// GoogleTest finds this overload by the argument's type and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTripTest, LoadSaveLoadKeepsRunsParagraphsPicturesAndText)
{
    const RoundTrip& c = GetParam();
    RichTextBox first;
    ASSERT_TRUE(loadBytes(first, c.rtf));
    EXPECT_EQ(first.Text(), c.text);
    // The first load is the reference. Matching it against a known piece matters, since a reader
    // that dropped all formatting would still give two equal dumps.
    const QString dump1 = dump(*first.document());
    EXPECT_TRUE(dump1.contains(c.mustShow)) << dump1.toStdString();

    // Empty bytes are how a failed save shows, so this is asserted before anything is read back.
    const QByteArray saved = saveBytes(first);
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_TRUE(pureAscii(saved));
    EXPECT_TRUE(saved.startsWith("{\\rtf1"));

    // A new box, so nothing in the second result can be left over from the first.
    RichTextBox second;
    ASSERT_TRUE(loadBytes(second, saved));
    EXPECT_EQ(second.Text(), c.text);
    EXPECT_EQ(dump(*second.document()), dump1) << saved.toStdString();
    // Saving again gives the same file: nothing drifts from one save to the next.
    EXPECT_EQ(saveBytes(second), saved);
}

// The second font names no character set on purpose of the cases below: runs in it must still get
// their font name.
const QByteArray kFonts = "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fmodern Courier New;}"
                          "{\\f2\\froman\\fcharset0 Times New Roman;}}";

INSTANTIATE_TEST_SUITE_P(
    Documents, RoundTripTest,
    ::testing::Values(
        RoundTrip{"BoldRuns", "{\\rtf1\\ansi" + kFonts + "\\f0\\fs20 a {\\b bold} b \\b more\\b0  end\\par}",
                  "a bold b more end", "[bold|Arial|10|b|auto|0|0]"},
        RoundTrip{"MixedFonts", "{\\rtf1\\ansi" + kFonts + "\\f0 one \\f1 two \\f2\\i three\\par}",
                  "one two three", "[three|Times New Roman|12|i|auto|0|0]"},
        RoundTrip{"Colours",
                  "{\\rtf1\\ansi" + kFonts + "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
                  "\\f0 plain \\cf1 red \\cf2 green\\cf0  auto\\par}",
                  "plain red green auto", "[green|Arial|12||#008000|0|0]"},
        RoundTrip{"Highlight",
                  "{\\rtf1\\ansi" + kFonts + "{\\colortbl;\\red255\\green255\\blue0;\\red0\\green0\\blue255;}"
                  "\\f0 a {\\highlight1 marked} b {\\cf2\\highlight1 both}\\par}",
                  "a marked b both", "[both|Arial|12||#0000ff on #ffff00|0|0]"},
        RoundTrip{"TenAndAHalfPoints", "{\\rtf1\\ansi" + kFonts + "\\f0\\fs21 small\\fs48 big\\par}",
                  "smallbig", "[small|Arial|10.5||auto|0|0]"},
        RoundTrip{"RaisedAndLowered",
                  "{\\rtf1\\ansi" + kFonts + "\\f0 x{\\up4 2} y{\\dn4 i} z\\par}",
                  "x2 yi z", "[2|Arial|12||auto|40|0][ y|Arial|12||auto|0|0][i|Arial|12||auto|-40|0]"},
        RoundTrip{"BulletBetweenPlain",
                  "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f3\\fnil\\fcharset2 Symbol;}}\\f0 before\\par"
                  "\\pard{\\pntext\\f3\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf3\\pnindent0{\\pntxtb\\'b7}}"
                  "\\fi-360\\li720 bullet\\par\\pard after\\par}",
                  "before\r\nbullet\r\nafter", "P a1 l-1 li720 fi-360 ri0 |[bullet"},
        RoundTrip{"CentredAndRight",
                  "{\\rtf1\\ansi" + kFonts + "\\f0\\qc centred\\par\\pard\\qr right\\par\\pard left\\par}",
                  "centred\r\nright\r\nleft", "P a4 l0 li0 fi0 ri0 |[centred"},
        RoundTrip{"TwoByTwoPng",
                  "{\\rtf1\\ansi" + kFonts + "\\f0 ab{\\pict\\pngblip\\picw2\\pich2\\picwgoal300\\pichgoal450 " +
                      hex(twoByTwoPng()) + "}cd\\par}",
                  "abcd", "[pic 2x2 300x450tw"},
        RoundTrip{"EveryCode", everyCode(), everyCodeText(), "[\x01"},
        RoundTrip{"EmptyParagraphsKeepTheirFont",
                  "{\\rtf1\\ansi" + kFonts + "\\f1\\fs40 big\\par\\par\\f0\\fs16\\par small\\par}",
                  "big\r\n\r\n\r\nsmall", "(empty|Arial|8)"}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

TEST(RtfPictures, OriginalPngAndJpegBytesAreWrittenBackUnchanged)
{
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    QByteArray jpeg;
    {
        // The inner block ends the buffer's life before the bytes it wrote are used.
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPEG");
    }
    const QByteArray png = twoByTwoPng();
    // The same checks run for both formats: the control word read must be the one written,
    // followed by the very same bytes.
    for (const auto& [word, bytes] : {std::pair{QByteArray("\\pngblip"), png}, std::pair{QByteArray("\\jpegblip"), jpeg}}) {
        RichTextBox box;
        ASSERT_TRUE(loadBytes(box, "{\\rtf1 {\\pict" + word + " " + hex(bytes) + "}\\par}"));
        const QByteArray saved = saveBytes(box);
        EXPECT_TRUE(saved.contains(word));
        // Spaces and line breaks are taken out first, because the writer may wrap the digits. The
        // first 200 digits, or 100 bytes, are enough to find the picture.
        EXPECT_TRUE(saved.simplified().replace(' ', "").contains(hex(bytes).left(200)));
        // Cuts out the digits alone: from the last size word to the end of its line, then up to
        // the closing brace. This relies on the writer putting \pichgoal last and the data on new
        // lines; a change of that layout needs a change here.
        QByteArray body = saved.mid(saved.indexOf("\\pichgoal"));
        body = body.mid(body.indexOf('\n') + 1);
        body = body.left(body.indexOf('}'));
        body.replace("\r\n", "");
        // Compares the whole picture, where the search above looked at its beginning only. JPEG is
        // the telling case, since encoding it anew would alter the bytes.
        EXPECT_EQ(QByteArray::fromHex(body), bytes);
    }
}

TEST(RtfPictures, DeviceBitmapsAndDibsAreRead)
{
    // A 2 x 2 24-bit device bitmap, rows top-down and padded to words.
    const QByteArray ddb = QByteArray::fromHex("0000ff00ff000000" "ff0000ffffff0000");
    // Pixels are stored blue first: 0000ff is red and 00ff00 is green. Two pixels take 6 bytes,
    // and two zero bytes pad the row to the 8 that \wbmwidthbytes states.
    RichTextBox box;
    ASSERT_TRUE(loadBytes(box, "{\\rtf1 {\\pict\\wbitmap0\\picw2\\pich2\\wbmbitspixel24\\wbmplanes1"
                               "\\wbmwidthbytes8 " + hex(ddb) + "}\\par}"));
    const QList<orv::richtext::PictureResource> pics = orv::richtext::pictureResources(*box.document());
    ASSERT_EQ(pics.size(), 1);
    // The corners tell the mistakes apart: red at the origin rules out swapped channels and
    // flipped rows, and white at 1, 1 shows that the second row starts after the padding.
    EXPECT_EQ(pics[0].second.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(pics[0].second.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(pics[0].second.pixel(1, 1), qRgb(255, 255, 255));

    // The same picture as a device-independent bitmap: header, bottom-up rows.
    QByteArray dib = QByteArray::fromHex("28000000" "02000000" "02000000" "0100" "1800"
                                         "00000000" "00000000" "00000000" "00000000" "00000000" "00000000");
    // The rows come in reverse, blue and white first, because a positive height in the header
    // means bottom-up. The header is 40 bytes long (28 hex) and has no file header before it.
    dib += QByteArray::fromHex("ff0000ffffff0000") + QByteArray::fromHex("0000ff00ff000000");
    RichTextBox box2;
    ASSERT_TRUE(loadBytes(box2, "{\\rtf1 {\\pict\\dibitmap0\\picw2\\pich2 " + hex(dib) + "}\\par}"));
    const auto pics2 = orv::richtext::pictureResources(*box2.document());
    ASSERT_EQ(pics2.size(), 1);
    // Red at the top left proves the rows were turned over; read in file order this pixel would be
    // blue.
    EXPECT_EQ(pics2[0].second.pixel(0, 0), qRgb(255, 0, 0));
}

// A plain metafile as RTF carries it (no placeable header): a red box on
// a 100 x 50 window, drawn without a pen.
QByteArray plainWmf()
{
    // The records are built first, because the header has to state the total size.
    QByteArray body;
    // Metafile values are little-endian 16-bit words, so the low byte goes first.
    const auto put16 = [](QByteArray& b, int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    // A record starts with its size in words, counting its own three: two for the size and one for
    // the function. SetWindowOrg with two parameters is therefore 5 words long.
    const auto record = [&](int function, std::initializer_list<int> params) {
        const int words = 3 + int(params.size());
        put16(body, words);
        put16(body, 0);
        put16(body, function);
        for (int p : params)
            put16(body, p);
    };
    // Parameters are stored in reverse of the drawing call's order, so the window extent is given
    // as height 50, then width 100.
    record(0x0103, {8});                 // SetMapMode anisotropic
    record(0x020B, {0, 0});              // SetWindowOrg
    record(0x020C, {50, 100});           // SetWindowExt
    // The brush colour is split into two words, and 0x00FF in the low one is full red. Created
    // objects take the lowest free slot: the brush gets 0 and the pen gets 1, which are the
    // numbers selected below.
    record(0x02FC, {0, 0x00FF, 0, 0});   // CreateBrushIndirect solid red
    record(0x012D, {0});                 // SelectObject
    // Pen style 5 draws no outline, so the box is nothing but the red fill.
    record(0x02FA, {5, 0, 0, 0, 0});     // CreatePenIndirect null
    record(0x012D, {1});                 // SelectObject
    // Bottom, right, top, left: the rectangle fills the whole window.
    record(0x041B, {50, 100, 0, 0});     // Rectangle
    record(0x0000, {});                  // end
    QByteArray header;
    put16(header, 1);
    put16(header, 9);
    put16(header, 0x0300);
    // The size covers the 18 header bytes as well. The records come to 47 words, so the total is
    // (18 + 94) / 2 = 56, stored as a low and a high word.
    const int words = (18 + int(body.size())) / 2;
    put16(header, words & 0xFFFF);
    put16(header, words >> 16);
    put16(header, 2);
    put16(header, 6);
    put16(header, 0);
    put16(header, 0);
    return header + body;
}

// The goal size is in twips and \picw and \pich are in hundredths of a millimetre: 1500 twips are
// 1500 / 1440 * 2540, about 2646. The two pairs describe one size, and the dump must show the
// goal.
TEST(RtfPictures, MetafilesAreDrawnAndSavedAsPng)
{
    RichTextBox box;
    ASSERT_TRUE(loadBytes(box, "{\\rtf1 a{\\pict\\wmetafile8\\picw2646\\pich1323\\picwgoal1500\\pichgoal750 " +
                                   hex(plainWmf()) + "}b\\par}"));
    EXPECT_EQ(box.Text(), QStringLiteral("ab"));
    const auto pics = orv::richtext::pictureResources(*box.document());
    ASSERT_EQ(pics.size(), 1);
    // The format with alpha is needed because undrawn parts may be transparent, and those must not
    // count as red.
    const QImage img = pics[0].second.convertToFormat(QImage::Format_ARGB32);
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 60 && qAlpha(img.pixel(x, y)) > 200)
                ++red;
    // Loose limits on purpose: blended edge pixels may miss the colour test, but a box drawn at
    // the wrong scale or not at all would cover too little.
    EXPECT_GT(red, img.width() * img.height() / 2);
    const QString d = dump(*box.document());
    EXPECT_TRUE(d.contains("1500x750tw")) << d.toStdString();
    const QByteArray saved = saveBytes(box);
    // The metafile is not written back; its drawn image is saved as PNG instead.
    EXPECT_TRUE(saved.contains("\\pngblip"));
    EXPECT_FALSE(saved.contains("\\wmetafile"));
}

TEST(RtfPictures, ObjectsShowOnlyTheirResultPicture)
{
    // Three pictures are present: the object's result, the preferred form of a second picture, and
    // the older fallback for that same one. The fallback must be dropped or the picture would
    // appear twice, which leaves two. The object's class and data must not turn into text.
    const QByteArray rtf = "{\\rtf1 a{\\object\\objemb{\\*\\objclass Package}{\\*\\objdata 0105000002000000"
                           "}{\\result {\\pict\\pngblip " + hex(twoByTwoPng()) + "}}}b"
                           "{\\*\\shppict{\\pict\\pngblip " + hex(twoByTwoPng()) + "}}"
                           "{\\nonshppict{\\pict\\wmetafile8 0100090000}}c\\par}";
    RichTextBox box;
    ASSERT_TRUE(loadBytes(box, rtf));
    EXPECT_EQ(box.Text(), QStringLiteral("abc"));
    EXPECT_EQ(orv::richtext::pictureResources(*box.document()).size(), 2);
    // Counts the placeholders as well as the letters, so it also proves that both pictures sit in
    // the text.
    EXPECT_EQ(box.document()->characterCount(), 6); // a, picture, b, picture, c, end
}

TEST(RtfWordProcessors, WordDocumentOpensWithTextAndFormatting)
{
    RichTextBox box;
    ASSERT_TRUE(loadBytes(box, fixture(QStringLiteral("word_style.rtf"))));
    // The last line mixes scripts and ends in a character outside the 16-bit range, which takes a
    // surrogate pair in the string.
    EXPECT_EQ(box.Text(), QString::fromUtf8("Plain start, bold, wavy red.\r\n"
                                            "Centred ten and a half link text\r\n"
                                            "First bullet\r\nSecond bullet\r\nNumbered\r\n"
                                            "Привет right H2O x2 € \U0001F600"));
    const QString d = dump(*box.document());
    EXPECT_TRUE(d.contains("[bold|Calibri|11|b|auto|0|0]")) << d.toStdString();
    // The kind of underline is not part of the dump, so a wavy one shows as a plain "u".
    EXPECT_TRUE(d.contains("[wavy red|Calibri|11|u|#ff0000|0|0]")) << d.toStdString();
    EXPECT_TRUE(d.contains("P a4 l0 li0 fi0 ri0 |[Centred ten and a half |Calibri|10.5|")) << d.toStdString();
    EXPECT_TRUE(d.contains("[link text|Calibri|11|u|#0000ff|0|0]")) << d.toStdString();
    EXPECT_TRUE(d.contains("l-1 li720 fi-360 ri0 |[First bullet")) << d.toStdString();
    EXPECT_TRUE(d.contains("l-1 li720 fi-360 ri0 |[Second bullet")) << d.toStdString();
    EXPECT_TRUE(d.contains("l-4 li720 fi-360 ri0 |[Numbered")) << d.toStdString();
    EXPECT_TRUE(d.contains(QString::fromUtf8("P a2 l0 li0 fi0 ri0 |[Привет|Calibri Cyr|11"))) << d.toStdString();
    // The last number is Qt's vertical alignment, where 2 is subscript. The offset before it stays
    // 0, unlike text lowered with \dn, which gets a twips offset and normal alignment.
    EXPECT_TRUE(d.contains("[2|Calibri|11||auto|0|2]")) << d.toStdString(); // subscript
    // Text that belongs to fields, styles, document details or embedded data must stay out of the
    // body. A question mark would point to a Unicode fallback that was read as text.
    for (const char* hidden : {"HYPERLINK", "Normal", "Sample", "Someone", "504b03", "?"})
        EXPECT_FALSE(box.Text().contains(QLatin1String(hidden))) << hidden;

    // What we write opens again the same, with only the fonts in use.
    const QByteArray saved = saveBytes(box);
    EXPECT_TRUE(pureAscii(saved));
    // A font named in the source but used by no run must not reach the saved font table.
    EXPECT_FALSE(saved.contains("Times New Roman"));
    EXPECT_TRUE(saved.contains("Calibri Cyr;"));
    RichTextBox again;
    ASSERT_TRUE(loadBytes(again, saved));
    EXPECT_EQ(again.Text(), box.Text());
    // Compared with the dump of the fixture itself, so the save has to keep all the formatting
    // checked above.
    EXPECT_EQ(dump(*again.document()), d);
}

TEST(RtfWordProcessors, RichEditDocumentWithOlderBulletsOpens)
{
    RichTextBox box;
    ASSERT_TRUE(loadBytes(box, fixture(QStringLiteral("wordpad_style.rtf"))));
    // The bullets are expected as list formatting alone; a bullet sign in this text would mean
    // that the older fallback text was read.
    EXPECT_EQ(box.Text(), QStringLiteral("Before the list\r\nitem one\r\nitem two\r\nMono centred\r\n"
                                         "slanted right\r\nxupydown gone"));
    const QString d = dump(*box.document());
    // Each item has two runs, so these checks also show that formatting inside an item does not
    // end its list.
    EXPECT_TRUE(d.contains("P a1 l-1 li720 fi-360 ri0 |[item |Calibri|11||auto|0|0][one|Calibri|11|b|")) << d.toStdString();
    EXPECT_TRUE(d.contains("P a1 l-1 li720 fi-360 ri0 |[item |Calibri|11||auto|0|0][two|Calibri|11||#00b050")) << d.toStdString();
    EXPECT_TRUE(d.contains("P a4 l0 li0 fi0 ri0 |[Mono centred|Courier New|10|")) << d.toStdString();
    EXPECT_TRUE(d.contains("P a2 l0 li0 fi0 ri0 |[slanted right|Courier New|10|i|")) << d.toStdString();
    EXPECT_TRUE(d.contains("[up|Courier New|10||auto|40|0]")) << d.toStdString();
    EXPECT_TRUE(d.contains("[down|Courier New|10||auto|-40|0]")) << d.toStdString();
    EXPECT_TRUE(d.contains("[gone|Courier New|10|s|auto|0|0]")) << d.toStdString();
    // Both bullets belong to one list: no bullet text was read in between.
    const QTextBlock b1 = box.document()->findBlockByNumber(1);
    const QTextBlock b2 = box.document()->findBlockByNumber(2);
    // Asserted first, because two missing lists would compare as equal and let the next check
    // pass.
    ASSERT_TRUE(b1.textList());
    EXPECT_EQ(b1.textList(), b2.textList());
}

TEST(RtfWordProcessors, WriterDocumentWithListTableOpens)
{
    RichTextBox box;
    ASSERT_TRUE(loadBytes(box, fixture(QStringLiteral("writer_style.rtf"))));
    // The final characters need a double-byte code page or Unicode escapes, so they test more than
    // the single-byte path.
    EXPECT_EQ(box.Text(), QString::fromUtf8("Writer text with bold and red\r\nListed\r\nArial centred あい"));
    const QString d = dump(*box.document());
    EXPECT_TRUE(d.contains("[bold|Liberation Serif|12|b|")) << d.toStdString();
    EXPECT_TRUE(d.contains("[red|Liberation Serif|12||#cc0000")) << d.toStdString();
    EXPECT_TRUE(d.contains("l-1 li720 fi-360 ri0 |[Listed")) << d.toStdString();
    EXPECT_TRUE(d.contains(QString::fromUtf8("[あい|Arial|10|i|"))) << d.toStdString();
}

// Each paragraph's text with its list level (0: no list, 1: outermost).
QList<QPair<QString, int>> listLevels(const QTextDocument& doc)
{
    // Empty paragraphs are left out to match the list read from the converted file, which skips
    // them too. Qt counts indents from 1 for the outermost level, so 0 is free for plain
    // paragraphs.
    QList<QPair<QString, int>> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (!b.text().isEmpty())
            out.append({b.text(), b.textList() ? b.textList()->format().indent() : 0});
    return out;
}

// The same as LibreOffice reads an RTF file: converted to flat ODF XML.
QList<QPair<QString, int>> writerListLevels(const QByteArray& rtf, QString* problem)
{
    QTemporaryDir dir;
    const QString in = writeTemp(dir, QStringLiteral("doc.rtf"), rtf);
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // A profile of its own inside the temporary directory keeps the run apart from the user's
    // settings and from an instance that is already open.
    p.start(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("fodt"),
             QStringLiteral("--outdir"), dir.path(), in});
    // Waits up to 90 seconds, as a first start with an empty profile is slow. A timeout and a
    // failing exit code are reported alike through the caller's string.
    if (!p.waitForFinished(90000) || p.exitCode() != 0) {
        *problem = QStringLiteral("soffice failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        // Matters after a timeout, when the program is still running and using the directory about
        // to be removed.
        p.kill();
        return {};
    }
    QFile f(dir.filePath(QStringLiteral("doc.fodt")));
    if (!f.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("no converted file");
        return {};
    }
    QList<QPair<QString, int>> out;
    QXmlStreamReader xml(&f);
    // The number of list elements open at this point. ODF nests a list inside an item of the outer
    // one, so this depth equals the level from Qt's indents.
    int depth = 0;
    bool inBody = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // Names are compared without their prefix. Waiting for the body element keeps list and
        // paragraph elements in the styles before it from being counted.
        if (xml.isStartElement() && xml.name() == QLatin1String("text"))
            inBody = true;
        if (!inBody)
            continue;
        if (xml.isStartElement() && xml.name() == QLatin1String("list"))
            ++depth;
        else if (xml.isEndElement() && xml.name() == QLatin1String("list"))
            --depth;
        else if (xml.isStartElement() && (xml.name() == QLatin1String("p") || xml.name() == QLatin1String("h"))) {
            // Includes the text of child elements, since formatted words sit in spans. The call
            // consumes everything up to the paragraph's end tag, so the loop goes on after it.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!text.isEmpty())
                out.append({text, depth});
        }
    }
    return out;
}

TEST(RtfLists, NestedLevelsWrittenByWriterSurviveOurSave)
{
    // "three" returns to level 1 after the nested items, and "end" has left the list.
    const QList<QPair<QString, int>> expected = {
        {"one", 1}, {"two", 1}, {"two-a", 2}, {"two-b", 2}, {"three", 1}, {"end", 0}};
    RichTextBox box;
    ASSERT_TRUE(loadBytes(box, fixture(QStringLiteral("writer_nested_list.rtf"))));
    ASSERT_EQ(listLevels(*box.document()), expected);
    const QTextDocument& doc = *box.document();
    // The nested items must not split the outer list, or its numbering would start again at
    // "three".
    EXPECT_EQ(doc.findBlockByNumber(0).textList(), doc.findBlockByNumber(4).textList());

    const QByteArray saved = saveBytes(box);
    // The level follows the list number, and the fallback text for readers without list tables
    // comes after both.
    EXPECT_TRUE(saved.contains("\\ls1\\ilvl1{\\listtext")) << saved.toStdString();
    RichTextBox again;
    ASSERT_TRUE(loadBytes(again, saved));
    EXPECT_EQ(listLevels(*again.document()), expected);
    EXPECT_EQ(dump(*again.document()), dump(doc));

    // Placed after the checks of our own reader, so those have run even where the program is
    // missing and the test is reported as skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QString problem;
    EXPECT_EQ(writerListLevels(saved, &problem), expected) << problem.toStdString();
}

TEST(RtfLists, EachLevelKeepsItsNumberFormat)
{
    // The table defines three levels: bullet (23), lower-case letters (4) and upper-case Roman
    // (1). The override ties \ls3 in the text to list 7. Paragraphs b and c give the level before
    // and after the list number, and both orders must work. Level 5 is not defined in the table,
    // so e must fall back to a disc at its own depth.
    const QByteArray rtf =
        "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\'b7;}}"
        "{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01.;}}{\\listlevel\\levelnfc1}\\listid7}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls3}}"
        "\\pard\\ls3 a\\par\\pard\\ilvl1\\ls3 b\\par\\pard\\ls3\\ilvl1 c\\par\\pard\\ls3\\ilvl2 d\\par"
        "\\pard\\ls3\\ilvl5 e\\par\\pard\\ls3 f\\par}";
    RichTextBox box;
    ASSERT_TRUE(loadBytes(box, rtf));
    // A pair of zeros stands for no list, which can't be mistaken for a real one, as Qt's styles
    // are negative and its indents start at 1.
    const auto styleOf = [](const QTextDocument& doc, int n) {
        const QTextList* l = doc.findBlockByNumber(n).textList();
        return l ? QPair<int, int>(l->format().style(), l->format().indent()) : QPair<int, int>(0, 0);
    };
    const QPair<int, int> expected[] = {
        {QTextListFormat::ListDisc, 1},       {QTextListFormat::ListLowerAlpha, 2},
        {QTextListFormat::ListLowerAlpha, 2}, {QTextListFormat::ListUpperRoman, 3},
        {QTextListFormat::ListDisc, 6},       {QTextListFormat::ListDisc, 1},
    };
    // Loaded before the loop, so each paragraph is checked in the first document and after a save
    // with the same expectation.
    RichTextBox again;
    ASSERT_TRUE(loadBytes(again, saveBytes(box)));
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(styleOf(*box.document(), n), expected[n]) << n;
        EXPECT_EQ(styleOf(*again.document(), n), expected[n]) << n;
    }
    EXPECT_EQ(box.document()->findBlockByNumber(1).textList(), box.document()->findBlockByNumber(2).textList());
    EXPECT_EQ(again.document()->findBlockByNumber(0).textList(), again.document()->findBlockByNumber(5).textList());
    // Asks Qt for the visible label: c is the second item at its level, so it must be "b." and not
    // begin again at "a.".
    EXPECT_EQ(again.document()->findBlockByNumber(1).textList()->itemText(again.document()->findBlockByNumber(2)),
              QStringLiteral("b."));
}

TEST(RtfLists, ListsOfFarApartNumbersStayApart)
{
    // 1 and 268435457 share their low 28 bits: a 32-bit "ls * 16" key made one list of them.
    RichTextBox box;
    // With 16 keys for each list, 1 gives 16 and 268435457 gives 4294967312, which is 2^32 + 16
    // and wraps to the same 16 in 32 bits. The last paragraph takes the largest list number with
    // the deepest level, 8, which Qt shows as indent 9.
    ASSERT_TRUE(loadBytes(box, "{\\rtf1 \\pard\\ls1 a\\par\\pard\\ls268435457 b\\par\\pard\\ls1 c\\par"
                               "\\pard\\ls2147483647\\ilvl8 d\\par}"));
    const QTextDocument& doc = *box.document();
    // Both lists must exist before they are compared, as a list and a null pointer would also
    // count as different.
    ASSERT_TRUE(doc.findBlockByNumber(0).textList());
    ASSERT_TRUE(doc.findBlockByNumber(1).textList());
    EXPECT_NE(doc.findBlockByNumber(0).textList(), doc.findBlockByNumber(1).textList());
    EXPECT_EQ(doc.findBlockByNumber(0).textList(), doc.findBlockByNumber(2).textList());
    EXPECT_EQ(doc.findBlockByNumber(3).textList()->format().indent(), 9);
    EXPECT_EQ(box.Text(), QStringLiteral("a\r\nb\r\nc\r\nd"));
}

TEST(RtfCodePages, BytesFollowTheDocumentAndFontCodePages)
{
    struct Case { QByteArray rtf; QString text; };
    const Case cases[] = {
        {"{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\par}", QString::fromUtf8("При")},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}\\f0 \\'82\\'a0\\'82\\'a2\\par}", QString::fromUtf8("あい")},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset161 Greek;}}\\f0 \\'e1\\f1 \\'e1\\par}", QString::fromUtf8("áα")},
        {"{\\rtf1\\ansi\\uc2 \\u8364\\'80\\'80x\\uc0\\u8364 y\\par}", QString::fromUtf8("€x€y")},
        {"{\\rtf1\\ansi \\u-4064?\\par}", QString(QChar(0xF020))},
        {"{\\rtf1\\ansi a\\~b\\_c\\-d\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet\\line e\\tab f\\par}",
         QString::fromUtf8("a\u00a0b\u2011c\u00add—–‘’“”•\ve\tf")},
        {"{\\rtf1\\ansi \\{braces\\} and \\\\ backslash\\par}", QStringLiteral("{braces} and \\ backslash")},
        {"{\\rtf1\\mac \\'8e\\par}", QString::fromUtf8("é")},
    };
    for (const Case& c : cases) {
        RichTextBox box;
        ASSERT_TRUE(loadBytes(box, c.rtf));
        EXPECT_EQ(box.Text(), c.text) << c.rtf.toStdString();
        // And back: what the writer makes of it reads as the same text.
        RichTextBox again;
        // The saved form may use other escapes than the source, so the texts are compared and not
        // the bytes.
        const QByteArray saved = saveBytes(box);
        EXPECT_TRUE(pureAscii(saved));
        ASSERT_TRUE(loadBytes(again, saved));
        EXPECT_EQ(again.Text(), c.text) << saved.toStdString();
    }
}

TEST(RtfWriter, AnyTextSurvivesAsAscii)
{
    // Collects what the writer has to escape or turn into control words: braces, backslashes, a
    // tab, letters beyond ASCII, a surrogate pair, a line break within a paragraph and an empty
    // paragraph.
    const QString text = QString::fromUtf8("{x} \\y\\ tab\there €uro ŁÓDŹ 日本 \U0001F600\r\nline\vbreak\r\n\r\nend");
    RichTextBox box;
    box.setText(text);
    const QByteArray saved = saveBytes(box);
    EXPECT_TRUE(pureAscii(saved));
    RichTextBox again;
    ASSERT_TRUE(loadBytes(again, saved));
    EXPECT_EQ(again.Text(), text);
}

// The saved file must not gain a paragraph on its way back: one block before, one block after.
TEST(RtfWriter, EmptyDocumentStaysEmpty)
{
    RichTextBox box;
    const QByteArray saved = saveBytes(box);
    RichTextBox again;
    ASSERT_TRUE(loadBytes(again, saved));
    EXPECT_EQ(again.Text(), QString());
    EXPECT_EQ(again.document()->blockCount(), 1);
}

// Input that other programs could hand over: each case reads what it can,
// or fails cleanly, quickly.
struct BadInput {
    // Also used as the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    QByteArray rtf;
    // Null and empty differ here: an empty string that is not null would be compared and would
    // demand an empty document.
    QString text; // expected Text, or null for "anything"
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, LoadsWhatItCanWithinASecond)
{
    const BadInput& c = GetParam();
    // The time includes writing the temporary file, which is small next to the limit. A reader
    // that goes over the input again for each nested group would exceed it.
    QElapsedTimer timer;
    timer.start();
    RichTextBox box;
    QString error;
    const bool ok = loadBytes(box, c.rtf, &error);
    EXPECT_LT(timer.elapsed(), 1000);
    // Damage is no reason to refuse the file. Every case in this suite starts as RTF and must
    // load, even if some of its content is lost.
    EXPECT_TRUE(ok) << error.toStdString();
    if (!c.text.isNull())
        EXPECT_EQ(box.Text(), c.text);
    // The box stays usable.
    box.setSelStart(0);
    // Inserting at the start shows that the document can still be edited, not just read.
    box.setSelText(QStringLiteral("ok"));
    EXPECT_TRUE(box.Text().startsWith(QStringLiteral("ok")));
}

// Opens the given number of groups inside the document group. The closed form needs one brace more
// than that, for the outer group; the other form ends right after the word with everything open.
QByteArray nested(int depth, bool closed)
{
    QByteArray s = "{\\rtf1 " + QByteArray(depth, '{') + "deep";
    if (closed)
        s += QByteArray(depth, '}') + "}";
    return s;
}

// A \bin count beyond the input takes all that is left, so the "b" after it is lost, while a
// negative count takes nothing. A closing brace for the outermost group ends the document, so "b"
// after "a}}}}" is not read. Of the bad escape \'zz just the marker is dropped, which leaves
// "azzb", and the cut-off \'4 adds nothing. Pictures that can't be decoded leave no trace in the
// text around them. The huge numbers have to load, but their text is left open.
INSTANTIATE_TEST_SUITE_P(
    Hostile, BadInputTest,
    ::testing::Values(
        BadInput{"DeepNesting", nested(100000, true), QStringLiteral("deep")},
        BadInput{"DeepNestingUnclosed", nested(100000, false), QStringLiteral("deep")},
        BadInput{"HugeBinInPicture", "{\\rtf1 a{\\pict\\pngblip\\bin999999999 xyz}b}", QStringLiteral("a")},
        BadInput{"HugeBinInText", "{\\rtf1 a\\bin999999999 b}", QStringLiteral("a")},
        BadInput{"NegativeBin", "{\\rtf1 a{\\pict\\bin-5 }b\\par}", QStringLiteral("ab")},
        BadInput{"TruncatedHex", "{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0a000000", QStringLiteral("a")},
        BadInput{"OddHexDigits", "{\\rtf1 a{\\pict\\pngblip 89504e4zz7q}b}", QStringLiteral("ab")},
        BadInput{"HugeDeclaredBitmap",
                 "{\\rtf1 a{\\pict\\wbitmap0\\picw100000\\pich100000\\wbmbitspixel24\\wbmwidthbytes300000 00ff00ff}b}",
                 QStringLiteral("ab")},
        BadInput{"HugeDeclaredPngSize",
                 "{\\rtf1 a{\\pict\\pngblip\\picw100000\\pich100000\\picwgoal1500000000\\pichgoal1500000000\\picscalex999999 " +
                     hex(twoByTwoPng()) + "}b}",
                 QStringLiteral("ab")},
        BadInput{"LoneBackslash", "{\\rtf1 abc\\", QStringLiteral("abc")},
        BadInput{"UnbalancedClosing", "{\\rtf1 a}}}}b{{{", QStringLiteral("a")},
        BadInput{"UnbalancedOpening", "{\\rtf1 {{{a\\b b", QStringLiteral("ab")},
        BadInput{"BadHexEscapes", "{\\rtf1 a\\'zzb\\'4", QStringLiteral("azzb")},
        BadInput{"HugeNumbers", "{\\rtf1\\fs99999999999999\\up-99999999999\\uc999999999\\u99999999 x\\li-2147483648 y\\par}", QString()},
        BadInput{"LongControlWord", "{\\rtf1 " + QByteArray(100000, 'a').prepend('\\') + " z}", QStringLiteral("z")},
        BadInput{"UnknownFontAndColour", "{\\rtf1 \\f99\\cf42\\ls77 x\\par}", QStringLiteral("x")},
        BadInput{"HugeListNumber", "{\\rtf1 \\ls222222222 x\\par}", QStringLiteral("x")},
        BadInput{"NegativeListNumbers", "{\\rtf1 \\ls-2147483648\\ilvl-9 x\\par\\ilvl99 y\\par}",
                 QStringLiteral("x\r\ny")},
        BadInput{"GarbagePicture", "{\\rtf1 a{\\pict\\emfblip 0102030405}{\\pict\\wmetafile8 ffff}b}", QStringLiteral("ab")}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// Calls the reader directly, without a box or a file. Input without the RTF header must be refused
// with a message and leave the caller's document empty, so the plain words must not end up in it.
TEST(RtfReader, NonRtfBytesFailCleanly)
{
    QTextDocument doc;
    const orv::richtext::RtfReadResult r = orv::richtext::readRtf("plain words", doc);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(doc.isEmpty());
}

} // namespace
