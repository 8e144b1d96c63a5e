/*
 * Lets the user compose one line of text and hands it, styled, to an image window's label. The
 * constructor builds the controls in twips and connects them last; the first showText runs
 * Form_Load, which fills the font list and sets the starting choices. After that the handlers
 * change just their own part of lblDisplay, and OK reads the choice from that label, not from the
 * controls. Command2_Click copies it to the target's lbltext and closes, and closeEvent turns that
 * close into a hide while the program runs.
 */
#include "mainwindow/frm_text.h"

#include "document/frm_image.h"
#include "document/geometry.h"
#include "document/main_window_services.h"
#include "document/tool_state.h"

#include "about.h"
#include "check.h"
#include "fonts.h"
#include "forms/picture_box.h"
#include "forms/ui_services.h"
#include "shell_open.h"
#include "units/units.h"
#include "xpbs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace zuvov {

namespace {

void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(orv::units::twipsToPixelsX(left), orv::units::twipsToPixelsY(top),
                   orv::units::twipsToPixelsX(width), orv::units::twipsToPixelsY(height));
}

QLabel* label(QWidget* parent, const char* text, int left, int top)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->move(orv::units::twipsToPixelsX(left), orv::units::twipsToPixelsY(top));
    l->adjustSize();
    return l;
}

QComboBox* list(QWidget* parent, int left, int top, int width)
{
    auto* c = new QComboBox(parent);
    c->setEditable(false);
    place(c, left, top, width, 315);
    return c;
}

} // namespace

frmText::frmText(std::function<frmImage*()> target, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      target_(std::move(target))
{
    setWindowTitle(QString::fromLatin1(kProgramTitle));
    setModal(false);
    setFixedSize(orv::units::twipsToPixelsX(6330), orv::units::twipsToPixelsY(6210));
    setFont(orv::classicFont(QStringLiteral("MS Sans Serif"), 8.25));
    // Needs the fixed size set above: the image is made to size(), and paintEvent draws it
    // unscaled from the corner.
    background_ = orv::dialogBackground(size());

    Label2 = label(this, "Font:", 120, 120);
    ComboFont = list(this, 120, 360, 2055);
    Label3 = label(this, "Style:", 2760, 120);
    ComboStyle = list(this, 2760, 360, 1335);
    ComboStyle->addItems({QStringLiteral("Regular"), QStringLiteral("Bold"), QStringLiteral("Itallic"),
                          QStringLiteral("Bold Itallic")});
    Label4 = label(this, "Size:", 4560, 120);
    ComboSize = list(this, 4560, 360, 735);
    // Index i stands for 2 + 2 * i points, from 2 to 74; ComboSize_Click uses the same formula, so
    // the two must change together.
    for (int i = 0; i < 37; ++i)
        ComboSize->addItem(QString::number(2 + 2 * i));

    Label1 = label(this, "Text color:", 120, 720);
    picFontcol = new orv::forms::PictureBox(this);
    picFontcol->setBackColor(orv::systemColor(orv::syscolor::MenuText));
    place(picFontcol, 1560, 720, 615, 255);
    Command1 = new orv::XpBs(this, QStringLiteral("Command1"));
    Command1->setButtonStyle(3);
    Command1->setCaption(QStringLiteral("..."));
    place(Command1, 2280, 720, 255, 255);

    const orv::OleColor face = orv::systemColor(orv::syscolor::ButtonFace);
    chkStrikeTh = new orv::Check(this, QStringLiteral("chkStrikeTh"));
    chkStrikeTh->setBackColor(face);
    place(chkStrikeTh, 2760, 720, 195, 195);
    Label6 = label(this, "Strikethrough", 3000, 720);
    chkUnderlined = new orv::Check(this, QStringLiteral("chkUnderlined"));
    chkUnderlined->setBackColor(face);
    place(chkUnderlined, 4560, 720, 200, 200);
    Label7 = label(this, "Underline", 4800, 720);

    Label5 = label(this, "Text:", 120, 1080);
    rtftext = new QLineEdit(this);
    place(rtftext, 120, 1320, 6135, 285);

    // The preview's frame, from (120, 1680) to (6240, 5640).
    auto line = [this](int left, int top, int width, int height) {
        auto* l = new QWidget(this);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, Qt::black);
        l->setPalette(p);
        place(l, left, top, width, height);
        return l;
    };
    // Each rule is 15 twips thick, one pixel at 96 dpi. Line3 is 6135 wide, not 6120, so that it
    // ends at 6255 and fills the corner below Line2, which spans 6240 to 6255.
    Line1 = line(120, 1680, 6120, 15);
    Line2 = line(6240, 1680, 15, 3960);
    Line3 = line(120, 5640, 6135, 15);
    Line4 = line(120, 1680, 15, 3960);

    lblDisplay = new QLabel(this);
    lblDisplay->setAttribute(Qt::WA_TranslucentBackground);
    // Plain text, so that typed markup shows as typed instead of being interpreted.
    lblDisplay->setTextFormat(Qt::PlainText);
    lblDisplay->move(orv::units::twipsToPixelsX(240), orv::units::twipsToPixelsY(1800));

    Command2 = new orv::XpBs(this, QStringLiteral("Command2"));
    Command2->setButtonStyle(3);
    Command2->setCaption(QStringLiteral("OK"));
    place(Command2, 120, 5760, 1935, 375);
    for (orv::XpBs* b : {Command1, Command2}) {
        b->setMousePointer(99);
        b->setParentBackground(background_);
    }

    // Connected only after the controls exist: adding items above already moved the style and size
    // lists to index 0, and their handlers would have used lblDisplay before it was created.
    connect(ComboFont, &QComboBox::currentIndexChanged, this, &frmText::ComboFont_Click);
    connect(ComboStyle, &QComboBox::currentIndexChanged, this, &frmText::ComboStyle_Click);
    connect(ComboSize, &QComboBox::currentIndexChanged, this, &frmText::ComboSize_Click);
    connect(chkStrikeTh, &orv::Check::Click, this, &frmText::chkStrikeTh_Click);
    connect(chkUnderlined, &orv::Check::Click, this, &frmText::chkUnderlined_Click);
    connect(rtftext, &QLineEdit::textChanged, this, &frmText::rtftext_Change);
    connect(Command1, &orv::XpBs::Click, this, &frmText::Command1_Click);
    connect(Command2, &orv::XpBs::Click, this, &frmText::Command2_Click);
}

