// The rich-text box's members as the editor uses them: positions in the
// plain text, tri-state formatting, selection RTF, page formatting,
// printing, zoom, clipboard pictures, the Insert key and SelChange.

#include "richtext_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QAbstractTextDocumentLayout>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <algorithm>

using namespace rtftest;
using orv::richtext::FormatRange;
using orv::richtext::RichTextBox;
using orv::richtext::Tri;

namespace {

// Gives an RTF picture group, not a whole document: the caller places it inside its own {\rtf1
// ...}. The image is filled with one blue, its PNG bytes are written as hex digits, and w and h
// are in pixels.
QByteArray pictureRtf(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 200));
    return "{\\pict\\pngblip " + hex(pngBytes(img)) + "}";
}

// The start goes first because the length counts from it. Both are positions in Text, where a
// paragraph mark takes two places and a picture none.
void select(RichTextBox& box, int start, int length)
{
    box.setSelStart(start);
    box.setSelLength(length);
}

TEST(BoxPositions, ParagraphsCountTwoAndPicturesNothing)
{
    RichTextBox plain;
    // Here c is at 4 and e at 8, because each CR LF takes two places; the text is 10 long. The
    // pictured box must give the same numbers although its document holds one more character, and
    // the \par that closes its last paragraph adds no empty line.
    plain.setText(QStringLiteral("ab\r\ncd\r\nef"));
    RichTextBox pictured;
    ASSERT_TRUE(loadBytes(pictured, "{\\rtf1 ab" + pictureRtf(4, 4) + "\\par cd\\par ef\\par}"));
    for (RichTextBox* box : {&plain, &pictured}) {
        const QString text = box->Text();
        EXPECT_EQ(text, QStringLiteral("ab\r\ncd\r\nef"));
        select(*box, 8, 2);
        EXPECT_EQ(box->SelText(), QStringLiteral("ef"));
        EXPECT_EQ(box->SelStart(), 8);
        EXPECT_EQ(box->SelLength(), 2);
        // A position found in Text is the right SelStart.
        const int found = text.indexOf(QStringLiteral("cd"));
        select(*box, found, 2);
        EXPECT_EQ(box->SelText(), QStringLiteral("cd"));
        select(*box, 0, text.size());
        EXPECT_EQ(box->SelText(), text);
        EXPECT_EQ(box->SelLength(), text.size());
        // Beyond the end clamps to the end.
        box->setSelStart(1000);
        EXPECT_EQ(box->SelStart(), text.size());
    }
    // The whole-document selection carries the picture.
    select(pictured, 0, pictured.Text().size());
    // The picture has no position of its own, so a selection made by text positions has to take in
    // the object character that lies between b and the paragraph mark.
    EXPECT_TRUE(pictured.SelRTF().contains(QLatin1String("\\pngblip")));
}

TEST(BoxPositions, SelTextReplacesTheSelection)
{
    RichTextBox box;
    box.setText(QStringLiteral("ab\r\ncd\r\nef"));
    select(box, 4, 2);
    // XY takes 4 and 5, the paragraph mark 6 and 7, and Z 8, so the caret ends at 9, behind the
    // inserted text and with nothing selected.
    box.setSelText(QStringLiteral("XY\r\nZ"));
    EXPECT_EQ(box.Text(), QStringLiteral("ab\r\nXY\r\nZ\r\nef"));
    EXPECT_EQ(box.SelLength(), 0);
    EXPECT_EQ(box.SelStart(), 9);
    // Across a paragraph mark.
    select(box, 1, 4);
    EXPECT_EQ(box.SelText(), QStringLiteral("b\r\nX"));
    // Positions 1 to 4 hold b, CR, LF and X. Removing them joins the two paragraphs, and a and Y
    // meet on one line.
    box.setSelText(QString());
    EXPECT_EQ(box.Text(), QStringLiteral("aY\r\nZ\r\nef"));
}

TEST(BoxText, SettingTextDropsFormattingAndPictures)
{
    RichTextBox box;
    ASSERT_TRUE(loadBytes(box, "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\qc\\b\\cf1 bold" + pictureRtf(3, 3) + "\\par}"));
    box.setText(QStringLiteral("plain\r\ntext"));
    EXPECT_EQ(box.Text(), QStringLiteral("plain\r\ntext"));
    select(box, 0, 11);
    EXPECT_EQ(box.SelBold(), Tri::Off);
    EXPECT_EQ(box.SelColor(), std::optional<orv::OleColor>(0));
    EXPECT_EQ(box.SelAlignment(), std::optional<int>(0));
    // Removing the picture's character is not enough; its image must leave the document too.
    EXPECT_TRUE(orv::richtext::pictureResources(*box.document()).isEmpty());
    // The search also hits longer words that begin the same way, such as \blue, so the RTF must be
    // free of a colour table entry as well as of bold.
    EXPECT_FALSE(box.SelRTF().contains(QLatin1String("\\b")));
    // Lone CR and LF and a vertical tab come back in the Text form.
    box.setText(QStringLiteral("a\rb\nc\vd"));
    EXPECT_EQ(box.Text(), QStringLiteral("a\r\nb\r\nc\vd"));
}

