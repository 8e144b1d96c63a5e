#pragma once
// The capture side of the wave layer: the sound server's recording devices
// (its sources, monitors included, in its order), each device's "mixer" (the
// source itself: its ports are the input lines, its volume the line volume)
// and a 16-bit PCM record stream that fills buffers the caller owns.
//
// The steps of a capture mirror the device API the recorder was written
// for: open, prepare every buffer, start, then hand buffers over; each
// buffer is filled in the order it was handed over and reported through
// CaptureClient. With no buffer handed over, reading waits and the server
// holds the data. Programs create backends through createCaptureBackend():
// PulseAudio by default, a scripted one (wave/capture_scripted.h) in tests.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::wave {

struct CaptureLine {
    std::string name;
    std::uint32_t componentType = 0;  // wave/port_type.h
};

class CaptureClient {
public:
    virtual ~CaptureClient() = default;
    // Buffer `index` holds `bytes` new bytes. Called on the backend's own
    // thread (PulseAudio) or the caller's (scripted, and from stopCapture).
    virtual void bufferFilled(int index, std::int32_t bytes) = 0;
};

class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;

    // Descriptions of the recording devices, in the server's order.
    virtual std::vector<std::string> devices() = 0;

    // The mixer of device `index` (its source); false when there is none.
    virtual bool openMixer(int index) = 0;
    virtual void closeMixer() = 0;
    // The open mixer's lines; a source without ports has one line named
    // like the source. Empty without an open mixer.
    virtual std::vector<CaptureLine> lines() = 0;
    // Index of the active line; -1 when it cannot be read.
    virtual int activeLine() = 0;
    virtual bool selectLine(int line) = 0;
    // The source's volume as the server keeps it (65536 = 100 %), the
    // loudest channel; -1 on failure.
    virtual std::int64_t lineVolume() = 0;
    // Every channel to `volume`.
    virtual bool setLineVolume(std::uint32_t volume) = 0;

    // Capture on device `index` (-1: the default source).
    virtual bool openCapture(int index, std::uint32_t rate, std::uint16_t channels, CaptureClient* client) = 0;
    virtual bool prepareBuffer(int index, std::uint8_t* data, std::size_t bytes) = 0;
    virtual bool startCapture() = 0;
    // Queues a prepared buffer behind the others. Any thread but the
    // backend's own; never while stopCapture runs.
    virtual void addBuffer(int index) = 0;
    // Reading ends. The buffer being filled, when it holds any bytes, is
    // reported with its count before this returns; the other queued
    // buffers come back unreported.
    virtual void stopCapture() = 0;
    virtual void closeCapture() = 0;
};

std::unique_ptr<CaptureBackend> createPulseCapture();

// What createCaptureBackend() makes; PulseAudio until a factory is set.
using CaptureFactory = std::function<std::unique_ptr<CaptureBackend>()>;
void setCaptureFactory(CaptureFactory factory);
std::unique_ptr<CaptureBackend> createCaptureBackend();

}  // namespace orv::wave