void frmText::showText()
{
    // Later calls skip Form_Load and the centring, so the user's choices are not reset when the
    // window comes back.
    if (!created_) {
        created_ = true;
        Form_Load();
        // Centred on its owner the first time.
        if (QWidget* owner = parentWidget())
            move(owner->geometry().center() - rect().center());
    }
    orv::SetOnTop(this, orv::kOnTopTrue);
    show();
    raise();
    activateWindow();
    rtftext->setFocus();
}

void frmText::Form_Load()
{
    // fonts_ must be filled before the list, because adding the first item selects it and so runs
    // ComboFont_Click, which looks the family up here by index.
    fonts_ = QFontDatabase::families();
    ComboFont->addItems(fonts_);
    QFont f = lblDisplay->font();
    f.setStrikeOut(chkStrikeTh->Value() != 0);
    f.setUnderline(chkUnderlined->Value() != 0);
    f.setPointSizeF(points_);
    lblDisplay->setFont(f);
    QPalette p = lblDisplay->palette();
    p.setColor(QPalette::WindowText, orv::toQColor(picFontcol->backColor()));
    lblDisplay->setPalette(p);
    // Going through -1 makes the step to 0 a real change, since currentIndexChanged is not sent
    // for an index already current; ComboFont_Click ignores the -1.
    ComboFont->setCurrentIndex(-1);
    ComboFont->setCurrentIndex(fonts_.isEmpty() ? -1 : 0);
    ComboStyle->setCurrentIndex(1);
    ComboSize->setCurrentIndex(3);
    // Called directly so that 8 points (index 3) and bold (index 1) reach the preview even if the
    // lists already stood there and sent no signal.
    ComboSize_Click();
    ComboStyle_Click();
}