TEST(BoxText, SettingTextKeepsEveryCodeAndMakesOneBreakPerSeparator)
{
    // Codes 0..255: only the lone LF (after 9) and the lone CR (before 14)
    // change, each into one CR LF.
    QString all;
    for (int c = 0; c < 256; ++c)
        all += QChar(static_cast<char16_t>(c));
    QString expected = all;
    // The later index is replaced first; doing 10 first would make the string longer and move the
    // CR away from 13. Two codes grow by one character each, which gives 256 + 2 = 258. The range
    // also holds 160, the no-break space, which Qt's own toPlainText turns into an ordinary space.
    expected.replace(13, 1, QStringLiteral("\r\n"));
    expected.replace(10, 1, QStringLiteral("\r\n"));
    RichTextBox box;
    box.setText(all);
    EXPECT_EQ(box.Text(), expected);
    EXPECT_EQ(box.Text().size(), 258);
    EXPECT_EQ(box.Text().at(0), QChar(0));

    struct Case { QString in, out; int paragraphs; };
    // Only CR followed by LF counts as one separator, so LF followed by CR makes two breaks and an
    // empty paragraph between them. A break at the very end opens one more paragraph. A vertical
    // tab is a line break inside a paragraph and leaves the block count at 1. The strings with
    // NULs carry their length, since they would end at the first NUL otherwise.
    const Case cases[] = {
        {QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb"), 2},
        {QStringLiteral("a\rb"), QStringLiteral("a\r\nb"), 2},
        {QStringLiteral("a\nb"), QStringLiteral("a\r\nb"), 2},
        {QStringLiteral("a\n\rb"), QStringLiteral("a\r\n\r\nb"), 3},
        {QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n\r\n"), 3},
        {QString::fromUtf16(u"a\0b\0", 4), QString::fromUtf16(u"a\0b\0", 4), 1},
        {QStringLiteral("a\vb"), QStringLiteral("a\vb"), 1},
    };
    for (const Case& c : cases) {
        box.setText(c.in);
        EXPECT_EQ(box.Text(), c.out) << c.in.toStdString();
        EXPECT_EQ(box.document()->blockCount(), c.paragraphs) << c.in.toStdString();
        // Reading back what was read changes nothing.
        box.setText(box.Text());
        EXPECT_EQ(box.Text(), c.out);
    }
}

TEST(BoxSelRtf, CopiesFormattingAndInsertsOtherTextPlainly)
{
    RichTextBox source;
    ASSERT_TRUE(loadBytes(source, "{\\rtf1 x{\\b bo}ld\\par\\qc next\\par}"));
    select(source, 1, 7); // "bold" CR LF "n"
    // The RTF covers bold "bo", plain "ld", the paragraph mark and the first letter of the centred
    // paragraph, so it carries both a change of format inside a word and a break.
    const QString rtf = source.SelRTF();
    EXPECT_TRUE(rtf.startsWith(QLatin1String("{\\rtf1")));

    RichTextBox target;
    target.setText(QStringLiteral("[]"));
    select(target, 1, 0);
    target.setSelRTF(rtf);
    EXPECT_EQ(target.Text(), QStringLiteral("[bold\r\nn]"));
    select(target, 1, 2);
    EXPECT_EQ(target.SelBold(), Tri::On);
    // The "ld" after the bold part must stay plain: the format is inserted run by run, not taken
    // from the start of the selection for all of it.
    select(target, 3, 2);
    EXPECT_EQ(target.SelBold(), Tri::Off);

    // RTF that went through a Unicode clipboard keeps its characters.
    select(target, 0, 0);
    target.setSelRTF(QString::fromUtf8("{\\rtf1 \\b ж€\\par}"));
    EXPECT_TRUE(target.Text().startsWith(QString::fromUtf8("ж€[bold"))) << target.Text().toStdString();
    select(target, 0, 2);
    EXPECT_EQ(target.SelBold(), Tri::On);
    select(target, 0, 2);
    target.setSelText(QString());

    // Text that is not RTF goes in as it stands.
    select(target, 0, 0);
    // Only text that begins as an RTF document is parsed. This one has braces and a control word
    // but no \rtf header, so they stay visible and \b makes nothing bold.
    target.setSelRTF(QStringLiteral("{\\b not rtf}"));
    EXPECT_TRUE(target.Text().startsWith(QStringLiteral("{\\b not rtf}[bold")));
    select(target, 0, 3);
    EXPECT_EQ(target.SelBold(), Tri::Off);
}

// Pairs a getter with its setter as member pointers, so one test body can run over the four
// character attributes; name appears in the name of the test.
struct CharMember {
    const char* name;
    Tri (RichTextBox::*get)() const;
    void (RichTextBox::*set)(Tri);
};

class CharTriTest : public ::testing::TestWithParam<CharMember> {};

TEST_P(CharTriTest, AllNoneAndPartGiveOnOffAndMixed)
{
    const CharMember m = GetParam();
    RichTextBox box;
    box.setText(QStringLiteral("aaa bbb ccc"));
    select(box, 0, 11);
    EXPECT_EQ((box.*m.get)(), Tri::Off);
    select(box, 4, 3);
    (box.*m.set)(Tri::On);
    EXPECT_EQ((box.*m.get)(), Tri::On);
    select(box, 0, 11);
    EXPECT_EQ((box.*m.get)(), Tri::Mixed);
    // Handing mixed back changes nothing.
    const QString before = dump(*box.document());
    (box.*m.set)(Tri::Mixed);
    EXPECT_EQ(dump(*box.document()), before);
    // Characters 0 to 3 are "aaa" and the space, and the formatted "bbb" starts at 4. An
    // off-by-one in the range would give Mixed here.
    select(box, 0, 4);
    EXPECT_EQ((box.*m.get)(), Tri::Off);
    // Setting On over a mixed range must cover the parts that were off without toggling the part
    // that was already on.
    select(box, 0, 11);
    (box.*m.set)(Tri::On);
    EXPECT_EQ((box.*m.get)(), Tri::On);
    (box.*m.set)(Tri::Off);
    EXPECT_EQ((box.*m.get)(), Tri::Off);
}

INSTANTIATE_TEST_SUITE_P(
    Members, CharTriTest,
    ::testing::Values(CharMember{"Bold", &RichTextBox::SelBold, &RichTextBox::setSelBold},
                      CharMember{"Italic", &RichTextBox::SelItalic, &RichTextBox::setSelItalic},
                      CharMember{"Underline", &RichTextBox::SelUnderline, &RichTextBox::setSelUnderline},
                      CharMember{"StrikeThru", &RichTextBox::SelStrikeThru, &RichTextBox::setSelStrikeThru}),
    [](const ::testing::TestParamInfo<CharMember>& info) { return std::string(info.param.name); });

TEST(BoxTriState, BulletsAndAlignmentOverSeveralParagraphs)
{
    RichTextBox box;
    box.setText(QStringLiteral("one\r\ntwo\r\nthree"));
    // Two characters are selected, but bullets and alignment belong to paragraphs, so all of "one"
    // gets them. The bullet is no character of Text, and the positions below do not move.
    select(box, 0, 2);
    box.setSelBullet(Tri::On);
    box.setSelAlignment(2);
    EXPECT_EQ(box.Text(), QStringLiteral("one\r\ntwo\r\nthree"));

    struct Case { int start, length; Tri bullet; std::optional<int> align; };
    // The second paragraph starts at 5 and the third at 10. Positions 2 to 5 reach from the e of
    // "one" over the paragraph mark to the first t of "two", which is enough to touch both and
    // give a mixed answer.
    const Case cases[] = {
        {0, 3, Tri::On, 2},               // first paragraph
        {5, 8, Tri::Off, 0},              // second and third
        {0, 15, Tri::Mixed, std::nullopt}, // all three
        {2, 4, Tri::Mixed, std::nullopt}, // from the first into the second
        {6, 0, Tri::Off, 0},              // caret in the second
    };
    for (const Case& c : cases) {
        select(box, c.start, c.length);
        EXPECT_EQ(box.SelBullet(), c.bullet) << c.start << "+" << c.length;
        EXPECT_EQ(box.SelAlignment(), c.align) << c.start << "+" << c.length;
    }
    // Mixed handed back changes nothing; a mixed alignment neither.
    select(box, 0, 15);
    const QString before = dump(*box.document());
    box.setSelBullet(Tri::Mixed);
    box.setSelAlignment(std::nullopt);
    // No alignment has this number, so the call is ignored just like the empty value before it.
    box.setSelAlignment(7);
    EXPECT_EQ(dump(*box.document()), before);
    // Bullets for all, then off for all; right alignment for all.
    box.setSelBullet(Tri::On);
    EXPECT_EQ(box.SelBullet(), Tri::On);
    const QByteArray saved = saveBytes(box);
    // Each bulleted paragraph writes its own list reference and list text, so three of them show
    // that the middle and last paragraphs were reached too.
    EXPECT_EQ(saved.count("\\ls1{\\listtext"), 3);
    box.setSelBullet(Tri::Off);
    EXPECT_EQ(box.SelBullet(), Tri::Off);
    box.setSelAlignment(1);
    EXPECT_EQ(box.SelAlignment(), std::optional<int>(1));
    EXPECT_EQ(box.Text(), QStringLiteral("one\r\ntwo\r\nthree"));
}

TEST(BoxTriState, ValuesSetAtTheCaretApplyToTypedText)
{
    RichTextBox box;
    box.show();
    box.setText(QStringLiteral("abc"));
    box.setSelStart(3);
    // Nothing is selected here, so these values cannot change existing text. The caret keeps them
    // for the next typed character, and the getters must report them before anything is typed.
    box.setSelBold(Tri::On);
    box.setSelColor(orv::RGB(255, 0, 0));
    box.setSelCharOffset(40);
    EXPECT_EQ(box.SelBold(), Tri::On);
    QTest::keyClicks(box.editor(), QStringLiteral("X"));
    EXPECT_EQ(box.Text(), QStringLiteral("abcX"));
    select(box, 3, 1);
    EXPECT_EQ(box.SelBold(), Tri::On);
    EXPECT_EQ(box.SelColor(), std::optional<orv::OleColor>(orv::RGB(255, 0, 0)));
    EXPECT_EQ(box.SelCharOffset(), std::optional<int>(40));
    // The old characters keep their format; a value set at the caret must not spread back into the
    // text before it.
    select(box, 0, 3);
    EXPECT_EQ(box.SelBold(), Tri::Off);
    EXPECT_EQ(box.SelCharOffset(), std::optional<int>(0));
}

TEST(BoxTriState, TypingAtTheStartOfALoadedDocumentContinuesItsFormat)
{
    RichTextBox box;
    box.show();
    ASSERT_TRUE(loadBytes(box, "{\\rtf1{\\fonttbl{\\f0 Courier New;}}\\f0\\fs28\\b ab\\par}"));
    // At position 0 there is no character in front to take a format from, so the caret must report
    // the format of the first one after it. \fs28 is in half points, which makes the 14 expected
    // below.
    EXPECT_EQ(box.SelBold(), Tri::On);
    QTest::keyClicks(box.editor(), QStringLiteral("Z"));
    EXPECT_EQ(box.Text(), QStringLiteral("Zab"));
    select(box, 0, 1);
    EXPECT_EQ(box.SelFontName(), std::optional<QString>(QStringLiteral("Courier New")));
    EXPECT_EQ(box.SelFontSize(), std::optional<double>(14));
    EXPECT_EQ(box.SelBold(), Tri::On);
}

TEST(BoxFormatting, ColourFontSizeAndOffsetAreCommonOrMixed)
{
    RichTextBox box;
    // Font sizes in RTF are half points: \fs20 is 10 and \fs21 is 10.5, so a whole number would
    // not be enough for the size. The first run sets no colour and reads as 0.
    ASSERT_TRUE(loadBytes(box, "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red0\\green0\\blue255;}"
                               "\\f0\\fs20 aa\\f1\\fs21\\cf1 bb\\par}"));
    select(box, 0, 2);
    EXPECT_EQ(box.SelFontName(), std::optional<QString>(QStringLiteral("Arial")));
    EXPECT_EQ(box.SelFontSize(), std::optional<double>(10));
    EXPECT_EQ(box.SelColor(), std::optional<orv::OleColor>(0));
    select(box, 2, 2);
    EXPECT_EQ(box.SelFontName(), std::optional<QString>(QStringLiteral("Courier New")));
    EXPECT_EQ(box.SelFontSize(), std::optional<double>(10.5));
    EXPECT_EQ(box.SelColor(), std::optional<orv::OleColor>(orv::RGB(0, 0, 255)));
    select(box, 0, 4);
    // A selection whose parts differ has no common value, and the optional comes back empty rather
    // than with the value of the first or last part.
    EXPECT_FALSE(box.SelFontName());
    EXPECT_FALSE(box.SelFontSize());
    EXPECT_FALSE(box.SelColor());

    // Setting a value over a mixed selection gives it to the whole range, and afterwards there is
    // a common answer again.
    box.setSelFontName(QStringLiteral("Times New Roman"));
    box.setSelFontSize(14);
    box.setSelColor(orv::RGB(0, 128, 0));
    EXPECT_EQ(box.SelFontName(), std::optional<QString>(QStringLiteral("Times New Roman")));
    EXPECT_EQ(box.SelFontSize(), std::optional<double>(14));
    EXPECT_EQ(box.SelColor(), std::optional<orv::OleColor>(orv::RGB(0, 128, 0)));

    // Offsets in twips: 40 is \up4, -40 is \dn4, 0 removes it.
    struct Case { int twips; const char* word; };
    for (const Case& c : {Case{40, "\\up4 "}, Case{-40, "\\dn4 "}, Case{0, nullptr}}) {
        select(box, 1, 2);
        box.setSelCharOffset(c.twips);
        EXPECT_EQ(box.SelCharOffset(), std::optional<int>(c.twips));
        const QByteArray saved = saveBytes(box);
        if (c.word)
            EXPECT_TRUE(saved.contains(c.word)) << saved.toStdString();
        else
            EXPECT_FALSE(saved.contains("\\up") || saved.contains("\\dn")) << saved.toStdString();
    }
    select(box, 0, 4);
    box.setSelFontSize(0); // refused
    EXPECT_EQ(box.SelFontSize(), std::optional<double>(14));
}

// A letter page at 96 DPI with margins of 1400 twips, as the print preview asks.
FormatRange letterPage(QPainter* painter, QPaintDevice* target)
{
    FormatRange r;
    r.painter = painter;
    r.target = target;
    // Both rectangles are in twips, whatever the resolution of the target. The drawing rectangle
    // is 9440 by 13040, which at 96 DPI is about 629 by 869 pixels. cpMin is left for the caller
    // to set before each page.
    r.rcPage = QRect(0, 0, 12240, 15840);
    r.rc = QRect(1400, 1400, 12240 - 2800, 15840 - 2800);
    return r;
}

// Runs through the pages and gives the text position at which each one starts. formatRange answers
// with the start of the next page, which is then passed in as cpMin; an answer at or past the
// text's length ends the run. With render false the pages are only measured. The box is released
// at the end so that no page layout is carried into the next run.
std::vector<int> pageStarts(RichTextBox& box, QPaintDevice& device, bool render)
{
    QPainter painter(&device);
    FormatRange r = letterPage(&painter, &device);
    std::vector<int> starts{0};
    const int length = box.Text().size();
    // The bound turns an answer that never moves on into a very long list, which the callers'
    // checks reject, instead of a test that hangs.
    for (int guard = 0; guard < 10000; ++guard) {
        r.cpMin = starts.back();
        const int next = box.formatRange(r, render);
        if (next >= length)
            break;
        starts.push_back(next);
    }
    box.releaseFormatRange();
    return starts;
}

TEST(BoxPages, EmptyDocumentIsOnePageAndLongOnesMoveStrictlyOn)
{
    // Letter paper at 96 DPI: 8.5 inches are 816 pixels and 11 inches are 1056.
    QImage page(816, 1056, QImage::Format_RGB32);
    RichTextBox empty;
    // The length is 0, so the very first answer ends the loop, but that one page still has to
    // exist.
    EXPECT_EQ(pageStarts(empty, page, true).size(), 1u);

    RichTextBox box;
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("Paragraph %1 with a few words that wrap now and then\r\n").arg(i);
    box.setText(text);
    const std::vector<int> starts = pageStarts(box, page, false);
    EXPECT_GT(starts.size(), 3u);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_GT(starts[i], starts[i - 1]);
    // Every page starts at a paragraph or line start, so the pages cover the text.
    for (int s : starts)
        EXPECT_TRUE(s == 0 || text.at(s - 1) == QLatin1Char('\n') || text.at(s - 1) == QLatin1Char(' ')) << s;

    // Rendering draws on the page, inside the drawing rectangle only.
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        FormatRange r = letterPage(&painter, &page);
        // Drawing must break the page where measuring did; otherwise lines would be lost or
        // printed twice when a caller measures first and draws later.
        EXPECT_EQ(box.formatRange(r, true), starts[1]);
    }
    bool inked = false, outside = false;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) != qRgb(255, 255, 255)) {
                inked = true;
                // 1400 twips are 1400 * 96 / 1440 = 93.3 pixels, so the margins end at 93 from the
                // left and top, and at 723 and 963 from the other side.
                if (x < 93 || y < 93 || x > 816 - 93 || y > 1056 - 93)
                    outside = true;
            }
    EXPECT_TRUE(inked);
    EXPECT_FALSE(outside);
}

