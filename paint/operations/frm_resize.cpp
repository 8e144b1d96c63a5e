/*
 * Lets the user enter a new size in pixels or in percent and keeps four boxes and their four
 * spinners in step. A spinner's move writes its box and then updates the others; a typed number
 * reaches the spinners through keyUp. With the ratio locked, every change is turned into a width
 * in pixels, from which updateall sets all four. Unlocked, only the pixel and percent values of
 * the same dimension follow each other. open must be called after construction to fill in the
 * picture's size. OK leaves the new size in the tool state in twips.
 */
#include "operations/frm_resize.h"

#include "document/main_window_services.h"
#include "document/tool_state.h"

#include "basic/basic.h"
#include "controls/check.h"
#include "forms/ui_services.h"
#include "units/units.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace zuvov {

namespace {

double even(double v) { return orv::basic::roundHalfEven(v); }
// Val of a box: its leading digits, 0 when empty.
double val(const QLineEdit* box) { return orv::basic::Val(box->text()); }

void boxColour(QLineEdit* box, orv::OleColor c)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, orv::toQColor(orv::translateColor(c)));
    box->setPalette(p);
}

constexpr orv::OleColor kMenuColour = 0x80000004u, kLightColour = 0x80000016u, kHighlightText = 0x8000000Eu;

} // namespace

// Sizes below 1 are raised to 1, because R and the percentages divide by them.
frmResize::frmResize(int pictureWidth, int pictureHeight, QWidget* parent)
    : orv::ImageDialog(QString::fromLatin1(kProgramTitle), QSize(4050, 2250), parent),
      W_(std::max(pictureWidth, 1)), H_(std::max(pictureHeight, 1))
{
    setObjectName(QStringLiteral("frmResize"));
    Frame1 = addFrame(QStringLiteral("Frame1"), QString(), 120, 120, 3855, 615);
    Frame2 = addFrame(QStringLiteral("Frame2"), QString(), 120, 840, 3855, 615);
    Option1 = addOption(QStringLiteral("Option1"), QStringLiteral("Pixel size"), 240, 120, 1455, 240);
    Option2 = addOption(QStringLiteral("Option2"), QStringLiteral("Percentage"), 240, 840, 1455, 240);
    // Builds one line of a frame and hands the new boxes and spinners back through the pointers.
    // The spinners run backwards, with position kSpinMax standing for 0, so that the upper arrow,
    // which lowers the position, raises the number.
    auto row = [this](QGroupBox* frame, int labelLeft, int labelTop, const char* w, const char* wb, const char* h,
                      const char* hb, QLineEdit** tw, QScrollBar** sw, QLineEdit** th, QScrollBar** sh, int minimum) {
        auto* l1 = new QLabel(QStringLiteral("Width"), frame);
        place(l1, labelLeft, labelTop, 700, 255);
        auto* l2 = new QLabel(QStringLiteral("x  height"), frame);
        place(l2, 1920, labelTop, 840, 255);
        for (QLabel* l : {l1, l2})
            l->setAttribute(Qt::WA_TranslucentBackground);
        auto make = [&](const char* name, const char* barName, int left, QLineEdit** box, QScrollBar** bar) {
            *box = new QLineEdit(frame);
            (*box)->setObjectName(QString::fromLatin1(name));
            place(*box, left, 240, 975, 285);
            (*box)->installEventFilter(this);
            *bar = new QScrollBar(Qt::Vertical, frame);
            (*bar)->setObjectName(QString::fromLatin1(barName));
            // The spinner lies inside the right end of its box, so it is raised above it. It takes
            // no focus, which leaves the cursor in the box when an arrow is clicked.
            place(*bar, left + 720, 270, 220, 220);
            (*bar)->setRange(minimum, kSpinMax);
            (*bar)->setSingleStep(1);
            (*bar)->setPageStep(1);
            (*bar)->setValue(kSpinMax);
            (*bar)->setFocusPolicy(Qt::NoFocus);
            (*bar)->raise();
        };
        make(w, wb, 840, tw, sw);
        make(h, hb, 2760, th, sh);
    };
    // The last argument is the lowest position and so limits the largest number: kSpinMax for
    // pixels, kSpinMax - 1 for percent.
    row(Frame1, 120, 285, "txtPXw", "VSPXw", "txtPXh", "VSPXh", &txtPXw, &VSPXw, &txtPXh, &VSPXh, 0);
    row(Frame2, 105, 300, "txtPCw", "VSPCw", "txtPCh", "VSPCh", &txtPCw, &VSPCw, &txtPCh, &VSPCh, 1);
    Option1->raise();
    Option2->raise();
    ChAspRatio = addCheck(QStringLiteral("ChAspRatio"), QString(), 120, 1560, 195, 195);
    addLabel(QStringLiteral("Label5"), QStringLiteral("Maintain aspect ratio"), 360, 1560, 3735, 255);
    cmdCancel = addButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), 120, 1800, 1935, 375);
    cmdOK = addButton(QStringLiteral("cmdOK"), QStringLiteral("OK"), 2160, 1800, 1815, 375);
    setOkButton(cmdOK);
    for (QLineEdit* b : {txtPXw, txtPXh})
        boxColour(b, kHighlightText);
    // setChecked does not emit clicked, so the state that setMode would give the frames and boxes
    // is set by hand here.
    Option1->setChecked(true);
    Frame1->setEnabled(true);
    Frame2->setEnabled(false);
    for (QLineEdit* b : {txtPCw, txtPCh}) {
        b->setEnabled(false);
        boxColour(b, kMenuColour);
    }
    // Connected after the initial positions are set, so that building the dialog triggers no
    // updates.
    for (QScrollBar* s : {VSPXw, VSPXh, VSPCw, VSPCh}) {
        connect(s, &QScrollBar::valueChanged, this, [this, s] { spinnerMoved(s); });
    }
    for (QLineEdit* b : {txtPXw, txtPXh, txtPCw, txtPCh})
        connect(b, &QLineEdit::textChanged, this, [this, b] { textChanged(b); });
    connect(ChAspRatio, &orv::Check::Click, this, &frmResize::ChAspRatio_Click);
    connect(Option1, &QRadioButton::clicked, this, &frmResize::Option1_Click);
    connect(Option2, &QRadioButton::clicked, this, &frmResize::Option2_Click);
    connect(cmdOK, &orv::XpBs::Click, this, &frmResize::cmdOK_Click);
    connect(cmdCancel, &orv::XpBs::Click, this, &frmResize::cmdCancel_Click);
    QWidget* order[] = {txtPXw, txtPXh, Option2, txtPCw, txtPCh, ChAspRatio, cmdCancel, cmdOK};
    setTabOrder(Option1, txtPXw);
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    txtPXw->setFocus();
}

