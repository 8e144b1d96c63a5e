#pragma once
// Form1: the audio program's main window. A borderless, skinned window that
// plays files from its playlist (and, through PlayerPlugins, CD tracks) on
// the audio engine, with transport pictures, the position and volume bars,
// the status labels, the toolbar, the equaliser and reverb, the
// visualisation box, settings in "Settings.ini" and the ID3v1 tag editor.
//
// The engine is given (tests give a ScriptedAudioEngine). Every play frees
// and sets up the engine afresh; only one channel is ever current.

#include "audio/audio.h"
#include "player_host.h"
#include "playlist.h"
#include "visualisation.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <random>

class QLabel;
class QMenu;
class QScrollBar;
class QToolButton;
class QTreeWidget;

namespace orv {
class Check;
namespace forms {
class PictureBox;
}
namespace skin {
class WMTitleBar;
class clsTransForm;
class CTray;
} // namespace skin
} // namespace orv

namespace orv::player {

class ClickPicture;
class PositionBar;
class Form4;
class Form5;

class Form1 : public QWidget, public PlayerState, public PlayerHost {
    Q_OBJECT
public:
    explicit Form1(audio::AudioEngine& engine, QWidget* parent = nullptr);
    ~Form1() override;

    static constexpr const char* kCaption = "Audio Orvane 1.3";

    std::unique_ptr<skin::clsTransForm> xs;
    std::unique_ptr<skin::CTray> ct;
    PlayerPlugins plugins;
    // Ends the program (the close picture); tests replace it.
    std::function<void()> endProgram;
    // Shows a pop-up menu; tests replace it to pick an item.
    std::function<void(QMenu*, QPoint)> popup;

    // ---- the window's procedures
    void PlayMP3(long tracknumber, const QString& customdspfile = QString());
    void StopPlay() override;
    void Pause();
    void NextTrack();
    void PrevTrack();
    void PlayB_Click();
    static bool FileExists(const QString& FileName);
    static QString GetFileName(const QString& dd);
    float BytesToSeconds(audio::Handle handle, qint64 bytes);
    bool SetChannelPosition(audio::Handle handle, qint64 bytes);
    void closee_Click();
    void ct_LButtonDblClick();
    void EQOn_Click() override;
    void rvbon_Click() override;
    void ReadList(const QString& pathname, int Noclearentries);
    bool WriteList(const QString& ListFile, long ListType);
    void RandList();
    void GetListLen();
    void LoadSettings();
    void SaveSettings();
    void BASS_VIS_CODE();
    void VisCode();
    void DrawVisBars();

    // ---- window commands (what the controls' events run)
    void playPictureClick();          // Picture6
    void playlistDoubleClick();       // Playlist1
    void closePictureClick();         // Picture1
    void showPlaylist();              // Picture4
    void showCdList();                // Picture3
    void toolbarClick(int index);     // 0 Open .. 11 About
    void seekAt(double x);            // Position, x in its pixels
    void fileTimerTick();
    void visTimerTick();
    void visboxClick();
    void resetClick();
    void listRightRelease(QTreeWidget* list, QPoint at);
    void windowMouseMove(int button);
    // The tag step before a play: the file's tag is read (never written).
    void tagStep(const QString& path);

    // ---- controls, for hosts and tests
    skin::WMTitleBar* WMTitleBar1 = nullptr;
    ClickPicture *Picture1 = nullptr, *Picture2 = nullptr;
    ClickPicture *Picture10 = nullptr, *Picture6 = nullptr, *Picture7 = nullptr, *Picture8 = nullptr,
                 *Picture9 = nullptr;
    ClickPicture *Picture3 = nullptr, *Picture4 = nullptr, *resetimg = nullptr;
    ClickPicture *PrevTrkB = nullptr, *PlayB = nullptr, *PauResB = nullptr, *StopB = nullptr, *NextTrkB = nullptr;
    QToolButton* toolbar[12] = {};
    QTreeWidget *Playlist1 = nullptr, *filename1 = nullptr, *cdplaylistW = nullptr;
    PositionBar* Position = nullptr;
    QLabel *Titlelbl = nullptr, *Label4 = nullptr, *Tracktime = nullptr, *Label3 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr;
    forms::PictureBox* Visbox = nullptr;
    forms::PictureBox* iconbox = nullptr;
    Check *EQOn = nullptr, *rvbon = nullptr;
    QScrollBar* Eq[10] = {};
    QScrollBar* rvb[2] = {};
    QScrollBar* Volume = nullptr;
    QTimer filetimer, vistimer;
    QMenu *mnump3 = nullptr, *mnucd = nullptr;
    PlaylistLists lists;
    Form4* form4();
    Form4* playform();
    Form5* form5();

    // The visualisation's data.
    std::vector<float> SpecFFT = std::vector<float>(1025);
    std::vector<std::uint8_t> SpecBits;
    vis::BitmapInfo SpecInfo;
    float VisFFT[255] = {};
    float VisLevels[255] = {};
    gdi::Surface VisBar;

    // The settings file, found in any case in `ap`.
    QString settingsPath() const;
    // Layout constants in twips.
    static constexpr int kWidthTwips = 8475, kHeightTwips = 8715;

    // ---- PlayerHost
    audio::AudioEngine& engine() override { return engine_; }
    PlayerState& state() override { return *this; }
    QWidget* mainWindow() override { return this; }
    void removeEffects() override;
    bool restartLibrary() override;
    void applyEffectsAndVolume() override;
    void stopTimers() override;
    void startTimers() override;
    void setTitle(const QString& text) override;
    void setStreamLine(const QString& text) override;
    void setPosition(qint64 max, qint64 value) override;
    void setTipToCaption() override;
    QTreeWidget* cdplaylist() override { return cdplaylistW; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void startUp();
    void disableEffects();
    void gainStep(int band);
    void reverbStep();
    void applyVolume();
    void addFiles();
    void saveList();
    void playFailed(const QString& path);
    void editTags();
    void convertSelected(bool cd);
    void abortConversion();

    audio::AudioEngine& engine_;
    std::unique_ptr<Form4> form4_, playform_;
    std::unique_ptr<Form5> form5_;
    std::mt19937 random_;
    int failedInRow_ = 0;
    bool dragStarted_ = false;
    QImage background_;
};

} // namespace orv::player
