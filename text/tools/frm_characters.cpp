/*
 * Lets the user choose characters from a grid, gather them in a line edit and insert them into the
 * active document. Construction ends in load, which sizes the cells, reads the names, draws the
 * grid and selects the first cell. eventFilter then routes the children's key and mouse events to
 * handlers, which share the selected column and line, the current cell number, the held-button
 * flag and the cursor state. Drawing goes into a PixelBox's stored image, and its paint event
 * copies that image out. Separately, a timer enlarges the screen around the pointer.
 */
#include "frm_characters.h"

#include "tools/mod_char.h"

#include "fonts.h"

#include "basic/basic.h"
#include "color/color.h"
#include "files/files.h"
#include "forms/ui_services.h"
#include "mainwindow/editor_host.h"
#include "richtext/codepage.h"
#include "richtext/rich_text_box.h"

#include <QComboBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace textorvane {

namespace {

// 32 columns by 7 lines make 224 cells, numbered from 1. They stand for the codes 32 to 255, so a
// cell's code is its number plus 31.
constexpr int kColumns = 32;
constexpr int kLines = 7;
constexpr int kCells = kColumns * kLines;
constexpr int kNameEntries = 251;

const QString kTitle = QStringLiteral("Text Orvane 1.3");

// Reads fields as a sequential-file Input does: separated by commas or line
// ends, spaces before a field skipped, a quoted field keeping its commas.
QStringList readFields(const QString& text, int limit)
{
    // The text "a,b"x,c gives two fields, a,b and c: the quotes keep the first comma and the x
    // after them is dropped. Two separators in a row give an empty field, while empty text gives
    // no field at all.
    QStringList fields;
    const int n = static_cast<int>(text.size());
    int i = 0;
    const auto atLineEnd = [&](int k) { return k < n && (text[k] == u'\r' || text[k] == u'\n'); };
    const auto skipSeparator = [&] {
        if (i < n && text[i] == u',') {
            ++i;
        } else if (atLineEnd(i)) {
            // CR LF counts as one separator. Taken singly, the LF would add an empty field and
            // shift the names that follow.
            if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            ++i;
        }
    };
    while (i < n && fields.size() < limit) {
        while (i < n && (text[i] == u' ' || text[i] == u'\t'))
            ++i;
        QString field;
        if (i < n && text[i] == u'"') {
            ++i;
            while (i < n && text[i] != u'"')
                field += text[i++];
            // A quoted field that is never closed runs to the end of the text, where there is no
            // quote to step over.
            if (i < n)
                ++i;
            // What follows the closing quote up to the separator is dropped.
            while (i < n && text[i] != u',' && !atLineEnd(i))
                ++i;
        } else {
            while (i < n && text[i] != u',' && !atLineEnd(i))
                field += text[i++];
        }
        fields << field;
        skipSeparator();
    }
    return fields;
}

void fillInclusive(QImage& image, int x1, int y1, int x2, int y2, const QColor& colour)
{
    // A QRect built from two points includes both corners, so 1,1 to 3,3 fills nine pixels.
    QPainter p(&image);
    p.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), colour);
}

} // namespace

ScreenSource ScreenSource::system()
{
    // The screen is reached through replaceable functions, so magnify can run on another source.
    // With no primary screen the size is invalid and the picture null, and magnify then draws
    // nothing.
    ScreenSource s;
    s.cursorPos = [] { return QCursor::pos(); };
    s.screenSize = [] {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry().size() : QSize();
    };
    s.grab = [](const QRect& r) {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage() : QImage();
    };
    return s;
}

PixelBox::PixelBox(QWidget* parent, bool border) : QWidget(parent), border_(border) {}

void PixelBox::placeAt(const QRect& place)
{
    // A widget not yet shown gets its resize event later, so the image is sized here at once and
    // can be drawn on before the first show.
    setGeometry(place);
    syncImage();
}

// The border takes two pixels on each side: a bordered box of 50 by 60 leaves 46 by 56 for the
// image.
QSize PixelBox::scaleSize() const { return border_ ? size() - QSize(4, 4) : size(); }

