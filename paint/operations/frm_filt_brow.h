#pragma once
// frmFiltBrow: the Effects command's modal dialog. It shows a scaled sample
// of the picture the command is about to change, lets the user try the
// selected effect on it ("Sample...") and hands the choice back through the
// tool state (FiltIndex, FiltLevel, FiltCancel). It never changes the image.
// The unfiltered sample is kept in memory while the dialog is open.

#include "controls/image_dialog.h"

#include "gdi/gdi.h"

#include <QImage>

class QLabel;
class QListWidget;
class QSlider;
class QWidget;

namespace orv::forms {
class StretchImage;
}

namespace zuvov {

class frmFiltBrow : public orv::ImageDialog {
    Q_OBJECT
public:
    explicit frmFiltBrow(QWidget* parent = nullptr);

    // Prepares the sample from the picture the command will change.
    // `spareKey`: the picture is a free-form selection's holder, whose key
    // pixels the samples leave alone as the command will.
    void Startup(const QImage& picture, bool spareKey = false);

    void FiltList_Click();
    void Command1_Click();
    void cmdApply_Click();
    void cmdCancel_Click();

    // The sample's size in twips as Startup chose it.
    int sampleWidthTwips() const { return sampleW_; }
    int sampleHeightTwips() const { return sampleH_; }
    // The level a Sample of Pixelate uses for the slider's value.
    int pixelateSampleLevel(int sliderValue) const;

    bool OkPressed = false;

    QLabel* Label1;
    QListWidget* FiltList;
    QLabel* lblFiltLevel;
    QSlider* Slider1;
    QLabel* Label2;
    QWidget* ShBG;
    orv::forms::StretchImage* imgSample;
    orv::XpBs* Command1;
    orv::XpBs* cmdCancel;
    orv::XpBs* cmdApply;
    // The sample's work and target pictures (hidden).
    orv::gdi::Surface PicSource;
    orv::gdi::Surface PicDest;

    void done(int result) override;

private:
    // The first selected entry from the top, or -1.
    int selectedEntry() const;
    void showSample(const QImage& image);
    void reloadSample(bool both);

    QImage sample_;          // the unfiltered sample
    int pictureWidth_ = 0;   // of the picture given to Startup
    int sampleW_ = 0, sampleH_ = 0;
    bool spareKey_ = false;
};

} // namespace zuvov