TEST(BoxPages, HighResolutionTargetsBreakAndIndentAlike)
{
    RichTextBox box;
    QByteArray rtf = "{\\rtf1 ";
    // \li1440 indents by one inch and \sa120 adds 6 points after the paragraph, so both a
    // horizontal and a vertical measure have to be scaled to the target.
    for (int i = 0; i < 120; ++i)
        rtf += "\\pard\\li1440\\sa120 Indented paragraph " + QByteArray::number(i) + " of the report\\par ";
    ASSERT_TRUE(loadBytes(box, rtf + "}"));
    QImage screen(816, 1056, QImage::Format_RGB32);
    QImage fine(2550, 3300, QImage::Format_RGB32); // 300 DPI
    // QImage takes its resolution in dots per metre: 300 / 0.0254 is 11811. With 2550 by 3300
    // pixels this is the same letter page as the screen image.
    fine.setDotsPerMeterX(11811);
    fine.setDotsPerMeterY(11811);
    const auto a = pageStarts(box, screen, false);
    const auto b = pageStarts(box, fine, false);
    ASSERT_GT(a.size(), 1u);
    EXPECT_NEAR(double(a.size()), double(b.size()), 1.0);
    // One paragraph is 36 to 38 characters with its mark, so the first break may differ by about
    // one paragraph but not by more.
    EXPECT_NEAR(a[1], b[1], 40);

    // The first inked column sits one inch right of the drawing rectangle.
    fine.fill(Qt::white);
    {
        QPainter painter(&fine);
        FormatRange r = letterPage(&painter, &fine);
        box.formatRange(r, true);
    }
    // Starts at the width and narrows row by row, so only pixels left of the best find are looked
    // at. A blank page leaves it at 2550, and the upper bound below then fails.
    int left = fine.width();
    for (int y = 0; y < fine.height(); ++y)
        for (int x = 0; x < left; ++x)
            if (fine.pixel(x, y) != qRgb(255, 255, 255))
                left = x;
    // The division cuts 291.67 to 291, and one inch is 300 pixels here, so ink is expected from
    // about 591. An indent left at its 96-pixel size would start near 387 and fail the lower
    // bound.
    const int rcLeft = 1400 * 300 / 1440;
    EXPECT_GE(left, rcLeft + 300 - 5);
    EXPECT_LE(left, rcLeft + 300 + 40);
}

