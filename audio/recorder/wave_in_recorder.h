#pragma once
// WaveInRecorder: the recorder's capture object. It lists the recording
// devices, opens the mixer of the selected one (its input lines and their
// volume) and records 16-bit PCM through a ring of BufferCount buffers of
// BufferSize bytes. Each filled buffer reaches the owner on the UI thread,
// in order, through GotData, and goes back to the device when the handler
// returns. The buffers are allocated once per start.

#include "wave/capture.h"

#include <QObject>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orv::recorder {

class WaveInRecorder : public QObject, private wave::CaptureClient {
    Q_OBJECT
public:
    static constexpr std::int32_t WAVE_MAPPER = -1;

    // The backend from wave::createCaptureBackend() unless one is given.
    explicit WaveInRecorder(std::unique_ptr<wave::CaptureBackend> backend = {}, QObject* parent = nullptr);
    ~WaveInRecorder() override;  // stops a running capture, closes the mixer

    bool IsRecording() const { return recording_; }
    // Delivers what was recorded up to now (the part-filled buffer too)
    // unless called from inside GotData, then ends the capture. Always true.
    bool StopRecord();
    // False while a capture runs, and when a start step fails (the object
    // is then as before, apart from the rebuilt buffers).
    bool StartRecord(std::int32_t sampleRate, std::int16_t channels);

    std::int32_t BufferCount() const { return bufferCount_; }
    void setBufferCount(std::int32_t n) { bufferCount_ = n; }
    std::int32_t BufferSize() const { return bufferSize_; }
    void setBufferSize(std::int32_t bytes) { bufferSize_ = bytes; }

    std::int32_t DeviceCount();
    // "" for an index that names no device.
    std::string DeviceName(std::int32_t index);
    // False for an index outside the devices (the selection stays) and when
    // the device's mixer cannot be opened (then no device is selected).
    bool SelectDevice(std::int32_t index);

    std::int32_t MixerLineCount();
    std::string MixerLineName(std::int32_t line);
    bool SelectMixerLine(std::int32_t line);
    std::int32_t SelectedDevice() const { return selectedDevice_; }
    std::int32_t SelectedMixerLine();
    // -1: the selected line. 0 without a device.
    std::int32_t MixerLineType(std::int32_t line);
    // The source volume (65536 = 100 %), read as at most 65535; 0 without
    // a device or when it cannot be read.
    std::int32_t MixerLineVolume();
    void setMixerLineVolume(std::int32_t volume);

    wave::CaptureBackend& backend() { return *backend_; }

signals:
    // The buffer's sample array and the bytes recorded into it; only the
    // first lngLen / 2 samples are new. The array belongs to the owner for
    // the duration of the call.
    void GotData(std::vector<std::int16_t>& intBuffer, std::int32_t lngLen);

private:
    void bufferFilled(int index, std::int32_t bytes) override;
    bool popFilled(int& index, std::int32_t& bytes);
    void deliverOne(std::uint64_t generation);
    void raise(int index, std::int32_t bytes);

    std::unique_ptr<wave::CaptureBackend> backend_;
    std::int32_t selectedDevice_ = WAVE_MAPPER;
    std::int32_t bufferSize_ = 10240, bufferCount_ = 5;
    std::vector<std::vector<std::int16_t>> buffers_;
    bool recording_ = false;
    int inGotData_ = 0;

    // Filled buffers on their way to the UI thread, in order.
    std::mutex mutex_;
    std::vector<std::pair<int, std::int32_t>> filled_;
    std::size_t filledHead_ = 0, filledCount_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace orv::recorder