void PixelBox::clear(const QColor& colour) { image.fill(colour); }

void PixelBox::resizeEvent(QResizeEvent*) { syncImage(); }

void PixelBox::syncImage()
{
    // The size is held to at least 1 by 1 because a QPainter cannot draw on a null image. The same
    // floor in this test keeps an empty box from getting a new image at each call.
    if (image.size() == scaleSize().expandedTo(QSize(1, 1)))
        return;
    QImage fresh(scaleSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    fresh.fill(palette().color(QPalette::Window));
    // The old picture is carried over at the top left. A smaller box crops it, and a larger one
    // shows the window colour around it.
    if (!image.isNull()) {
        QPainter p(&fresh);
        p.drawImage(0, 0, image);
    }
    image = fresh;
}

void PixelBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int inset = border_ ? 2 : 0;
    if (border_) {
        // Three fills, each inside the last, make a sunken frame: shadow stays at the top and
        // left, highlight at the right and bottom, and the image drawn two pixels in leaves a
        // black line of one pixel.
        p.fillRect(rect(), orv::toQColor(orv::systemColor(orv::syscolor::ButtonShadow)));
        p.fillRect(rect().adjusted(1, 1, 0, 0), orv::toQColor(orv::systemColor(orv::syscolor::ButtonHighlight)));
        p.fillRect(rect().adjusted(1, 1, -1, -1), Qt::black);
    }
    p.drawImage(inset, inset, image);
}

