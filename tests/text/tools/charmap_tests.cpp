// The character map: load, grid, keys, facts, names, drag, insert, magnifier.

#include "mainwindow/frame_harness.h"

#include "tools/frm_characters.h"
#include "tools/mod_char.h"
#include "tools/text_tools.h"

#include "color/color.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>

using namespace texttest;

namespace {

// Builds the character map window on top of the frame harness and gives the tests two shortcuts,
// one for clicking a cell and one for reading the labels as a single string. The window reads its
// name file from the program folder while it is constructed, so the folder is set first. As a
// member of the derived struct, the window is destroyed before the frame it was given a reference
// to.
struct CharHarness : Harness {
    std::unique_ptr<frmCharacters> w;
    explicit CharHarness(const QString& programFolder = QStringLiteral(ORVANE_TEST_BIN_DIR),
                         ScreenSource screen = {})
    {
        orv::files::setProgramFolder(programFolder);
        w = std::make_unique<frmCharacters>(*frame, std::move(screen));
    }
    // The program folder is global state, so it is emptied again for the tests that follow.
    ~CharHarness() { orv::files::setProgramFolder(QString()); }
    // Presses and releases two pixels inside the cell, clear of the grid lines at multiples of 13
    // and 18. click(1, 1) hits pixel (15, 20), which is square 34.
    void click(int col, int line)
    {
        w->Picture1_MouseDown(Qt::LeftButton, 13 * col + 2, 18 * line + 2);
        w->Picture1_MouseUp();
    }
    // Joins keystroke, hex, binary, decimal and position in that order, so one comparison covers
    // the five fields.
    QString facts() const
    {
        return w->Label4->text() + u'|' + w->Txt1->text() + u'|' + w->Txt2->text() + u'|' + w->Txt3->text() + u'|' +
               w->Label1->text();
    }
};

TEST(CharacterMap, LoadSelectsTheSpaceAndFillsTheFacts)
{
    CharHarness h;
    EXPECT_EQ(h.w->size(), QSize(456, 255));
    EXPECT_EQ(h.w->windowTitle(), QStringLiteral("Text Orvane 1.3"));
    EXPECT_EQ(h.w->cellWidth(), 13);
    EXPECT_EQ(h.w->cellHeight(), 18);
    // Cells count from 1, with 32 to a line and 7 lines. The current cell is kept outside the
    // window and read through free functions, and loading a window puts it back to 1.
    EXPECT_EQ(GetCurrentCell(), 1);
    EXPECT_FALSE(h.w->cmdCopy->isEnabled());
    EXPECT_FALSE(h.w->mouseHeld());
    EXPECT_TRUE(h.w->cursorShown());
    // A cell's code is its number plus 31, so cell 1 gives 32, which is 20 in hex and 00100000 in
    // binary.
    EXPECT_EQ(h.facts(), QStringLiteral("Keystroke: Spacebar|20|00100000|32|Col: 0 Line: 0 Square:1 Ascii: 32"));
    // The shipped name file names the cells.
    EXPECT_EQ(h.w->asciiList().size(), 251);
    EXPECT_EQ(h.w->Label7->text(), QStringLiteral("Space"));
    EXPECT_GT(h.w->CboFonts->count(), 0);
    EXPECT_EQ(h.w->CboFonts->currentIndex(), 0);

    // Grid lines every 13 pixels across and 18 down; the space's cell is highlighted.
    const QImage& img = h.w->Picture1->image;
    const QRgb black = qRgb(0, 0, 0);
    // 33 vertical lines close 32 columns. Each is sampled 9 pixels into a row, where no horizontal
    // line can supply the black.
    for (int i = 0; i <= 32; ++i)
        for (int j = 0; j < 7; ++j)
            ASSERT_EQ(img.pixel(13 * i, 18 * j + 9), black) << i << ',' << j;
    // Likewise 8 horizontal lines close 7 rows, sampled 6 pixels into each column to stay off the
    // vertical lines.
    for (int j = 0; j <= 7; ++j)
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(img.pixel(13 * i + 6, 18 * j), black) << i << ',' << j;
    // The space draws no glyph, so the middle of its cell shows the bare highlight colour.
    EXPECT_EQ(img.pixel(6, 9), orv::toQColor(orv::systemColor(orv::syscolor::Highlight)).rgb());
    // One pixel inside the corner of a cell that is not selected: past the grid line and still
    // clear of the glyph.
    EXPECT_EQ(img.pixel(13 * 5 + 1, 18 * 3 + 1), qRgb(255, 255, 255));
    // Nothing beyond the last line and column.
    EXPECT_EQ(img.pixel(416, 126), black);
    // 32 columns of 13 pixels make 416, plus one pixel for the closing line.
    EXPECT_EQ(img.width(), 417);
}

TEST(CharacterMap, ArrowKeysMoveTheCurrentCellWithinTheGrid)
{
    CharHarness h;
    struct Case {
        int from;
        int key;
        int to;
    };
    // A move that would leave 1 to 224 is refused: Down from 193 would give 225, so the cell
    // stays. Left and Right step by one and run across line ends, as 32 to 33 shows; Up and Down
    // step by 32, as 10 to 42 shows. A key that is no arrow leaves the cell alone.
    const Case cases[] = {
        {1, Qt::Key_Left, 1},      {1, Qt::Key_Up, 1},       {1, Qt::Key_Right, 2},   {32, Qt::Key_Right, 33},
        {224, Qt::Key_Right, 224}, {200, Qt::Key_Down, 200}, {193, Qt::Key_Down, 193}, {33, Qt::Key_Up, 1},
        {10, Qt::Key_Down, 42},    {40, Qt::Key_Left, 39},   {5, Qt::Key_A, 5},
    };
    for (const Case& c : cases) {
        SetCurrentCell(c.from);
        // Hidden beforehand, so that finding it shown afterwards proves the key handler redrew the
        // view. isHidden reads the widget's own flag and does not depend on the window being on
        // screen.
        h.w->Picture2->hide();
        h.w->Picture1_KeyDown(c.key);
        EXPECT_EQ(GetCurrentCell(), c.to) << c.from << ' ' << c.key;
        if (c.key == Qt::Key_A)
            continue;
        // Moved or not, the view and the facts are redrawn.
        EXPECT_FALSE(h.w->Picture2->isHidden()) << c.from;
        const int n = c.to;
        EXPECT_EQ(h.w->Label1->text(), QStringLiteral("Col: %1 Line: %2 Square:%3 Ascii: %4")
                                           .arg((n - 1) % 32)
                                           .arg((n - 1) / 32)
                                           .arg(n)
                                           .arg(n + 31));
        EXPECT_EQ(h.w->selCol(), (n - 1) % 32);
        EXPECT_EQ(h.w->selLine(), (n - 1) / 32);
    }
    // Through the window's keys: the grid has the focus after load.
    SetCurrentCell(1);
    // Sent straight to the grid widget, so the result does not hang on which window is active.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(h.w->Picture1, &right);
    EXPECT_EQ(GetCurrentCell(), 2);
}

TEST(CharacterMap, FactsForKeystrokesAndCodes)
{
    CharHarness h;
    struct Case {
        int col, line;
        const char* facts;
    };
    const Case cases[] = {
        {6, 0, "Keystroke: &|26|00100110|38|Col: 6 Line: 0 Square:7 Ascii: 38"},
        {1, 1, "Keystroke: A|41|01000001|65|Col: 1 Line: 1 Square:34 Ascii: 65"},
        {31, 2, "Keystroke: Ctrl+1|7F|01111111|127|Col: 31 Line: 2 Square:96 Ascii: 127"},
        {0, 3, "Keystroke: Ctrl+2|80|10000000|128|Col: 0 Line: 3 Square:97 Ascii: 128"},
        {1, 3, "Keystroke: Alt+0129|81|10000001|129|Col: 1 Line: 3 Square:98 Ascii: 129"},
        {31, 6, "Keystroke: Alt+0255|FF|11111111|255|Col: 31 Line: 6 Square:224 Ascii: 255"},
    };
    // The order matters at the end: the last case leaves cell 224 current, and the checks after
    // the loop rely on it.
    for (const Case& c : cases) {
        h.click(c.col, c.line);
        EXPECT_EQ(h.facts(), QString::fromUtf8(c.facts));
        EXPECT_EQ(GetCurrentCell(), 32 * c.line + c.col + 1);
    }
    EXPECT_EQ(h.w->Label7->text(), QStringLiteral("Latin small letter y with diaeresis"));
    // cellChar takes a cell number, not a code: 224 + 31 is 255, and 97 + 31 is 128, which cp1252
    // maps away from its Unicode position.
    EXPECT_EQ(frmCharacters::cellChar(224), QChar(0x00FF));
    EXPECT_EQ(frmCharacters::cellChar(97), QChar(0x20AC)); // cp1252's euro sign
    // The right button does nothing at all.
    h.w->Picture1_MouseDown(Qt::RightButton, 2, 2);
    // The press was over cell 1, so a current cell still at 224 shows that it was ignored.
    EXPECT_EQ(GetCurrentCell(), 224);
    EXPECT_FALSE(h.w->mouseHeld());
}

TEST(CharacterMap, BinaryTextAndBitValue)
{
    struct Case {
        int value, width;
        const char* text;
    };
    // Width -1 gives as many digits as the value needs, with one digit for zero. A larger width
    // pads with zeros on the left, a smaller one drops the high bits, so 256 in 8 digits is all
    // zeros. Width 0 gives an empty string and width 40 stops at 32 digits.
    const Case cases[] = {{65, 8, "01000001"}, {5, -1, "101"},  {0, -1, "0"},    {0, 4, "0000"},
                          {255, 8, "11111111"}, {256, 8, "00000000"}, {6, 0, ""},
                          {-1, -1, "11111111111111111111111111111111"}, {1, 40, "00000000000000000000000000000001"}};
    for (const Case& c : cases)
        EXPECT_EQ(BinaryText(c.value, c.width), QString::fromLatin1(c.text)) << c.value << ' ' << c.width;
    bool ok = false;
    EXPECT_EQ(BitValue(0, &ok), 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(BitValue(30, &ok), 1 << 30);
    // Bit 31 is the sign bit of a 32-bit integer, so the expected value is the most negative
    // number, and it still counts as success.
    EXPECT_EQ(BitValue(31, &ok), static_cast<std::int32_t>(0x80000000u));
    EXPECT_TRUE(ok);
    // Bits run from 0 to 31. Past that the result is 0 and the flag turns false, which tells it
    // from a real value.
    EXPECT_EQ(BitValue(32, &ok), 0);
    EXPECT_FALSE(ok);
    BitValue(-1, &ok);
    EXPECT_FALSE(ok);
}

TEST(CharacterMap, NameFileFields)
{
    QTemporaryDir folder;
    // The literal below is split after \xe7 because a hex escape would otherwise swallow the
    // following e.
    const QString file = QDir(folder.path()).filePath(QStringLiteral("AsciiSymbols.txt"));
    // Two commas make three fields; a quoted field keeps its commas; cp1252 bytes.
    ASSERT_TRUE(writeFile(file, "Space,,Quote\r\n  \"Hash, number\" ,Dollar\r\nPer\xe7" "ent\n\nApostrophe\r\n"));
    {
        // The file must exist before this line, since the names are read during construction. The
        // block destroys this window before the file is rewritten for the next one.
        CharHarness h(folder.path());
        const QStringList& names = h.w->asciiList();
        ASSERT_EQ(names.size(), 251);
        // Fields run on across lines into one list. CRLF and a bare LF both end a line, blanks
        // around the quoted field are dropped, and the blank line counts as one empty field, which
        // puts Apostrophe at index 7.
        EXPECT_EQ(names.mid(0, 8), (QStringList{QStringLiteral("Space"), QString(), QStringLiteral("Quote"),
                                                 QStringLiteral("Hash, number"), QStringLiteral("Dollar"),
                                                 QStringLiteral("Per\u00e7ent"), QString(),
                                                 QStringLiteral("Apostrophe")}));
        // Index 8 is the first one the file does not fill; the list is padded with empty names up
        // to 251.
        EXPECT_TRUE(names[8].isEmpty());
        EXPECT_EQ(h.w->Label7->text(), QStringLiteral("Space"));
        // Column 1 is cell 2, whose name is at index 1, the empty field between the two commas.
        h.click(1, 0);
        EXPECT_TRUE(h.w->Label7->text().isEmpty());
        h.click(3, 0);
        EXPECT_EQ(h.w->Label7->text(), QStringLiteral("Hash, number"));
    }
    // More fields than the table holds: the first 251 are kept.
    QByteArray many;
    for (int i = 0; i < 300; ++i)
        many += "n" + QByteArray::number(i) + "\r\n";
    ASSERT_TRUE(writeFile(file, many));
    {
        CharHarness h(folder.path());
        ASSERT_EQ(h.w->asciiList().size(), 251);
        EXPECT_EQ(h.w->asciiList()[250], QStringLiteral("n250"));
    }
    // No name file: empty names, and the window loads all the same.
    ASSERT_TRUE(QFile::remove(file));
    {
        CharHarness h(folder.path());
        EXPECT_EQ(h.w->asciiList().size(), 251);
        EXPECT_TRUE(h.w->Label7->text().isEmpty());
        EXPECT_EQ(GetCurrentCell(), 1);
    }
}

TEST(CharacterMap, DragMovesTheHighlightButNotTheCurrentCell)
{
    CharHarness h;
    h.w->Picture1_MouseDown(Qt::LeftButton, 13 * 2 + 3, 5); // cell 3
    EXPECT_TRUE(h.w->mouseHeld());
    EXPECT_FALSE(h.w->cursorShown());
    h.w->Picture1_MouseMove(13 * 5 + 3, 18 + 5); // cell 38
    EXPECT_EQ(h.w->viewTag(), QStringLiteral("E"));
    EXPECT_FALSE(h.w->Picture2->isHidden());
    // The grid ends at x = 416, so at 500 the cursor comes back although the button is still held.
    h.w->Picture1_MouseMove(500, 5); // off the cells
    EXPECT_TRUE(h.w->cursorShown());
    h.w->Picture1_MouseMove(13 * 5 + 3, 18 + 5);
    EXPECT_FALSE(h.w->cursorShown());
    h.w->Picture1_MouseUp();
    EXPECT_TRUE(h.w->cursorShown());
    EXPECT_FALSE(h.w->mouseHeld());
    EXPECT_TRUE(h.w->Picture2->isHidden());
    // After the release the labels and the highlight stay on the last cell dragged over, while the
    // current cell is still the one pressed.
    EXPECT_EQ(h.w->Label1->text(), QStringLiteral("Col: 5 Line: 1 Square:38 Ascii: 69"));
    EXPECT_EQ(h.w->selCol(), 5);
    EXPECT_EQ(GetCurrentCell(), 3);
    // Select takes the current cell 3, code 34, and not the highlighted E.
    h.w->cmdSelect_Click();
    EXPECT_EQ(h.w->Txtcopy->text(), QStringLiteral("\""));
    // The arrow also starts from the current cell: 3 goes to 4, not 38 to 39.
    h.w->Picture1_KeyDown(Qt::Key_Right);
    EXPECT_EQ(GetCurrentCell(), 4);
}

TEST(CharacterMap, InsertSymbolsAtTheCaretKeepingFormat)
{
    CharHarness h;
    // The frame can open the map by command further down once the tool windows are registered.
    registerTextTools(h.frame->toolWindows());
    h.box()->setText(QStringLiteral("abcd"));
    select(*h.box(), 0, 4);
    // The whole text is made bold so that the format of the inserted symbols can be checked
    // against it.
    h.box()->setSelBold(Tri::On);
    // A marker on the clipboard, to show that the insertion leaves the user's clipboard as it was.
    h.clipboard.setText(QStringLiteral("kept"));
    // Code to cell is minus 31: 0xA9 is 169, so cell 138. The double click and inserttext both
    // append the current symbol to the box.
    SetCurrentCell(0xA9 - 31);
    h.w->Picture1_DblClick();
    SetCurrentCell(0xAE - 31);
    h.w->inserttext();
    EXPECT_EQ(h.w->Txtcopy->text(), QStringLiteral("\u00a9\u00ae"));
    EXPECT_TRUE(h.w->cmdCopy->isEnabled());
    // An empty selection at 2 puts the caret between b and c.
    select(*h.box(), 2, 0);
    h.w->cmdCopy_Click();
    EXPECT_EQ(h.box()->Text(), QStringLiteral("ab\u00a9\u00aecd"));
    select(*h.box(), 0, 6);
    // All six characters are bold, so the two inserted ones took the format around them.
    EXPECT_EQ(h.box()->SelBold(), Tri::On);
    EXPECT_EQ(h.clipboard.text(), QStringLiteral("kept"));
    EXPECT_EQ(h.w->Txtcopy->text(), QStringLiteral("\u00a9\u00ae"));
    // The copy button follows the content of the box: enabled with text in it, disabled once it is
    // empty.
    h.w->Txtcopy->clear();
    EXPECT_FALSE(h.w->cmdCopy->isEnabled());

    // The frame's Symbols command opens the map, one at a time.
    h.frame->symbol_Click();
    QWidget* first = h.frame->toolWindows().window(ToolWindow::Symbols);
    ASSERT_TRUE(qobject_cast<frmCharacters*>(first));
    h.frame->symbol_Click();
    EXPECT_EQ(h.frame->toolWindows().window(ToolWindow::Symbols), first);
    first->close();
}

TEST(CharacterMap, AltKeys)
{
    CharHarness h;
    h.w->Txtcopy->setText(QStringLiteral("xyz"));
    h.w->Form_KeyDown(Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_EQ(h.ui.messages[0].text, QStringLiteral("alt+ S"));
    h.w->Form_KeyDown(Qt::Key_S, Qt::NoModifier);
    EXPECT_EQ(h.ui.messages.size(), 1u);
    QKeyEvent altA(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier);
    // The one key event adds two messages, the form's first, and selects the text in the box.
    QCoreApplication::sendEvent(h.w->Txtcopy, &altA);
    ASSERT_EQ(h.ui.messages.size(), 3u);
    EXPECT_EQ(h.ui.messages[1].text, QStringLiteral("alt+ A=frm key"));
    EXPECT_EQ(h.ui.messages[1].title, QStringLiteral("Text Orvane 1.3"));
    EXPECT_EQ(h.ui.messages[2].text, QStringLiteral("tkdwn"));
    EXPECT_EQ(h.w->Txtcopy->selectedText(), QStringLiteral("xyz"));
    // Cleared so that the selection checked next can come from the key release alone.
    h.w->Txtcopy->deselect();
    h.w->Form_KeyUp(Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(h.w->Txtcopy->selectedText(), QStringLiteral("xyz"));
}

TEST(CharacterMap, MagnifierKeepsItsPictureNearAnEdge)
{
    QPoint cursor(100, 100);
    // These locals are captured by reference and declared before the harness, so they outlive the
    // window that calls the lambdas. Moving cursor later changes what the window sees.
    std::vector<QRect> grabs;
    ScreenSource screen;
    screen.cursorPos = [&] { return cursor; };
    screen.screenSize = [] { return QSize(300, 200); };
    screen.grab = [&](const QRect& r) {
        grabs.push_back(r);
        QImage img(r.size(), QImage::Format_RGB32);
        img.fill(qRgb(200, 0, 0));
        return img;
    };
    CharHarness h(QStringLiteral(ORVANE_TEST_BIN_DIR), screen);
    // The factor in the label is formatted by the user's locale, so the expected text is too.
    const QString two = QLocale().toString(2.0, 'f', 2);
    // Hidden outside the client area: the screen is not read.
    h.w->Timer1_Timer();
    EXPECT_TRUE(grabs.empty());
    // The label is updated even when nothing is grabbed.
    EXPECT_EQ(h.w->Label5->text(), two + QStringLiteral(":100:100"));
    h.w->magnify(true);
    ASSERT_EQ(grabs.size(), 1u);
    // The area is centred on the cursor: 100 - 20 = 80 and 100 - 28 = 72.
    EXPECT_EQ(grabs[0], QRect(80, 72, 40, 56)); // half of 81 x 113, round half even
    EXPECT_EQ(h.w->Picture4->image.pixel(40, 50), qRgb(200, 0, 0));
    // The area would start at 10 - 20 = -10, left of the screen, so no grab is made and the
    // earlier picture stays.
    cursor = QPoint(10, 100);
    h.w->magnify(true);
    EXPECT_EQ(grabs.size(), 1u);
    EXPECT_EQ(h.w->Picture4->image.pixel(40, 50), qRgb(200, 0, 0));
    EXPECT_EQ(h.w->Label5->text(), two + QStringLiteral(":10:100"));
    cursor = QPoint(280, 172);
    h.w->magnify(true);
    EXPECT_EQ(grabs.size(), 1u); // 280 + 20 is off the screen
    // One pixel less each way gives 299 and 199, inside 300 by 200, and the screen is read again.
    cursor = QPoint(279, 171);
    h.w->magnify(true);
    EXPECT_EQ(grabs.size(), 2u);
    // A scroll value of 100 stands for a factor of 1.00.
    h.w->VScroll1->setValue(100);
    h.w->magnify(false);
    EXPECT_EQ(h.w->Label5->text(), QLocale().toString(1.0, 'f', 2) + QStringLiteral(":279:171"));
}

} // namespace
