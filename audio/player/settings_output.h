#pragma once
// Where the player's sound goes: the key "Output" of "Settings.ini"
// ("pulse" (default), "pulse:SINK", "null", "wav:PATH"); ORVANE_AUDIO_SINK
// overrides it for one run. The CD drive is the key "CDDrive" (empty: the
// first CD device; a device path such as /dev/sr1; or a disc image libcdio
// reads: CUE/BIN, TOC, NRG), never written by the program; ORVANE_CD_IMAGE
// overrides it for one run.

#include "audio/audio.h"

#include <QString>

namespace orv::player {

// False (cfg unchanged) for a text that names no output.
bool parseOutput(const QString& text, audio::EngineConfig& cfg);
// The engine configuration for the player whose data folder is `ap`.
audio::EngineConfig playerEngineConfig(const QString& ap);

} // namespace orv::player