frmCharacters::frmCharacters(EditorHost& host, ScreenSource screen, QWidget* parent)
    : ToolWindowBase(6840, 3825, parent), host_(host), screen_(std::move(screen))
{
    setFont(orv::classicFont(QStringLiteral("MS Sans Serif"), 8.25));
    const auto label = [this](const QString& text, QRect place) {
        auto* l = new QLabel(text, this);
        l->setGeometry(place);
        return l;
    };
    const auto readOnly = [this](QRect place) {
        auto* t = new QLineEdit(this);
        t->setReadOnly(true);
        t->setGeometry(place);
        return t;
    };
    const auto colours = [](QWidget* w, const QColor& back, const QColor& fore) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, back);
        p.setColor(QPalette::WindowText, fore);
        w->setPalette(p);
    };
    const QColor windowBack = orv::toQColor(orv::systemColor(orv::syscolor::Window));
    const QColor windowText = orv::toQColor(orv::systemColor(orv::syscolor::WindowText));

    Label8 = label(QStringLiteral("Symbols to copy:"), twipsRect(120, 120, 6615, 255));
    Txtcopy = new QLineEdit(this);
    Txtcopy->setGeometry(twipsRect(1920, 75, 4815, 285));
    {
        // HideSelection off: the selection stays marked without the focus.
        QPalette p = Txtcopy->palette();
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   p.color(QPalette::Active, QPalette::HighlightedText));
        Txtcopy->setPalette(p);
    }
    Picture1 = new PixelBox(this, false);
    colours(Picture1, Qt::white, Qt::black);
    Picture1->placeAt(twipsRect(120, 420, 6255, 1905));
    Picture1->setFocusPolicy(Qt::StrongFocus);
    Picture1->setMouseTracking(true);
    gridFont_ = orv::classicFont(QStringLiteral("Arial"), 8.25);
    Picture3 = new PixelBox(this, false);
    colours(Picture3, Qt::black, Qt::black);
    Picture3->placeAt(twipsRect(840, 1440, 495, 615));
    Picture3->clear(Qt::black);
    Picture3->hide();
    Picture2 = new PixelBox(this, true);
    colours(Picture2, windowBack, windowText);
    Picture2->placeAt(twipsRect(720, 1320, 495, 615));
    Picture2->setFont(orv::classicFont(QStringLiteral("MS Sans Serif"), 18));
    Picture2->hide();
    Label10 = label(QStringLiteral("Single click to see a larger size symbol."), twipsRect(120, 2880, 6615, 255));
    Label11 = label(QStringLiteral("Double click to add the symbol to your 'Symbols to copy' textbox."),
                    twipsRect(120, 3120, 6615, 255));
    cmdCopy = new QPushButton(QStringLiteral("Insert symbols"), this);
    cmdCopy->setGeometry(twipsRect(120, 3360, 6615, 375));
    // The controls from here to Label5 are placed outside the 6840 by 3825 twips given to the base
    // class. They are still filled in and read, so they cannot simply be removed.
    Label9 = label(QStringLiteral("Font:"), twipsRect(6600, 5880, 3015, 255));
    CboFonts = new QComboBox(this);
    CboFonts->setGeometry(twipsRect(7080, 5835, 2535, 315));
    cmdSelect = new QPushButton(QStringLiteral("Select"), this);
    cmdSelect->setGeometry(twipsRect(9480, 6000, 1095, 375));
    Label2 = label(QStringLiteral("Hex:"), twipsRect(3360, 6480, 375, 255));
    Txt1 = readOnly(twipsRect(3840, 6480, 1215, 285));
    Label3 = label(QStringLiteral("Bin:"), twipsRect(3360, 6840, 375, 255));
    Txt2 = readOnly(twipsRect(3840, 6840, 1215, 285));
    Label6 = label(QStringLiteral("Dec:"), twipsRect(3360, 7200, 375, 255));
    Txt3 = readOnly(twipsRect(3840, 7200, 1215, 285));
    Label7 = label(QString(), twipsRect(5160, 6480, 3135, 375));
    Label1 = label(QStringLiteral("Label1"), twipsRect(5160, 7185, 2775, 315));
    Label4 = label(QStringLiteral("Label4"), twipsRect(8160, 7200, 1500, 285));
    Picture4 = new PixelBox(this, false);
    colours(Picture4, windowBack, windowText);
    Picture4->placeAt(twipsRect(9720, 5640, 1215, 1695));
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setGeometry(twipsRect(9600, 5640, 135, 1695));
    // The range starts at 1 because magnify divides 100 by this value.
    VScroll1->setRange(1, 100);
    VScroll1->setValue(50);
    Label5 = label(QString(), twipsRect(10080, 2520, 1215, 255));
    Label5->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Timer1 = new QTimer(this);
    Timer1->setInterval(50);

    // The window sees every key before the focused control does.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    connect(cmdCopy, &QPushButton::clicked, this, &frmCharacters::cmdCopy_Click);
    connect(cmdSelect, &QPushButton::clicked, this, &frmCharacters::cmdSelect_Click);
    connect(Txtcopy, &QLineEdit::textChanged, this,
            [this](const QString& text) { cmdCopy->setEnabled(!text.isEmpty()); });
    connect(Timer1, &QTimer::timeout, this, &frmCharacters::Timer1_Timer);

    load();
    // Connected after load, so filling the list does not redraw the grid for each change of index.
    // load makes the one call it needs itself.
    connect(CboFonts, &QComboBox::currentIndexChanged, this, [this] { CboFonts_Click(); });
    Timer1->start();
}

// Picture1 is a child widget, which the QWidget destructor deletes after this body has run, so it
// can still be used here.
frmCharacters::~frmCharacters() { makeCursorVisible(); }

QString frmCharacters::asciiSymbolsPath()
{
    return QDir(orv::files::programFolder()).filePath(QStringLiteral("AsciiSymbols.txt"));
}

// Cell 1 gives code 32, the space, and cell 224 gives 255, the last value that fits the byte.
QChar frmCharacters::cellChar(int number) { return orv::richtext::cp1252Char(static_cast<unsigned char>(number + 31)); }

