// The format-keeping replace: formats position by position or from the
// range's first character, paragraph breaks, pictures, one undo step, and
// many ranges at once in linear time.

#include "richtext_support.h"

#include <QElapsedTimer>
#include <QTextBlock>

using namespace rtftest;
using orv::richtext::RichTextBox;
using orv::richtext::TextReplacement;
using orv::richtext::Tri;

namespace {

// Yields a picture group with no size words, holding a uniformly coloured 3 x 3 PNG as hex digits.
// It is a group, not a whole document, so a test can splice it between words of body text.
QByteArray pictureRtf()
{
    QImage img(3, 3, QImage::Format_RGB32);
    img.fill(qRgb(200, 0, 0));
    return "{\\pict\\pngblip " + hex(pngBytes(img)) + "}";
}

// Counts the placeholder characters that stand for pictures in the block texts. A replace that
// overwrites a picture's position with a letter therefore lowers the count, even if the visible
// words come out right.
int pictureCount(const QTextDocument& doc)
{
    int n = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        n += static_cast<int>(b.text().count(QChar::ObjectReplacementCharacter));
    return n;
}

// Asks through the selection, as the box has its character formats reported that way here. The
// selection stays where this call puts it, so a test must not rely on an earlier selection
// afterwards.
Tri boldOf(RichTextBox& box, int start, int length)
{
    box.setSelStart(start);
    box.setSelLength(length);
    return box.SelBold();
}

TEST(Replace, FormatsComeFromTheirPositionOrTheFirstCharacter)
{
    const QByteArray doc = "{\\rtf1 ab {\\b cd} ef\\par}";
    struct Case {
        int start, length;
        QString text, result;
        int boldStart, boldLength; // the bold part afterwards
    };
    // Positions refer to "ab cd ef", where "cd" at 3 and 4 is bold. In the third case "b c" goes
    // and five plain letters come in: "a" is at 0, the Qs are at 1 to 5, and the surviving bold
    // "d" lands at 6, hence 6, 1.
    const Case cases[] = {
        {0, 8, QStringLiteral("AB CD EF"), QStringLiteral("AB CD EF"), 3, 2}, // same length: each its own
        {3, 2, QStringLiteral("xyz"), QStringLiteral("ab xyz ef"), 3, 3},     // longer: the first's (bold)
        {1, 3, QStringLiteral("QQQQQ"), QStringLiteral("aQQQQQd ef"), 6, 1}, // first is plain: all plain
        {3, 2, QString(), QStringLiteral("ab  ef"), 0, 0},
        {8, 0, QStringLiteral("!"), QStringLiteral("ab cd ef!"), 3, 2},      // insertion: the format before
    };
    for (const Case& c : cases) {
        // A fresh box for each case, since the starts and lengths are meant for the unchanged
        // document.
        RichTextBox box;
        ASSERT_TRUE(loadBytes(box, doc));
        box.replaceKeepingFormat(c.start, c.length, c.text);
        EXPECT_EQ(box.Text(), c.result) << c.text.toStdString();
        // Going character by character also catches bold that leaks over either edge of the
        // replaced range.
        for (int i = 0; i < c.result.size(); ++i) {
            const bool bold = i >= c.boldStart && i < c.boldStart + c.boldLength;
            EXPECT_EQ(boldOf(box, i, 1), bold ? Tri::On : Tri::Off) << c.text.toStdString() << " at " << i;
        }
    }
}

TEST(Replace, WholeDocumentInPlaceKeepsParagraphsListsAndPicturesInOneUndo)
{
    RichTextBox box;
    ASSERT_TRUE(loadBytes(box, "{\\rtf1 one {\\b two}\\par\\pard\\qc " + pictureRtf() +
                                   "three\\par\\pard{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}four\\par}"));
    const QString before = box.Text();
    // Taken before the replace, because it serves twice: lower-cased to compare the formats, and
    // as it stands to prove that undo restores the document exactly.
    const QString dumpBefore = dump(*box.document());
    ASSERT_EQ(before, QStringLiteral("one two\r\nthree\r\nfour"));
    // The length is that of the box's text: 7 + 2 + 5 + 2 + 4 = 20. The picture before "three" has
    // no character there, so the replace must step over it while matching old and new positions.
    box.replaceKeepingFormat(0, before.size(), before.toUpper());
    EXPECT_EQ(box.Text(), QStringLiteral("ONE TWO\r\nTHREE\r\nFOUR"));
    EXPECT_EQ(boldOf(box, 4, 3), Tri::On);
    EXPECT_EQ(boldOf(box, 0, 4), Tri::Off);
    EXPECT_EQ(pictureCount(*box.document()), 1);
    EXPECT_EQ(box.document()->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_TRUE(box.document()->findBlockByNumber(2).textList());
    // Case is the one permitted difference, so both dumps are lowered. Alignment, list style,
    // indents, fonts and picture hashes must all agree.
    EXPECT_EQ(dump(*box.document()).toLower(), dumpBefore.toLower());
    // A single undo must bring everything back; a replace recorded as several steps would fail the
    // next two checks.
    box.document()->undo();
    EXPECT_EQ(box.Text(), before);
    EXPECT_EQ(dump(*box.document()), dumpBefore);
}

TEST(Replace, BreaksMakeParagraphsAndReplacedMarksJoin)
{
    struct Case {
        const char* name;
        int start, length;
        QString text, result;
        int paragraphs;
    };
    // In "abc\r\nde" the break takes positions 3 and 4, and "d" is at 5. So "join" removes
    // "bc\r\nd" and leaves one paragraph, while "markToLoneLf" swaps the two characters of the
    // break for a new break and a question mark. The strings with a NUL pass their length
    // explicitly, because they would otherwise end at the first character.
    const Case cases[] = {
        {"threeKinds", 1, 1, QStringLiteral("x\r\ny\rz\nw"), QStringLiteral("ax\r\ny\r\nz\r\nwc\r\nde"), 5},
        {"join", 1, 5, QStringLiteral("-"), QStringLiteral("a-e"), 1},
        {"markToBlank", 3, 2, QStringLiteral("  "), QStringLiteral("abc  de"), 1},
        {"markToLoneLf", 3, 2, QStringLiteral("\n?"), QStringLiteral("abc\r\n?de"), 2},
        {"nulAndControls", 0, 0, QString::fromUtf16(u"\0\x01\v", 3), QString::fromUtf16(u"\0\x01\vabc\r\nde", 10), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichTextBox box;
        ASSERT_TRUE(loadBytes(box, "{\\rtf1\\qc abc\\par\\pard\\qr de\\par}"));
        box.replaceKeepingFormat(c.start, c.length, c.text);
        EXPECT_EQ(box.Text(), c.result);
        EXPECT_EQ(box.document()->blockCount(), c.paragraphs);
        // New and joined paragraphs take the replaced (first) paragraph's format.
        const int firstUnchanged = c.result.endsWith(QLatin1String("\r\nde")) ? c.paragraphs - 1 : c.paragraphs;
        // When the result still ends in "\r\nde", the last paragraph was not touched and keeps its
        // right alignment, so it is left out. "threeKinds" thus checks 4 of its 5 paragraphs;
        // "markToLoneLf" checks both of its own.
        for (int n = 0; n < firstUnchanged; ++n)
            EXPECT_EQ(box.document()->findBlockByNumber(n).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                      Qt::AlignHCenter) << n;
        box.document()->undo();
        EXPECT_EQ(box.Text(), QStringLiteral("abc\r\nde"));
    }
}

TEST(Replace, ManyRangesAtOnceInOneUndoStep)
{
    RichTextBox box;
    ASSERT_TRUE(loadBytes(box, "{\\rtf1 a {\\i a} a\\par a\\par}"));
    // Starts are given out of order and all refer to the text before the call, "a a a\r\na". The
    // range 4, 3 begins inside the one already given at 4, so its text must not appear.
    box.replaceKeepingFormat({{7, 1, QStringLiteral("bb")}, {0, 1, QStringLiteral("bb")},
                              {2, 1, QStringLiteral("bb")}, {4, 1, QStringLiteral("bb")},
                              {4, 3, QStringLiteral("overlaps")}, {-5, 1, QStringLiteral("c")}});
    // The out-of-range start clamps to 0, which the first range already holds.
    EXPECT_EQ(box.Text(), QStringLiteral("bb bb bb\r\nbb"));
    // The second "bb" replaced the italic "a" and has moved from 2 to 3, because the first
    // replacement grew by one character.
    box.setSelStart(3);
    box.setSelLength(2);
    EXPECT_EQ(box.SelItalic(), Tri::On);
    box.document()->undo();
    EXPECT_EQ(box.Text(), QStringLiteral("a a a\r\na"));

    // Linear: a replace-all over a large document takes moments.
    QString big;
    for (int i = 0; i < 20000; ++i)
        big += QStringLiteral("word and word\r\n");
    box.setText(big);
    std::vector<TextReplacement> all;
    // Collects 40000 ranges, two for each line, in positions of the text before any replacement.
    for (qsizetype at = big.indexOf(QLatin1String("word")); at >= 0; at = big.indexOf(QLatin1String("word"), at + 4))
        all.push_back({static_cast<int>(at), 4, QStringLiteral("w")});
    QElapsedTimer timer;
    timer.start();
    box.replaceKeepingFormat(std::move(all));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(box.Text().startsWith(QLatin1String("w and w\r\nw and w\r\n")));
    // "word and word\r\n" shrinks from 15 to 9 characters, "w and w" plus the break.
    EXPECT_EQ(box.Text().size(), 20000 * 9);
    timer.restart();
    const QString upper = box.Text().toUpper();
    // The other large case: one range over the whole text with equal length, where formats are
    // matched position by position.
    box.replaceKeepingFormat(0, upper.size(), upper);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(box.Text().startsWith(QLatin1String("W AND W\r\n")));
}

} // namespace
