#pragma once
// What the rest of the audio program sees of the player window, and where
// it plugs in.
//
// PlayerState: the player's shared state, read and written by the
// converter and the CD player: the one current channel `curchan` and the
// ten equaliser effects `eqfx` (program-wide), the reverb `fxr`, the data
// folder `ap` (where written files live: the converter's log), `DXVerX`,
// `usebad`, `MediaType` ("MP3", "CD", "CONV") and `cdtracknumberx`.
//
// PlayerHost: the window's services for them. The converter (pop-up
// "Convert") takes the channel over: it stops the timers, removes the
// effects, sets "CONV", writes the title label and calls EQOn_Click /
// rvbon_Click for its decoding channel. The CD player fills `cdplaylist`
// (CheckCD) and plays a track (PlayCDTrack) with restartLibrary(),
// applyEffectsAndVolume(), setPosition(), setStreamLine(), startTimers()
// and setTipToCaption().
//
// PlayerPlugins: the registration points. An unregistered entry does
// nothing: the menu item or button is there and inert.

#include "audio/audio.h"

#include <QString>
#include <functional>

class QTreeWidget;
class QWidget;

namespace orv::player {

struct PlayerState {
    audio::Handle curchan = 0;
    audio::Handle eqfx[10] = {};
    audio::Handle fxr = 0;
    QString ap;                // the data folder, ending in "/"
    long tracknumberX = 0;     // 1-based playlist entry
    long intNumberOfEntries = 0;
    QString MediaType;
    QString s;                 // file name of the entry being played
    long usebad = 0, nodsp = 0, novis = 0;
    long cdtracknumberx = 0;   // 0-based CD track
    long DXVerX = 0;
    long vistype = 1;
};

class PlayerHost {
public:
    virtual ~PlayerHost() = default;
    virtual audio::AudioEngine& engine() = 0;
    virtual PlayerState& state() = 0;
    // The main window: owner of dialogs, the window handle the engine gets.
    virtual QWidget* mainWindow() = 0;

    virtual void StopPlay() = 0;
    virtual void EQOn_Click() = 0;
    virtual void rvbon_Click() = 0;
    // The ten equaliser bands and the reverb off `curchan`.
    virtual void removeEffects() = 0;
    // Steps 1 to 3 of every play: effects off, the engine freed and set up
    // again (22050 Hz mono with usebad), floating-point effects. False with
    // the title label saying why when the output cannot be opened.
    virtual bool restartLibrary() = 0;
    // The reverb, the equaliser and the volume on the new `curchan`.
    virtual void applyEffectsAndVolume() = 0;
    // filetimer and vistimer.
    virtual void stopTimers() = 0;
    virtual void startTimers() = 0;

    virtual void setTitle(const QString& text) = 0;       // Titlelbl
    virtual void setStreamLine(const QString& text) = 0;  // Label4
    virtual void setPosition(qint64 max, qint64 value) = 0;
    virtual void setTipToCaption() = 0;
    virtual QTreeWidget* cdplaylist() = 0;
};

// A conversion request: a file path (inputtype 0) or the 0-based number of a
// CD track as text (inputtype -1).
struct ConvertInput {
    QString inputx;
    int inputtype = 0;
};

struct PlayerPlugins {
    std::function<void(PlayerHost&, const ConvertInput&)> convert;  // pop-ups' "Convert"
    std::function<void(PlayerHost&)> CheckCD;                       // the CD list is shown
    std::function<void(PlayerHost&, long)> PlayCDTrack;             // 0-based track
    std::function<void(PlayerHost&)> volumeControl;                 // toolbar "Volume control"
    std::function<void(PlayerHost&)> soundRecorder;                 // toolbar "Sound recorder" (modeless)
    // The converter's: true while a conversion runs (the pop-ups' "Convert"
    // are disabled then); abortConversion ends it before a play from the
    // lists and when the program quits.
    std::function<bool()> converting;
    std::function<void()> abortConversion;
};

} // namespace orv::player