void frmCharacters::load()
{
    const QSize scale = Picture1->scaleSize();
    // The cell size must be known before anything is drawn or a mouse position is turned into a
    // cell. The remainder is left over: a width of 417 pixels gives cells of 13, and the grid's
    // last line falls at 416.
    cellWidth_ = orv::basic::IntDiv(std::round(scale.width()), kColumns);
    cellHeight_ = orv::basic::IntDiv(std::round(scale.height()), kLines);
    createAsciiList();
    // Draws the grid once with a fixed font, so that it is filled even when the font list turns
    // out empty.
    drawSquare(QStringLiteral("Times New Roman"));
    CboFonts->hide();
    FillFontList(CboFonts);
    if (CboFonts->count() > 0) {
        CboFonts->setCurrentIndex(0);
        CboFonts_Click();
    }
    CboFonts->show();
    hideView();
    mouseHeld_ = false;
    // A press and release at 0,0 select the first cell by the same path a click takes. NoButton
    // passes the right-button test, and mouseHeld_ is cleared first so that the press counts as a
    // new one.
    Picture1_MouseDown(Qt::NoButton, 0, 0);
    Picture1_MouseUp();
    Picture1->setFocus();
    cmdCopy->setEnabled(false);
    SetCurrentCell(1);
}

// QLineEdit's insert puts the character at the cursor and replaces selected text if there is some.
void frmCharacters::inserttext() { Txtcopy->insert(QString(cellChar(GetCurrentCell()))); }

