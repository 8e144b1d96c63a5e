#pragma once
// Where played channels go: a PulseAudio stream per channel, a clocked null
// sink, or a WAV file that records the mix as it would have been heard.

#include "audio/audio.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace orv::audio {

class OutputStream {
public:
    virtual ~OutputStream() = default;
    virtual std::size_t writable() = 0;                       // frames it takes now
    virtual bool write(const float* frames, std::size_t n) = 0;  // interleaved floats
    virtual std::uint64_t heard() = 0;                        // frames that reached the listener
    virtual void setPaused(bool paused) = 0;
    virtual void finish() = 0;  // no more data: play out what is queued
    virtual bool done() = 0;    // finished and all of it heard
    virtual bool failed() { return false; }
};

class OutputDevice {
public:
    virtual ~OutputDevice() = default;
    virtual std::unique_ptr<OutputStream> openStream(int rate, int channels) = 0;
    virtual std::uint32_t latencyMs() const = 0;
    virtual void tick() {}
    // A device whose streams ask for data themselves calls `wake` (from any
    // thread, holding none of the caller's locks) when a stream has room,
    // has played out or has failed; the feeder may then sleep until woken.
    // Clocked devices never call it: they are polled.
    virtual bool wakesFeeder() const { return false; }
    virtual void setWake(std::function<void()> wake) { (void)wake; }
};

// silent: the null sink whatever the configuration (device 0).
// Returns null with `error` set (err::driver: no sound server, err::create:
// the WAV file cannot be created).
std::unique_ptr<OutputDevice> openOutputDevice(const EngineConfig& config, bool silent, int rate, int channels,
                                               int& error);

}  // namespace orv::audio