TEST(BoxPages, PicturesTallerThanThePageDoNotLoop)
{
    QImage page(816, 1056, QImage::Format_RGB32);
    RichTextBox box;
    // The picture is 3000 pixels high and the page 1056, so it cannot fit on any page. The page
    // must take it all the same and move on: a and b share page one, and c, behind a, b, CR and
    // LF, starts page two at 4.
    ASSERT_TRUE(loadBytes(box, "{\\rtf1 a" + pictureRtf(40, 3000) + "b\\par c\\par}"));
    const std::vector<int> starts = pageStarts(box, page, true);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1], 4); // "c"

    // Pictures alone on lines of their own, all at one plain-text position.
    RichTextBox stacked;
    // The rectangle is about 629 pixels wide, so two pictures of 600 never share a line. All three
    // sit at position 0, and a page that ended after the first would answer 0 again; the answers
    // must still grow.
    ASSERT_TRUE(loadBytes(stacked, "{\\rtf1 " + pictureRtf(600, 2000) + pictureRtf(600, 2000) +
                                       pictureRtf(600, 2000) + "x\\par y\\par}"));
    const std::vector<int> s2 = pageStarts(stacked, page, true);
    for (size_t i = 1; i < s2.size(); ++i)
        EXPECT_GT(s2[i], s2[i - 1]);
    EXPECT_LE(s2.size(), 3u);
}

