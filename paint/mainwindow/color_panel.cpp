/*
 * Builds the colour box panel and moves colours between its parts: a preview, a current colour,
 * six entry fields and a grid of collected swatches. The back colours of Picture6 and TheColor are
 * the store of the preview and the current colour. Pointer moves over the spectrum, the blow-up or
 * a swatch set the preview; a press makes it current, and resetPreview puts it back. The swatches
 * are painted into ColorBox's image, and pointer hits are read from its pixels, so image and
 * collection_ must change together. The label format, the tracking lock and the colour count live
 * in the shared toolState.
 */
#include "mainwindow/color_panel.h"
#include "mainwindow/icons.h"
#include "mainwindow/title_strip.h"

#include "document/file_helpers.h"
#include "document/hsl.h"
#include "document/main_window_services.h"
#include "document/tool_state.h"

#include "basic/basic.h"
#include "fonts.h"
#include "forms/picture_box.h"
#include "forms/ui_services.h"
#include "forms/update_lock.h"
#include "units/units.h"
#include "xpbs.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>

namespace zuvov {

namespace {

// Form measures are in twips, 1440 to the inch, so at 96 dots per inch 15 twips make a pixel and
// 120 twips give 8.
int px(double twips) { return orv::units::twipsToPixelsX(twips); }
int py(double twips) { return orv::units::twipsToPixelsY(twips); }

void place(QWidget* w, int left, int top, int width, int height) { w->setGeometry(px(left), py(top), px(width), py(height)); }

// The box's back colour and its background behind the swatch grid.
constexpr orv::OleColor kBoxGrey = orv::RGB(192, 192, 192);

QString title() { return QString::fromLatin1(kProgramTitle); }

// ---- the colour toolbar's pictures (20 x 20) --------------------------------

QIcon drawn(void (*draw)(QPainter&))
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    // The painter must be finished before the pixmap is handed to the icon.
    p.end();
    return QIcon(pm);
}

void trackPicture(QPainter& p)
{
    // Three swatches with a pin: picked colours are kept.
    const QColor colors[3] = {QColor(220, 60, 50), QColor(60, 170, 80), QColor(50, 100, 210)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(40, 40, 48), 1));
        p.setBrush(colors[i]);
        p.drawRect(QRectF(2 + 5.5 * i, 9 + (i % 2) * 2, 5, 5));
    }
    p.setBrush(QColor(250, 210, 60));
    p.drawEllipse(QPointF(10, 5), 3, 3);
    p.drawLine(QPointF(10, 8), QPointF(10, 11));
}

void clearPicture(QPainter& p)
{
    p.setPen(QPen(QColor(40, 40, 48), 1));
    p.setBrush(QColor(250, 250, 245));
    p.drawRect(QRectF(3, 3, 14, 14));
    p.setPen(QPen(QColor(200, 40, 40), 2.2));
    p.drawLine(QPointF(6, 6), QPointF(14, 14));
    p.drawLine(QPointF(14, 6), QPointF(6, 14));
}

void selectorPicture(QPainter& p)
{
    // A palette with dabs of colour.
    p.setPen(QPen(QColor(90, 60, 30), 1));
    p.setBrush(QColor(230, 190, 130));
    p.drawEllipse(QRectF(2, 3, 16, 14));
    p.setBrush(QColor(192, 192, 192));
    p.drawEllipse(QRectF(11, 10, 4, 4));
    const std::pair<QPointF, QColor> dabs[] = {{{6, 8}, QColor(220, 40, 40)},
                                               {{10, 6}, QColor(250, 210, 40)},
                                               {{14, 7}, QColor(40, 90, 220)},
                                               {{6, 13}, QColor(40, 170, 70)}};
    p.setPen(Qt::NoPen);
    for (const auto& [at, color] : dabs) {
        p.setBrush(color);
        p.drawEllipse(at, 1.8, 1.8);
    }
}

} // namespace

