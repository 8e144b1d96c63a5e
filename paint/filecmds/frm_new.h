#pragma once
// The new-image dialog: five preset sizes that take effect at once, two
// number boxes with inverted up-down bars (box = 2500 - bar), and the
// background colour list. OK records the size and colour in the tool state
// (NewWidth, NewHeight, NewColor, NewColorIndex); closing without an
// accepted OK sets NewCancel.

#include "color/color.h"

#include <QDialog>
#include <QImage>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollBar;

namespace orv {
class XpBs;
}

namespace zuvov {

class frmNew : public QDialog {
    Q_OBJECT
public:
    // `currentColor` gives the main window's drawing colour, read at OK.
    explicit frmNew(std::function<orv::OleColor()> currentColor, QWidget* parent = nullptr);

    static constexpr int kBarMax = 2500;
    static constexpr int kSizeLimit = 32000;

    // Sets both bars to 2500 minus the size, so the boxes show it.
    void presetSize(int width, int height);

    // The number a box's text begins with (0 when it begins with no digit),
    // saturated at the 32-bit limit.
    static qint64 boxValue(const QString& text);
    // The colour of a list entry ("Huidige kleur": the current colour).
    orv::OleColor colorOf(int index) const;

    void cmdOK_Click();
    void cmdCancel_Click();
    void preset(int width, int height);

    bool SizeAccepted = false;

    QLabel* Label4;
    orv::XpBs* XpBs1;
    orv::XpBs* XpBs2;
    orv::XpBs* XpBs3;
    orv::XpBs* XpBs4;
    orv::XpBs* XpBs5;
    QLabel* Label10;
    QLineEdit* txtPXw;
    QScrollBar* VSPXw;
    QLineEdit* txtPXh;
    QScrollBar* VSPXh;
    QComboBox* Combo1;
    orv::XpBs* cmdCancel;
    orv::XpBs* cmdOK;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void barChanged(QScrollBar* bar, QLineEdit* box);
    void boxKeyUp(QLineEdit* box, QScrollBar* bar);

    std::function<orv::OleColor()> currentColor_;
    QImage background_;
};

} // namespace zuvov
