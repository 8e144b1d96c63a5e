/*
 * Asks for four border widths and a colour, then places the image window's picture on a larger
 * ground of that colour. Each width is held twice, as text in a box and as a scroll bar value that
 * runs the other way, kMax minus the width. changeStep and keyUp carry a change from one to the
 * other, and syncOthers spreads it to the remaining sides while the symmetry check is on.
 * cmdApply_Click reads the boxes, builds the picture with addBorders and installs it in the form,
 * calling Backup last.
 */
#include "operations/frm_add_bord.h"

#include "operations/scoped_apply.h"

#include "document/file_helpers.h"
#include "document/frm_image.h"
#include "document/geometry.h"
#include "document/main_window_services.h"
#include "document/tool_settings.h"

#include "basic/basic.h"
#include "controls/check.h"
#include "forms/update_lock.h"
#include "gdi/gdi.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>

namespace zuvov {

namespace {
// The constructor's table of rows is indexed by these values, so both must keep the same order.
enum Side { Top = 0, Bottom, Left, Right };
}

// A 100 x 50 picture with 5 left and right and 10 above and below becomes 110 x 70, with the old
// picture at (5, 10). A null image is returned when the new surface cannot be made, so callers
// must test for it.
QImage addBorders(const QImage& picture, int left, int top, int right, int bottom, orv::OleColor colour)
{
    const int w = picture.width() + left + right, h = picture.height() + top + bottom;
    orv::gdi::Surface next(std::max(w, 1), std::max(h, 1), colour);
    if (next.isNull())
        return QImage();
    const orv::gdi::Surface old(picture);
    orv::gdi::bitBlt(next, left, top, old.width(), old.height(), &old, 0, 0, orv::gdi::SRCCOPY);
    return next.image();
}

// Red is the low byte, so 0xFF is red and 0xFF0000 blue. The cases follow the order of the combo
// box entries; -1, no selection, gives black.
orv::OleColor frmAddBord::colourOf(int index)
{
    switch (index) {
    case 0: return 0xFFFFFF;
    case 1: return 0;
    case 2: return 0xFF;
    case 3: return 0xFF00;
    case 4: return 0xFF0000;
    case 5: return toolSettings().currentColor();
    default: return 0;
    }
}

// Reads the digits after any leading spaces and stops at the first other character: "12a3" gives
// 12, and an empty text gives 0.
long long frmAddBord::leadingNumber(const QString& text)
{
    long long n = 0;
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    // The cap keeps a long row of digits from overflowing. The test below 128 matters because
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give wrong
    // values.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
        n = std::min<long long>(n * 10 + (text[i].unicode() - '0'), 1LL << 40);
    return n;
}

frmAddBord::frmAddBord(frmImage* form, QWidget* parent)
    : orv::ImageDialog(QString::fromLatin1(kProgramTitle), QSize(3330, 2625), parent), form_(form)
{
    setObjectName(QStringLiteral("frmAddBord"));
    addLabel(QStringLiteral("Label5"), QStringLiteral("Border color:"), 120, 150, 1200, 255);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    place(Combo1, 1320, 120, 1935, 315);
    for (const char* t : {"White", "Black", "Red", "Green", "Blue", "Current Color"})
        Combo1->addItem(QString::fromLatin1(t));
    struct Row {
        const char *label, *box, *barName;
        int labelTop, boxTop, barTop;
        QLineEdit** text;
        QScrollBar** scroll;
    };
    const Row rows[] = {
        {"Top:", "txtTop", "VSTop", 525, 480, 520, &txtTop, &VSTop},
        {"Bottom:", "txtBottom", "VSBottom", 885, 840, 880, &txtBottom, &VSBottom},
        {"Left:", "txtLeft", "VSLeft", 1245, 1200, 1245, &txtLeft, &VSLeft},
        {"Right:", "txtRight", "VSRight", 1605, 1560, 1605, &txtRight, &VSRight},
    };
    for (int side = 0; side < 4; ++side) {
        const Row& r = rows[side];
        addLabel(QString::fromLatin1(r.label), QString::fromLatin1(r.label), 120, r.labelTop, 1200, 255);
        auto* t = new QLineEdit(QStringLiteral("1"), this);
        t->setObjectName(QString::fromLatin1(r.box));
        place(t, 1320, r.boxTop, 975, 285);
        t->installEventFilter(this);
        auto* b = new QScrollBar(Qt::Vertical, this);
        b->setObjectName(QString::fromLatin1(r.barName));
        place(b, 2040, r.barTop, 220, 220);
        b->setRange(0, kMax);
        b->setSingleStep(1);
        b->setPageStep(1);
        // kMax - 1 stands for a width of 1. The upper arrow lowers the bar's value and so widens
        // the border.
        b->setValue(kMax - 1);
        b->setFocusPolicy(Qt::NoFocus);
        // The bar lies over the right end of its box, so it has to be on top to be seen and
        // clicked.
        b->raise();
        *r.text = t;
        *r.scroll = b;
    }
    ChSym = addCheck(QStringLiteral("ChSym"), QString(), 120, 1920, 225, 225);
    addLabel(QStringLiteral("Label6"), QStringLiteral("Symmetrical"), 360, 1920, 2000, 255);
    ChSym->setValue(1);
    cmdApply = addButton(QStringLiteral("cmdApply"), QStringLiteral("OK"), 120, 2180, 2055, 375);
    setOkButton(cmdApply);
    connect(cmdApply, &orv::XpBs::Click, this, &frmAddBord::cmdApply_Click);
    // Connected only now, when all boxes and bars exist, because changeStep may reach every side
    // through syncOthers.
    for (int side = 0; side < 4; ++side) {
        connect(bar(side), &QScrollBar::valueChanged, this, [this, side] { changeStep(side); });
        connect(bar(side), &QScrollBar::sliderMoved, this, [this, side] { changeStep(side); });
    }
    QWidget* order[] = {Combo1, txtTop, txtBottom, txtLeft, txtRight, ChSym, cmdApply};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Load: White, and the top bar at 399, which the lock copies.
    Combo1->setCurrentIndex(0);
    {
        const QSignalBlocker block(VSTop);
        // The bar already stands at kMax - 1, and setting an equal value emits no signal. Moving
        // it away silently makes the next call a real change.
        VSTop->setValue(kMax);
    }
    VSTop->setValue(kMax - 1);
    changeStep(Top);
    Combo1->setFocus();
}

QLineEdit* frmAddBord::box(int side) const
{
    return side == Top ? txtTop : side == Bottom ? txtBottom : side == Left ? txtLeft : txtRight;
}

QScrollBar* frmAddBord::bar(int side) const
{
    return side == Top ? VSTop : side == Bottom ? VSBottom : side == Left ? VSLeft : VSRight;
}

bool frmAddBord::eventFilter(QObject* watched, QEvent* event)
{
    for (int side = 0; side < 4; ++side) {
        if (watched != box(side))
            continue;
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            const QString t = k->text();
            const bool digit = t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9');
            const bool editKey = k->key() == Qt::Key_Backspace || (t.isEmpty() && k->key() != Qt::Key_Return
                                                                    && k->key() != Qt::Key_Enter);
            // Digits and Backspace only; cursor keys move about (they type nothing).
            if (!digit && !editKey) {
                // These keys carry text and would otherwise be swallowed below; false lets them
                // through.
                if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape)
                    return false; // the dialog's own keys
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            // By the release the box has taken in the character, so its text is up to date.
            keyUp(side);
        }
    }
    return orv::ImageDialog::eventFilter(watched, event);
}

