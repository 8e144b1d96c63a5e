/*
 * Builds the new-image dialog and turns its input into a size and colour in ToolState. Each size
 * box is paired with a scroll bar that runs backwards, its value being kBarMax less the size; bar
 * changes rewrite the box, and key releases in the box move the bar. The preset buttons fill the
 * boxes and go through the same check as OK, so cmdOK_Click is the one place where a size is
 * accepted. Every way of closing the dialog ends in done, which records a cancel unless a size was
 * accepted.
 */
#include "filecmds/frm_new.h"

#include "document/file_helpers.h"
#include "document/main_window_services.h"
#include "document/tool_state.h"

#include "basic/basic.h"
#include "controls/about.h"
#include "controls/fonts.h"
#include "controls/xpbs.h"
#include "forms/ui_services.h"
#include "units/units.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

namespace zuvov {

namespace {

// Places a control given in twips (left, top, width, height).
void place(QWidget* w, int left, int top, int width, int height)
{
    // Callers give classic twips, and each value is converted to pixels on its own.
    w->setGeometry(orv::units::twipsToPixelsX(left), orv::units::twipsToPixelsY(top),
                   orv::units::twipsToPixelsX(width), orv::units::twipsToPixelsY(height));
}

// The translucent background lets the picture painted by the dialog show through, and plain text
// format keeps Qt from reading a caption as markup. The parent owns the label.
QLabel* label(QWidget* parent, const QString& text, int left, int top, int width, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setTextFormat(Qt::PlainText);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    place(l, left, top, width, 255);
    return l;
}

orv::XpBs* button(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                  int height)
{
    auto* b = new orv::XpBs(parent, name);
    b->setButtonStyle(3);
    b->setMousePointer(99);
    b->setCaption(caption);
    place(b, left, top, width, height);
    return b;
}

struct ListColour {
    const char* name;
    orv::OleColor colour;
};
// OLE colours keep red in the lowest byte, so red is 0x0000FF and blue 0xFF0000. The order is the
// order of the list, and the remembered index refers to it.
constexpr ListColour kColours[] = {
    {"Wit", 0xFFFFFF}, {"Zwart", 0x000000}, {"Rood", 0x0000FF}, {"Groen", 0x00FF00}, {"Blauw", 0xFF0000},
    {"Huidige kleur", 0},
};
// This must stay the position of the last entry: colorOf takes everything below it as a fixed
// colour and never reads the 0 stored with that entry.
constexpr int kCurrentColourIndex = 5;

} // namespace

frmNew::frmNew(std::function<orv::OleColor()> currentColor, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      currentColor_(std::move(currentColor))
{
    setWindowTitle(QString::fromLatin1(kProgramTitle));
    setModal(true);
    setFixedSize(orv::units::twipsToPixelsX(4170), orv::units::twipsToPixelsY(3735));
    setFont(orv::classicFont(QStringLiteral("MS Sans Serif"), 8.25));
    // The fixed size must be set first, because the background is made for exactly that size.
    background_ = orv::dialogBackground(size());

    Label4 = label(this, QStringLiteral("Standard sizes:"), 120, 120, 3975, true);
    struct Preset {
        const char* caption;
        const char* text;
        int width, height;
    };
    static constexpr Preset presets[] = {
        {"16x16", "Iconformat in liststyle in Explorer", 16, 16},
        {"32x32", "Iconformat in iconstyle in Explorer", 32, 32},
        {"200x200", "Normal square", 200, 200},
        {"500x300", "Big rectangle", 500, 300},
        {"2500x2500", "Biggest you can get", 2500, 2500},
    };
    // Pointers to the members let one loop create all five buttons; the table of presets must have
    // as many rows.
    orv::XpBs** buttons[] = {&XpBs1, &XpBs2, &XpBs3, &XpBs4, &XpBs5};
    for (int i = 0; i < 5; ++i) {
        // Rows lie 360 twips apart, so the five tops run from 360 to 1800.
        const int top = 360 + 360 * i;
        *buttons[i] = button(this, QStringLiteral("XpBs%1").arg(i + 1), QString::fromLatin1(presets[i].caption), 120,
                             top, 1335, 255);
        label(this, QString::fromLatin1(presets[i].text), 1560, top, 2535);
        const Preset p = presets[i];
        // The preset is captured by value because the local copy is gone when the click arrives.
        connect(*buttons[i], &orv::XpBs::Click, this, [this, p] { preset(p.width, p.height); });
    }

    Label10 = label(this, QStringLiteral("Make an other size:"), 120, 2280, 3975, true);
    label(this, QStringLiteral("Width:"), 120, 2520, 840);
    label(this, QStringLiteral("x  height"), 2040, 2520, 1080);

    txtPXw = new QLineEdit(this);
    place(txtPXw, 960, 2520, 975, 285);
    VSPXw = new QScrollBar(Qt::Vertical, this);
    place(VSPXw, 1680, 2550, 220, 220);
    txtPXh = new QLineEdit(this);
    place(txtPXh, 3120, 2520, 975, 285);
    VSPXh = new QScrollBar(Qt::Vertical, this);
    place(VSPXh, 3840, 2550, 220, 220);
    for (auto [bar, box] : {std::pair{VSPXw, txtPXw}, std::pair{VSPXh, txtPXh}}) {
        // The bar sits over the box's right end, as the classic layout has it.
        bar->raise();
        // The range is set before the signals are connected, so setting it up does not call
        // barChanged.
        bar->setRange(0, kBarMax);
        bar->setSingleStep(1);
        bar->setPageStep(1);
        box->installEventFilter(this);
        connect(bar, &QScrollBar::valueChanged, this, [this, bar, box] { barChanged(bar, box); });
        connect(bar, &QScrollBar::sliderMoved, this, [this, bar, box] { barChanged(bar, box); });
        // A new bar stands at 0, so this first call fills the box with kBarMax.
        barChanged(bar, box);
    }

    label(this, QStringLiteral("Backgroundcolor:"), 120, 2925, 1935);
    Combo1 = new QComboBox(this);
    place(Combo1, 2160, 2880, 1935, 315);
    for (const ListColour& c : kColours)
        Combo1->addItem(QString::fromLatin1(c.name));
    Combo1->setCurrentIndex(0);

    cmdCancel = button(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), 120, 3280, 1935, 375);
    cmdOK = button(this, QStringLiteral("cmdOK"), QStringLiteral("OK"), 2160, 3280, 1935, 375);
    connect(cmdCancel, &orv::XpBs::Click, this, &frmNew::cmdCancel_Click);
    connect(cmdOK, &orv::XpBs::Click, this, &frmNew::cmdOK_Click);
    // The buttons get the background last, once all of them exist, so that they can match the
    // picture behind them.
    for (orv::XpBs* b : {XpBs1, XpBs2, XpBs3, XpBs4, XpBs5, cmdCancel, cmdOK})
        b->setParentBackground(background_);
}

// A size of 694 puts the bar at kBarMax - 694. QScrollBar limits the value to its range, so a size
// above kBarMax ends up as kBarMax in the box.
void frmNew::presetSize(int width, int height)
{
    VSPXw->setValue(kBarMax - width);
    VSPXh->setValue(kBarMax - height);
    // A bar already at that value raised no change: write the boxes anyway.
    barChanged(VSPXw, txtPXw);
    barChanged(VSPXh, txtPXh);
}

// Reading stops at the first character that is not a digit: "12a5" gives 12, and an empty box
// gives 0.
qint64 frmNew::boxValue(const QString& text)
{
    qint64 v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // Capping at every digit keeps the product far inside 64 bits, however long the text is.
        v = std::min<qint64>(v * 10 + (c.unicode() - '0'), 0x7FFFFFFF);
    }
    return v;
}

