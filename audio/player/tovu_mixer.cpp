/*
 * Puts sliders and buttons over the lines of the system mixer and sends the user's changes to it
 * through Nebular1. The kLineDefs table drives both the building of the frames and the mixer
 * lookups, and its index is shared by the control arrays, records_ and present_. The constructor
 * builds the controls first, then ReadMixerLines opens the mixer and finds each line's control.
 * Volume, balance and linked moves all end in balanceRule, which takes the level from the raw box.
 * The flag byCode_ keeps slider changes made by the program from being handled as the user's.
 */
#include "tovu_mixer.h"

#include "audio/audio.h"
#include "basic/basic.h"
#include "forms/ui_services.h"
#include "units/units.h"
#include "xpbs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSlider>
#include <QToolButton>
#include <algorithm>

namespace orv::player {

namespace {

constexpr std::uint32_t kSpeakers = wave::ComponentSpeakers;

// One frame of the window and the mixer control behind it. GetTheDevice finds a line by deviceName
// and stops at the first match, so these names must stay unique.
struct LineDef {
    const char* caption;
    std::uint32_t componentType;
    std::uint32_t controlType;
    const char* deviceName;
    // True sends a left and a right value, so balance counts; false sends one value, which the
    // balance slider does not alter.
    bool stereo;
    int x, y;  // the frame's place in twips
};

// Indexed as the frames; the volume control unless the table says otherwise.
const LineDef kLineDefs[TovuMixer::kLines] = {
    {"Master", kSpeakers, wave::ControlVolume, "VolCtrl", true, 2520, 45},
    {"CD volume", wave::ComponentCompactDisc, wave::ControlVolume, "CDVol", true, 3720, 45},
    {"Line in", 0x1002, wave::ControlVolume, "LineVol", true, 5160, 45},
    {"Microphone", 0x1003, wave::ControlVolume, "MICROPHONE", false, 6360, 45},
    {"AUX", 0x1000, wave::ControlVolume, "AUXVol", true, 6720, 2400},
    {"Wave", wave::ComponentWaveOut, wave::ControlVolume, "WavCtrl", true, 120, 2400},
    {"TAD", wave::ComponentTelephone, wave::ControlVolume, "TELEPHONE", false, 1200, 2400},
    {"MIDI", wave::ComponentSynthesizer, wave::ControlVolume, "MIDIVol", true, 2160, 2400},
    {"I25in", 0x1001, wave::ControlVolume, "I25InVol", true, 3240, 2400},
    {"PC speaker", wave::ComponentPcSpeaker, wave::ControlVolume, "PCSPEAKER", false, 4320, 2400},
    {"Treble", kSpeakers, wave::ControlTreble, "Treble", false, 1320, 45},
    {"Bass", kSpeakers, wave::ControlBass, "Bass", false, 120, 45},
};

// The order ReadMixerLines looks the lines up in.
const int kReadOrder[TovuMixer::kLines] = {0, 5, 3, 1, 4, 6, 7, 9, 8, 2, 11, 10};

// Frame sizes in twips for the two rows. A top frame starts at 45 and ends at 45 + 2325 = 2370,
// just above the bottom row's start at 2400.
constexpr int kTopHeight = 2325, kBottomHeight = 1935;
constexpr int kTopWidth = 1095, kBottomWidth = 975;
const char* const kBoxStyle = "QLineEdit { background: black; color: yellow; border: 1px solid gray; }";

int px(int twips) { return units::twipsToPixels(twips); }
QRect tw(int x, int y, int w, int h) { return QRect(px(x), px(y), px(w), px(h)); }

// Mixer values are kept within 0..65535 before the unsigned conversion; without the clamp a
// negative level would turn into a huge one.
std::uint32_t clampLevel(long v) { return std::uint32_t(std::clamp<long>(v, 0, 65535)); }

// Scales a level to about 0..10 for the level box: 32765 / 6553 gives 5.
QString levelText(long level) { return basic::NumText(double(level) / 6553.0); }

} // namespace

// ---- Nebular1

namespace Nebular1 {

bool GetMixerControl(wave::Mixer& hmixer, std::uint32_t componentType, std::uint32_t ctrlType,
                     wave::MixerControl& mxc)
{
    return hmixer.getControl(componentType, ctrlType, mxc);
}

// The order of the two values matters: left first, then right.
bool SetStereoValue(wave::Mixer& hmixer, const wave::MixerControl& mxc, long left, long right)
{
    return hmixer.setValues(mxc, {clampLevel(left), clampLevel(right)});
}

bool SetControlValue(wave::Mixer& hmixer, const wave::MixerControl& mxc, long value)
{
    return hmixer.setValues(mxc, {clampLevel(value)});
}

// Writes 0 whatever the last argument is; that argument is ignored.
bool ClearControlValue(wave::Mixer& hmixer, const wave::MixerControl& mxc, long)
{
    return hmixer.setValues(mxc, {0});
}

// Folds every negative result into -1, the one failure value that ReadMixerLines tests for.
long GetControlValue(wave::Mixer& hmixer, const wave::MixerControl& mxc)
{
    const std::int64_t v = hmixer.getValue(mxc);
    return v < 0 ? -1 : long(v);
}

} // namespace Nebular1

// ---- the window

TovuMixer::TovuMixer(std::shared_ptr<wave::Mixer> mixer, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      mixer_(std::move(mixer))
{
    setWindowTitle(QStringLiteral("Audio Orvane 1.3"));
    // The twip constants include the window's border, while setFixedSize sets the client area, so
    // the border is taken off first: 7860 - 90 = 7770 twips wide and 4785 - 405 = 4380 high.
    setFixedSize(px(kWidthTwips - kFrameWidthTwips), px(kHeightTwips - kFrameHeightTwips));
    // Must come before ReadMixerLines, which writes into these boxes and sliders and hides those
    // of absent lines.
    buildControls();
    ReadMixerLines();
    // The window is not shown yet, so isVisible() would be false here even for a usable slider;
    // isHidden() tells whether NoDevice hid it.
    if (!VolumeControl[0]->isHidden())
        VolumeControl[0]->setFocus();
}

TovuMixer::~TovuMixer() = default;

// Text[0] stays null because the master's box is kept in TXTVol, so code that works by line index
// should come through here.
QLineEdit* TovuMixer::levelBox(int index) const { return index == 0 ? TXTVol : Text[index]; }

void TovuMixer::buildControls()
{
    for (int i = 0; i < kLines; ++i) {
        const LineDef& d = kLineDefs[i];
        // The table places frames at y 45 or 2400; anything under 1000 counts as the top row and
        // gets the larger size.
        const bool top = d.y < 1000;
        const int w = top ? kTopWidth : kBottomWidth, h = top ? kTopHeight : kBottomHeight;
        auto* f = new QGroupBox(QString::fromLatin1(d.caption), this);
        f->setGeometry(tw(d.x, d.y, w, h));
        VolFrame[i] = f;

        auto* level = new QLineEdit(QStringLiteral("32768"), f);
        auto* raw = new QLineEdit(QStringLiteral("32768"), f);
        for (QLineEdit* b : {level, raw}) {
            b->setAlignment(Qt::AlignCenter);
            b->setStyleSheet(QString::fromLatin1(kBoxStyle));
            b->setGeometry(tw(60, 240, w - 120, 285));
        }
        // "Line in" keeps its level box below the frame's edge, out of sight.
        if (i == 2)
            level->move(px(60), px(h + 120));
        raw->raise();
        if (i == 8 || i == 9)
            raw->hide();
        if (i == 0)
            TXTVol = level;
        else
            Text[i] = level;
        TXTVolumeControl[i] = raw;

        auto* vol = new QSlider(Qt::Vertical, f);
        // The slider runs opposite to the level, which is 65535 minus its value. The start value
        // 32767 therefore matches the 32768 put in the boxes above. It is set before connect, so
        // it causes no mixer write.
        vol->setRange(0, 65535);
        // Top is 0 (loudest); Up and Page Up move towards it.
        vol->setInvertedAppearance(true);
        vol->setInvertedControls(true);
        vol->setSingleStep(655);
        // A page step is one unit of the level box, since levelText divides by 6553.
        vol->setPageStep(6553);
        vol->setValue(32767);
        vol->setFocusPolicy(Qt::StrongFocus);
        // Space kept free under the volume slider: the first ten frames hold a row with link box
        // and mute buttons above the balance slider, while Treble and Bass have the balance slider
        // alone.
        const int footer = i < 10 ? 700 : 360;
        vol->setGeometry(tw(w / 2 - 200, 570, 400, h - 570 - footer));
        VolumeControl[i] = vol;
        connect(vol, &QSlider::valueChanged, this, [this, i] {
            if (!byCode_)
                volumeEvent(i);
        });

        auto* bal = new QSlider(Qt::Horizontal, f);
        bal->setRange(-100, 100);
        bal->setValue(0);
        bal->setSingleStep(1);
        bal->setPageStep(10);
        bal->setGeometry(tw(60, h - 330, w - 120, 255));
        BalanceControl[i] = bal;
        connect(bal, &QSlider::valueChanged, this, [this, i] {
            if (!byCode_)
                balanceScroll(i);
        });

        // Link, MuteBox, MuteOn and MuteOff have ten entries, so frames 10 and 11 must not reach
        // this block.
        if (i < 10) {
            auto* link = new QCheckBox(f);
            link->setGeometry(tw(60, h - 660, 240, 240));
            link->setToolTip(QStringLiteral("SBM"));
            Link[i] = link;
            auto* box = new QWidget(f);
            box->setGeometry(tw(330, h - 660, w - 390, 255));
            MuteBox[i] = box;
            // A button group is exclusive by default, so checking one of the two buttons releases
            // the other.
            auto* group = new QButtonGroup(box);
            const QString tips[2] = {QStringLiteral("Unmute"), QStringLiteral("Mute")};
            QToolButton** buttons[2] = {&MuteOn[i], &MuteOff[i]};
            for (int k = 0; k < 2; ++k) {
                auto* b = new QToolButton(box);
                b->setCheckable(true);
                b->setToolTip(tips[k]);
                b->setStyleSheet(QStringLiteral("QToolButton { background: #c00000; border: 1px outset #800000; }"
                                                "QToolButton:checked { background: #ff3030; border-style: inset; }"));
                b->setGeometry(k * (box->width() / 2), 0, box->width() / 2, box->height());
                group->addButton(b);
                *buttons[k] = b;
            }
            // setChecked does not emit clicked, so showing "Unmute" as the starting state leaves
            // the mixer's mute control alone.
            MuteOn[i]->setChecked(true);
            connect(MuteOn[i], &QToolButton::clicked, this, [this, i] { muteOnClick(i); });
            connect(MuteOff[i], &QToolButton::clicked, this, [this, i] { muteOffClick(i); });
        }
    }

    SbmFrame = new QGroupBox(QStringLiteral("SBM"), this);
    SbmFrame->setGeometry(tw(5640, 2400, kBottomWidth, kBottomHeight));
    Slider6 = new QSlider(Qt::Vertical, SbmFrame);
    Slider6->setRange(0, 65535);
    Slider6->setInvertedAppearance(true);
    Slider6->setInvertedControls(true);
    Slider6->setSingleStep(655);
    Slider6->setPageStep(6553);
    Slider6->setValue(32768);
    Slider6->setGeometry(tw(kBottomWidth / 2 - 200, 240, 400, kBottomHeight - 240 - 760));
    connect(Slider6, &QSlider::valueChanged, this, [this] {
        if (!byCode_)
            slider6Event();
    });
    Check11 = new QCheckBox(QStringLiteral("SBM"), SbmFrame);
    Check11->setGeometry(tw(120, kBottomHeight - 720, kBottomWidth - 180, 255));
    connect(Check11, &QCheckBox::clicked, this, &TovuMixer::check11Click);
    Command1 = new XpBs(SbmFrame, QStringLiteral("Command1"));
    Command1->setCaption(QStringLiteral("--------"));
    Command1->setGeometry(tw(120, kBottomHeight - 420, kBottomWidth - 240, 315));
    connect(Command1, &XpBs::Click, this, &TovuMixer::centreClick);
}

// Moves a slider without running its event, which would write to the mixer. The earlier flag value
// is put back instead of false, so a call made while byCode_ is already set does not end the outer
// suppression.
void TovuMixer::setByCode(QSlider* s, int value)
{
    const bool was = byCode_;
    byCode_ = true;
    s->setValue(value);
    byCode_ = was;
}

void TovuMixer::ReadMixerLines()
{
    // A null mixer is treated like one that fails to open. The controls then keep their starting
    // values and opened_ stays false, which stops the balance and mute handlers from writing.
    opened_ = mixer_ && mixer_->open();
    if (!opened_) {
        forms::msgBox(QStringLiteral("Couldn't open the mixer! Please check if an audio mixer is installed then try it "
                                     "again!"),
                      forms::MsgButtons::OK, forms::MsgIcon::Information, QStringLiteral("Audio Orvane 1.3"));
        return;
    }
    for (int i : kReadOrder) {
        const LineDef& d = kLineDefs[i];
        // Fills records_[i] before GetTheDevice reads the level through that same record.
        if (Nebular1::GetMixerControl(*mixer_, d.componentType, d.controlType, records_[i])) {
            present_[i] = true;
            GetTheDevice(levelBox(i), QString::fromLatin1(d.deviceName));
            // After a failed read the slider and raw box keep their starting values. Otherwise the
            // level is mirrored: L_ = 65535 puts the slider at 0, its loud end. setByCode keeps
            // this loading from writing the level back.
            if (L_ != -1) {
                TXTVolumeControl[i]->setText(QString::number(L_));
                setByCode(VolumeControl[i], int(65535 - std::clamp<long>(L_, 0, 65535)));
            }
        } else {
            NoDevice(levelBox(i), VolFrame[i], VolumeControl[i]);
        }
    }
}

// Leaves the level it read in L_, where ReadMixerLines picks it up right after the call.
void TovuMixer::GetTheDevice(QLineEdit* TheTextBox, const QString& TheControl)
{
    for (int i = 0; i < kLines; ++i)
        if (TheControl == QLatin1String(kLineDefs[i].deviceName)) {
            L_ = opened_ ? Nebular1::GetControlValue(*mixer_, records_[i]) : -1;
            break;
        }
    TheTextBox->setText(levelText(L_));
}

void TovuMixer::NoDevice(QLineEdit* TheTextBox, QGroupBox* VolFrameControl, QSlider* VControl)
{
    TheTextBox->setText(QStringLiteral("N/A"));
    VolFrameControl->setEnabled(false);
    setByCode(VControl, 0);
    VControl->hide();
    // The caller passes only the frame, so its index is searched for; an unknown frame gives
    // kLines, which the tests below reject.
    const int i = int(std::find(std::begin(VolFrame), std::end(VolFrame), VolFrameControl) - std::begin(VolFrame));
    if (i < kLines)
        present_[i] = false;
    // The raw box is in front of the level box ("Line in" shows only it).
    if (i < kLines)
        TXTVolumeControl[i]->setText(QStringLiteral("N/A"));
    // The mute and link arrays end at index 9, so Treble and Bass must be kept out.
    if (i < 10) {
        MuteBox[i]->hide();
        Link[i]->hide();
        BalanceControl[i]->hide();
    }
}

void TovuMixer::Errora()
{
    forms::msgBox(QStringLiteral("An error has occured!"), forms::MsgButtons::OK, forms::MsgIcon::Critical,
                  QStringLiteral("Audio Orvane 1.3"));
}

// Returns an empty string once the program has started and an error text otherwise. The process is
// detached, so its exit code is not waited for.
QString TovuMixer::Run(const QString& strFilePath, const QString& strParms, const QString& strDir)
{
    QStringList args;
    for (const std::string& a : audio::splitCommandLine(strParms.toStdString()))
        args << QString::fromStdString(a);
    if (QProcess::startDetached(strFilePath, args, strDir))
        return QString();
    return QStringLiteral("Insufficent system memory or corrupt program file");
}

// The raw box must be updated before balanceRule, which reads the level from that text and not
// from the slider. A slider value of 15535 gives a level of 50000.
void TovuMixer::volumeEvent(int index)
{
    L_ = 65535 - VolumeControl[index]->value();
    TXTVolumeControl[index]->setText(QString::number(L_));
    balanceRule(index);
}

void TovuMixer::balanceScroll(int index) { balanceRule(index); }

// Sends one line's level to the mixer with the balance applied. Moving the balance to one side
// lowers only the other side: at level 40000, B = -25 gives left 40000 and right 40000 * 75 / 100
// = 30000, and B = 25 gives the reverse.
void TovuMixer::balanceRule(int index)
{
    // Lines without a control have no valid record to write through.
    if (!present_[index] || !opened_)
        return;
    const long B = BalanceControl[index]->value();
    // A typed text reads as Basic reads it; the level stays in the slider's range.
    const double V = std::clamp(basic::Val(TXTVolumeControl[index]->text()), 0.0, 65535.0);
    right_ = long(basic::roundHalfEven(B >= 0 ? V : V * double(B + 100) / 100.0));
    left_ = long(basic::roundHalfEven(B <= 0 ? V : V * double(100 - B) / 100.0));
    if (kLineDefs[index].stereo)
        Nebular1::SetStereoValue(*mixer_, records_[index], left_, right_);
    else
        Nebular1::SetControlValue(*mixer_, records_[index], long(basic::roundHalfEven(V)));
    // The level box shows the level before balance, so moving the balance slider alone does not
    // change it.
    levelBox(index)->setText(levelText(long(basic::roundHalfEven(V))));
}

// The mute control is looked up at each click, because records_ holds only the volume or tone
// control. A line without a mute control is left as it is.
void TovuMixer::muteOnClick(int index)
{
    if (opened_ && Nebular1::GetMixerControl(*mixer_, kLineDefs[index].componentType, wave::ControlMute, unmuteRec_))
        Nebular1::ClearControlValue(*mixer_, unmuteRec_, 0);
}

void TovuMixer::muteOffClick(int index)
{
    if (opened_ && Nebular1::GetMixerControl(*mixer_, kLineDefs[index].componentType, wave::ControlMute, muteRec_))
        Nebular1::SetControlValue(*mixer_, muteRec_, 1);
}

// Only sets the link marks; no level moves until Slider6 does. Absent lines are passed over
// because their link boxes are hidden.
void TovuMixer::check11Click()
{
    for (int i = 0; i < 10; ++i)
        if (present_[i])
            Link[i]->setChecked(Check11->isChecked());
}

void TovuMixer::slider6Event()
{
    for (int i = 0; i < 10; ++i)
        if (present_[i] && Link[i]->isChecked()) {
            // With the slider's own signal held back, the volumeEvent call is the single write for
            // this line, and it happens even when the slider already stood at that value.
            setByCode(VolumeControl[i], Slider6->value());
            volumeEvent(i);
        }
}

// Centres the sliders without running their events, so a line's level is sent with balance 0 at
// its next volumeEvent.
void TovuMixer::centreClick()
{
    for (int i = 0; i < 10; ++i)
        setByCode(BalanceControl[i], 0);
}

// ---- registration

void registerMixer(PlayerPlugins& plugins, std::function<std::shared_ptr<wave::Mixer>()> mixerFactory)
{
    if (!mixerFactory)
        mixerFactory = [] { return std::shared_ptr<wave::Mixer>(wave::createPulseMixer()); };
    // Copies of the callback share this one pointer. QPointer turns null when the window is
    // destroyed, so the next call builds a new window on a new mixer from the factory.
    auto window = std::make_shared<QPointer<TovuMixer>>();
    plugins.volumeControl = [window, mixerFactory](PlayerHost& host) {
        if (!*window) {
            auto* w = new TovuMixer(mixerFactory(), host.mainWindow());
            // Without this, closing would only hide the window, and reopening it would show old
            // levels instead of reading the mixer again.
            w->setAttribute(Qt::WA_DeleteOnClose);
            *window = w;
        }
        (*window)->show();
        (*window)->raise();
        (*window)->activateWindow();
    };
}

} // namespace orv::player