// The entry gets this panel to write back to, and the collection is bound to the shared
// ColorCount, so toolState must outlive the panel. The entry's widgets are made before the colour
// box, and the toolbar last, because it has to lie on top of the box.
ColorPanel::ColorPanel(QWidget* parent) : QWidget(parent), entry_(*this), collection_(toolState().ColorCount)
{
    const TitleStrip strip = makePanel(this, QStringLiteral("ColTB"), 2010, 1770, QStringLiteral("Command2"));
    Picture1 = strip.strip;
    Command2 = strip.close;
    connect(Command2, &orv::XpBs::Click, this, &ColorPanel::closeClicked);
    // Without tracking, moves arrive only while a button is down, and a preview would not be
    // undone when the pointer merely passes over the panel.
    setMouseTracking(true);

    Pb = new QProgressBar(this);
    Pb->setGeometry(0, py(285), px(2015), py(285));
    Pb->setTextVisible(false);
    Pb->setValue(0);

    buildEntry();

    ColorBox = new orv::forms::PictureBox(this);
    ColorBox->setObjectName(QStringLiteral("ColorBox"));
    ColorBox->setBackColor(kBoxGrey);
    // The place is in twips but the size in pixels, the unit of the swatch grid. The last swatch
    // ends at 5 * 18 + 16 = 106 across and 156 + 12 * 18 + 16 = 388 down, inside 139 x 417.
    ColorBox->setGeometry(px(120), py(1800), 139, 417);
    ColorBox->setMouseTracking(true);
    connect(ColorBox, &orv::forms::PictureBox::mouseMove, this,
            [this](int button, int, float x, float y) { colorBoxMove(button, x, y); });
    connect(ColorBox, &orv::forms::PictureBox::mouseDown, this,
            [this](int button, int, float x, float y) { colorBoxDown(button, x, y); });

    lblColor = new QLabel(ColorBox);
    lblColor->setGeometry(0, 0, 113, 17);
    lblColor->setFont(orv::classicFont(QStringLiteral("MS Sans Serif"), 8.25));
    lblColor->setAttribute(Qt::WA_TranslucentBackground);
    lblColor->setMouseTracking(true);
    // A QLabel has no mouse signals, so its moves and presses are handled in eventFilter.
    lblColor->installEventFilter(this);

    Image1 = new SpectrumImage(ColorBox);
    Image1->setGeometry(0, 16, 97, 84);
    connect(Image1, &SpectrumImage::mouseMove, this,
            [this](int button, int, float x, float y) { spectrumMove(button, x, y); });
    connect(Image1, &SpectrumImage::mouseDown, this,
            [this](int button, int, float x, float y) { spectrumDown(button, x, y); });

    Picture6 = new orv::forms::PictureBox(ColorBox);
    Picture6->setBackColor(0xFFFFFF);
    Picture6->setGeometry(96, 16, 17, 84);
    TheColor = new orv::forms::PictureBox(ColorBox);
    TheColor->setGeometry(0, 104, 81, 17);
    LblCurCol = new QLabel(QStringLiteral("CURRENT"), TheColor);
    LblCurCol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LblCurCol->setFont(orv::classicFont(QStringLiteral("Small Fonts"), 6, true));
    LblCurCol->setGeometry(0, py(10), 81, 17 - py(10));
    LblCurCol->setAttribute(Qt::WA_TranslucentBackground);
    // Mouse events over the caption go through to TheColor beneath it.
    LblCurCol->setAttribute(Qt::WA_TransparentForMouseEvents);
    Picture4 = new orv::forms::PictureBox(ColorBox);
    Picture4->setBackColor(0xFFFFFF);
    Picture4->setGeometry(80, 104, 17, 17);
    Picture5 = new orv::forms::PictureBox(ColorBox);
    Picture5->setBackColor(0x000000);
    Picture5->setGeometry(96, 104, 17, 17);
    for (orv::forms::PictureBox* quick : {Picture4, Picture5}) {
        quick->setMouseTracking(true);
        connect(quick, &orv::forms::PictureBox::mouseMove, this, [this](int, int, float, float) { resetPreview(); });
        connect(quick, &orv::forms::PictureBox::mouseUp, this, [this, quick](int button, int, float x, float y) {
            // The colour is taken on release and only if the pointer is still inside, so dragging
            // off the box cancels the choice. It becomes current without being added to the
            // collection.
            if (button == 1 && quick->rect().contains(QPoint(int(x), int(y))))
                makeCurrent(quick->backColor(), false);
        });
    }

    picColBlowup = new orv::forms::PictureBox(ColorBox);
    // The blow-up is larger than ColorBox, its parent, which clips it. That is why blowupPlace
    // works out which part of it lies under the pointer.
    picColBlowup->setGeometry(0, 0, kBlowupWidth, kBlowupHeight);
    picColBlowup->setMouseTracking(true);
    picColBlowup->setCursor(spectrumCursor());
    picColBlowup->hide();
    connect(picColBlowup, &orv::forms::PictureBox::mouseMove, this, [this](int, int, float, float) { blowupMove(); });
    connect(picColBlowup, &orv::forms::PictureBox::mouseDown, this, [this](int, int, float, float) { blowupDown(); });

    buildToolbar();
}