void frmCharacters::createAsciiList()
{
    // The list is filled to its full length before the file is tried, so the early return below
    // still leaves a name, though an empty one, at each index.
    AsciiList_ = QStringList();
    for (int i = 0; i < kNameEntries; ++i)
        AsciiList_ << QString();
    // A missing or unreadable file leaves every name empty.
    QFile file(asciiSymbolsPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = orv::richtext::decodeCodePage(file.readAll(), 1252);
    // The limit matches the list's length, so the loop below stays in range however long the file
    // is. A shorter file leaves the remaining names empty.
    const QStringList fields = readFields(text, kNameEntries);
    for (int i = 0; i < fields.size(); ++i)
        AsciiList_[i] = fields[i];
}

void frmCharacters::printCentred(PixelBox* box, QChar c, const QRect& area, const QColor& colour)
{
    const QFont font = box == Picture1 ? gridFont_ : Picture2->font();
    const QFontMetrics fm(font);
    const QString s(c);
    // Half of the spare room goes to the left: a glyph 5 pixels wide in a cell of 13 starts 4
    // pixels in. The vertical sum gives the top of the text, and the ascent is added later because
    // drawText wants the baseline.
    const int x = area.x() + orv::basic::IntDiv(area.width() - fm.horizontalAdvance(s), 2);
    const int y = area.y() + orv::basic::IntDiv(area.height() - fm.height(), 2);
    QPainter p(&box->image);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(x, y + fm.ascent(), s);
}

void frmCharacters::drawSquare(const QString& fontName)
{
    Picture1->hide();
    gridFont_ = orv::classicFont(fontName, 8);
    Picture1->clear(Qt::white);
    for (int c = 0; c < kColumns; ++c)
        for (int l = 0; l < kLines; ++l)
            printCentred(Picture1, cellChar(kColumns * l + c + 1),
                         QRect(cellWidth_ * c, cellHeight_ * l, cellWidth_, cellHeight_), Qt::black);
    {
        // One-pixel lines whose end points are left out.
        QPainter p(&Picture1->image);
        p.setPen(Qt::black);
        // The loops include their upper bound because the grid needs a closing line: 8 across for
        // 7 lines of cells, 33 down for 32 columns.
        for (int i = 0; i <= kLines; ++i)
            p.drawLine(0, cellHeight_ * i, kColumns * cellWidth_ - 1, cellHeight_ * i);
        for (int i = 0; i <= kColumns; ++i)
            p.drawLine(cellWidth_ * i, 0, cellWidth_ * i, kLines * cellHeight_);
    }
    Picture1->show();
    Picture1->update();
}

void frmCharacters::drawfocusColour(std::optional<int> col, std::optional<int> line)
{
    // With nothing selected yet, the first cell is marked.
    const int c = col.value_or(0);
    const int l = line.value_or(0);
    const int x = cellWidth_ * c;
    const int y = cellHeight_ * l;
    // The fill keeps off the grid lines. With cells 13 wide, column 1 is filled from 14 to 25,
    // between the lines at 13 and 26.
    fillInclusive(Picture1->image, x + 1, y + 1, x + cellWidth_ - 1, y + cellHeight_ - 1,
                  orv::toQColor(orv::systemColor(orv::syscolor::Highlight)));
    printCentred(Picture1, cellChar(kColumns * l + c + 1), QRect(x, y, cellWidth_, cellHeight_), Qt::white);
    // The focus rectangle: every other pixel of the outline inverted.
    const QRect focus(QPoint(x + 1, y + 1), QPoint(x + cellWidth_ - 1, y + cellHeight_ - 1));
    QImage& img = Picture1->image;
    const auto invert = [&img](int px, int py) {
        // Pixels whose coordinates add up to an odd number are skipped, which makes the dots. The
        // bounds test keeps pixel and setPixel inside the image.
        if (!img.rect().contains(px, py) || ((px + py) & 1))
            return;
        // Flips the three colour bytes and leaves the top byte alone.
        img.setPixel(px, py, img.pixel(px, py) ^ 0x00FFFFFF);
    };
    for (int px = focus.left(); px <= focus.right(); ++px) {
        invert(px, focus.top());
        // When top and bottom are the same row, a second inversion would undo the first.
        if (focus.bottom() != focus.top())
            invert(px, focus.bottom());
    }
    // The corners were inverted with the rows above, so the sides leave them out; otherwise they
    // would flip back.
    for (int py = focus.top() + 1; py < focus.bottom(); ++py) {
        invert(focus.left(), py);
        if (focus.right() != focus.left())
            invert(focus.right(), py);
    }
    Picture1->update();
}

void frmCharacters::restoreCell(int col, int line, bool centred)
{
    const int x = cellWidth_ * col;
    const int y = cellHeight_ * line;
    // The black fill covers the cell with the grid lines on its four sides, and the white fill
    // after it leaves those lines standing. The keyboard path does not touch the lines.
    if (centred)
        fillInclusive(Picture1->image, x, y, x + cellWidth_, y + cellHeight_, Qt::black);
    fillInclusive(Picture1->image, x + 1, y + 1, x + cellWidth_ - 1, y + cellHeight_ - 1, Qt::white);
    const QChar ch = cellChar(kColumns * line + col + 1);
    if (centred) {
        printCentred(Picture1, ch, QRect(x, y, cellWidth_, cellHeight_), Qt::black);
    } else {
        // The keyboard path prints the glyph near the cell's left, not centred.
        QPainter p(&Picture1->image);
        p.setFont(gridFont_);
        p.setPen(Qt::black);
        p.drawText(x + 3, y + QFontMetrics(gridFont_).ascent(), QString(ch));
    }
    Picture1->update();
}

void frmCharacters::placeView(int col, int line)
{
    // The boxes and the grid share one parent, so the grid's position is added to the cell's. The
    // constants come to 3 pixels left and 2 pixels down from the cell's corner, and Picture3 sits
    // 5 further each way as a shadow.
    const QPoint grid = Picture1->geometry().topLeft();
    Picture2->move(grid.x() - 8 + cellWidth_ * col + 5, grid.y() - 28 + cellHeight_ * line + 30);
    Picture3->move(Picture2->pos() + QPoint(5, 5));
}

void frmCharacters::hideView()
{
    Picture2->hide();
    Picture3->hide();
}

void frmCharacters::showView()
{
    // The shadow is raised first so that Picture2, raised after it, ends on top.
    Picture3->show();
    Picture3->raise();
    Picture2->show();
    Picture2->raise();
}

void frmCharacters::drawViewChar(QChar c)
{
    // The image keeps its last content, so the old character must be cleared before the new one is
    // printed.
    Picture2->clear(Picture2->palette().color(QPalette::Window));
    printCentred(Picture2, c, QRect(QPoint(0, 0), Picture2->scaleSize()),
                 Picture2->palette().color(QPalette::WindowText));
    Picture2->update();
}

void frmCharacters::makeCursorInvisible()
{
    Picture1->setCursor(Qt::BlankCursor);
    cursorShown_ = false;
}

void frmCharacters::makeCursorVisible()
{
    Picture1->unsetCursor();
    cursorShown_ = true;
}

// Turns the position into a cell, takes the mark off the old one, and moves the view, the current
// cell number and the details to the new one. The mark itself is drawn by Picture1_MouseUp.
void frmCharacters::Picture1_MouseDown(Qt::MouseButton button, int x, int y)
{
    if (button == Qt::RightButton)
        return;
    const int col = orv::basic::IntDiv(x, cellWidth_);
    const int line = orv::basic::IntDiv(y, cellHeight_);
    if (col >= 0 && col < kColumns && line >= 0 && line < kLines) {
        if (selCol_ || selLine_)
            restoreCell(selCol_.value_or(0), selLine_.value_or(0), true);
        hideView();
        placeView(col, line);
        showView();
        SetCurrentCell(kColumns * line + col + 1);
        selCol_ = col;
        selLine_ = line;
        showInfo(col, line);
    }
    if (!mouseHeld_) {
        makeCursorInvisible();
        showView();
        mouseHeld_ = true;
    }
}

void frmCharacters::Picture1_MouseMove(int x, int y)
{
    // Mouse tracking is on, so moves arrive with no button down as well; those are ignored.
    if (!mouseHeld_)
        return;
    const int col = orv::basic::IntDiv(x, cellWidth_);
    const int line = orv::basic::IntDiv(y, cellHeight_);
    // During a drag the position can lie beyond the grid. The cursor then comes back, and the last
    // cell reached stays selected.
    if (col < 0 || col >= kColumns || line < 0 || line >= kLines) {
        makeCursorVisible();
        return;
    }
    if (cursorShown_)
        makeCursorInvisible();
    // An empty last cell compares equal to 0.
    if (col == lastCol_.value_or(0) && line == lastLine_.value_or(0))
        return;
    lastCol_ = col;
    lastLine_ = line;
    hideView();
    placeView(col, line);
    const QString ch(cellChar(kColumns * line + col + 1));
    if (viewTag_ != ch) {
        viewTag_ = ch;
        drawViewChar(ch[0]);
        showView();
    }
    showInfo(col, line);
    selCol_ = col;
    selLine_ = line;
}

void frmCharacters::Picture1_MouseUp()
{
    if (!cursorShown_)
        makeCursorVisible();
    // Marks the cell that the press or the drag ended on, before the view is taken away.
    drawfocusColour(selCol_, selLine_);
    hideView();
    mouseHeld_ = false;
}

void frmCharacters::Picture1_DblClick() { inserttext(); }

void frmCharacters::cmdSelect_Click()
{
    inserttext();
    Picture1->setFocus();
}

void frmCharacters::Picture1_KeyDown(int key)
{
    // Cell numbers must stay within 1 to 224, and a step that would leave the range does nothing:
    // Down from 10 gives 42, but from 200 it would give 232 and is dropped. Right from 32 goes on
    // to 33, the start of the next line.
    int n = GetCurrentCell();
    switch (key) {
    case Qt::Key_Down:
        if (n + 32 < 225)
            n += 32;
        break;
    case Qt::Key_Up:
        if (n - 32 > 0)
            n -= 32;
        break;
    case Qt::Key_Right:
        if (n + 1 < 225)
            n += 1;
        break;
    case Qt::Key_Left:
        if (n - 1 > 0)
            n -= 1;
        break;
    default:
        return;
    }
    SetCurrentCell(n);
    drawselected(n - 1);
    showInfo((n - 1) % kColumns, (n - 1) / kColumns);
}

void frmCharacters::drawselected(int index)
{
    const int col = index % kColumns;
    const int line = index / kColumns;
    // The old cell is restored before selCol_ and selLine_ are overwritten, as they are the record
    // of where it was.
    restoreCell(selCol_.value_or(0), selLine_.value_or(0), false);
    selCol_ = col;
    selLine_ = line;
    hideView();
    placeView(col, line);
    drawViewChar(cellChar(index + 1));
    showView();
}

void frmCharacters::showInfo(int col, int line)
{
    const int n = kColumns * line + col + 1;
    const int code = n + 31;
    QString keystroke;
    if (n == 1)
        keystroke = QStringLiteral("Spacebar");
    else if (n == 7)
        keystroke = QStringLiteral("&"); // a label caption's "&&"
    else if (n <= 95)
        keystroke = QString(cellChar(n));
    else if (n <= 97)
        keystroke = QStringLiteral("Ctrl+") + QString::number(n - 95);
    else
        keystroke = QStringLiteral("Alt+0") + QString::number(code);
    Label4->setText(QStringLiteral("Keystroke: ") + keystroke);
    Txt1->setText(QString::number(code, 16).toUpper());
    Txt2->setText(BinaryText(code, 8));
    Txt3->setText(QString::number(code));
    Label1->setText(QStringLiteral("Col: %1 Line: %2 Square:%3 Ascii: %4").arg(col).arg(line).arg(n).arg(code));
    // Names are indexed from 0, cells from 1.
    Label7->setText(n - 1 < AsciiList_.size() ? AsciiList_[n - 1] : QString());
}

void frmCharacters::CboFonts_Click()
{
    const QString family = CboFonts->currentText();
    if (family.isEmpty())
        return;
    // Redrawing wipes the whole image, the selected cell's mark included, so the mark is put back
    // at the end.
    drawSquare(family);
    Picture2->setFont(orv::classicFont(family, 18));
    // Takes over the family but keeps the box's present point size.
    QFont copyFont = orv::classicFont(family, Txtcopy->font().pointSizeF());
    Txtcopy->setFont(copyFont);
    drawfocusColour(selCol_, selLine_);
}

void frmCharacters::cmdCopy_Click()
{
    // With no active document nothing is inserted, though the focus still returns to the grid.
    if (orv::richtext::RichTextBox* box = host_.activeBox())
        box->setSelText(Txtcopy->text());
    Picture1->setFocus();
}

void frmCharacters::Form_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Keys without Alt are left to the focused control.
    if (!(modifiers & Qt::AltModifier))
        return;
    if (key == Qt::Key_A) {
        orv::forms::msgBox(QStringLiteral("alt+ A=frm key"), orv::forms::MsgButtons::OK, orv::forms::MsgIcon::None,
                           kTitle);
        Txtcopy->selectAll();
        Txtcopy->setFocus();
    } else if (key == Qt::Key_F) {
        CboFonts->setFocus();
    } else if (key == Qt::Key_S) {
        orv::forms::msgBox(QStringLiteral("alt+ S"), orv::forms::MsgButtons::OK, orv::forms::MsgIcon::None, kTitle);
    }
}

