#pragma once
// The mixer window `TovuMixer`: twelve line frames over the system mixer
// (level and balance sliders, level and raw boxes, mute buttons and link
// boxes) and the "SBM" frame that moves every linked line. The module
// `Nebular1` holds the five small procedures all mixer access goes through.
// The window reads the mixer once at load; closing it unloads it.

#include "player_host.h"
#include "wave/mixer.h"

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QSlider;
class QToolButton;

namespace orv {
class XpBs;
}

namespace orv::player {

namespace Nebular1 {
// The control of `ctrlType` on the line of `componentType` into `mxc`; false
// (mxc as it was) when there is none.
bool GetMixerControl(wave::Mixer& hmixer, std::uint32_t componentType, std::uint32_t ctrlType,
                     wave::MixerControl& mxc);
bool SetStereoValue(wave::Mixer& hmixer, const wave::MixerControl& mxc, long left, long right);
bool SetControlValue(wave::Mixer& hmixer, const wave::MixerControl& mxc, long value);
bool ClearControlValue(wave::Mixer& hmixer, const wave::MixerControl& mxc, long flag);
// -1 when the read fails.
long GetControlValue(wave::Mixer& hmixer, const wave::MixerControl& mxc);
} // namespace Nebular1

class TovuMixer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLines = 12;
    static constexpr int kWidthTwips = 7860, kHeightTwips = 4785;
    // A fixed border's frame around the client area, in twips.
    static constexpr int kFrameWidthTwips = 90, kFrameHeightTwips = 405;

    // Loads the window: ReadMixerLines on `mixer`.
    explicit TovuMixer(std::shared_ptr<wave::Mixer> mixer, QWidget* parent = nullptr);
    ~TovuMixer() override;

    // ---- public members
    void GetTheDevice(QLineEdit* TheTextBox, const QString& TheControl);
    void NoDevice(QLineEdit* TheTextBox, QGroupBox* VolFrameControl, QSlider* VControl);
    void Errora();
    QString Run(const QString& strFilePath, const QString& strParms, const QString& strDir);

    // ---- events (what the controls run; tests call them as the user would)
    void volumeEvent(int index);    // VolumeControl(index) event 16
    void balanceScroll(int index);  // BalanceControl(index) Scroll
    void muteOnClick(int index);
    void muteOffClick(int index);
    void check11Click();
    void slider6Event();
    void centreClick();             // "--------"

    // ---- controls
    QGroupBox* VolFrame[kLines] = {};
    QSlider* VolumeControl[kLines] = {};
    QSlider* BalanceControl[kLines] = {};
    QLineEdit* TXTVolumeControl[kLines] = {};
    QLineEdit* TXTVol = nullptr;
    QLineEdit* Text[12] = {};        // Text1..Text11 at 1..11
    QWidget* MuteBox[10] = {};
    QToolButton* MuteOn[10] = {};
    QToolButton* MuteOff[10] = {};
    QCheckBox* Link[10] = {};
    QGroupBox* SbmFrame = nullptr;
    QSlider* Slider6 = nullptr;
    QCheckBox* Check11 = nullptr;
    XpBs* Command1 = nullptr;
    QTimer Timer1;

    // The level box of line i (TXTVol for the master, Text1..Text11 for the others).
    QLineEdit* levelBox(int index) const;
    bool present(int index) const { return present_[index]; }
    long level() const { return L_; }

private:
    void buildControls();
    void ReadMixerLines();
    void balanceRule(int index);
    void setByCode(QSlider* s, int value);

    std::shared_ptr<wave::Mixer> mixer_;
    bool opened_ = false;
    wave::MixerControl records_[kLines];
    wave::MixerControl unmuteRec_, muteRec_;
    bool present_[kLines] = {};
    long L_ = 0;
    long left_ = 0, right_ = 0;
    bool byCode_ = false;
};

// Registers the toolbar's "Volume control": one modeless window, loaded
// afresh after each close, on a mixer from `mixerFactory` (the sound server's
// when empty).
void registerMixer(PlayerPlugins& plugins,
                   std::function<std::shared_ptr<wave::Mixer>()> mixerFactory = {});

} // namespace orv::player
