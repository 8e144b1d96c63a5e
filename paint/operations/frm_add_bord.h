#pragma once
// frmAddBord: the Add borders dialog. Four widths of 0 to 400 pixels, each a
// text box with an inverted scroll bar (width = 400 - position), optionally
// locked together, and the border colour. OK enlarges the active picture by
// the four margins in that colour; the close box leaves it as it is.

#include "controls/image_dialog.h"

class QComboBox;
class QLineEdit;
class QScrollBar;

namespace orv {
class Check;
}

namespace zuvov {

class frmImage;

class frmAddBord : public orv::ImageDialog {
    Q_OBJECT
public:
    // `form` is the image window OK works on.
    explicit frmAddBord(frmImage* form, QWidget* parent = nullptr);

    static constexpr int kMax = 400;
    // The colour of a list entry (5: the current drawing colour, now).
    static orv::OleColor colourOf(int index);
    // The number a text begins with (0 when none), saturated.
    static long long leadingNumber(const QString& text);

    void cmdApply_Click();
    // The key release of a side's box, and its bar's change.
    void keyUp(int side);
    void changeStep(int side);

    QComboBox* Combo1;
    QLineEdit* txtTop;
    QLineEdit* txtBottom;
    QLineEdit* txtLeft;
    QLineEdit* txtRight;
    QScrollBar* VSTop;
    QScrollBar* VSBottom;
    QScrollBar* VSLeft;
    QScrollBar* VSRight;
    orv::Check* ChSym;
    orv::XpBs* cmdApply;
    bool SyncBusy = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncOthers(int side);
    QLineEdit* box(int side) const;
    QScrollBar* bar(int side) const;

    frmImage* form_;
};

// The picture enlarged by the margins, the old one at (left, top).
QImage addBorders(const QImage& picture, int left, int top, int right, int bottom, orv::OleColor colour);

} // namespace zuvov
