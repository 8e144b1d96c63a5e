/*
 * Records from a capture device and hands each filled buffer to listeners through the GotData
 * signal. The backend reports a filled buffer to bufferFilled, which notes it in a ring under the
 * mutex and posts a call to this object's thread; there deliverOne emits the signal and gives the
 * buffer back to the device. StopRecord empties the ring before closing the device. A generation
 * number ties each posted call to the capture it came from. The mixer line methods need a
 * successful SelectDevice first and otherwise return zero, an empty name or false.
 */
#include "recorder/wave_in_recorder.h"

#include <QMetaObject>
#include <algorithm>

namespace orv::recorder {

WaveInRecorder::WaveInRecorder(std::unique_ptr<wave::CaptureBackend> backend, QObject* parent)
    : QObject(parent), backend_(backend ? std::move(backend) : wave::createCaptureBackend())
{
}

WaveInRecorder::~WaveInRecorder()
{
    ++inGotData_;  // no deliveries while going
    StopRecord();
    backend_->closeMixer();
}

std::int32_t WaveInRecorder::DeviceCount() { return std::int32_t(backend_->devices().size()); }

std::string WaveInRecorder::DeviceName(std::int32_t index)
{
    const auto list = backend_->devices();
    return index >= 0 && std::size_t(index) < list.size() ? list[std::size_t(index)] : std::string();
}

// An index out of range leaves the current selection alone. Once the old mixer is closed, though,
// a failed open leaves WAVE_MAPPER selected, so the line methods do not go on using the earlier
// device.
bool WaveInRecorder::SelectDevice(std::int32_t index)
{
    if (index < 0 || index >= DeviceCount())
        return false;
    selectedDevice_ = WAVE_MAPPER;
    backend_->closeMixer();
    if (!backend_->openMixer(index))
        return false;
    selectedDevice_ = index;
    return true;
}

std::int32_t WaveInRecorder::MixerLineCount()
{
    return selectedDevice_ == WAVE_MAPPER ? 0 : std::int32_t(backend_->lines().size());
}

std::string WaveInRecorder::MixerLineName(std::int32_t line)
{
    if (selectedDevice_ == WAVE_MAPPER)
        return {};
    const auto lines = backend_->lines();
    return line >= 0 && std::size_t(line) < lines.size() ? lines[std::size_t(line)].name : std::string();
}

bool WaveInRecorder::SelectMixerLine(std::int32_t line)
{
    if (selectedDevice_ == WAVE_MAPPER || line < 0 || line >= MixerLineCount())
        return false;
    return backend_->selectLine(line);
}

std::int32_t WaveInRecorder::SelectedMixerLine()
{
    if (selectedDevice_ == WAVE_MAPPER)
        return 0;
    return std::max(0, backend_->activeLine());
}

std::int32_t WaveInRecorder::MixerLineType(std::int32_t line)
{
    if (selectedDevice_ == WAVE_MAPPER)
        return 0;
    const auto lines = backend_->lines();
    if (line == -1)
        line = std::max(0, backend_->activeLine());
    return line >= 0 && std::size_t(line) < lines.size() ? std::int32_t(lines[std::size_t(line)].componentType) : 0;
}

std::int32_t WaveInRecorder::MixerLineVolume()
{
    if (selectedDevice_ == WAVE_MAPPER)
        return 0;
    const std::int64_t v = backend_->lineVolume();
    return v < 0 ? 0 : std::int32_t(std::min<std::int64_t>(v, 65535));
}

void WaveInRecorder::setMixerLineVolume(std::int32_t volume)
{
    if (selectedDevice_ != WAVE_MAPPER && volume >= 0)
        backend_->setLineVolume(std::uint32_t(volume));
}

bool WaveInRecorder::StartRecord(std::int32_t sampleRate, std::int16_t channels)
{
    // The device holds the buffers while a capture runs: never replace them.
    if (recording_ || bufferCount_ < 1 || bufferSize_ < 2 || sampleRate < 1 || channels < 1)
        return false;
    buffers_.assign(std::size_t(bufferCount_), {});
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // One slot more than there are buffers, so the ring has room even with every buffer
        // waiting in it.
        filled_.assign(std::size_t(bufferCount_) + 1, {0, 0});
        filledHead_ = filledCount_ = 0;
        ++generation_;
    }
    if (!backend_->openCapture(selectedDevice_, std::uint32_t(sampleRate), std::uint16_t(channels), this))
        return false;
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
        // bufferSize_ is in bytes and the elements are 16-bit, so an odd size is rounded down:
        // 4097 gives 2048 samples, and 4096 bytes are prepared.
        buffers_[i].assign(std::size_t(bufferSize_ / 2), 0);
        if (!backend_->prepareBuffer(int(i), reinterpret_cast<std::uint8_t*>(buffers_[i].data()),
                                     buffers_[i].size() * 2)) {
            backend_->closeCapture();
            return false;
        }
    }
    if (!backend_->startCapture()) {
        backend_->closeCapture();
        return false;
    }
    recording_ = true;
    // Buffers are queued only after the start has succeeded, so the failure paths above close the
    // capture with none of them queued.
    for (std::size_t i = 0; i < buffers_.size(); ++i)
        backend_->addBuffer(int(i));
    return true;
}