// Counts page objects by searching the raw file. A delimiter must follow "/Page", because "/Type
// /Pages" is the page tree and not a page. A file that cannot be opened gives -1, which no real
// page count matches.
int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    return pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ") +
           pdf.count("/Type /Page/") + pdf.count("/Type /Page>");
}

// The colour is the mark by which pageShows later recognises the picture on a page.
QByteArray colouredPictureRtf(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return "{\\pict\\pngblip " + hex(pngBytes(img)) + "}";
}

// Looks for an exact colour, so it suits flat pictures, whose inner pixels keep their value when
// drawn, and would not suit antialiased text.
bool pageShows(const QImage& page, QRgb colour)
{
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) == colour)
                return true;
    return false;
}

TEST(BoxPages, PicturesAfterTheLastCharacterGetTheirOwnPage)
{
    const QRgb red = qRgb(200, 0, 0), blue = qRgb(0, 0, 200);
    QByteArray lines;
    for (int i = 0; i < 30; ++i)
        lines += "line " + QByteArray::number(i) + "\\par ";
    struct Case { const char* name; QByteArray rtf; };
    // The page has about 869 pixels of height, and the blue picture takes 700 of them, so it
    // cannot stand under 30 lines of text. It moves to a later page, yet its position equals the
    // length of the text, as pictures count nothing.
    const Case cases[] = {
        // A paragraph of its own after the text.
        {"own paragraph", "{\\rtf1 " + lines + colouredPictureRtf(200, 100, red) + "\\par " +
                              colouredPictureRtf(200, 700, blue) + "\\par}"},
        // Two pictures that wrap onto lines of their own at the text's end.
        {"one paragraph", "{\\rtf1 " + lines + "end" + colouredPictureRtf(600, 100, red) +
                              colouredPictureRtf(600, 700, blue) + "\\par}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichTextBox box;
        ASSERT_TRUE(loadBytes(box, c.rtf));
        const int length = box.Text().size();
        // The page loop: on while the answer is below the text's length or
        // the box says the pages are not complete.
        std::vector<QImage> pages;
        int start = 0;
        for (int guard = 0; guard < 20; ++guard) {
            QImage page(816, 1056, QImage::Format_RGB32);
            page.fill(Qt::white);
            int next = 0;
            {
                QPainter painter(&page);
                FormatRange r = letterPage(&painter, &page);
                r.cpMin = start;
                next = box.formatRange(r, true);
            }
            pages.push_back(page);
            // The position alone would stop the loop too early: it reaches the text's length while
            // a picture is still waiting. Only both conditions together mean that everything was
            // drawn.
            if (next >= length && box.formatRangeComplete())
                break;
            // The new start can be the text's length itself; the next call then asks for a page
            // that holds nothing but pictures.
            start = next;
        }
        box.releaseFormatRange();
        // Every picture is drawn, on one page only; the tall one comes last.
        ASSERT_GE(pages.size(), 2u);
        ASSERT_LE(pages.size(), 3u);
        // Exactly one page for each colour catches a picture that was left out as well as one
        // drawn again on the following page.
        for (QRgb colour : {red, blue})
            EXPECT_EQ(std::count_if(pages.begin(), pages.end(),
                                    [colour](const QImage& p) { return pageShows(p, colour); }),
                      1);
        EXPECT_TRUE(pageShows(pages.back(), blue));

        // Printing goes on to the picture as well.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        {
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::Letter));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            writer.setResolution(96);
            EXPECT_TRUE(box.SelPrint(writer));
        }
        EXPECT_EQ(pdfPages(pdf), int(pages.size()));
    }
}