// Edits a copy of the current font, so a handler's change leaves the other attributes alone; the
// label is then resized because a new font changes the room the text needs.
void frmText::setPreviewFont(const std::function<void(QFont&)>& change)
{
    QFont f = lblDisplay->font();
    change(f);
    lblDisplay->setFont(f);
    lblDisplay->adjustSize();
    lblDisplay->update();
}

void frmText::ComboFont_Click()
{
    const int i = ComboFont->currentIndex();
    if (i < 0 || i >= fonts_.size())
        return;
    setPreviewFont([&](QFont& f) { f.setFamily(fonts_[i]); });
}

void frmText::ComboStyle_Click()
{
    const int i = ComboStyle->currentIndex();
    if (i < 0)
        return;
    setPreviewFont([i](QFont& f) {
        // Index 0 is neither, 1 bold, 2 italic, 3 both; setting both flags each time keeps an
        // earlier style from lingering.
        f.setBold(i == 1 || i == 3);
        f.setItalic(i == 2 || i == 3);
    });
}

void frmText::ComboSize_Click()
{
    const int i = ComboSize->currentIndex();
    if (i < 0)
        return;
    points_ = 2 + 2 * i;
    setPreviewFont([this](QFont& f) { f.setPointSizeF(points_); });
}

void frmText::chkStrikeTh_Click()
{
    setPreviewFont([this](QFont& f) { f.setStrikeOut(chkStrikeTh->Value() != 0); });
}

void frmText::chkUnderlined_Click()
{
    setPreviewFont([this](QFont& f) { f.setUnderline(chkUnderlined->Value() != 0); });
}

void frmText::rtftext_Change()
{
    lblDisplay->setText(rtftext->text());
    lblDisplay->adjustSize();
}

void frmText::Command1_Click()
{
    // Starts at the swatch's colour; no custom-colour part.
    orv::forms::ColorRequest request;
    request.useInitial = true;
    request.initial = orv::translateColor(picFontcol->backColor());
    request.preventFullOpen = true;
    const std::int32_t c = orv::forms::pickColor(request);
    if (c == -1)
        return;
    picFontcol->setBackColor(static_cast<orv::OleColor>(c));
    QPalette p = lblDisplay->palette();
    p.setColor(QPalette::WindowText, orv::toQColor(static_cast<orv::OleColor>(c)));
    lblDisplay->setPalette(p);
}

void frmText::Command2_Click()
{
    // With no target function or no active window nothing is handed over, yet the window still
    // closes.
    frmImage* w = target_ ? target_() : nullptr;
    if (w) {
        QLabel* t = w->lbltext;
        QFont f = lblDisplay->font();
        // Scales by the window's factor, so 8 points at a factor of 2 become 16; the preview
        // itself keeps 8.
        f.setPointSizeF(w->factor * lblDisplay->font().pointSizeF());
        t->setFont(f);
        QPalette p = t->palette();
        p.setColor(QPalette::WindowText, lblDisplay->palette().color(QPalette::WindowText));
        t->setPalette(p);
        t->setText(lblDisplay->text() + QLatin1Char(' '));
        const double top = geo::Top(w->PicBG), left = geo::Left(w->PicBG);
        t->adjustSize();
        // Cancels a negative offset of PicBG and ignores a positive one: at left -150 and top 20
        // the label goes to (150, 0).
        geo::move(t, left < 0 ? -left : 0, top < 0 ? -top : 0);
        t->show();
        t->raise();
    }
    close();
}

void frmText::closeEvent(QCloseEvent* event)
{
    // The OK button's close() passes through here as well; only with AppClosing set is the close
    // accepted.
    if (!toolState().AppClosing) {
        // Only hidden: every choice stays for the next showing.
        event->ignore();
        hide();
        return;
    }
    event->accept();
}

void frmText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, background_);
}

} // namespace zuvov
