#pragma once
// The engine's heavier libraries (FFmpeg, PulseAudio) live in modules loaded
// at their first use, so a decode that needs neither starts as fast as the
// plain decoders. Modules are looked for in ORVANE_AUDIO_MODULE_DIR, beside
// the executable, and where the build put them.

#include <memory>
#include <string>

namespace orv::audio {

class Decoder;
class OutputDevice;
class WmaEncoder;

// Null when the module or the symbol cannot be loaded.
void* audioModuleEntry(const char* module, const char* symbol);

using PulseOpenFn = OutputDevice* (*)(const std::string& appName, const std::string& sink);
using FfmpegDecoderFn = Decoder* (*)(const std::string& path, int& error);
using WmaEncoderFn = WmaEncoder* (*)();

}  // namespace orv::audio
