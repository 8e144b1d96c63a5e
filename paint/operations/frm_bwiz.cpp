/*
 * Builds the wizard's controls and works with three pictures: the unframed sample_ made by
 * Startup, PicSource, which a style reads, and PicDest, which receives the framed result. Picking
 * a list row shows the controls that style uses and records the style. The sample button runs the
 * style from PicSource to PicDest and displays PicDest. The outline, inner line and colour go to
 * the shared tool state as they are chosen, while widths and intensities go there on OK. Startup
 * has to run before a preview, because the constructor leaves sample_ empty.
 */
#include "operations/frm_bwiz.h"

#include "operations/frame_styles.h"
#include "operations/sample_box.h"

#include "document/main_window_services.h"
#include "document/tool_settings.h"
#include "document/tool_state.h"

#include "basic/basic.h"
#include "controls/check.h"
#include "forms/stretch_image.h"
#include "forms/update_lock.h"
#include "units/units.h"

#include <QLabel>
#include <QListWidget>
#include <QSlider>

#include <algorithm>

namespace zuvov {

namespace {

// In twips. The backdrop, the sample's size and its placing all use these numbers, so they stay
// aligned.
constexpr int kBoxLeft = 2760, kBoxTop = 360, kBoxSide = 1695;
constexpr orv::OleColor kStartColour = 0xE0E0E0u;

double even(double v) { return orv::basic::roundHalfEven(v); }

// Makes a hidden slider whose lowest position is 1. BordList_Click divides by the position, so a
// range starting at 0 would leave it without a usable ratio.
QSlider* slider(QWidget* parent, const char* name, int top, int maximum, int position, int tick)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    orv::ImageDialog::place(s, 120, top, 2415, 255);
    s->setRange(1, maximum);
    s->setValue(position);
    s->setSingleStep(1);
    s->setPageStep(5);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(tick);
    s->hide();
    return s;
}

// What each style shows: SL1, SL2, SL3, cmdColorsel, Check1, Check2, Check3.
struct StyleRow {
    bool sl1, sl2, sl3, colorsel, check1, check2, check3;
};
// Indexed by the list row, so the rows must keep the order of frameStyleName. Row 3, for example,
// shows SL1, SL2, the colour button and Check3 and hides the rest.
constexpr StyleRow kStyles[kFrameStyleCount] = {
    {true, true, true, false, true, true, false},   {true, true, true, false, true, true, false},
    {true, true, false, false, false, false, false}, {true, true, false, true, false, false, true},
    {true, false, false, true, true, true, true},   {true, false, false, false, true, true, false},
    {true, false, false, false, true, true, false},
};

} // namespace