// Width over height. The cast prevents an integer division, which would turn 800 / 600 into 1.
double frmResize::R() const { return static_cast<double>(W_) / H_; }

int frmResize::spinnerValue(const QScrollBar* s) { return s->value(); }

QLineEdit* frmResize::boxOf(QScrollBar* s) const
{
    return s == VSPXw ? txtPXw : s == VSPXh ? txtPXh : s == VSPCw ? txtPCw : txtPCh;
}

// Turns a number into the reversed position. The clamp is done on the double, before the cast, so
// a number far out of range ends at a limit instead of overflowing the int. A changed position
// runs spinnerMoved, which writes the box.
void frmResize::setSpinner(QScrollBar* s, double x)
{
    // The position is rounded, and kept within the spinner's range.
    const double pos = even(kSpinMax - x);
    s->setValue(static_cast<int>(std::clamp(pos, static_cast<double>(s->minimum()), static_cast<double>(s->maximum()))));
}

// Shows the picture's own size at 100 percent. dontupdate holds back the locked recalculation
// while the four spinners are still being set one by one.
void frmResize::open()
{
    toolState().ResizeRatio = R();
    dontupdate = true;
    setSpinner(VSPXh, H_);
    setSpinner(VSPXw, W_);
    setSpinner(VSPCh, 100);
    setSpinner(VSPCw, 100);
    // Written directly as well, because a spinner that did not move sends no signal and one at the
    // end of its range shows a smaller number.
    txtPXh->setText(QString::number(H_));
    txtPXw->setText(QString::number(W_));
    dontupdate = false;
    ChAspRatio->setValue(1);
}