void frmCharacters::Form_KeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & Qt::AltModifier) && key == Qt::Key_A) {
        Txtcopy->selectAll();
        Txtcopy->setFocus();
    }
}

void frmCharacters::Txtcopy_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & Qt::AltModifier) && key == Qt::Key_A) {
        orv::forms::msgBox(QStringLiteral("tkdwn"), orv::forms::MsgButtons::OK, orv::forms::MsgIcon::None, kTitle);
        Txtcopy->selectAll();
    }
}

void frmCharacters::Timer1_Timer()
{
    // The magnifier lies outside the client area: read the screen only
    // while some of it can be seen.
    magnify(isVisible() && !Picture4->visibleRegion().isEmpty());
}

void frmCharacters::magnify(bool readScreen)
{
    const QPoint pos = screen_.cursorPos ? screen_.cursorPos() : QPoint();
    const double v = VScroll1->value() / 100.0;
    const QSize scale = Picture4->scaleSize();
    // The scroll value is the share of the box's size to read from the screen. At 50, a box of 80
    // by 112 reads 40 by 56 pixels and stretches them to twice the size, and Label5 shows a factor
    // of 2.
    const int sw = static_cast<int>(orv::basic::roundHalfEven(v * scale.width()));
    const int sh = static_cast<int>(orv::basic::roundHalfEven(v * scale.height()));
    const int hw = sw / 2;
    const int hh = sh / 2;
    if (readScreen && screen_.screenSize && screen_.grab) {
        const QSize screenSize = screen_.screenSize();
        // The screen is read when the whole area around the pointer lies on it. Near an edge the
        // last picture stays.
        if (pos.x() - hw >= 0 && pos.x() + hw < screenSize.width() && pos.y() - hh >= 0 &&
            pos.y() + hh < screenSize.height()) {
            const QImage part = screen_.grab(QRect(pos.x() - hw, pos.y() - hh, sw, sh));
            if (!part.isNull()) {
                QPainter p(&Picture4->image);
                p.drawImage(QRect(QPoint(0, 0), scale), part);
                Picture4->update();
            }
        }
    }
    // The text is refreshed even when the screen was not read.
    Label5->setText(QLocale().toString(100.0 / VScroll1->value(), 'f', 2) + QStringLiteral(":") +
                    QString::number(pos.x()) + QStringLiteral(":") + QString::number(pos.y()));
}

