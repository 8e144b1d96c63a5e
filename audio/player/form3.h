#pragma once
// Form3: the converter dialog, a thin view over Converter. The pop-ups'
// "Convert" fill `inputx` and `inputtype` and show it modeless; the user
// picks a target and a bitrate and presses Convert; the run goes on block
// by block in the event loop, with the labels and the progress bar kept up.
// While it runs Convert is disabled; Abort or closing the dialog ends it.

#include "converter.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QRadioButton;
class QSlider;

namespace orv {
class Check;
class XpBs;
}

namespace orv::player {

class Form3 : public QWidget {
    Q_OBJECT
public:
    explicit Form3(PlayerHost& host, QWidget* parent = nullptr);
    ~Form3() override;

    static constexpr int kWidthTwips = 9330, kHeightTwips = 4290;

    QString inputx;
    int inputtype = 0;
    int outputtype = 0;

    // A pop-up's "Convert": the input, 160 kbps, both boxes off, shown.
    void open(const ConvertInput& input);

    // ---- events
    void Form_Load();
    void Form_Activate();
    void convtype_Click(int index);
    void bitratesld_Change();
    void Command2_Click();  // Convert
    void Command1_Click();  // Abort
    // What a finished WAV, MP2 or WMA run does: choices back to "WAV", hidden.
    void unload();

    // ---- controls, for tests
    QLabel *Inputlbl = nullptr, *curbit = nullptr, *lolbl = nullptr, *hilbl = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QRadioButton* convtype[kConvertTargets] = {};
    QSlider* bitratesld = nullptr;
    Check *Check1 = nullptr, *Check2 = nullptr;
    XpBs *Command2 = nullptr, *Command1 = nullptr;
    QProgressBar* encProg = nullptr;
    qint64 progressMax = 0, progressValue = 0;  // encProg in bytes

    Converter& converter() { return converter_; }
    int bitrate() const;  // kbps

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void setProgress(qint64 max, qint64 value);
    void runFinished(Converter::Outcome outcome, int target);

    PlayerHost& host_;
    Converter converter_;
    QTimer blocks_;
};

// Registers the converter at the player's seams: the pop-ups' "Convert"
// opens the one Form3 (made on first use, a window of the main window),
// a play from the lists or quitting aborts a running conversion.
void registerConverter(PlayerHost& host, PlayerPlugins& plugins);

} // namespace orv::player
