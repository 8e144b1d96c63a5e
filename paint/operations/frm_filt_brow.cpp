/*
 * Builds the effects dialog and previews effects on a reduced copy of the picture. Startup makes
 * that copy and loads it into PicSource, which an effect reads, and PicDest, which it writes.
 * Picking an effect sets up the one slider from that effect's row in kLevels and records the
 * index; the sample button runs the effect, displays the result and then reloads both surfaces. OK
 * adds the slider's level to the tool state. FiltCancel is set here but never cleared, so after OK
 * it still has the value it had before.
 */
#include "operations/frm_filt_brow.h"

#include "operations/pixel_effects.h"
#include "operations/sample_box.h"

#include "document/main_window_services.h"
#include "document/tool_state.h"

#include "basic/basic.h"
#include "forms/stretch_image.h"
#include "forms/update_lock.h"
#include "units/units.h"

#include <QLabel>
#include <QListWidget>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace zuvov {

namespace {

// The sample box ShBG, twips.
constexpr int kBoxLeft = 2280, kBoxTop = 360, kBoxWidth = 1815, kBoxHeight = 1695;

double even(double v) { return orv::basic::roundHalfEven(v); }

// How the slider is set up for one effect.
struct LevelRow {
    const char* caption; // nullptr: label and slider hidden
    int minimum, maximum, tick;
};
// Indexed by the list row, so the rows must keep the order of effectName. In rows without a
// caption the numbers are not used, because FiltList_Click leaves the range alone for them.
constexpr LevelRow kLevels[kEffectCount] = {
    {"Sharpness", 1, 10, 1},   {"Blurriness", 1, 10, 1}, {"Diffusion", 1, 10, 1}, {nullptr, 1, 0, 0},
    {nullptr, 1, 0, 0},        {"Brightness", 10, 100, 9}, {"Darkness", 10, 100, 9}, {"Tolerance", 50, 250, 20},
    {"Emboss", 100, 200, 10},  {"Pixels/Pixelate", 5, 50, 5},
};

} // namespace

frmFiltBrow::frmFiltBrow(QWidget* parent)
    : orv::ImageDialog(QString::fromLatin1(kProgramTitle), QSize(4185, 3090), parent)
{
    setObjectName(QStringLiteral("frmFiltBrow"));
    Label1 = addLabel(QStringLiteral("Label1"), QStringLiteral("Filter:"), 120, 120, 1935, 255);
    FiltList = new QListWidget(this);
    FiltList->setObjectName(QStringLiteral("FiltList"));
    place(FiltList, 120, 360, 1935, 1620);
    for (int i = 0; i < kEffectCount; ++i)
        FiltList->addItem(QString::fromLatin1(effectName(i)));
    lblFiltLevel = addLabel(QStringLiteral("lblFiltLevel"), QString(), 120, 2040, 2055, 255, true);
    Slider1 = new QSlider(Qt::Horizontal, this);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    place(Slider1, 120, 2280, 1935, 255);
    Slider1->setRange(1, 10);
    Slider1->setValue(1);
    Slider1->setPageStep(5);
    Slider1->setSingleStep(1);
    Slider1->setTickPosition(QSlider::TicksBelow);
    Slider1->setTickInterval(1);
    Label2 = addLabel(QStringLiteral("Label2"), QStringLiteral("Sample:"), 2280, 120, 1695, 255);
    ShBG = new QWidget(this);
    ShBG->setObjectName(QStringLiteral("ShBG"));
    ShBG->setAutoFillBackground(true);
    QPalette pal = ShBG->palette();
    pal.setColor(QPalette::Window, orv::toQColor(orv::translateColor(0x80000004u)));
    ShBG->setPalette(pal);
    place(ShBG, kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight);
    imgSample = new orv::forms::StretchImage(this);
    imgSample->setObjectName(QStringLiteral("imgSample"));
    imgSample->setStretch(false);
    Command1 = addButton(QStringLiteral("Command1"), QStringLiteral("Sample..."), 2280, 2160, 1815, 375);
    cmdCancel = addButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), 120, 2640, 1935, 375);
    cmdApply = addButton(QStringLiteral("cmdApply"), QStringLiteral("OK"), 2280, 2640, 1815, 375);
    // OK and Sample act on the selected entry and the slider, both of which FiltList_Click
    // prepares.
    setOkButton(cmdApply);

    connect(FiltList, &QListWidget::currentRowChanged, this, [this] { FiltList_Click(); });
    connect(Command1, &orv::XpBs::Click, this, &frmFiltBrow::Command1_Click);
    connect(cmdApply, &orv::XpBs::Click, this, &frmFiltBrow::cmdApply_Click);
    connect(cmdCancel, &orv::XpBs::Click, this, &frmFiltBrow::cmdCancel_Click);

    // The control table's order; the list has the focus first.
    setTabOrder(FiltList, Slider1);
    setTabOrder(Slider1, Command1);
    setTabOrder(Command1, cmdCancel);
    setTabOrder(cmdCancel, cmdApply);
    FiltList->setFocus();
}