void ColorPanel::buildEntry()
{
    struct Row {
        const char* caption;
        int labelLeft, labelTop, boxLeft, boxTop, barLeft, barTop;
    };
    // The row number is the field number used throughout: 0 to 2 are R, G, B and 3 to 5 are H, S,
    // L. The entry, entryBoxes and entryBars are indexed by it, so the order must not change.
    static constexpr Row rows[6] = {
        {"R", 120, 660, 300, 600, 705, 635},     {"G", 120, 1020, 300, 990, 705, 1025},
        {"B", 120, 1410, 300, 1380, 705, 1415},  {"H", 1005, 645, 1155, 600, 1575, 635},
        {"S", 1005, 1020, 1155, 990, 1575, 1025}, {"L", 1005, 1440, 1155, 1380, 1575, 1410},
    };
    const QFont font = orv::classicFont(QStringLiteral("MS Sans Serif"), 8.25);
    for (int f = 0; f < 6; ++f) {
        const Row& r = rows[f];
        auto* label = new QLabel(QString::fromLatin1(r.caption), this);
        label->setFont(font);
        label->setAttribute(Qt::WA_TranslucentBackground);
        place(label, r.labelLeft, r.labelTop, 150, 255);
        auto* box = new QLineEdit(entry_.text(f), this);
        box->setFont(font);
        box->setMaxLength(10);
        place(box, r.boxLeft, r.boxTop, 665, 285);
        box->installEventFilter(this);
        auto* bar = new QScrollBar(Qt::Vertical, this);
        place(bar, r.barLeft, r.barTop, 220, 220);
        bar->setRange(0, ColorEntry::limit(f));
        bar->setSingleStep(1);
        bar->setPageStep(1);
        // Range and value are set before valueChanged is connected, so filling in the start
        // position does not reach the entry as a move by the user.
        bar->setValue(entry_.position(f));
        bar->setFocusPolicy(Qt::NoFocus);
        bar->raise();
        // Direct: a move runs the whole chain before setValue returns.
        connect(bar, &QScrollBar::valueChanged, this, [this, f](int v) {
            if (!mirroring_)
                entry_.setPosition(f, v);
        }, Qt::DirectConnection);
        // textEdited fires for changes by the user and not for setText, so texts written by
        // entryTextWritten do not come back here.
        connect(box, &QLineEdit::textEdited, this, [this, f] { boxEdited(f); });
        entryLabels[f] = label;
        entryBoxes[f] = box;
        entryBars[f] = bar;
    }
    txtRed = entryBoxes[0], txtGreen = entryBoxes[1], txtBlue = entryBoxes[2];
    txtHue = entryBoxes[3], txtSat = entryBoxes[4], txtLum = entryBoxes[5];
    VSred = entryBars[0], VSgreen = entryBars[1], VSblue = entryBars[2];
    VShue = entryBars[3], VSsat = entryBars[4], VSlum = entryBars[5];
}