TEST(BoxPrint, PrintsTheSelectionOrEverything)
{
    QTemporaryDir dir;
    RichTextBox box;
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("Line %1\r\n").arg(i);
    box.setText(text);
    const QString all = dir.filePath(QStringLiteral("all.pdf"));
    {
        QPdfWriter pdf(all);
        // Nothing is selected after setText, and an empty selection prints the whole text.
        EXPECT_TRUE(box.SelPrint(pdf));
    }
    select(box, 0, 6);
    const QString part = dir.filePath(QStringLiteral("part.pdf"));
    {
        QPdfWriter pdf(part);
        EXPECT_TRUE(box.SelPrint(pdf));
    }
    const int allPages = pdfPages(all);
    EXPECT_GE(allPages, 3);
    EXPECT_EQ(pdfPages(part), 1);
}

TEST(BoxZoom, RatiosAreKeptAndScaleTheLayout)
{
    RichTextBox box;
    box.resize(400, 300);
    box.setText(QStringLiteral("zoomed text"));
    // The starting values are impossible answers, so getZoom has to write both of them; 0 and 0
    // mean that no zoom is set.
    int n = -1, d = -1;
    box.getZoom(n, d);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(d, 0);
    const double plain = box.document()->documentLayout()->documentSize().height();
    EXPECT_TRUE(box.setZoom(2, 1));
    box.getZoom(n, d);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(d, 1);
    const double zoomed = box.document()->documentLayout()->documentSize().height();
    // The ratio must reach the real layout and not just be stored, so the height of the document
    // has to grow with it.
    EXPECT_GT(zoomed, plain * 1.5);
    EXPECT_TRUE(box.setZoom(4, 5));
    // Too small, too large, negative and without a denominator: each is refused, and the 4/5 set
    // before stays in force.
    for (auto [num, den] : {std::pair{1, 100}, std::pair{100, 1}, std::pair{-1, 2}, std::pair{1, 0}}) {
        EXPECT_FALSE(box.setZoom(num, den)) << num << "/" << den;
        box.getZoom(n, d);
        EXPECT_EQ(n, 4);
        EXPECT_EQ(d, 5);
    }
    EXPECT_TRUE(box.setZoom(0, 0));
    EXPECT_NEAR(box.document()->documentLayout()->documentSize().height(), plain, 1.0);
}

TEST(BoxClipboard, PastesAPictureAtTheCaret)
{
    QClipboard* clip = QGuiApplication::clipboard();
    QImage img(5, 4, QImage::Format_RGB32);
    img.fill(qRgb(1, 2, 3));
    clip->setImage(img);
    // Some platforms have no working clipboard in a test run. Reading the picture back finds that
    // out, and the test is skipped instead of failing for a reason outside the box.
    if (clip->image().isNull())
        GTEST_SKIP() << "no clipboard on this platform";
    RichTextBox box;
    box.setText(QStringLiteral("abXcd"));
    select(box, 2, 1);
    box.paste();
    // The picture replaced the X, but Text does not show it. The object character at document
    // position 2 proves that it went in at the caret.
    EXPECT_EQ(box.Text(), QStringLiteral("abcd"));
    const auto pics = orv::richtext::pictureResources(*box.document());
    ASSERT_EQ(pics.size(), 1);
    EXPECT_EQ(pics[0].second.size(), QSize(5, 4));
    EXPECT_EQ(box.document()->characterAt(2), QChar::ObjectReplacementCharacter);
    // Saved, the picture goes as PNG and comes back.
    RichTextBox again;
    ASSERT_TRUE(loadBytes(again, saveBytes(box)));
    EXPECT_EQ(orv::richtext::pictureResources(*again.document()).size(), 1);

    // Text that merely starts with a brace is no RTF and must be pasted with its braces.
    clip->setText(QStringLiteral("{plain}"));
    select(box, 0, 0);
    box.paste();
    EXPECT_EQ(box.Text(), QStringLiteral("{plain}abcd"));
}

TEST(BoxClipboard, KeyboardPasteOfCopiedRtfTextKeepsTheFormatting)
{
    QClipboard* clip = QGuiApplication::clipboard();
    RichTextBox source;
    ASSERT_TRUE(loadBytes(source, "{\\rtf1 a{\\b bold}c\\par}"));
    select(source, 1, 4);
    // The editor's Copy puts the selection's RTF on the clipboard as text.
    clip->setText(source.SelRTF());
    // Compares the whole text, so a clipboard that is missing or that alters the RTF skips the
    // test.
    if (clip->text() != source.SelRTF())
        GTEST_SKIP() << "no clipboard on this platform";
    RichTextBox box;
    box.show();
    box.setText(QStringLiteral("[]"));
    select(box, 1, 0);
    // The key goes to the inner editor and not to paste() on the box. Without the box stepping in,
    // QTextEdit's own paste would put the RTF source in as visible text.
    QTest::keyClick(box.editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), QStringLiteral("[bold]"));
    select(box, 1, 4);
    EXPECT_EQ(box.SelBold(), Tri::On);

    // Other text still goes in as it stands.
    clip->setText(QStringLiteral("{\\b x}"));
    select(box, 0, 0);
    QTest::keyClick(box.editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.Text(), QStringLiteral("{\\b x}[bold]"));
}

