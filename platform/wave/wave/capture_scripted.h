#pragma once
// A capture backend for tests: devices with lines and volumes from a
// script, a failure at any start step on request, and blocks delivered when
// the test asks (deliver). Every call is logged ("open 1", "prepare 0",
// "start", "add 2", "stop", "close", "select 1", "volume 300").

#include "wave/capture.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::wave {

struct ScriptedCaptureWorld {
    struct Device {
        std::string name;
        std::vector<CaptureLine> lines;
        int active = 0;
        std::uint32_t volume = 65536;
        bool mixerFails = false;
    };
    std::vector<Device> devices;
    bool failOpen = false;
    int failPrepareAt = -1;  // the buffer whose preparation fails
    bool failStart = false;
    bool failSelect = false;

    // The running capture, as the backend sees it.
    int openedDevice = -2;  // -2: none open
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    std::vector<std::string> log;
};

class ScriptedCapture final : public CaptureBackend {
public:
    explicit ScriptedCapture(std::shared_ptr<ScriptedCaptureWorld> world) : w_(std::move(world)) {}

    std::vector<std::string> devices() override;
    bool openMixer(int index) override;
    void closeMixer() override { mixer_ = -1; }
    std::vector<CaptureLine> lines() override;
    int activeLine() override;
    bool selectLine(int line) override;
    std::int64_t lineVolume() override;
    bool setLineVolume(std::uint32_t volume) override;
    bool openCapture(int index, std::uint32_t rate, std::uint16_t channels, CaptureClient* client) override;
    bool prepareBuffer(int index, std::uint8_t* data, std::size_t bytes) override;
    bool startCapture() override;
    void addBuffer(int index) override;
    void stopCapture() override;
    void closeCapture() override;

    // Fills the front queued buffer with `bytes` of `samples` (repeated
    // from the start of `samples`, or zeros when it is empty) and, once
    // full, reports it; false when no buffer is queued. A part-filled
    // buffer waits for the next call or the stop.
    bool deliver(std::size_t bytes, const std::vector<std::int16_t>& samples = {});
    std::size_t queued() const { return queue_.size(); }

private:
    struct Buffer {
        std::uint8_t* data = nullptr;
        std::size_t size = 0, filled = 0;
    };
    std::shared_ptr<ScriptedCaptureWorld> w_;
    int mixer_ = -1;
    CaptureClient* client_ = nullptr;
    std::vector<Buffer> buffers_;
    std::vector<int> queue_;
    bool running_ = false;
    std::size_t phase_ = 0;
};

// Makes every createCaptureBackend() a ScriptedCapture on `world`; the
// latest one made is `*last` when given.
void useScriptedCapture(std::shared_ptr<ScriptedCaptureWorld> world, ScriptedCapture** last = nullptr);

}  // namespace orv::wave