void frmCharacters::paintEvent(QPaintEvent* event)
{
    ToolWindowBase::paintEvent(event);
    QPainter p(this);
    p.setPen(Qt::black);
    const auto line = [&p](int x1, int y1, int x2, int y2) {
        // Both ends are converted as rectangles of no size, of which the top left corner alone is
        // used, so the lines scale just as the controls do.
        const QRect a = twipsRect(x1, y1, 0, 0), b = twipsRect(x2, y2, 0, 0);
        p.drawLine(a.topLeft(), b.topLeft());
    };
    line(6720, 2760, 6720, 405);
    line(120, 2760, 6720, 2760);
    line(120, 2280, 120, 2760);
    line(6360, 420, 6720, 420);
}

void frmCharacters::closeEvent(QCloseEvent* event)
{
    makeCursorVisible();
    // Stops the ticks, so a closed window no longer asks for the pointer's position.
    Timer1->stop();
    ToolWindowBase::closeEvent(event);
}

bool frmCharacters::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        Form_KeyDown(k->key(), k->modifiers());
        if (watched == Txtcopy)
            Txtcopy_KeyDown(k->key(), k->modifiers());
        // The four arrow keys have consecutive values in Qt, so one range test covers them.
        // Returning true ends the event here, which keeps the arrows from moving the focus off the
        // grid.
        if (watched == Picture1 && k->key() >= Qt::Key_Left && k->key() <= Qt::Key_Down) {
            Picture1_KeyDown(k->key());
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        Form_KeyUp(k->key(), k->modifiers());
        break;
    }
    default:
        break;
    }
    // Keys were handled above for whichever child has the focus; mouse events matter for the grid
    // alone.
    if (watched == Picture1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(event);
            Picture1->setFocus();
            Picture1_MouseDown(m->button(), m->position().toPoint().x(), m->position().toPoint().y());
            return true;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(event);
            Picture1_MouseMove(m->position().toPoint().x(), m->position().toPoint().y());
            return true;
        }
        case QEvent::MouseButtonRelease:
            Picture1_MouseUp();
            return true;
        // Qt sends this in place of the second press, so the character inserted is that of the
        // cell the first press chose.
        case QEvent::MouseButtonDblClick:
            Picture1_DblClick();
            return true;
        case QEvent::FocusOut:
        case QEvent::Leave:
            // The cursor comes back whenever the grid loses the pointer.
            makeCursorVisible();
            break;
        default:
            break;
        }
    }
    return ToolWindowBase::eventFilter(watched, event);
}

} // namespace textorvane
