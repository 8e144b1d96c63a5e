/*
 * Acts as a capture device driven by a shared world object, which supplies devices, lines and
 * forced failures and receives a log of the calls that change something. deliver() takes the place
 * of arriving audio: it fills the queued buffers on its caller's thread and reports full ones to
 * the client. The order is openCapture, prepareBuffer, startCapture, addBuffer, deliver. An
 * openedDevice of -2 means that nothing is open.
 */
#include "wave/capture_scripted.h"

#include <algorithm>
#include <cstring>

namespace orv::wave {

std::vector<std::string> ScriptedCapture::devices()
{
    std::vector<std::string> out;
    for (const auto& d : w_->devices)
        out.push_back(d.name);
    return out;
}

bool ScriptedCapture::openMixer(int index)
{
    // A failed open also closes the mixer that was open before.
    mixer_ = -1;
    if (index < 0 || std::size_t(index) >= w_->devices.size() || w_->devices[std::size_t(index)].mixerFails)
        return false;
    mixer_ = index;
    return true;
}

std::vector<CaptureLine> ScriptedCapture::lines()
{
    if (mixer_ < 0)
        return {};
    return w_->devices[std::size_t(mixer_)].lines;
}

int ScriptedCapture::activeLine()
{
    return mixer_ < 0 ? -1 : w_->devices[std::size_t(mixer_)].active;
}

bool ScriptedCapture::selectLine(int line)
{
    w_->log.push_back("select " + std::to_string(line));
    if (mixer_ < 0 || w_->failSelect)
        return false;
    auto& d = w_->devices[std::size_t(mixer_)];
    if (line < 0 || std::size_t(line) >= std::max<std::size_t>(d.lines.size(), 1))
        return false;
    d.active = line;
    return true;
}

std::int64_t ScriptedCapture::lineVolume()
{
    return mixer_ < 0 ? -1 : std::int64_t(w_->devices[std::size_t(mixer_)].volume);
}

bool ScriptedCapture::setLineVolume(std::uint32_t volume)
{
    w_->log.push_back("volume " + std::to_string(volume));
    if (mixer_ < 0)
        return false;
    w_->devices[std::size_t(mixer_)].volume = volume;
    return true;
}

bool ScriptedCapture::openCapture(int index, std::uint32_t rate, std::uint16_t channels, CaptureClient* client)
{
    w_->log.push_back("open " + std::to_string(index));
    // Compared as int, so a negative index passes and is recorded as given.
    if (w_->failOpen || index >= int(w_->devices.size()))
        return false;
    w_->openedDevice = index;
    w_->rate = rate;
    w_->channels = channels;
    client_ = client;
    buffers_.clear();
    queue_.clear();
    return true;
}

bool ScriptedCapture::prepareBuffer(int index, std::uint8_t* data, std::size_t bytes)
{
    w_->log.push_back("prepare " + std::to_string(index));
    if (w_->openedDevice == -2 || index == w_->failPrepareAt)
        return false;
    if (buffers_.size() <= std::size_t(index))
        buffers_.resize(std::size_t(index) + 1);
    buffers_[std::size_t(index)] = {data, bytes, 0};
    return true;
}

bool ScriptedCapture::startCapture()
{
    w_->log.push_back("start");
    if (w_->openedDevice == -2 || w_->failStart)
        return false;
    running_ = true;
    return true;
}

void ScriptedCapture::addBuffer(int index)
{
    w_->log.push_back("add " + std::to_string(index));
    // The call is already logged here, so ignored buffers show up in the log too.
    if (!running_ || index < 0 || std::size_t(index) >= buffers_.size())
        return;
    buffers_[std::size_t(index)].filled = 0;
    queue_.push_back(index);
}

// Repeats samples as little-endian bytes, or writes silence when there are none. False means that
// buffers ran out or capture stopped; what was copied until then stays.
bool ScriptedCapture::deliver(std::size_t bytes, const std::vector<std::int16_t>& samples)
{
    while (bytes > 0) {
        if (!running_ || queue_.empty())
            return false;
        const int index = queue_.front();
        Buffer& b = buffers_[std::size_t(index)];
        const std::size_t take = std::min(bytes, b.size - b.filled);
        for (std::size_t i = 0; i < take; ++i, ++phase_) {
            std::uint8_t byte = 0;
            if (!samples.empty()) {
                // phase_ counts bytes across calls, so the pattern goes on where it ended. With
                // two samples, phase 5 is the high byte of sample 0.
                const auto v = std::uint16_t(samples[(phase_ / 2) % samples.size()]);
                byte = std::uint8_t(phase_ % 2 ? v >> 8 : v & 0xFF);
            }
            b.data[b.filled + i] = byte;
        }
        b.filled += take;
        bytes -= take;
        if (b.filled == b.size) {
            // Taken off before the report, so a buffer added again from the callback joins the
            // back of the queue.
            queue_.erase(queue_.begin());
            if (client_)
                client_->bufferFilled(index, std::int32_t(b.size));
        }
    }
    return true;
}

void ScriptedCapture::stopCapture()
{
    w_->log.push_back("stop");
    if (!running_)
        return;
    // Cleared before the report, so buffers the client adds in answer to it are ignored.
    running_ = false;
    if (!queue_.empty()) {
        const int index = queue_.front();
        if (buffers_[std::size_t(index)].filled > 0 && client_)
            client_->bufferFilled(index, std::int32_t(buffers_[std::size_t(index)].filled));
    }
    queue_.clear();
}

void ScriptedCapture::closeCapture()
{
    w_->log.push_back("close");
    // Runs while client_ is still set, so a part-filled buffer is reported. The log shows "close"
    // and then "stop".
    stopCapture();
    w_->openedDevice = -2;
    buffers_.clear();
    client_ = nullptr;
}

// The factory holds last itself, so that pointer must stay valid as long as the factory is
// installed. The object written there belongs to whoever asked for the backend.
void useScriptedCapture(std::shared_ptr<ScriptedCaptureWorld> world, ScriptedCapture** last)
{
    setCaptureFactory([world, last]() -> std::unique_ptr<CaptureBackend> {
        auto c = std::make_unique<ScriptedCapture>(world);
        if (last)
            *last = c.get();
        return c;
    });
}

}  // namespace orv::wave