orv::OleColor frmNew::colorOf(int index) const
{
    // The current colour is asked for at the moment of the call, not when the dialog was opened.
    if (index == kCurrentColourIndex)
        return currentColor_ ? currentColor_() : 0;
    // An index outside the list, such as -1 for no selection, gives the first colour.
    return index >= 0 && index < kCurrentColourIndex ? kColours[index].colour : kColours[0].colour;
}

// The subtraction makes the upper arrow, which lowers the bar's value, raise the size. Setting the
// text causes no key event, so box and bar do not keep calling each other.
void frmNew::barChanged(QScrollBar* bar, QLineEdit* box)
{
    box->setText(AlphaNumOnly(orv::basic::Str(kBarMax - bar->value())));
}

// Typing 3000 turns the box into 2500 before the bar follows. An emptied box counts as 0, which
// sends the bar to its end and, if that moves it, writes 0 into the box.
void frmNew::boxKeyUp(QLineEdit* box, QScrollBar* bar)
{
    if (boxValue(box->text()) > kBarMax)
        box->setText(QStringLiteral("2500"));
    // setValue raises a change (and rewrites the box) only when it moves.
    bar->setValue(int(kBarMax - boxValue(box->text())));
}

bool frmNew::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    // Only the two size boxes are filtered; other events take the normal route at the end.
    if (box && (box == txtPXw || box == txtPXh)) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Characters other than digits and Backspace never reach the
            // box (keyboard paste included); keys without a character
            // (arrows, Delete, Tab) work as usual.
            if (!text.isEmpty()) {
                const QChar c = text.at(0);
                const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
                // Enter and Escape carry a control character as text, so they stop here too and do
                // not reach the dialog while a box has the focus.
                const bool passes = digit || c == QChar(8) || c == QChar(0x7F) || c == QLatin1Char('\t');
                if (!passes)
                    return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            // A held key sends repeated releases; skipping them means the box is corrected once,
            // when the key is really let go.
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
                boxKeyUp(box, box == txtPXw ? VSPXw : VSPXh);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmNew::preset(int width, int height)
{
    // Only the boxes are written, because the check reads them and not the bars.
    txtPXw->setText(QString::number(width));
    txtPXh->setText(QString::number(height));
    cmdOK_Click();
}

// The boxes are read directly, so text pasted with the mouse counts even though no key release has
// brought the bar up to date. A refused size shows a message and leaves the dialog open for
// another try.
void frmNew::cmdOK_Click()
{
    const qint64 h = boxValue(txtPXh->text());
    const qint64 w = boxValue(txtPXw->text());
    const QString title = QString::fromLatin1(kProgramTitle);
    // Empty boxes and text that does not begin with a digit also arrive here as 0.
    if (h == 0 || w == 0) {
        orv::forms::msgBox(QStringLiteral("Incorrecte grootte. Voer een grootte in van tussen de 1 en 2500."),
                           orv::forms::MsgButtons::OK, orv::forms::MsgIcon::Critical, title);
        return;
    }
    if (h > kSizeLimit || w > kSizeLimit) {
        orv::forms::msgBox(QStringLiteral("Deze grootte is niet acceptabel."), orv::forms::MsgButtons::OK,
                           orv::forms::MsgIcon::Critical, title);
        return;
    }
    ToolState& ts = toolState();
    ts.NewCancel = false;
    // This must be set before accept, which calls done: with the flag still false, done would turn
    // the accepted size into a cancel.
    SizeAccepted = true;
    ts.NewHeight = int(h);
    ts.NewWidth = int(w);
    ts.NewColor = colorOf(Combo1->currentIndex());
    ts.NewColorIndex = Combo1->currentIndex();
    accept();
}

void frmNew::cmdCancel_Click() { reject(); }

// Cancel, Escape and the title bar's close button all arrive here through reject, so none of them
// needs code of its own to set NewCancel.
void frmNew::done(int result)
{
    if (!SizeAccepted)
        toolState().NewCancel = true;
    QDialog::done(result);
}

void frmNew::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The image was made once in the constructor, which is enough because the dialog cannot be
    // resized.
    p.drawImage(0, 0, background_);
}

} // namespace zuvov
