#pragma once
// The audio engine's error codes as the program words them.

#include <QString>

namespace orv::player {

// The text of an engine error code; "" for a code without one.
QString BassErrorText(long code);

} // namespace orv::player