// Must run before the dialog is used: it makes the sample and remembers the picture's width for
// pixelateSampleLevel. Resetting OkPressed lets done recognise a cancelled run if the same dialog
// is started again.
void frmFiltBrow::Startup(const QImage& picture, bool spareKey)
{
    OkPressed = false;
    spareKey_ = spareKey;
    pictureWidth_ = picture.width();
    const SampleSize size = sampleSize(picture.width(), picture.height(), kBoxWidth, kBoxHeight);
    sampleW_ = size.width;
    sampleH_ = size.height;
    sample_ = makeSample(picture, size, 0x80000009u);
    reloadSample(true);
    showSample(PicDest.image());
}

// Shrinks the block size in step with the sample, so that the preview resembles the full result.
// With a sample 120 pixels wide of a picture 1200 wide, 30 becomes 3; 5 becomes 0.5, which rounds
// to 0 and is raised to 1. Without a picture width the answer is 1, which avoids dividing by zero.
int frmFiltBrow::pixelateSampleLevel(int sliderValue) const
{
    if (pictureWidth_ <= 0)
        return 1;
    const double level = even(static_cast<double>(PicSource.width()) / pictureWidth_ * sliderValue);
    return level < 1 ? 1 : static_cast<int>(level);
}

// Restores the unfiltered sample. PicDest is included only on request, so that a caller can keep
// what it holds.
void frmFiltBrow::reloadSample(bool both)
{
    PicSource.setImage(sample_);
    if (both)
        PicDest.setImage(sample_);
}

void frmFiltBrow::showSample(const QImage& image)
{
    showSampleIn(imgSample, image, QRect(kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight));
}

// The second bound keeps the result a valid index into kLevels.
int frmFiltBrow::selectedEntry() const
{
    for (int k = 0; k < FiltList->count() && k < kEffectCount; ++k)
        if (FiltList->item(k)->isSelected())
            return k;
    return -1;
}

// Adapts the slider to the selected effect. The position first drops to 1, so each newly picked
// effect starts at its lowest level; without a selection nothing more happens.
void frmFiltBrow::FiltList_Click()
{
    Slider1->setMinimum(1);
    Slider1->setValue(Slider1->minimum());
    const int i = selectedEntry();
    if (i < 0)
        return;
    lblFiltLevel->show();
    Slider1->show();
    cmdApply->setEnabled(true);
    Command1->setEnabled(true);
    const LevelRow& row = kLevels[i];
    // Such an effect takes no level. The hidden slider stays at 1, and that is what OK then stores
    // as FiltLevel.
    if (!row.caption) {
        lblFiltLevel->hide();
        Slider1->hide();
    } else {
        lblFiltLevel->setText(QString::fromLatin1(row.caption));
        // QSlider moves one limit along when the other crosses it. Neither order crosses here: the
        // minimum is 1 at this point, and the table's maxima are 10 or more. Raising the minimum
        // carries the position with it, so Tolerance starts at 50 and Emboss at 100.
        if (i == FiltPixelateIndex) {
            Slider1->setMinimum(row.minimum);
            Slider1->setMaximum(row.maximum);
        } else {
            Slider1->setMaximum(row.maximum);
            Slider1->setMinimum(row.minimum);
        }
        Slider1->setTickInterval(row.tick);
    }
    // PicDest was reloaded after the last preview, so this replaces a filtered sample on show with
    // the unfiltered one.
    showSample(PicDest.image());
    reloadSample(false);
    toolState().FiltIndex = i;
}

void frmFiltBrow::Command1_Click()
{
    ProgressBar& pb = mainWindow().Pb();
    {
        const orv::forms::UpdateLock lock(this);
        pb.setVisible(false);
        const int i = selectedEntry();
        if (i >= 0) {
            int level = Slider1->value();
            // Only this level is a size in pixels that has to shrink with the sample; the others
            // are passed as they stand.
            if (i == FiltPixelateIndex)
                level = pixelateSampleLevel(level);
            runEffect(i, PicSource, PicDest, pb, level, spareKey_);
            showSample(PicDest.image());
            // Comes after the result is displayed. The next preview then starts from the
            // unfiltered sample instead of adding to this one.
            reloadSample(true);
            toolState().FiltIndex = i;
        }
    }
    pb.setVisible(true);
}

// The index is already in the tool state from the list or the preview, so only the level is added.
// OkPressed must be set before accept, because done reads it.
void frmFiltBrow::cmdApply_Click()
{
    toolState().FiltLevel = Slider1->value();
    OkPressed = true;
    accept();
}

void frmFiltBrow::cmdCancel_Click()
{
    toolState().FiltCancel = true;
    reject();
}

void frmFiltBrow::done(int result)
{
    // Every close, by a button or the close box: the sample goes; without
    // OK the command is cancelled.
    sample_ = QImage();
    if (!OkPressed)
        toolState().FiltCancel = true;
    orv::ImageDialog::done(result);
}

} // namespace zuvov