void ColorPanel::buildToolbar()
{
    // A flat toolbar at (-600, 3720) twips, 2895 x 390, over the colour box
    // between the current colour and the swatches.
    colorToolbar = new QWidget(this);
    colorToolbar->setObjectName(QStringLiteral("ColorToolbar"));
    // The left offsets of the buttons count from the toolbar's own edge: the first, at 630, lies
    // 30 twips inside the panel.
    place(colorToolbar, -600, 3720, 2895, 390);
    colorToolbar->setAttribute(Qt::WA_TranslucentBackground);
    struct Button {
        QToolButton** slot;
        int left;
        const char* tip;
        QIcon icon;
    };
    const Button buttons[5] = {
        {&Command7, 630, "Track colors/Don't track colors", drawn(trackPicture)},
        {&Command8, 1020, "Clear color list", drawn(clearPicture)},
        {&Command5, 1410, "Color selector", drawn(selectorPicture)},
        {&Command4, 1800, "Open", icons::mainToolbar(2)},
        {&Command3, 2200, "Save", icons::mainToolbar(3)},
    };
    for (const Button& b : buttons) {
        auto* t = new QToolButton(colorToolbar);
        t->setAutoRaise(true);
        t->setFocusPolicy(Qt::NoFocus);
        t->setIcon(b.icon);
        t->setIconSize(QSize(18, 18));
        t->setToolTip(QString::fromLatin1(b.tip));
        place(t, b.left, 0, 375, 375);
        *b.slot = t;
    }
    // Pressed while tracking is on.
    Command7->setCheckable(true);
    Command7->setChecked(!toolState().LockColors);
    connect(Command7, &QToolButton::clicked, this, &ColorPanel::Command7_Click);
    connect(Command8, &QToolButton::clicked, this, &ColorPanel::Command8_Click);
    connect(Command5, &QToolButton::clicked, this, &ColorPanel::Command5_Click);
    connect(Command4, &QToolButton::clicked, this, &ColorPanel::OpenColors);
    // SaveColors tells OpenColors whether the file was written; a press on the button has no use
    // for that answer.
    connect(Command3, &QToolButton::clicked, this, [this] { SaveColors(); });
    colorToolbar->raise();
}

// ---- the current colour ------------------------------------------------------

orv::OleColor ColorPanel::currentColor() const { return TheColor->backColor(); }

// Changes the box and its caption only. The label, the entry fields and the collection are left to
// the caller, which lets OpenColors and showCurrent use it alone.
void ColorPanel::paintCurrent(orv::OleColor c)
{
    TheColor->setBackColor(c);
    // The frame around the box is drawn over the colour.
    QPainter p(&TheColor->image());
    p.setPen(QColor(128, 128, 128));
    p.drawRect(0, 0, TheColor->width() - 1, TheColor->height() - 1);
    p.end();
    TheColor->refresh();
    QPalette pal = LblCurCol->palette();
    pal.setColor(QPalette::WindowText, orv::toQColor(ContrastColor(orv::translateColor(c))));
    LblCurCol->setPalette(pal);
    LblCurCol->update();
}

// The current colour must be painted first, because showLabel and loadselected are given no other
// colour than the one TheColor holds. With LockColors on, the colour becomes current but is not
// collected.
void ColorPanel::makeCurrent(orv::OleColor c, bool collect)
{
    paintCurrent(c);
    txtRGB(c);
    showLabel(currentColor());
    if (collect && !toolState().LockColors)
        loadselected();
}

// Sets the preview and its label text; the current colour stays, so resetPreview can go back to
// it.
void ColorPanel::ChangeColor(orv::OleColor c)
{
    Picture6->setBackColor(c);
    showLabel(Picture6->backColor());
}

void ColorPanel::showLabel(orv::OleColor c)
{
    const ToolState& ts = toolState();
    lblColor->setText(colorLabelText(orv::translateColor(c), ts.LabelHex, ts.LabelRGB, ts.LabelLong));
}

void ColorPanel::printTitle() { zuvov::printTitle(Picture1, QStringLiteral("Color box")); }

void ColorPanel::resetPreview()
{
    picColBlowup->hide();
    Picture6->setBackColor(currentColor());
    showLabel(currentColor());
}

void ColorPanel::labelPress()
{
    // The caption itself is the state of the cycle. With an empty label there is no next format,
    // so a press changes nothing.
    const std::optional<LabelFormat> next = nextLabelFormat(lblColor->text());
    if (!next)
        return;
    ToolState& ts = toolState();
    // Exactly one flag is left on, since colorLabelText takes the first one that is set and a
    // second would be hidden behind it.
    ts.LabelHex = *next == LabelFormat::Hex;
    ts.LabelRGB = *next == LabelFormat::RGB;
    ts.LabelLong = *next == LabelFormat::Long;
    lblColor->setText(labelText(orv::translateColor(currentColor()), *next));
}