// Limits pixel boxes to four characters and percent boxes to three. A longer text is replaced by
// the one keyUp last stored for that box; the blocker keeps this replacement from calling the
// method again.
void frmResize::textChanged(QLineEdit* box)
{
    const int cap = box == txtPXw || box == txtPXh ? 4 : 3;
    if (box->text().size() > cap) {
        const int k = box == txtPXw ? 0 : box == txtPXh ? 1 : box == txtPCw ? 2 : 3;
        const QSignalBlocker block(box);
        box->setText(lastTyped_[k]);
    }
}

// Writes the spinner's number into its box and passes the change on. While updateall is setting
// the spinners, dontupdate ends the work after the box is written; without it each of them would
// start a new update.
void frmResize::spinnerMoved(QScrollBar* s)
{
    QLineEdit* box = boxOf(s);
    box->setText(QString::number(number(s)));
    const double n = number(s);
    if (ChAspRatio->value() == 1) {
        if (dontupdate)
            return;
        // Every kind of entry becomes a width in pixels. For a picture of 800 x 600, a height of
        // 300 and a percentage of 50 both give 400.
        double w = n;
        if (s == VSPXh)
            w = even(n * R());
        else if (s == VSPCw)
            w = even(W_ * n / 100);
        else if (s == VSPCh)
            w = even(R() * (H_ * n / 100));
        updateall(static_cast<long long>(w));
        return;
    }
    const double v = val(box);
    // The partner is the same dimension in the other unit. Setting it calls this method for the
    // partner, which answers in turn; the exchange ends when a position stays the same, since
    // valueChanged is then not sent.
    QScrollBar* other = s == VSPXw ? VSPCw : s == VSPXh ? VSPCh : s == VSPCw ? VSPXw : VSPXh;
    if (typing_ && boxOf(other) == typing_)
        return;
    if (s == VSPXw)
        setSpinner(VSPCw, 100 * (v / W_));
    else if (s == VSPXh)
        setSpinner(VSPCh, 100 * (v / H_));
    else if (s == VSPCw)
        setSpinner(VSPXw, W_ * v / 100);
    else
        setSpinner(VSPXh, H_ * v / 100);
}

// Sets all four spinners from one width. For 800 x 600 and a width of 400 they become 400, 50, 300
// and 50.
void frmResize::updateall(long long w)
{
    dontupdate = true;
    setSpinner(VSPXw, static_cast<double>(w));
    setSpinner(VSPCw, 100 * (static_cast<double>(w) / W_));
    setSpinner(VSPXh, static_cast<double>(w) / R());
    // With the ratio locked both dimensions share one percentage, so the height's is also taken
    // from the width.
    setSpinner(VSPCh, 100 * (static_cast<double>(w) / W_));
    dontupdate = false;
}

bool frmResize::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && (box == txtPXw || box == txtPXh || box == txtPCw || box == txtPCh)) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            const QString t = k->text();
            const bool digit = t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9');
            // Let through so that the dialog can still act on them.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape)
                return false;
            // Digits and Backspace; keys that type nothing (the arrows) move about.
            if (!digit && k->key() != Qt::Key_Backspace && !t.isEmpty())
                return true;
        } else if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            keyUp(box);
        }
    }
    return orv::ImageDialog::eventFilter(watched, event);
}

