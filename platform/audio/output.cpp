#include "audio/output.h"

#include "audio/encoder.h"
#include "audio/modules.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace orv::audio {

namespace {

using Clock = std::chrono::steady_clock;

// A stream paced by the wall clock: it takes data as fast as it would be
// played and counts it as heard at once. A starved stream stalls (its clock
// waits) instead of skipping ahead.
class ClockedStream : public OutputStream {
public:
    explicit ClockedStream(int rate) : rate_(rate), start_(Clock::now()) {}
    std::size_t writable() override
    {
        std::uint64_t e = elapsed();
        if (!finished_ && e > written_) {
            // Starved: restart the clock where the data ends.
            start_ += std::chrono::nanoseconds(std::int64_t((e - written_) * 1e9 / rate_));
            e = written_;
        }
        std::uint64_t lead = std::uint64_t(rate_) / 50;  // 20 ms ahead
        return e + lead > written_ ? std::size_t(e + lead - written_) : 0;
    }
    bool write(const float*, std::size_t n) override
    {
        written_ += n;
        return true;
    }
    std::uint64_t heard() override { return std::min(elapsed(), written_); }
    void setPaused(bool p) override
    {
        if (p == paused_)
            return;
        if (p)
            pausedAt_ = Clock::now();
        else
            start_ += Clock::now() - pausedAt_;
        paused_ = p;
    }
    void finish() override { finished_ = true; }
    bool done() override { return finished_ && elapsed() >= written_; }

protected:
    std::uint64_t elapsed() const
    {
        auto now = paused_ ? pausedAt_ : Clock::now();
        double s = std::chrono::duration<double>(now - start_).count();
        return s <= 0 ? 0 : std::uint64_t(s * rate_);
    }
    std::uint64_t written_ = 0;

private:
    int rate_;
    Clock::time_point start_, pausedAt_;
    bool paused_ = false, finished_ = false;
};

class NullDevice final : public OutputDevice {
public:
    std::unique_ptr<OutputStream> openStream(int rate, int) override { return std::make_unique<ClockedStream>(rate); }
    std::uint32_t latencyMs() const override { return 0; }
};

// ---- WAV file sink ----

class WavDevice;

class WavStream final : public ClockedStream {
public:
    WavStream(WavDevice* dev, int rate, int channels);
    bool write(const float* frames, std::size_t n) override;

private:
    WavDevice* dev_;
    int rate_, chans_;
    std::uint64_t devStart_;
    double phase_ = 0;  // source position of the next file frame, relative to `srcDone_`
    std::uint64_t fileFrames_ = 0;
    std::vector<float> last_;  // previous source frame, for interpolation
};

class WavDevice final : public OutputDevice {
public:
    WavDevice(int rate, int channels) : rate_(rate), chans_(channels), start_(Clock::now()) {}
    ~WavDevice() override
    {
        if (!f_)
            return;
        flush(UINT64_MAX);
        // Patch the sizes now that the length is known.
        auto put32 = [&](long at, std::uint32_t v) {
            unsigned char b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
            std::fseek(f_, at, SEEK_SET);
            std::fwrite(b, 1, 4, f_);
        };
        std::uint64_t bytes = std::min<std::uint64_t>(flushed_ * chans_ * 2, 0xFFFFFFFFu - 36);
        put32(4, std::uint32_t(bytes + 36));
        put32(40, std::uint32_t(bytes));
        std::fclose(f_);
    }
    bool open(const std::string& path)
    {
        f_ = std::fopen(path.c_str(), "wb");
        if (!f_)
            return false;
        auto h = wavHeader(rate_, chans_, 16, false, 0);
        return std::fwrite(h.data(), 1, h.size(), f_) == h.size();
    }
    std::unique_ptr<OutputStream> openStream(int rate, int channels) override
    {
        return std::make_unique<WavStream>(this, rate, channels);
    }
    std::uint32_t latencyMs() const override { return 0; }
    void tick() override
    {
        // Everything more than a little in the past is final.
        std::uint64_t now = nowFrames(), keep = std::uint64_t(rate_) / 10;
        if (now > keep)
            flush(now - keep);
    }
    int rate() const { return rate_; }
    int channels() const { return chans_; }
    std::uint64_t nowFrames() const
    {
        return std::uint64_t(std::chrono::duration<double>(Clock::now() - start_).count() * rate_);
    }
    // Adds one file-format frame at file frame `at`.
    void mix(std::uint64_t at, const float* frame)
    {
        if (at < flushed_)
            return;  // too late: that part of the file is written
        std::size_t idx = std::size_t(at - flushed_);
        if (pending_.size() < (idx + 1) * chans_)
            pending_.resize((idx + 1) * chans_, 0.0f);
        for (int c = 0; c < chans_; ++c)
            pending_[idx * chans_ + c] += frame[c];
    }

private:
    void flush(std::uint64_t upTo)
    {
        std::size_t frames = pending_.size() / chans_;
        if (upTo != UINT64_MAX) {
            // The timeline runs on while nothing plays: silence fills it.
            frames = std::size_t(std::max<std::uint64_t>(upTo, flushed_) - flushed_);
            if (pending_.size() < frames * chans_)
                pending_.resize(frames * chans_, 0.0f);
        }
        std::vector<std::int16_t> out(frames * chans_);
        for (std::size_t i = 0; i < out.size(); ++i) {
            float v = std::clamp(pending_[i], -1.0f, 1.0f);
            out[i] = std::int16_t(std::lrint(v * 32767.0f));
        }
        if (!out.empty()) {
            std::fwrite(out.data(), 2, out.size(), f_);
            pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(out.size()));
        }
        flushed_ += frames;
    }
    int rate_, chans_;
    Clock::time_point start_;
    std::FILE* f_ = nullptr;
    std::uint64_t flushed_ = 0;
    std::vector<float> pending_;
};