frmBWiz::frmBWiz(QWidget* parent)
    : orv::ImageDialog(QString::fromLatin1(kProgramTitle), QSize(4770, 5010), parent)
{
    setObjectName(QStringLiteral("frmBWiz"));
    Label1 = addLabel(QStringLiteral("Label1"), QStringLiteral("Style"), 120, 120, 2415, 255);
    BordList = new QListWidget(this);
    BordList->setObjectName(QStringLiteral("BordList"));
    place(BordList, 120, 360, 2415, 1620);
    for (int i = 0; i < kFrameStyleCount; ++i)
        BordList->addItem(QString::fromLatin1(frameStyleName(i)));
    Label5 = addLabel(QStringLiteral("Label5"), QStringLiteral("Border width:"), 120, 2040, 2415, 255);
    SL1 = slider(this, "SL1", 2280, 100, 5, 10);
    Label4 = addLabel(QStringLiteral("Label4"), QStringLiteral("Frame width:"), 120, 2640, 2415, 255);
    SL2 = slider(this, "SL2", 2880, 100, 5, 10);
    Label3 = addLabel(QStringLiteral("Label3"), QStringLiteral("Highlight intensity:"), 120, 3240, 2415, 255);
    SL3 = slider(this, "SL3", 3480, 200, 10, 10);
    Check3 = addCheck(QStringLiteral("Check3"), QString(), 120, 3840, 225, 225);
    Label7 = addLabel(QStringLiteral("Label7"), QStringLiteral("Use current color"), 360, 3840, 2175, 255);
    Label6 = addLabel(QStringLiteral("Label6"), QStringLiteral("Shadow intensity"), 120, 4080, 2415, 255);
    SL4 = slider(this, "SL4", 4320, 200, 10, 20);
    for (QLabel* l : {Label5, Label4, Label3, Label6})
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    hc = addButton(QStringLiteral("hc"), QStringLiteral("Current color"), 120, 4680, 4575, 255);
    Label2 = addLabel(QStringLiteral("Label2"), QStringLiteral("Sample"), 2760, 120, 1935, 255);
    // Created before imgSample, so that the sample is stacked above this backdrop.
    ShBG = new QWidget(this);
    ShBG->setObjectName(QStringLiteral("ShBG"));
    ShBG->setAutoFillBackground(true);
    QPalette pal = ShBG->palette();
    pal.setColor(QPalette::Window, orv::toQColor(orv::translateColor(0x80000004u)));
    ShBG->setPalette(pal);
    place(ShBG, kBoxLeft, kBoxTop, kBoxSide, kBoxSide);
    imgSample = new orv::forms::StretchImage(this);
    imgSample->setObjectName(QStringLiteral("imgSample"));
    imgSample->setStretch(false);
    Command1 = addButton(QStringLiteral("Command1"), QStringLiteral("Sample..."), 2760, 2160, 1935, 375);
    Check1 = addCheck(QStringLiteral("Check1"), QString(), 2760, 2640, 225, 225);
    Label8 = addLabel(QStringLiteral("Label8"), QStringLiteral("Add outline"), 3000, 2640, 1695, 255);
    Check2 = addCheck(QStringLiteral("Check2"), QString(), 2760, 2880, 225, 225);
    Label9 = addLabel(QStringLiteral("Label9"), QStringLiteral("Add inner line"), 3000, 2895, 1695, 255);
    cmdColorsel = addButton(QStringLiteral("cmdColorsel"), QStringLiteral("Select color"), 2760, 3240, 1935, 375);
    cmdCancel = addButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), 2760, 3720, 1935, 375);
    cmdApply = addButton(QStringLiteral("cmdApply"), QStringLiteral("OK"), 2760, 4200, 1935, 375);
    setOkButton(cmdApply);
    // Set before the signals are connected, so these values run no click handler. The end of the
    // constructor therefore copies the outline and inner line options to the tool state itself.
    Check1->setValue(1);
    Check2->setValue(0);
    Check3->setValue(0);
    for (orv::Check* c : {Check1, Check2, Check3})
        c->hide();
    cmdColorsel->hide();

    connect(BordList, &QListWidget::currentRowChanged, this, [this] { BordList_Click(); });
    connect(Command1, &orv::XpBs::Click, this, &frmBWiz::Command1_Click);
    connect(cmdApply, &orv::XpBs::Click, this, &frmBWiz::cmdApply_Click);
    connect(cmdCancel, &orv::XpBs::Click, this, &frmBWiz::cmdCancel_Click);
    connect(cmdColorsel, &orv::XpBs::Click, this, &frmBWiz::cmdColorsel_Click);
    connect(Check1, &orv::Check::Click, this, &frmBWiz::Check1_Click);
    connect(Check2, &orv::Check::Click, this, &frmBWiz::Check2_Click);
    connect(Check3, &orv::Check::Click, this, &frmBWiz::Check3_Click);

    // The list first, then the sliders and the shown controls in the table's order.
    QWidget* order[] = {BordList, SL1, SL2, SL3, Check3, SL4, hc, Command1, Check1, Check2, cmdColorsel,
                        cmdCancel, cmdApply};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    BordList->setFocus();

    // Load.
    ToolState& ts = toolState();
    // Replaces what an earlier run left in the tool state. BWizStyle is not reset here; it changes
    // when a style is picked or previewed.
    ts.BWizColor = kStartColour;
    showColour(kStartColour);
    ts.BWizInnerLine = Check2->value() == 1;
    ts.BWizOutline = Check1->value() == 1;
}