std::int32_t ColorPanel::PickColor()
{
    // No start colour and no further options: the dialog as it comes.
    return orv::forms::pickColor(orv::forms::ColorRequest{});
}

void ColorPanel::Command5_Click()
{
    const std::int32_t c = PickColor();
    // -1 means that no colour was chosen. It is tested on the signed value, before the cast would
    // turn it into a large number.
    if (c != -1)
        makeCurrent(static_cast<orv::OleColor>(c), false);
}

// ---- the spectrum and the blow-up ---------------------------------------------

void ColorPanel::spectrumMove(int button, float, float)
{
    // Button 2 opens the blow-up, and a move with it held must not hide the blow-up again or
    // change the preview.
    if (button == 2)
        return;
    const std::optional<orv::OleColor> c = spectrumMovePick.pick();
    if (!c)
        return;
    ChangeColor(*c);
    picColBlowup->hide();
}

void ColorPanel::spectrumDown(int button, float x, float y)
{
    if (button == 1) {
        // Takes the colour previewed by the last move rather than picking anew, so the user gets
        // the colour that was shown.
        makeCurrent(Picture6->backColor(), true);
        return;
    }
    if (button != 2 && button != 4)
        return;
    const std::optional<orv::OleColor> c = spectrumPressPick.pick();
    if (!c)
        return;
    // The press is relative to the spectrum, while the blow-up is placed in ColorBox. With the
    // spectrum at (0, 16), a press at (40, 30) becomes (40, 46).
    const QPointF at(Image1->x() + double(x), Image1->y() + double(y));
    picColBlowup->move(blowupPlace(at, picColBlowup->size(), ColorBox->width(), BlowupAnchor::Spectrum));
    ColorBlowup(*c);
}

void ColorPanel::ColorBlowup(orv::OleColor lColor)
{
    // The picture is drawn before the box is shown, so no earlier gradient appears, and raise puts
    // it above the other children of ColorBox.
    drawBlowup(picColBlowup->image(), orv::translateColor(lColor));
    picColBlowup->refresh();
    picColBlowup->show();
    picColBlowup->raise();
}

void ColorPanel::blowupMove()
{
    if (const std::optional<orv::OleColor> c = blowupMovePick.pick())
        ChangeColor(*c);
}

// Any button takes the previewed colour. The blow-up is not closed here; resetPreview and
// spectrumMove hide it.
void ColorPanel::blowupDown() { makeCurrent(Picture6->backColor(), true); }

// ---- the colour collection -----------------------------------------------------

void ColorPanel::loadselected()
{
    // Collects whatever TheColor holds, so callers set that first. The swatch is painted into the
    // box's image, where it lasts until the slot is filled again or the box is cleared, and only
    // its rectangle is redrawn.
    const orv::OleColor c = orv::translateColor(currentColor());
    const QRect r = collection_.add(c);
    QImage& img = ColorBox->image();
    QPainter p(&img);
    p.fillRect(r, orv::toQColor(c));
    p.end();
    ColorBox->update(r);
}

void ColorPanel::unloadselected()
{
    // Slots and picture are emptied together; a swatch left in the image could still be picked,
    // though it would no longer be saved.
    collection_.clear();
    ColorBox->cls();
}

void ColorPanel::colorBoxMove(int button, float x, float y)
{
    if (button == 2)
        return;
    if (picColBlowup->isVisible())
        resetPreview();
    // Rounding can land just outside the box, as 416.6 becomes 417 in a box 417 high, so the point
    // is tested before a pixel is read.
    const QPoint at(orv::basic::CLng(x), orv::basic::CLng(y));
    if (!ColorCollection::inSwatchArea(at.y()) || !ColorBox->rect().contains(at))
        return;
    const QImage& img = ColorBox->image();
    const orv::OleColor c = orv::fromQRgb(img.pixel(at));
    // Pixel (1, 1) lies above the grid and so gives the background colour. Gaps and empty places
    // match it and keep the last preview.
    if (c != orv::fromQRgb(img.pixel(1, 1)))
        ChangeColor(c);
}