void WaveInRecorder::bufferFilled(int index, std::int32_t bytes)
{
    std::uint64_t generation;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (filledCount_ == filled_.size())
            return;  // cannot happen: each buffer is out once
        filled_[(filledHead_ + filledCount_) % filled_.size()] = {index, bytes};
        ++filledCount_;
        generation = generation_;
    }
    // The queued connection moves the work to this object's thread, with one posted call per
    // filled buffer. The generation is the one read under the lock, when the entry was stored.
    QMetaObject::invokeMethod(this, [this, generation] { deliverOne(generation); }, Qt::QueuedConnection);
}

bool WaveInRecorder::popFilled(int& index, std::int32_t& bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (filledCount_ == 0)
        return false;
    std::tie(index, bytes) = filled_[filledHead_];
    filledHead_ = (filledHead_ + 1) % filled_.size();
    --filledCount_;
    return true;
}

void WaveInRecorder::deliverOne(std::uint64_t generation)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A call posted before a stop can arrive after the next start; without this test it would
        // take an entry that belongs to the new capture.
        if (generation != generation_)
            return;
    }
    // If a handler runs an event loop of its own, calls arriving meanwhile return here. Their
    // entries stay in the ring for a later call or for StopRecord, so handlers are not nested.
    if (!recording_ || inGotData_ > 0)
        return;
    int index;
    std::int32_t bytes;
    if (!popFilled(index, bytes))
        return;
    raise(index, bytes);
    // A stop inside the handler took the device away: nothing to queue.
    if (recording_)
        backend_->addBuffer(index);
}

void WaveInRecorder::raise(int index, std::int32_t bytes)
{
    if (index < 0 || std::size_t(index) >= buffers_.size())
        return;
    // The counter marks that a handler is running; deliverOne and StopRecord both read it.
    ++inGotData_;
    emit GotData(buffers_[std::size_t(index)], bytes);
    --inGotData_;
}

bool WaveInRecorder::StopRecord()
{
    if (recording_) {
        backend_->stopCapture();
        // Outside a handler, what was recorded up to the stop still arrives,
        // while IsRecording reads True.
        if (inGotData_ == 0) {
            int index;
            std::int32_t bytes;
            // A handler may itself call StopRecord. That inner call skips this loop, closes the
            // capture and clears recording_, which ends the loop here and keeps the block below
            // from closing a second time.
            while (recording_ && popFilled(index, bytes))
                raise(index, bytes);
        }
        if (recording_) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                filledHead_ = filledCount_ = 0;
                // Calls already posted for this capture now carry an old generation and return
                // without touching the ring.
                ++generation_;
            }
            backend_->closeCapture();
            recording_ = false;
        }
    }
    return true;
}

}  // namespace orv::recorder
