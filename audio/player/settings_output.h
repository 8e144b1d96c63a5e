#pragma once
// Where the player's sound goes: the key "Output" of "Settings.ini"
// ("pulse" (default), "pulse:SINK", "null", "wav:PATH"); ORVANE_AUDIO_SINK
// overrides it for one run. ORVANE_CD_IMAGE stands in for the CD drive.

#include "audio/audio.h"

#include <QString>

namespace orv::player {

// False (cfg unchanged) for a text that names no output.
bool parseOutput(const QString& text, audio::EngineConfig& cfg);
// The engine configuration for the player whose data folder is `ap`.
audio::EngineConfig playerEngineConfig(const QString& ap);

} // namespace orv::player
