// The editing commands on the active document: toggles, strikethrough and
// bullets with their check marks, offsets, colours and the font dialog,
// case, time and date, select all and the clipboard.

#include "frame_harness.h"

#include "mainwindow/editing_commands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

using namespace texttest;

namespace {

// "aa bb cc": bb bold, italic and underlined; the second paragraph bulleted.
const QByteArray kDoc = "{\\rtf1 aa {\\b\\i\\ul bb} cc\\par{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}dd\\par\\pard ee\\par}";

TEST(Toggles, AllNoneAndPartForEachAttribute)
{
    // The command and the state it changes are held as member pointers, so one loop runs the same
    // selections over all three attributes.
    struct Attr {
        const char* name;
        void (frmMain::*command)();
        Tri (RichTextBox::*state)() const;
    };
    const Attr attrs[] = {
        {"bold", &frmMain::b_Click, &RichTextBox::SelBold},
        {"italic", &frmMain::i_Click, &RichTextBox::SelItalic},
        {"underline", &frmMain::ond_Click, &RichTextBox::SelUnderline},
    };
    // Positions count characters of "aa bb cc": 3 and 4 are the formatted "bb", 0 and 1 are plain,
    // and 1 to 4 take in both kinds. A mixed selection has no clear opposite, so the command must
    // leave it mixed.
    struct Sel { int start, length; Tri before, after; };
    const Sel sels[] = {
        {3, 2, Tri::On, Tri::Off},      // all
        {0, 2, Tri::Off, Tri::On},      // none
        {1, 4, Tri::Mixed, Tri::Mixed}, // part: left as it is
    };
    for (const Attr& a : attrs) {
        for (const Sel& s : sels) {
            // A new window for each case, so that one toggle doesn't become the starting point of
            // the next.
            Harness h;
            loadRtf(h, kDoc);
            select(*h.box(), s.start, s.length);
            EXPECT_EQ((h.box()->*a.state)(), s.before) << a.name << s.start;
            (h.frame.get()->*a.command)();
            EXPECT_EQ((h.box()->*a.state)(), s.after) << a.name << s.start;
        }
    }
    // Bullets: on where none, off where all, mixed unchanged; the check mark follows.
    const Sel bullets[] = {{14, 2, Tri::Off, Tri::On}, {10, 2, Tri::On, Tri::Off}, {0, 12, Tri::Mixed, Tri::Mixed}};
    // A paragraph break counts as two characters, so "dd" starts at 10 and "ee" at 14. The range 0
    // to 11 touches the first paragraph without a bullet and the second with one.
    for (const Sel& s : bullets) {
        Harness h;
        loadRtf(h, kDoc);
        // The mark starts on even for the paragraph without a bullet. The outcome must therefore
        // come from the text, not from the mark that trigger() flips.
        h.frame->opsommingsteken->setChecked(true);
        select(*h.box(), s.start, s.length);
        EXPECT_EQ(h.box()->SelBullet(), s.before) << s.start;
        h.frame->opsommingsteken->trigger();
        EXPECT_EQ(h.box()->SelBullet(), s.after) << s.start;
        // The mark ends up clear only when the bullets are off; a mixed selection leaves it on.
        EXPECT_EQ(h.frame->opsommingsteken->isChecked(), s.after == Tri::Mixed ? true : s.after == Tri::On);
    }
}

TEST(Toggles, StrikethroughFollowsTheCheckMarkAndOffsetsToggle)
{
    Harness h;
    loadRtf(h, "{\\rtf1 a{\\strike bc}d\\par}");
    select(*h.box(), 1, 2);
    ASSERT_EQ(h.box()->SelStrikeThru(), Tri::On);
    // Selecting struck text doesn't set this mark, so mark and text disagree on purpose. The
    // command applies the mark's new state and doesn't invert the text: the first trigger turns
    // the mark on and the text stays struck, the second turns both off.
    ASSERT_FALSE(h.frame->mnuStrikeThru->isChecked());
    h.frame->mnuStrikeThru->trigger(); // the check goes on: struck through, as it was
    EXPECT_TRUE(h.frame->mnuStrikeThru->isChecked());
    EXPECT_EQ(h.box()->SelStrikeThru(), Tri::On);
    h.frame->stripButton_Click(15); // "Strikethru"
    EXPECT_FALSE(h.frame->mnuStrikeThru->isChecked());
    EXPECT_EQ(h.box()->SelStrikeThru(), Tri::Off);

    struct Step { void (frmMain::*command)(); std::optional<int> offset; };
    select(*h.box(), 0, 1);
    // Each command switches its own offset on and off, 40 up or -40 down. Subscript on raised text
    // goes straight from 40 to -40 without stopping at 0.
    const Step steps[] = {
        {&frmMain::superscript_Click, 40}, {&frmMain::superscript_Click, 0},
        {&frmMain::superscript_Click, 40}, {&frmMain::subscript_Click, -40},
        {&frmMain::subscript_Click, 0},
    };
    for (const Step& s : steps) {
        (h.frame.get()->*s.command)();
        EXPECT_EQ(h.box()->SelCharOffset(), s.offset);
    }
    // Superscript on a mixed selection: all of it +40.
    select(*h.box(), 0, 1);
    // Lowers the first character only, so the three selected next have offsets -40, 0 and 0. Such
    // a selection has no single offset and reads as nullopt.
    h.frame->subscript_Click();
    select(*h.box(), 0, 3);
    ASSERT_EQ(h.box()->SelCharOffset(), std::nullopt);
    h.frame->superscript_Click();
    EXPECT_EQ(h.box()->SelCharOffset(), std::optional<int>(40));
}

TEST(Colours, FontColourKeepsTheLastPickAndCancelAppliesNothing)
{
    Harness h;
    loadRtf(h, "{\\rtf1 abc\\par}");
    select(*h.box(), 0, 3);
    h.ui.queueColor(orv::RGB(255, 0, 0));
    // In spite of its name this command colours the selected text. The background of the box is
    // painted by the toolbar key further down.
    h.frame->backcolor_Click();
    EXPECT_EQ(h.box()->SelColor(), std::optional<orv::OleColor>(orv::RGB(255, 0, 0)));
    // Nothing is queued any more, and the scripted dialog answers that with a cancel. The request
    // is still recorded, which lets the test see that the dialog opened on the red picked before.
    h.frame->backcolor_Click(); // cancelled
    EXPECT_EQ(h.box()->SelColor(), std::optional<orv::OleColor>(orv::RGB(255, 0, 0)));
    ASSERT_EQ(h.ui.colorRequests.size(), 2u);
    EXPECT_EQ(h.ui.colorRequests[1].initial, orv::RGB(255, 0, 0));

    // The hidden key "Background color" paints the box.
    h.ui.queueColor(orv::RGB(255, 255, 192));
    h.frame->tbToolBar_ButtonClick(QStringLiteral("Background color"));
    EXPECT_EQ(h.box()->BackColor(), orv::RGB(255, 255, 192));
}

TEST(FontDialog, AppliesEveryValueAndKeepsThemForNextTime)
{
    Harness h;
    loadRtf(h, "{\\rtf1 abc\\par}");
    select(*h.box(), 0, 2);
    h.frame->mnuEditFont_Click(); // cancelled: nothing
    EXPECT_EQ(h.box()->SelBold(), Tri::Off);
    orv::forms::FontDialogResult r;
    r.accepted = true;
    // All four effects are switched on and the name, size and colour are set too, so a value that
    // isn't passed on to the selection shows up below.
    r.font = {QStringLiteral("Courier New"), 14, true, true, true, true, orv::RGB(0, 0, 255)};
    h.ui.queueFont(r);
    h.frame->mnuEditFont_Click();
    EXPECT_EQ(h.box()->SelBold(), Tri::On);
    EXPECT_EQ(h.box()->SelItalic(), Tri::On);
    EXPECT_EQ(h.box()->SelUnderline(), Tri::On);
    EXPECT_EQ(h.box()->SelStrikeThru(), Tri::On);
    EXPECT_EQ(h.box()->SelFontName(), std::optional<QString>(QStringLiteral("Courier New")));
    EXPECT_EQ(h.box()->SelFontSize(), std::optional<double>(14));
    EXPECT_EQ(h.box()->SelColor(), std::optional<orv::OleColor>(orv::RGB(0, 0, 255)));
    // A third, cancelled call, made only to see what the dialog starts with: the values accepted
    // in the second call.
    h.frame->mnuEditFont_Click();
    ASSERT_EQ(h.ui.fontRequests.size(), 3u);
    EXPECT_EQ(h.ui.fontRequests[0].title, QStringLiteral("Font"));
    EXPECT_TRUE(h.ui.fontRequests[0].effects);
    EXPECT_EQ(h.ui.fontRequests[2].initial.name, QStringLiteral("Courier New"));
    EXPECT_TRUE(h.ui.fontRequests[2].initial.strikethrough);
}

TEST(Case, UpperAndLowerKeepFormattingAndPicturesInOneUndo)
{
    Harness h;
    loadRtf(h, "{\\rtf1 stra\\'dfe {\\b bold words} " + pictureRtf() + " end\\par}");
    const QString before = h.box()->Text();
    // The test makes no selection first, and the whole text is still mapped. The sharp s stays as
    // it is, since its full upper case "SS" would make the text longer and shift the formatting
    // and pictures behind it.
    h.frame->uppercase_Click();
    EXPECT_EQ(h.box()->Text(), QString::fromUtf8("STRAßE BOLD WORDS  END"));
    // "STRAßE " is 7 characters long, so this is exactly "BOLD WORDS". The picture adds nothing to
    // Text(), which is why two spaces stand before the last word.
    select(*h.box(), 7, 10);
    EXPECT_EQ(h.box()->SelBold(), Tri::On);
    EXPECT_EQ(pictureCount(*h.box()), 1);
    // One step back must restore everything, however many pieces of text the command had to
    // replace.
    h.box()->document()->undo();
    EXPECT_EQ(h.box()->Text(), before);
    h.frame->stripButton_Click(11); // "Lower case"
    EXPECT_EQ(h.box()->Text(), QString::fromUtf8("straße bold words  end"));
    // Two characters that are easy to get wrong: a digraph in title case, which is neither upper
    // nor lower, and a letter outside the 16-bit range, which takes two QChars and must be mapped
    // as a pair.
    EXPECT_EQ(caseMapped(QString::fromUtf8("ǅ𐐀x"), false), QString::fromUtf8("ǆ𐐨x"));
}

TEST(TimeAndDate, ReadsTheClockOnceInTheShortFormats)
{
    // Day and month differ, so swapping them would show: 3/5/24 in the United States and 05.03.24
    // in Germany. The 9 seconds must not appear, and the time comes before the date.
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(timeAndDateText(t, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("2:07 PM 3/5/24"));
    EXPECT_EQ(timeAndDateText(t, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("14:07 05.03.24"));
    Harness h;
    loadRtf(h, "{\\rtf1 ab cd\\par}");
    // The selected "cd" is replaced by the text, while below, with an empty selection at the
    // start, it is only inserted. Both use the harness clock, so the expected text can't drift
    // during the test.
    select(*h.box(), 3, 2);
    h.frame->tend_Click();
    EXPECT_EQ(h.box()->Text(), QStringLiteral("ab ") + timeAndDateText(h.clock, QLocale::system()));
    select(*h.box(), 0, 0);
    h.frame->tbToolBar_ButtonClick(QStringLiteral("Time and date"));
    EXPECT_TRUE(h.box()->Text().startsWith(timeAndDateText(h.clock, QLocale::system()) + QStringLiteral("ab ")));
}

TEST(SelectAll, SelectsEverythingAndFocusesTheBox)
{
    Harness h;
    h.frame->sa_Click();
    EXPECT_EQ(h.box()->SelStart(), 0);
    // An empty document gives an empty selection, not an error.
    EXPECT_EQ(h.box()->SelLength(), 0);
    loadRtf(h, "{\\rtf1 one\\par two\\par}");
    h.frame->sa_Click();
    // "one" and "two" with a two-character break between them: 3 + 2 + 3 = 8. The closing
    // paragraph mark adds nothing.
    EXPECT_EQ(h.box()->SelLength(), 8);
}

TEST(Clipboard, FormattingTravelsBetweenDocumentsAndPicturesPaste)
{
    Harness h;
    loadRtf(h, "{\\rtf1 plain {\\b bold}\\par}");
    RichTextBox* first = h.box();
    select(*first, 0, 0);
    // Marks the clipboard, so a copy that wrongly writes an empty selection would be noticed.
    h.clipboard.setText(QStringLiteral("before"));
    h.frame->mnuEditCopy_Click(); // nothing selected: clipboard untouched
    EXPECT_EQ(h.clipboard.text(), QStringLiteral("before"));
    select(*first, 6, 4);
    h.frame->mnuEditCopy_Click();
    // One copy puts two forms on the clipboard, the plain words for other programs and the RTF
    // that keeps the bold.
    EXPECT_EQ(h.clipboard.text(), QStringLiteral("bold"));
    EXPECT_TRUE(h.clipboard.rtf().startsWith("{\\rtf1"));

    h.frame->NewDocumentWindow();
    // box() gives the box of the active document, so it now means the new one. The first is kept
    // in its own pointer to prove that they differ.
    RichTextBox* second = h.box();
    ASSERT_NE(first, second);
    h.frame->mnuEditPaste_Click();
    EXPECT_EQ(second->Text(), QStringLiteral("bold"));
    select(*second, 0, 4);
    // The bold can only have come from the RTF form, so paste must prefer it to the plain text
    // that is there as well.
    EXPECT_EQ(second->SelBold(), Tri::On);

    // Cut takes the selection away after copying it.
    h.frame->mnuEditCut_Click();
    EXPECT_EQ(second->Text(), QString());
    EXPECT_EQ(h.clipboard.text(), QStringLiteral("bold"));

    // A picture alone pastes the picture; nothing usable changes nothing.
    QImage img(5, 5, QImage::Format_RGB32);
    img.fill(Qt::red);
    h.clipboard.setImage(img);
    h.frame->mnuEditPaste_Click();
    EXPECT_EQ(pictureCount(*second), 1);
    // With an empty clipboard paste must do nothing: no picture is added again and no text is
    // touched.
    h.clipboard.clear();
    const QString text = second->Text();
    h.frame->mnuEditPaste_Click();
    EXPECT_EQ(second->Text(), text);
    EXPECT_EQ(pictureCount(*second), 1);
}

TEST(Clipboard, TheSystemClipboardGetsPlainWordsAndRtf)
{
    QClipboard* system = QGuiApplication::clipboard();
    // Some platforms keep no clipboard at all. Writing a word and reading it back finds that out
    // before anything depends on it.
    system->setText(QStringLiteral("probe"));
    if (system->text() != QLatin1String("probe"))
        GTEST_SKIP() << "no clipboard on this platform";
    Harness h;
    // Has to come after the harness is made, because its own clipboard would otherwise take the
    // copy. With none set the commands use the system's.
    orv::clipboard::setClipboard(nullptr);
    loadRtf(h, "{\\rtf1 some {\\b bold} words\\par}");
    // "some bold words" is 15 characters, so this takes everything, with the bold word at 5 to 8
    // for the check after pasting.
    select(*h.box(), 0, 15);
    h.frame->mnuEditCopy_Click();
    EXPECT_EQ(system->text(), QStringLiteral("some bold words"));
    EXPECT_TRUE(system->mimeData()->data(QStringLiteral("text/rtf")).contains("\\b"));
    h.frame->NewDocumentWindow();
    h.frame->mnuEditPaste_Click();
    select(*h.box(), 5, 4);
    EXPECT_EQ(h.box()->SelBold(), Tri::On);
}

} // namespace
