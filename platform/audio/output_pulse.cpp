// PulseAudio output, built as a module the engine loads on first use.

#include "audio/modules.h"
#include "audio/output.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <string>

namespace orv::audio {

namespace {

// ---- PulseAudio ----

class PulseDevice;

// Wraps one connected pa_stream. Each method that touches s_ takes the mainloop lock first, which
// PulseAudio forbids on the mainloop thread itself, so these methods must not be called from the
// wake callback. The device must outlive the stream, whose destructor still uses its loop.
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
    static void drained(pa_stream*, int, void* self);
    PulseDevice* dev_;
    pa_stream* s_;
    int rate_, chans_;
    std::uint64_t written_ = 0;
    bool finished_ = false;
    // Set on the mainloop thread and read in done() without the lock, hence atomic.
    std::atomic<bool> drained_{false};
    pa_operation* drainOp_ = nullptr;
};

// Owns the PulseAudio context and the thread that runs its callbacks. open() and openStream() turn
// asynchronous connects into blocking ones: they wait on the mainloop until signal() reports a
// state change.
class PulseDevice final : public OutputDevice {
public:
    ~PulseDevice() override
    {
        if (!loop_)
            return;
        // The context is torn down under the lock, but the loop is stopped after releasing it:
        // stopping waits for the mainloop thread, which needs that lock to finish.
        pa_threaded_mainloop_lock(loop_);
        if (ctx_) {
            pa_context_disconnect(ctx_);
            pa_context_unref(ctx_);
        }
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }
    bool open(const std::string& appName, const std::string& sink)
    {
        sink_ = sink;
        loop_ = pa_threaded_mainloop_new();
        if (!loop_ || pa_threaded_mainloop_start(loop_) < 0)
            return false;
        pa_threaded_mainloop_lock(loop_);
        ctx_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), appName.c_str());
        bool ok = false;
        if (ctx_) {
            pa_context_set_state_callback(ctx_, &PulseDevice::signal, this);
            // NOAUTOSPAWN makes the connect fail when no server is running instead of starting
            // one.
            if (pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
                while (true) {
                    pa_context_state_t st = pa_context_get_state(ctx_);
                    if (st == PA_CONTEXT_READY) {
                        ok = true;
                        break;
                    }
                    if (!PA_CONTEXT_IS_GOOD(st))
                        break;
                    // The wait releases the lock while it sleeps, which lets the callback run; the
                    // state is read again after each wake-up because a signal does not say what
                    // changed.
                    pa_threaded_mainloop_wait(loop_);
                }
            }
        }
        pa_threaded_mainloop_unlock(loop_);
        return ok;
    }
    std::unique_ptr<OutputStream> openStream(int rate, int channels) override
    {
        pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32LE, std::uint32_t(rate), std::uint8_t(channels)};
        if (!pa_sample_spec_valid(&sampleFormat))
            return nullptr;
        pa_threaded_mainloop_lock(loop_);
        pa_stream* s = pa_stream_new(ctx_, "playback", &sampleFormat, nullptr);
        if (!s) {
            pa_threaded_mainloop_unlock(loop_);
            return nullptr;
        }
        pa_stream_set_state_callback(s, &PulseDevice::signal, this);
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        // Target buffer in bytes: 100 ms at 44100 Hz in stereo is 4410 frames of 8 bytes, 35280.
        attr.tlength = std::uint32_t(pa_usec_to_bytes(latencyMs() * 1000, &sampleFormat));
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = std::uint32_t(-1);
        attr.fragsize = std::uint32_t(-1);
        auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                       PA_STREAM_ADJUST_LATENCY);
        bool ok = pa_stream_connect_playback(s, sink_.empty() ? nullptr : sink_.c_str(), &attr, flags, nullptr, nullptr) >= 0;
        while (ok) {
            pa_stream_state_t st = pa_stream_get_state(s);
            if (st == PA_STREAM_READY)
                break;
            if (!PA_STREAM_IS_GOOD(st))
                ok = false;
            else
                pa_threaded_mainloop_wait(loop_);
        }
        // While connecting, state changes woke this function; from here they wake the feeder. On
        // failure the callback is removed before the stream is dropped.
        pa_stream_set_state_callback(s, ok ? &PulseDevice::streamStateWake : nullptr, ok ? this : nullptr);
        if (ok)
            pa_stream_set_write_callback(s, &PulseDevice::streamWake, this);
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
    bool wakesFeeder() const override { return true; }
    void setWake(std::function<void()> wake) override
    {
        // wake_ is called on the mainloop thread, so it is replaced only under the lock.
        PaLockHeld lock(loop_);
        wake_ = std::move(wake);
    }
    pa_threaded_mainloop* loop() const { return loop_; }
    // On the mainloop thread (or under its lock).
    void wake()
    {
        if (wake_)
            wake_();
    }