void ColorPanel::colorBoxDown(int button, float x, float y)
{
    const QPoint at(orv::basic::CLng(x), orv::basic::CLng(y));
    if (!ColorCollection::inSwatchArea(at.y()) || !ColorBox->rect().contains(at))
        return;
    const orv::OleColor c = orv::fromQRgb(ColorBox->image().pixel(at));
    // Compares label texts, so it depends on RGBText's blanks and on kBoxGrey being 192, 192, 192.
    // A collected colour of that same grey cannot be told from the background and is not picked.
    if (RGBText(c) == QLatin1String("RGB: 192, 192, 192"))
        return;
    if (button == 1) {
        // The colour is already in the collection, so makeCurrent with collecting is not used and
        // no second swatch appears.
        ChangeColor(c);
        paintCurrent(Picture6->backColor());
        txtRGB(Picture6->backColor());
    } else if (button == 2) {
        picColBlowup->move(blowupPlace(QPointF(x, y), picColBlowup->size(), ColorBox->width(), BlowupAnchor::Swatch));
        ColorBlowup(c);
    }
}

void ColorPanel::Command7_Click()
{
    ToolState& ts = toolState();
    ts.LockColors = !ts.LockColors;
    // The click has already toggled the checkable button; this ties its state to the flag.
    // setChecked does not emit clicked, so the slot is not entered again.
    Command7->setChecked(!ts.LockColors);
}

void ColorPanel::Command8_Click()
{
    // The question is in Dutch and asks whether the current colours may be removed. Only Yes
    // clears them; the current colour and the preview are kept.
    const orv::forms::MsgAnswer a =
        orv::forms::msgBox(QStringLiteral("Weet je zeker dat je de huidige kleuren wilt verwijderen?"),
                           orv::forms::MsgButtons::YesNo, orv::forms::MsgIcon::None, title());
    if (a == orv::forms::MsgAnswer::Yes)
        unloadselected();
}

bool ColorPanel::SaveColors()
{
    using namespace orv::forms;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Save;
    request.title = QStringLiteral("Save");
    request.filter = QString::fromLatin1(kColorFileFilter);
    const FileDialogResult chosen = ui().fileDialog(request);
    if (!chosen.accepted || chosen.fileName.isEmpty())
        return false;
    const QString file = chosen.fileName;
    // Tested after the file was chosen but before anything is written, so an empty collection
    // never replaces an existing file.
    if (!collection_.ColorsAdded) {
        msgBox(QStringLiteral("There are no colors to save!"), MsgButtons::OK, MsgIcon::Exclamation, title());
        return false;
    }
    if (IsExistingFile(file) &&
        msgBox(QStringLiteral("%1 already exists. Do you want to replace it?").arg(FileNameOf(file)),
               MsgButtons::YesNo, MsgIcon::Exclamation, title()) != MsgAnswer::Yes)
        return false;
    const orv::files::WriteResult written = writeColorFile(file, collection_.ColorSlots);
    if (!written) {
        msgBox(QStringLiteral("The colors could not be saved.\n%1").arg(written.error), MsgButtons::OK,
               MsgIcon::Critical, title());
        return false;
    }
    return true;
}

