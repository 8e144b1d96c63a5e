#pragma once
// frmBWiz: the frames wizard of the Add frames command. The user picks a
// frame style, its widths and intensities, the outline and inner line and
// the frame colour, may preview the style on a scaled sample, and confirms
// with OK. The results go to the tool state (BWizStyle ... BWizCancel); the
// wizard never touches the image. The unframed sample is kept in memory.

#include "controls/image_dialog.h"

#include "gdi/gdi.h"

#include <QImage>

class QLabel;
class QListWidget;
class QSlider;

namespace orv {
class Check;
namespace forms {
class StretchImage;
}
}

namespace zuvov {

class frmBWiz : public orv::ImageDialog {
    Q_OBJECT
public:
    // Loading: the frame colour &HE0E0E0 and the options from the boxes.
    explicit frmBWiz(QWidget* parent = nullptr);

    // Prepares the sample from the picture to be framed.
    void Startup(const QImage& picture, orv::OleColor backColor = 0x80000009u);

    void BordList_Click();
    void Command1_Click();
    void cmdApply_Click();
    void cmdCancel_Click();
    void cmdColorsel_Click();
    void Check1_Click();
    void Check2_Click();
    void Check3_Click();

    bool applied = false;
    double SampleScale = 1;
    int sampleWidthTwips() const { return sampleW_; }
    int sampleHeightTwips() const { return sampleH_; }

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9;
    QListWidget* BordList;
    QSlider *SL1, *SL2, *SL3, *SL4;
    orv::Check *Check1, *Check2, *Check3;
    orv::XpBs *hc, *Command1, *cmdColorsel, *cmdCancel, *cmdApply;
    QWidget* ShBG;
    orv::forms::StretchImage* imgSample;
    orv::gdi::Surface PicSource;
    orv::gdi::Surface PicDest;

    void done(int result) override;

private:
    int selectedStyle() const;
    void showSample(const QImage& image);
    void showColour(orv::OleColor c);

    QImage sample_;
    int sampleW_ = 0, sampleH_ = 0;
};

} // namespace zuvov