private:
    struct PaLockHeld {
        explicit PaLockHeld(pa_threaded_mainloop* l) : l_(l) { pa_threaded_mainloop_lock(l_); }
        ~PaLockHeld() { pa_threaded_mainloop_unlock(l_); }
        pa_threaded_mainloop* l_;
    };
    // The server asks for data, or the stream changed state: the feeder looks.
    static void streamWake(pa_stream*, std::size_t, void* self) { static_cast<PulseDevice*>(self)->wake(); }
    static void streamStateWake(pa_stream*, void* self) { static_cast<PulseDevice*>(self)->wake(); }
    std::function<void()> wake_;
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
    std::string sink_;
};

struct PaLock {
    explicit PaLock(pa_threaded_mainloop* l) : l_(l) { pa_threaded_mainloop_lock(l_); }
    ~PaLock() { pa_threaded_mainloop_unlock(l_); }
    pa_threaded_mainloop* l_;
};

void PulseStream::drained(pa_stream*, int, void* self)
{
    auto* st = static_cast<PulseStream*>(self);
    // Stored before the wake-up, so that a feeder it rouses sees the drain as complete.
    st->drained_ = true;
    st->dev_->wake();
}

PulseStream::~PulseStream()
{
    PaLock lock(dev_->loop());
    pa_stream_set_write_callback(s_, nullptr, nullptr);
    pa_stream_set_state_callback(s_, nullptr, nullptr);
    if (drainOp_) {
        // Cancelling keeps drained() from running later with a pointer to this destroyed object.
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
    // This is the library's error value; without the test it would pass for a huge amount of room.
    if (bytes == std::size_t(-1))
        return 0;
    return bytes / (sizeof(float) * chans_);
}

bool PulseStream::write(const float* frames, std::size_t n)
{
    PaLock lock(dev_->loop());
    // A null free callback makes the library copy the samples, so the caller may reuse its buffer
    // at once.
    if (pa_stream_write(s_, frames, n * sizeof(float) * chans_, nullptr, 0, PA_SEEK_RELATIVE) < 0)
        return false;
    written_ += n;
    return true;
}

std::uint64_t PulseStream::heard()
{
    PaLock lock(dev_->loop());
    pa_usec_t t = 0;
    // Fails while no timing data has arrived yet, which counts as nothing heard.
    if (pa_stream_get_time(s_, &t) < 0)
        return 0;
    // Microseconds to frames: 500000 at 44100 Hz is 22050. The time is interpolated and could run
    // past the data, so written_ caps it.
    std::uint64_t f = std::uint64_t(double(t) * rate_ / 1e6);
    return std::min(f, written_);
}

void PulseStream::setPaused(bool paused)
{
    PaLock lock(dev_->loop());
    // The cork request is not waited for; dropping the reference leaves the operation running.
    if (pa_operation* op = pa_stream_cork(s_, paused ? 1 : 0, nullptr, nullptr))
        pa_operation_unref(op);
}

void PulseStream::finish()
{
    // A second drain would overwrite drainOp_ and lose the reference to the first.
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
    // A broken stream may never report its drain, so after finish() a failure also counts as done
    // and the caller is not left waiting.
    return drained_ || failed();
}

bool PulseStream::failed()
{
    PaLock lock(dev_->loop());
    return !PA_STREAM_IS_GOOD(pa_stream_get_state(s_));
}

}  // namespace

}  // namespace orv::audio

// Returns null if any step of the connect fails; the destructor copes with a device that never got
// a loop or context. On success the caller owns the device.
extern "C" orv::audio::OutputDevice* orv_audio_pulse_open(const std::string& appName, const std::string& sink)
{
    auto* d = new orv::audio::PulseDevice();
    if (!d->open(appName, sink)) {
        delete d;
        return nullptr;
    }
    return d;
}