// The face of hc also stores the colour: cmdApply_Click reads it back from there for styles 3 and
// 4.
void frmBWiz::showColour(orv::OleColor c) { hc->setBackColor(c); }

// Gives the first selected row from the top, or -1 without a selection. The second bound keeps the
// result a valid index into kStyles even if the list held more rows.
int frmBWiz::selectedStyle() const
{
    for (int k = 0; k < BordList->count() && k < kFrameStyleCount; ++k)
        if (BordList->item(k)->isSelected())
            return k;
    return -1;
}

// Switches the dialog to the selected style. Slider positions are noted as ratios to their maxima,
// the ranges are set, and the positions are then worked out again from the ratios. Without a
// selection the style's controls stay hidden, but the positions are still worked out again.
void frmBWiz::BordList_Click()
{
    QSlider* sliders[] = {SL1, SL2, SL3, SL4};
    int ratio[4];
    for (int k = 0; k < 4; ++k) {
        // The ratio is a whole number, so a position comes back rounded: 5 of 100 gives 20 and
        // returns as 5, while 30 of 100 gives 3 and returns as 33.
        ratio[k] = static_cast<int>(even(static_cast<double>(sliders[k]->maximum()) / sliders[k]->value()));
        sliders[k]->setValue(sliders[k]->minimum());
    }
    for (QWidget* w : std::initializer_list<QWidget*>{SL1, SL2, SL3, SL4, cmdColorsel, Check1, Check2, Check3})
        w->hide();
    const int i = selectedStyle();
    if (i >= 0) {
        const StyleRow& row = kStyles[i];
        SL1->setVisible(row.sl1);
        SL2->setVisible(row.sl2);
        SL3->setVisible(row.sl3);
        cmdColorsel->setVisible(row.colorsel);
        Check1->setVisible(row.check1);
        Check2->setVisible(row.check2);
        Check3->setVisible(row.check3);
        // The maxima the table sets are the design maxima.
        SL1->setMaximum(100);
        // A slider the style does not show keeps the maximum it has.
        if (row.sl2)
            SL2->setMaximum(100);
        if (row.sl3)
            SL3->setMaximum(200);
        // PicDest still holds the last preview, so that picture stays on show until the next
        // Sample. Only PicSource goes back to the unframed sample, and not before Startup has made
        // one.
        showSample(PicDest.image());
        if (!sample_.isNull())
            PicSource.setImage(sample_);
        toolState().BWizStyle = i;
    }
    for (int k = 0; k < 4; ++k) {
        // A ratio of 1 returns the slider to its maximum. The tick interval is a tenth of the
        // range's end: 10 for 100, 20 for 200.
        sliders[k]->setValue(static_cast<int>(even(static_cast<double>(sliders[k]->maximum()) / std::max(ratio[k], 1))));
        sliders[k]->setTickInterval(static_cast<int>(even(sliders[k]->maximum() / 10.0)));
    }
}

// Puts the new sample in both surfaces, so that picking a style before any preview shows the
// unframed picture. SampleScale is kept because Command1_Click divides the widths by it.
void frmBWiz::Startup(const QImage& picture, orv::OleColor backColor)
{
    const SampleSize size = sampleSize(picture.width(), picture.height(), kBoxSide, kBoxSide);
    SampleScale = size.scale;
    sampleW_ = size.width;
    sampleH_ = size.height;
    sample_ = makeSample(picture, size, backColor);
    PicSource.setImage(sample_);
    PicDest.setImage(sample_);
    showSample(PicDest.image());
}

void frmBWiz::showSample(const QImage& image)
{
    showSampleIn(imgSample, image, QRect(kBoxLeft, kBoxTop, kBoxSide, kBoxSide));
}