void ColorPanel::OpenColors()
{
    using namespace orv::forms;
    // A save leaves ColorsAdded on, so SkipSavePrompt is what stops the second pass from asking
    // again.
    if (!SkipSavePrompt && collection_.ColorsAdded) {
        const MsgAnswer a = msgBox(QStringLiteral("Do you wish to save the currently selected colors first?"),
                                   MsgButtons::YesNoCancel, MsgIcon::None, title());
        if (a == MsgAnswer::Yes) {
            // Colours that were not saved are not thrown away.
            if (!SaveColors())
                return;
            // Set for one pass: the nested call skips the question, and clears the flag once its
            // file dialog has closed, whether a file was chosen or not. The next Open therefore
            // asks again.
            SkipSavePrompt = true;
            OpenColors();
            return;
        }
        if (a != MsgAnswer::No) {
            SkipSavePrompt = false;
            return;
        }
        SkipSavePrompt = false;
    }
    FileDialogRequest request;
    request.kind = FileDialogRequest::Open;
    request.title = QStringLiteral("Open");
    request.filter = QString::fromLatin1(kColorFileFilter);
    request.fileMustExist = true;
    const FileDialogResult chosen = ui().fileDialog(request);
    SkipSavePrompt = false;
    if (!chosen.accepted || chosen.fileName.isEmpty())
        return;
    const ColorFileContents contents = readColorFile(chosen.fileName);
    if (!contents.ok) {
        // The collection stays as it was.
        msgBox(contents.error, MsgButtons::OK, MsgIcon::Critical, title());
        return;
    }
    // The old colours go only after the new file has been read in full. Loading then starts at
    // slot 1, and keys missing in the file leave no gaps in the grid.
    unloadselected();
    {
        orv::forms::UpdateLock freeze(ColorBox);
        for (orv::OleColor c : contents.colors) {
            // loadselected reads the current colour, so each one is put into TheColor first. The
            // frame and caption are painted once after the loop, and the last colour of the file
            // ends up current. LockColors is not asked here, so loading works with tracking off.
            TheColor->setBackColor(c);
            loadselected();
        }
        paintCurrent(currentColor());
        txtRGB(currentColor());
    }
}

// ---- the entry's widgets ---------------------------------------------------------

orv::OleColor ColorPanel::previewColor() const { return Picture6->backColor(); }
void ColorPanel::setPreviewColor(orv::OleColor c) { Picture6->setBackColor(c); }

// Unlike makeCurrent, this writes nothing to the entry and collects nothing, so a change that
// began in the entry does not run back into it.
void ColorPanel::showCurrent(orv::OleColor c)
{
    paintCurrent(c);
    showLabel(currentColor());
}

void ColorPanel::entryTextWritten(int field, const QString& text)
{
    QLineEdit* box = entryBoxes[static_cast<size_t>(field)];
    // Equal text is not written again, because setText would move the cursor to the end while the
    // user is typing.
    if (box && box->text() != text)
        box->setText(text);
}

void ColorPanel::entryBarMoved(int field, int position)
{
    QScrollBar* bar = entryBars[static_cast<size_t>(field)];
    if (!bar)
        return;
    // setValue emits valueChanged before it returns, so the flag covers the whole echo. Without
    // it, a position coming from the entry would be sent back as a new move.
    mirroring_ = true;
    bar->setValue(position);
    mirroring_ = false;
}

void ColorPanel::boxEdited(int field)
{
    // The entry must hold the box's text before keyUp applies its rule to the field.
    entry_.setText(field, entryBoxes[static_cast<size_t>(field)]->text());
    // A paste or a drop counts as typed: the key-release rule runs.
    entry_.keyUp(field);
}

// ---- events ---------------------------------------------------------------------------

void ColorPanel::mouseMoveEvent(QMouseEvent* event)
{
    resetPreview();
    QWidget::mouseMoveEvent(event);
}

bool ColorPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblColor) {
        if (event->type() == QEvent::MouseMove) {
            resetPreview();
        } else if (event->type() == QEvent::MouseButtonPress) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                labelPress();
            // Presses of every button stop here, so they do not reach ColorBox below the label;
            // only the left one changes the format.
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    for (int f = 0; f < ColorEntry::kFields; ++f) {
        if (watched != entryBoxes[static_cast<size_t>(f)])
            continue;
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Typed characters other than digits and Backspace are dropped;
            // keys without one and shortcuts (Ctrl+V) work as usual.
            const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if (!text.isEmpty() && !shortcut) {
                const QChar c = text.at(0);
                // Backspace, Enter and Delete carry control characters as their text and are let
                // through. A letter such as "a" is dropped before the box sees it.
                const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F;
                if (!control && !ColorEntry::acceptsKey(c))
                    return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            // A held key sends releases with its repeats; these are skipped, and the rule runs on
            // the real release. The event itself still goes on to the box.
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
                entry_.setText(f, entryBoxes[static_cast<size_t>(f)]->text());
                entry_.keyUp(f);
            }
        }
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zuvov
