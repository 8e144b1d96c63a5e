#pragma once
// frmResize: the Resize image dialog. The new size in pixels or in percent
// of the present size, four boxes with up/down spinners (number = 32767 -
// position), an optional lock on the aspect ratio. OK hands the size back
// in twips (ResizeWidth, ResizeHeight); Cancel and the close box set
// ResizeCancel.

#include "controls/image_dialog.h"

class QGroupBox;
class QLineEdit;
class QRadioButton;
class QScrollBar;

namespace orv {
class Check;
}

namespace zuvov {

class frmResize : public orv::ImageDialog {
    Q_OBJECT
public:
    // W x H: the picture's present size in pixels.
    frmResize(int pictureWidth, int pictureHeight, QWidget* parent = nullptr);

    static constexpr int kSpinMax = 32767;
    static constexpr double kTwipLimit = 32000;

    // Fills the dialog as the command does before showing it.
    void open();
    // Sets all four spinners from a width in pixels.
    void updateall(long long w);
    bool dontupdate = false;

    // Sets a spinner to the number x (position 32767 - x, kept in range).
    void setSpinner(QScrollBar* spinner, double x);
    static int number(const QScrollBar* spinner) { return kSpinMax - spinnerValue(spinner); }

    void keyUp(QLineEdit* box);
    void ChAspRatio_Click();
    void Option1_Click();
    void Option2_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    QRadioButton* Option1;
    QRadioButton* Option2;
    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QLineEdit* txtPXw;
    QLineEdit* txtPXh;
    QLineEdit* txtPCw;
    QLineEdit* txtPCh;
    QScrollBar* VSPXw;
    QScrollBar* VSPXh;
    QScrollBar* VSPCw;
    QScrollBar* VSPCh;
    orv::Check* ChAspRatio;
    orv::XpBs* cmdCancel;
    orv::XpBs* cmdOK;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static int spinnerValue(const QScrollBar* s);
    void spinnerMoved(QScrollBar* spinner);
    void textChanged(QLineEdit* box);
    void setMode(bool pixels);
    QLineEdit* boxOf(QScrollBar* spinner) const;
    double R() const;

    int W_, H_;
    QString lastTyped_[4];
    // The box a key release is working from: the exchange never writes it.
    QLineEdit* typing_ = nullptr;
    bool accepted_ = false;
};

} // namespace zuvov
