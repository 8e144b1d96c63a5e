#pragma once
// Audio CD tracks in the player window: the CD list `cdplaylist` filled from
// drive 0 (CheckCD) and the start of a track (PlayCDTrack), plugged into
// the window's PlayerPlugins. The drive is the engine's: the setting
// "CDDrive" or ORVANE_CD_IMAGE (see settings_output.h).

#include "player_host.h"

namespace orv::player {

// 176,000 bytes a second, as the list has always counted a CD's lengths.
constexpr double kCdListBytesPerSecond = 176000.0;

// Reads the disc into `cdplaylist`; a drive that is not ready keeps the list.
void CheckCD(PlayerHost& host);
// Plays track `cdtracknumber` (0-based); false when it could not be opened,
// with the title label saying why and MediaType and the track number kept.
bool PlayCDTrack(PlayerHost& host, long cdtracknumber);

// Registers both; the end-of-track advance stops its timers after a whole
// pass over the disc without one playable track.
void registerCdTracks(PlayerPlugins& plugins);

} // namespace orv::player
