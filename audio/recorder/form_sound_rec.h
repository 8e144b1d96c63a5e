#pragma once
// FormSoundRec: the sound recorder window. Device and line, output file,
// rate, stereo and target format, the effect boxes; Start and Stop; the
// waveform, spectrum, level bars, size and time. It owns its capture
// object, writer, effect chain and drawing objects.

#include "recorder/effect_chain.h"
#include "recorder/encoder_wav.h"
#include "recorder/meters.h"
#include "recorder/wave_in_recorder.h"

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QStatusBar;
class QTimer;

namespace orv::forms {
class PictureBox;
}
namespace orv {
class XpBs;
}

namespace orv::recorder {

class FormSoundRec : public QWidget {
    Q_OBJECT
public:
    explicit FormSoundRec(QWidget* parent = nullptr);
    ~FormSoundRec() override;

    // The window's handlers, as the controls call them.
    void cboDevClick(int index);
    void cboRecLineClick(int index);
    void volumeChanged();
    void cboSamplerateClick();
    void chkStereoClick();
    void cmdSelFmtClick();
    void chkFXClick(int index);
    void cmdFXOptsClick();
    void cmdBrowseClick();
    void cmdDoClick();
    void tmrVisTimer();

    // Texts of the status panels.
    static QString sizeText(std::int64_t bytes);
    static QString timeText(std::int64_t ms);
    static std::int64_t recordedMs(std::int64_t bytes, std::int64_t byteRate);

    // The controls, for the recorder demo and tests.
    QComboBox* cboDev = nullptr;
    QComboBox* cboRecLine = nullptr;
    QComboBox* cboSamplerate = nullptr;
    QCheckBox* chkStereo = nullptr;
    QCheckBox* chkFX[4] = {};
    QLineEdit* txtFile = nullptr;
    QLineEdit* txtWAVFmt = nullptr;
    QGroupBox* frmInp = nullptr;
    QGroupBox* frmOut = nullptr;
    QGroupBox* frmEffects = nullptr;
    XpBs* cmdDo = nullptr;
    XpBs* cmdBrowse = nullptr;
    XpBs* cmdSelFmt = nullptr;
    XpBs* cmdFXOpts = nullptr;
    forms::PictureBox* picFreq = nullptr;
    forms::PictureBox* picAmpl = nullptr;
    forms::PictureBox* picVUL = nullptr;
    forms::PictureBox* picVUR = nullptr;
    QSlider* sldVol = nullptr;
    QLabel* lblVolPer = nullptr;
    QStatusBar* sbar = nullptr;
    QLabel* panels[3] = {};
    QTimer* tmrVis = nullptr;

    WaveInRecorder* clsRecorder() { return recorder_.get(); }
    EncoderWAV* encoder() { return encoder_.get(); }
    clsDSP& dsp() { return dsp_; }
    // The levels of the bars after the last tick (0 to 1).
    float levelLeft() const { return levelL_; }
    float levelRight() const { return levelR_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void gotData(std::vector<std::int16_t>& samples, std::int32_t bytes);
    void fillLines();
    void showFormat();
    bool readRate(std::int32_t& rate);
    void stopRecording();
    void setIdle(bool idle);
    void message(const QString& text);

    std::unique_ptr<WaveInRecorder> recorder_;
    std::unique_ptr<EncoderWAV> encoder_;
    clsDSP dsp_;
    clsDraw draw_;
    clsSmooth smoothL_, smoothR_;
    std::vector<std::int16_t> copy_;
    std::int64_t recordedBytes_ = 0;
    std::int64_t byteRate_ = 0;
    bool loaded_ = false;
    float levelL_ = 0, levelR_ = 0;
};

// Shows the one recorder window, modeless; when it is open already, it
// only comes to the front.
FormSoundRec* showSoundRecorder();

}  // namespace orv::recorder