// Carries a typed number over to the spinners. An empty box counts as 0.
void frmResize::keyUp(QLineEdit* box)
{
    const double v = val(box);
    double w = 0;
    if (box == txtPXw)
        w = even(v);
    else if (box == txtPXh)
        w = even(v * R());
    else if (box == txtPCw)
        w = even(W_ * v / 100);
    else
        w = even(R() * (H_ * v / 100));
    // Limits the width so that its size in twips stays within kTwipLimit. Only the locked branch
    // uses w; the unlocked one works from the typed number.
    const double tpy = orv::units::twipsPerPixelY();
    if (w * tpy > kTwipLimit)
        w = even(kTwipLimit / tpy);
    if (ChAspRatio->value() == 1) {
        updateall(static_cast<long long>(w));
        // Stored after updateall, which may have rewritten the typed text.
        lastTyped_[box == txtPXw ? 0 : box == txtPXh ? 1 : box == txtPCw ? 2 : 3] = box->text();
        return;
    }
    // Unlocked, the other spinner of the dimension follows; what comes back
    // from it leaves the typed text alone, and the box's own spinner stands
    // at the typed number, so its arrows go on from there.
    typing_ = box;
    {
        QScrollBar* own = box == txtPXw ? VSPXw : box == txtPXh ? VSPXh : box == txtPCw ? VSPCw : VSPCh;
        const QSignalBlocker block(own);
        setSpinner(own, v);
    }
    if (box == txtPXw) {
        setSpinner(VSPCw, 100 * (v / W_));
    } else if (box == txtPXh) {
        setSpinner(VSPCh, 100 * (v / H_));
    } else if (box == txtPCw) {
        setSpinner(VSPXw, W_ * v / 100);
    } else {
        setSpinner(VSPXh, H_ * v / 100);
    }
    typing_ = nullptr;
    const int k = box == txtPXw ? 0 : box == txtPXh ? 1 : box == txtPCw ? 2 : 3;
    lastTyped_[k] = box->text();
}

// Ticking the box keeps the width and fits the height to it: with 800 x 600 and a width of 400,
// the height becomes 300. The percent spinners share one range, so the position can be copied as
// it is.
void frmResize::ChAspRatio_Click()
{
    if (ChAspRatio->value() != 1)
        return;
    setSpinner(VSPXh, val(txtPXw) / R());
    VSPCh->setValue(VSPCw->value());
}

// Switches which pair of boxes accepts input; the numbers stay as they are.
void frmResize::setMode(bool pixels)
{
    Frame1->setEnabled(pixels);
    Frame2->setEnabled(!pixels);
    for (QLineEdit* b : {txtPXw, txtPXh}) {
        b->setEnabled(pixels);
        boxColour(b, pixels ? kLightColour : kMenuColour);
    }
    for (QLineEdit* b : {txtPCw, txtPCh}) {
        b->setEnabled(!pixels);
        boxColour(b, pixels ? kMenuColour : kLightColour);
    }
}

void frmResize::Option1_Click() { setMode(true); }
void frmResize::Option2_Click() { setMode(false); }

// Reads the pixel boxes in both modes, since they follow the percentages. A size that is refused
// leaves the dialog open for another try.
void frmResize::cmdOK_Click()
{
    ToolState& ts = toolState();
    const double h = even(val(txtPXh) * orv::units::twipsPerPixelY());
    const double w = even(val(txtPXw) * orv::units::twipsPerPixelX());
    const QString title = QString::fromLatin1(kProgramTitle);
    // Checked while the values are still doubles, before they are narrowed to 32 bits.
    if (h > kTwipLimit || w > kTwipLimit) {
        orv::forms::msgBox(QStringLiteral("This size is much too big!"), orv::forms::MsgButtons::OK,
                           orv::forms::MsgIcon::Critical, title);
        return;
    }
    // A picture needs at least one pixel each way.
    if (val(txtPXh) < 1 || val(txtPXw) < 1) {
        orv::forms::msgBox(QStringLiteral("This size is much too small!"), orv::forms::MsgButtons::OK,
                           orv::forms::MsgIcon::Critical, title);
        return;
    }
    ts.ResizeCancel = false;
    ts.ResizeHeight = static_cast<std::int32_t>(h);
    ts.ResizeWidth = static_cast<std::int32_t>(w);
    // Must precede accept, because done treats an unset flag as a cancelled command.
    accepted_ = true;
    accept();
}

void frmResize::cmdCancel_Click()
{
    toolState().ResizeCancel = true;
    reject();
}

// Also covers the close box, which does not pass through cmdCancel_Click.
void frmResize::done(int result)
{
    if (!accepted_)
        toolState().ResizeCancel = true;
    orv::ImageDialog::done(result);
}

} // namespace zuvov
