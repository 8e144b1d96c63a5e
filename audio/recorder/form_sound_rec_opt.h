#pragma once
// FormSoundRecOpt: the recorder's effect settings dialog. One tab per
// effect; every slider is loaded from the chain and each change the user
// makes goes straight back into it, so it is heard at once.

#include <QDialog>
#include <QString>
#include <utility>
#include <vector>

class QLabel;
class QSlider;
class QTabBar;

namespace orv {
class XpBs;
}
namespace orv::forms {
class PictureBox;
}

namespace orv::recorder {

class clsDSP;

class FormSoundRecOpt : public QDialog {
    Q_OBJECT
public:
    explicit FormSoundRecOpt(QWidget* owner = nullptr);

    // Loads the dialog from `chain` and shows it modally over `owner`;
    // returns when it closes. A recording goes on meanwhile.
    static void ShowEx(clsDSP& chain, QWidget* owner);
    // The steps of ShowEx before the modal loop.
    void load(clsDSP& chain);

    // Shows the panel of the tab with that key ("ECHO", "SHIFT", "AMPL",
    // "EQ"); an unknown key changes nothing.
    void showTab(const QString& key);
    void drawCurve();

    QTabBar* strip = nullptr;
    QWidget* picReverb = nullptr;
    QWidget* picShift = nullptr;
    QWidget* picAmpl = nullptr;
    QWidget* picEQ = nullptr;
    QSlider* sldEchoLength = nullptr;
    QSlider* sldEchoAmp = nullptr;
    QSlider* sldDry = nullptr;
    QSlider* sldWet = nullptr;
    QSlider* sldFeedback = nullptr;
    QSlider* sldSweepRate = nullptr;
    QSlider* sldSweepRange = nullptr;
    QSlider* sldFrequency = nullptr;
    QSlider* sldAmp = nullptr;
    QLabel* lblAmp = nullptr;
    forms::PictureBox* picEQAmp = nullptr;
    std::vector<QSlider*> sldEQ;
    std::vector<QLabel*> lblEQ;
    XpBs* cmdClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QSlider* slider(QWidget* panel, const QString& caption, int y, int min, int max);
    void bandChanged(int band);
    void layoutEqualizer();

    clsDSP* chain_ = nullptr;
    bool loading_ = false;
    std::vector<std::pair<double, double>> points_;
};

}  // namespace orv::recorder