// Previews the selected style on the sample. The progress bar is hidden for the run and made
// visible afterwards, even when no style is selected.
void frmBWiz::Command1_Click()
{
    ProgressBar& pb = mainWindow().Pb();
    {
        // The inner block ends this lock before the progress bar is made visible again.
        const orv::forms::UpdateLock lock(this);
        pb.setVisible(false);
        const int i = selectedStyle();
        if (i >= 0) {
            ToolState& ts = toolState();
            // Each preview starts from the unframed sample; otherwise a new frame would be drawn
            // over the previous one.
            PicDest.setImage(sample_);
            FrameSettings s;
            s.style = i;
            const double scale = SampleScale > 0 ? SampleScale : 1;
            // The sliders give widths for the full picture, which are reduced to the sample's
            // scale. At a scale of 4, a slider at 20 gives 5 and one at 10 gives 2, since 2.5
            // rounds to the even number.
            s.width = static_cast<int>(even(SL1->value() / scale));
            s.frameWidth = static_cast<int>(even(SL2->value() / scale));
            // SL2 is passed both as a scaled frame width and as an unscaled highlight, because its
            // meaning depends on the style: cmdApply_Click stores it as the highlight for styles 0
            // and 1 and as the frame width for 2 and 3.
            s.highlight = SL2->value();
            s.shadow = SL3->value();
            s.colour = ts.BWizColor;
            runFrameStyle(s, PicSource, PicDest, pb);
            showSample(PicDest.image());
            PicSource.setImage(sample_);
            ts.BWizStyle = i;
        }
    }
    pb.setVisible(true);
}

// Stores the slider values unscaled, as they are meant for the full picture, and only those listed
// for the chosen style; the other fields keep what they held. The style, outline and inner line
// were already stored by the other handlers.
void frmBWiz::cmdApply_Click()
{
    ToolState& ts = toolState();
    const int i = BordList->currentRow();
    switch (i) {
    case 0:
    case 1:
        ts.BWizWidth = SL1->value();
        ts.BWizHighlight = SL2->value();
        ts.BWizShadow = SL3->value();
        break;
    case 2:
        ts.BWizWidth = SL1->value();
        ts.BWizFrameWidth = SL2->value();
        break;
    case 3:
        ts.BWizWidth = SL1->value();
        ts.BWizFrameWidth = SL2->value();
        ts.BWizColor = hc->BackColor();
        break;
    case 4:
        ts.BWizWidth = SL1->value();
        ts.BWizColor = hc->BackColor();
        break;
    case 5:
    case 6: ts.BWizWidth = SL1->value(); break;
    default: break;
    }
    ts.BWizCancel = false;
    // Must be set before accept, which ends in done; there an unset flag marks the command as
    // cancelled.
    applied = true;
    accept();
}

void frmBWiz::cmdCancel_Click()
{
    toolState().BWizCancel = true;
    reject();
}

// A result of -1 keeps the colour as it was. Check3 is cleared in either case, as the colour no
// longer follows from ticking it.
void frmBWiz::cmdColorsel_Click()
{
    const std::int32_t picked = mainWindow().PickColor();
    Check3->setValue(0);
    ToolState& ts = toolState();
    if (picked != -1)
        ts.BWizColor = static_cast<orv::OleColor>(picked);
    showColour(ts.BWizColor);
}

void frmBWiz::Check1_Click() { toolState().BWizOutline = Check1->value() == 1; }
void frmBWiz::Check2_Click() { toolState().BWizInnerLine = Check2->value() == 1; }

// Ticking copies the drawing colour of that moment. Clearing leaves the copied colour in place,
// since the one before it is not kept.
void frmBWiz::Check3_Click()
{
    ToolState& ts = toolState();
    if (Check3->value() == 1)
        ts.BWizColor = toolSettings().currentColor();
    showColour(ts.BWizColor);
}

// Accepting and rejecting both end here, and so does the close box, which reaches this point
// without cmdCancel_Click. That is why the cancel flag is also set here.
void frmBWiz::done(int result)
{
    sample_ = QImage();
    if (!applied)
        toolState().BWizCancel = true;
    orv::ImageDialog::done(result);
}

} // namespace zuvov