WavStream::WavStream(WavDevice* dev, int rate, int channels)
    : ClockedStream(rate), dev_(dev), rate_(rate), chans_(channels), devStart_(dev->nowFrames()),
      last_(std::size_t(channels), 0.0f)
{
}

bool WavStream::write(const float* frames, std::size_t n)
{
    // Linear interpolation from the stream's rate to the file's, and the
    // channels mapped (mono duplicated, extra channels dropped, stereo to mono averaged).
    const int outCh = dev_->channels();
    const double step = double(rate_) / dev_->rate();
    std::vector<float> src(static_cast<std::size_t>(outCh), 0.0f);
    auto sample = [&](const float* fr, int c) {
        if (outCh == 1) {
            float s = 0;
            for (int k = 0; k < chans_; ++k)
                s += fr[k];
            return s / float(chans_);
        }
        return fr[std::min(c, chans_ - 1)];
    };
    // phase_ is measured in source frames from the frame before `frames[0]` (last_).
    while (phase_ < double(n)) {
        std::size_t i = std::size_t(phase_);
        double frac = phase_ - double(i);
        const float* a = i == 0 ? last_.data() : frames + (i - 1) * chans_;
        const float* b = frames + i * chans_;
        for (int c = 0; c < outCh; ++c)
            src[std::size_t(c)] = float(sample(a, c) * (1 - frac) + sample(b, c) * frac);
        dev_->mix(devStart_ + fileFrames_, src.data());
        ++fileFrames_;
        phase_ += step;
    }
    phase_ -= double(n);
    if (n > 0)
        std::copy(frames + (n - 1) * chans_, frames + n * chans_, last_.begin());
    return ClockedStream::write(frames, n);
}

}  // namespace

std::unique_ptr<OutputDevice> openOutputDevice(const EngineConfig& config, bool silent, int rate, int channels,
                                               int& error)
{
    if (silent || config.sink == EngineConfig::Sink::Null)
        return std::make_unique<NullDevice>();
    if (config.sink == EngineConfig::Sink::WavFile) {
        auto d = std::make_unique<WavDevice>(rate, channels);
        if (config.wavPath.empty() || !d->open(config.wavPath)) {
            error = err::create;
            return nullptr;
        }
        return d;
    }
    // The sound server's library loads on first use, so decoding alone
    // never pays for it.
    auto open = reinterpret_cast<PulseOpenFn>(audioModuleEntry("pulse", "orv_audio_pulse_open"));
    if (!open) {
        error = err::driver;
        return nullptr;
    }
    std::unique_ptr<OutputDevice> d(open(config.appName, config.pulseSink));
    if (!d)
        error = err::driver;
    return d;
}

}  // namespace orv::audio