TEST(BoxKeys, InsertTogglesOvertype)
{
    RichTextBox box;
    box.show();
    box.setText(QStringLiteral("abc"));
    box.setSelStart(0);
    QSignalSpy spy(&box, &RichTextBox::insertModeChanged);
    EXPECT_TRUE(box.insertMode());
    QTest::keyClick(box.editor(), Qt::Key_Insert);
    EXPECT_FALSE(box.insertMode());
    ASSERT_EQ(spy.size(), 1);
    // The signal carries the new mode, and false means overtype.
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    QTest::keyClicks(box.editor(), QStringLiteral("X"));
    // In overtype the X takes the place of a and the caret moves to 1. Back in insert mode, Y goes
    // in there and pushes b and c along.
    EXPECT_EQ(box.Text(), QStringLiteral("Xbc"));
    QTest::keyClick(box.editor(), Qt::Key_Insert);
    EXPECT_TRUE(box.insertMode());
    QTest::keyClicks(box.editor(), QStringLiteral("Y"));
    EXPECT_EQ(box.Text(), QStringLiteral("XYbc"));
}

TEST(BoxEvents, SelChangeFollowsEveryMoveOnce)
{
    RichTextBox box;
    box.setText(QStringLiteral("hello world"));
    QSignalSpy spy(&box, &RichTextBox::SelChange);
    box.setSelStart(3);
    EXPECT_EQ(spy.size(), 1);
    box.setSelStart(3);
    // Setting the position it already has is no move, so the count stays at 1.
    EXPECT_EQ(spy.size(), 1);
    box.setSelLength(4);
    EXPECT_EQ(spy.size(), 2);
    box.setSelText(QStringLiteral("x"));
    // An edit may report the selection more than once, so only a lower limit is checked here and
    // after setText.
    EXPECT_GE(spy.size(), 3);
    const int before = spy.size();
    box.setText(QStringLiteral("new"));
    EXPECT_GT(spy.size(), before);
}