// Carries typed text to the bar. If that moves the bar, changeStep rewrites the box, so "007"
// becomes "7". An unmoved bar emits nothing, which is why syncOthers is also called directly.
void frmAddBord::keyUp(int side)
{
    QLineEdit* t = box(side);
    long long n = leadingNumber(t->text());
    if (n > kMax) {
        t->setText(orv::basic::Str(kMax));
        n = kMax;
    }
    bar(side)->setValue(static_cast<int>(std::clamp<long long>(kMax - n, 0, kMax)));
    syncOthers(side);
}

void frmAddBord::changeStep(int side)
{
    box(side)->setText(AlphaNumOnly(orv::basic::Str(kMax - bar(side)->value())));
    syncOthers(side);
}

// Setting another bar fires its changeStep, which fills that side's box and calls back here.
// SyncBusy makes that inner call return at once, so the copies do not set off further rounds.
void frmAddBord::syncOthers(int side)
{
    if (SyncBusy || ChSym->value() != 1)
        return;
    SyncBusy = true;
    for (int other = 0; other < 4; ++other)
        if (other != side)
            bar(other)->setValue(bar(side)->value());
    SyncBusy = false;
}

// Reads the boxes and not the bars, so typed digits count even before their key release has been
// handled. Without a loaded form it only closes the dialog.
void frmAddBord::cmdApply_Click()
{
    const orv::OleColor c = colourOf(Combo1->currentIndex());
    auto width = [](QLineEdit* t) { return static_cast<int>(std::clamp<long long>(leadingNumber(t->text()), 0, kMax)); };
    const int L = width(txtLeft), T = width(txtTop), R = width(txtRight), B = width(txtBottom);
    if (form_ && !form_->unloaded()) {
        frmImage& f = *form_;
        const orv::forms::UpdateLock lock(f.hwnd());
        const QImage old = f.PicMerge->image();
        // A floating selection keeps the place it is committed at later.
        if (f.PicSelect->isHidden() && f.PicFreeSelect->isHidden()) {
            // Describes where the old picture sits inside the new one: offset by the left and top
            // borders, at its former size.
            f.SelectLeft = L;
            f.SelectTop = T;
            f.Selectwidth = old.width();
            f.Selectheight = old.height();
        }
        const QImage next = addBorders(old, L, T, R, B, c);
        // On a null result the form's pictures stay unchanged, and the dialog still closes.
        if (!next.isNull()) {
            f.picsource->setPicture(old);
            f.PicMerge->setAutoSize(true);
            f.PicMerge->setPicture(next);
            f.Pic1BU->setPicture(next);
            SizeViewToPicture(f);
            ViewRefresh(f);
            f.Backup();
        }
    }
    accept();
}

} // namespace zuvov
