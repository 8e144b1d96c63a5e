#include "audio/output.h"

#include "audio/encoder.h"

#include <pulse/pulseaudio.h>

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

// ---- PulseAudio ----

class PulseDevice;

class PulseStream final : public OutputStream {
public:
    PulseStream(PulseDevice* dev, pa_stream* s, int rate, int channels)
        : dev_(dev), s_(s), rate_(rate), chans_(channels)
    {
    }
    ~PulseStream() override;
    std::size_t writable() override;
    bool write(const float* frames, std::size_t n) override;
    std::uint64_t heard() override;
    void setPaused(bool paused) override;
    void finish() override;
    bool done() override;
    bool failed() override;

private:
    static void drained(pa_stream*, int, void* self) { static_cast<PulseStream*>(self)->drained_ = true; }
    PulseDevice* dev_;
    pa_stream* s_;
    int rate_, chans_;
    std::uint64_t written_ = 0;
    bool finished_ = false;
    std::atomic<bool> drained_{false};
    pa_operation* drainOp_ = nullptr;
};

class PulseDevice final : public OutputDevice {
public:
    ~PulseDevice() override
    {
        if (!loop_)
            return;
        pa_threaded_mainloop_lock(loop_);
        if (ctx_) {
            pa_context_disconnect(ctx_);
            pa_context_unref(ctx_);
        }
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }
    bool open(const std::string& appName)
    {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_ || pa_threaded_mainloop_start(loop_) < 0)
            return false;
        pa_threaded_mainloop_lock(loop_);
        ctx_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), appName.c_str());
        bool ok = false;
        if (ctx_) {
            pa_context_set_state_callback(ctx_, &PulseDevice::signal, this);
            if (pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
                while (true) {
                    pa_context_state_t st = pa_context_get_state(ctx_);
                    if (st == PA_CONTEXT_READY) {
                        ok = true;
                        break;
                    }
                    if (!PA_CONTEXT_IS_GOOD(st))
                        break;
                    pa_threaded_mainloop_wait(loop_);
                }
            }
        }
        pa_threaded_mainloop_unlock(loop_);
        return ok;
    }
    std::unique_ptr<OutputStream> openStream(int rate, int channels) override
    {
        pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, std::uint32_t(rate), std::uint8_t(channels)};
        if (!pa_sample_spec_valid(&spec))
            return nullptr;
        pa_threaded_mainloop_lock(loop_);
        pa_stream* s = pa_stream_new(ctx_, "playback", &spec, nullptr);
        if (!s) {
            pa_threaded_mainloop_unlock(loop_);
            return nullptr;
        }
        pa_stream_set_state_callback(s, &PulseDevice::signal, this);
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = std::uint32_t(pa_usec_to_bytes(latencyMs() * 1000, &spec));
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = std::uint32_t(-1);
        attr.fragsize = std::uint32_t(-1);
        auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                       PA_STREAM_ADJUST_LATENCY);
        bool ok = pa_stream_connect_playback(s, nullptr, &attr, flags, nullptr, nullptr) >= 0;
        while (ok) {
            pa_stream_state_t st = pa_stream_get_state(s);
            if (st == PA_STREAM_READY)
                break;
            if (!PA_STREAM_IS_GOOD(st))
                ok = false;
            else
                pa_threaded_mainloop_wait(loop_);
        }
        pa_stream_set_state_callback(s, nullptr, nullptr);
        if (!ok) {
            pa_stream_disconnect(s);
            pa_stream_unref(s);
            pa_threaded_mainloop_unlock(loop_);
            return nullptr;
        }
        pa_threaded_mainloop_unlock(loop_);
        return std::make_unique<PulseStream>(this, s, rate, channels);
    }
    std::uint32_t latencyMs() const override { return 100; }
    pa_threaded_mainloop* loop() const { return loop_; }

private:
    static void signal(pa_context*, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseDevice*>(self)->loop_, 0);
    }
    static void signal(pa_stream*, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseDevice*>(self)->loop_, 0);
    }
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* ctx_ = nullptr;
};

struct PaLock {
    explicit PaLock(pa_threaded_mainloop* l) : l_(l) { pa_threaded_mainloop_lock(l_); }
    ~PaLock() { pa_threaded_mainloop_unlock(l_); }
    pa_threaded_mainloop* l_;
};

PulseStream::~PulseStream()
{
    PaLock lock(dev_->loop());
    if (drainOp_) {
        pa_operation_cancel(drainOp_);
        pa_operation_unref(drainOp_);
    }
    pa_stream_disconnect(s_);
    pa_stream_unref(s_);
}

std::size_t PulseStream::writable()
{
    PaLock lock(dev_->loop());
    if (pa_stream_get_state(s_) != PA_STREAM_READY)
        return 0;
    std::size_t bytes = pa_stream_writable_size(s_);
    if (bytes == std::size_t(-1))
        return 0;
    return bytes / (sizeof(float) * chans_);
}

bool PulseStream::write(const float* frames, std::size_t n)
{
    PaLock lock(dev_->loop());
    if (pa_stream_write(s_, frames, n * sizeof(float) * chans_, nullptr, 0, PA_SEEK_RELATIVE) < 0)
        return false;
    written_ += n;
    return true;
}

std::uint64_t PulseStream::heard()
{
    PaLock lock(dev_->loop());
    pa_usec_t t = 0;
    if (pa_stream_get_time(s_, &t) < 0)
        return 0;
    std::uint64_t f = std::uint64_t(double(t) * rate_ / 1e6);
    return std::min(f, written_);
}

void PulseStream::setPaused(bool paused)
{
    PaLock lock(dev_->loop());
    if (pa_operation* op = pa_stream_cork(s_, paused ? 1 : 0, nullptr, nullptr))
        pa_operation_unref(op);
}

void PulseStream::finish()
{
    if (finished_)
        return;
    finished_ = true;
    PaLock lock(dev_->loop());
    // A short sound may never fill the pre-buffer: start it explicitly.
    if (pa_operation* op = pa_stream_trigger(s_, nullptr, nullptr))
        pa_operation_unref(op);
    drainOp_ = pa_stream_drain(s_, &PulseStream::drained, this);
}

bool PulseStream::done()
{
    if (!finished_)
        return false;
    return drained_ || failed();
}

bool PulseStream::failed()
{
    PaLock lock(dev_->loop());
    return !PA_STREAM_IS_GOOD(pa_stream_get_state(s_));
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
    auto d = std::make_unique<PulseDevice>();
    if (!d->open(config.appName)) {
        error = err::driver;
        return nullptr;
    }
    return d;
}

}  // namespace orv::audio