TEST(BoxFiles, NonRtfFilesLoadAsPlainTextAndFailuresKeepTheContent)
{
    QTemporaryDir dir;
    struct Case { QByteArray bytes; QString text; };
    // The literal for the byte order mark is split because the b of "bom" would be read as one
    // more hex digit of \xBF. The third case is not valid UTF-8, so its bytes are read as cp1252,
    // where E9 is é and 80 is €. The header in the last case comes too late in the file to make it
    // RTF.
    const Case cases[] = {
        {QByteArray("h\xC3\xA9llo\nworld"), QString::fromUtf8("héllo\r\nworld")},
        {QByteArray("\xEF\xBB\xBF" "bom"), QStringLiteral("bom")},
        {QByteArray("caf\xE9 \x80"), QString::fromUtf8("café €")},
        {QByteArray("rtf later {\\rtf1 x}"), QStringLiteral("rtf later {\\rtf1 x}")},
    };
    RichTextBox box;
    for (const Case& c : cases) {
        const QString path = writeTemp(dir, QStringLiteral("plain.txt"), c.bytes);
        ASSERT_TRUE(box.LoadFile(path));
        EXPECT_EQ(box.Text(), c.text);
    }
    // Text mode takes even RTF as text.
    const QString rtfPath = writeTemp(dir, QStringLiteral("doc.rtf"), "{\\rtf1 x}");
    ASSERT_TRUE(box.LoadFile(rtfPath, RichTextBox::FileType::Text));
    EXPECT_EQ(box.Text(), QStringLiteral("{\\rtf1 x}"));

    QString error;
    // The failed load must fill in the error and leave the box as it was; the text checked below
    // is still that of the file before.
    EXPECT_FALSE(box.LoadFile(dir.filePath(QStringLiteral("missing.rtf")), RichTextBox::FileType::Rtf, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(box.Text(), QStringLiteral("{\\rtf1 x}"));

    // A folder or a device is no document.
    EXPECT_FALSE(box.LoadFile(dir.path(), RichTextBox::FileType::Rtf, &error));
    // This device never reaches an end, so it has to be refused before an attempt to read all of
    // it.
    EXPECT_FALSE(box.LoadFile(QStringLiteral("/dev/zero"), RichTextBox::FileType::Rtf, &error));
    EXPECT_EQ(box.Text(), QStringLiteral("{\\rtf1 x}"));

    const auto bad = box.SaveFile(dir.filePath(QStringLiteral("no/such/folder/out.rtf")));
    EXPECT_FALSE(bad.ok);

    // Plain text saves as UTF-8 with the paragraph marks of Text.
    box.setText(QString::fromUtf8("ä\r\nb"));
    const QString txt = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(box.SaveFile(txt, RichTextBox::FileType::Text).ok);
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xC3\xA4\r\nb"));
}

// Gives empty bytes when the file cannot be opened, which then fails the comparison with the
// expected content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(BoxFiles, TextSavesEndLineBreaksLikeParagraphs)
{
    RichTextBox box;
    ASSERT_TRUE(loadBytes(box, "{\\rtf1 one\\line two\\par three{\\pict\\pngblip " +
                                   hex(pngBytes(QImage(2, 2, QImage::Format_RGB32))) + "}\\par}"));
    // \line is a break inside the paragraph and reads as a vertical tab, while \par reads as CR
    // LF. A saved file has only one kind of line end, so there both become the same, CR LF unless
    // the format says otherwise.
    EXPECT_EQ(box.Text(), QStringLiteral("one\vtwo\r\nthree"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    using orv::richtext::LineEnd;
    using orv::richtext::PlainTextFormat;
    ASSERT_TRUE(box.SaveFile(path, RichTextBox::FileType::Text).ok);
    EXPECT_EQ(readAll(path), QByteArray("one\r\ntwo\r\nthree"));
    PlainTextFormat lf;
    lf.lineEnd = LineEnd::Lf;
    ASSERT_TRUE(box.SaveFile(path, RichTextBox::FileType::Text, lf).ok);
    EXPECT_EQ(readAll(path), QByteArray("one\ntwo\nthree"));
    // The Text property keeps its own rule.
    EXPECT_EQ(box.Text(), QStringLiteral("one\vtwo\r\nthree"));
}

TEST(BoxFiles, PlainTextEncodingsAreFoundAndWrittenBackByteForByte)
{
    using orv::richtext::LineEnd;
    using orv::richtext::TextEncoding;
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
        TextEncoding encoding;
        bool bom;
        LineEnd lineEnd;
    };
    // The flag for the mark concerns UTF-8 alone: it is false for both UTF-16 cases although their
    // files begin with one, and saving still has to write that mark again. In the cp1252 case E9
    // is followed by a y, which is not valid UTF-8, and this decides the encoding. A file without
    // any line end reports LF.
    const Case cases[] = {
        {"utf16le", QByteArray("\xFF\xFEh\0\xE9\0\r\0\n\0x\0", 12), QString::fromUtf8("hé\r\nx"),
         TextEncoding::Utf16LE, false, LineEnd::CrLf},
        {"utf16be", QByteArray("\xFE\xFF\0h\0\xE9\0\n\x20\xAC", 10), QString::fromUtf8("hé\r\n€"),
         TextEncoding::Utf16BE, false, LineEnd::Lf},
        {"utf8bom", QByteArray("\xEF\xBB\xBFk\xC3\xA9y\n"), QString::fromUtf8("kéy\r\n"),
         TextEncoding::Utf8, true, LineEnd::Lf},
        {"cp1252ini", QByteArray("[Sect]\r\nK\xE9y=\x80\r\n\r\n"), QString::fromUtf8("[Sect]\r\nKéy=€\r\n\r\n"),
         TextEncoding::Cp1252, false, LineEnd::CrLf},
        {"utf8lf", QByteArray("a\nb\n"), QStringLiteral("a\r\nb\r\n"), TextEncoding::Utf8, false, LineEnd::Lf},
        {"oneLine", QByteArray("word"), QStringLiteral("word"), TextEncoding::Utf8, false, LineEnd::Lf},
        {"withNul", QByteArray("a\0b\r\n", 5), QString::fromUtf16(u"a\0b\r\n", 5), TextEncoding::Utf8, false,
         LineEnd::CrLf},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeTemp(dir, QStringLiteral("in.txt"), c.bytes);
        RichTextBox box;
        RichTextBox::LoadedAs loaded;
        // The type asked for is RTF, yet the content decides: the box finds plain text and says
        // through loaded how it was encoded, in the form that SaveFile takes below.
        ASSERT_TRUE(box.LoadFile(path, RichTextBox::FileType::Rtf, nullptr, &loaded));
        EXPECT_EQ(box.Text(), c.text);
        EXPECT_TRUE(loaded.plainText);
        EXPECT_EQ(loaded.format.encoding, c.encoding);
        EXPECT_EQ(loaded.format.utf8Bom, c.bom);
        EXPECT_EQ(loaded.format.lineEnd, c.lineEnd);
        const QString out = dir.filePath(QStringLiteral("out.txt"));
        ASSERT_TRUE(box.SaveFile(out, RichTextBox::FileType::Text, loaded.format).ok);
        // Hex makes a difference readable even for NULs, marks and line ends.
        EXPECT_EQ(readAll(out).toHex(), c.bytes.toHex());
    }
    // An RTF file says so; characters cp1252 lacks become "?".
    RichTextBox box;
    // Starts as true so that the load has to clear it for an RTF file.
    RichTextBox::LoadedAs loaded{true, {}};
    ASSERT_TRUE(box.LoadFile(writeTemp(dir, QStringLiteral("doc.rtf"), "{\\rtf1 \\u26085?\\par}"),
                             RichTextBox::FileType::Rtf, nullptr, &loaded));
    EXPECT_FALSE(loaded.plainText);
    const QString out = dir.filePath(QStringLiteral("cp.txt"));
    orv::richtext::PlainTextFormat cp;
    cp.encoding = TextEncoding::Cp1252;
    ASSERT_TRUE(box.SaveFile(out, RichTextBox::FileType::Text, cp).ok);
    EXPECT_EQ(readAll(out), QByteArray("?"));
}

TEST(BoxLook, BackColourAndWrapWidth)
{
    RichTextBox box;
    box.setBackColor(orv::RGB(255, 255, 192));
    EXPECT_EQ(box.BackColor(), orv::RGB(255, 255, 192));
    EXPECT_EQ(box.editor()->palette().color(QPalette::Base), QColor(255, 255, 192));
    box.setRightMargin(1440);
    EXPECT_EQ(box.RightMargin(), 1440);
    EXPECT_EQ(box.editor()->lineWrapMode(), QTextEdit::FixedPixelWidth);
    // The margin is in twips and the editor wraps at pixels: 1440 twips are one inch, or 96
    // pixels. Zero switches back to wrapping at the width of the widget.
    EXPECT_EQ(box.editor()->lineWrapColumnOrWidth(), 96);
    box.setRightMargin(0);
    EXPECT_EQ(box.editor()->lineWrapMode(), QTextEdit::WidgetWidth);
}

} // namespace
