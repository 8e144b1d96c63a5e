// The real engine: decoders, effects, output sinks, encoders.

#include "audio/audio.h"
#include "audio/cd.h"
#include "audio/decoder.h"
#include "audio/dsp.h"
#include "audio/encoder.h"
#include "audio/output.h"
#include "audio/wma_encoder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace orv::audio {

// rfind with position 0 is a prefix test. A value that matches none of the forms leaves the
// configuration's defaults, and the pulse: form names a sink without changing the kind of output.
EngineConfig configFromEnvironment()
{
    EngineConfig c;
    if (const char* s = std::getenv("ORVANE_AUDIO_SINK")) {
        std::string v = s;
        if (v == "null")
            c.sink = EngineConfig::Sink::Null;
        else if (v.rfind("pulse:", 0) == 0)
            c.pulseSink = v.substr(6);
        else if (v.rfind("wav:", 0) == 0) {
            c.sink = EngineConfig::Sink::WavFile;
            c.wavPath = v.substr(4);
        }
    }
    if (const char* s = std::getenv("ORVANE_CD_IMAGE"))
        c.cdImage = s;
    return c;
}

namespace {

// Per thread, so a failing call on one thread does not change the code another thread is about to
// read. It has to be fetched on the thread that made the failing call.
thread_local int lastError = err::ok;
// Set by BASS_Encode_Stop and also per thread: only the thread that stopped the encoder can read
// how it ended.
thread_local AudioEngine::EncodeExit lastExit;

// Handles come from one process-wide counter, so no handle is ever used
// twice, across engines and Init/Free cycles alike.
std::atomic<Handle> handleCounter{0x10000};
// fetch_add returns the value before the addition, so the first handle is 0x10001. Zero means "no
// handle" throughout the engine and is skipped should the counter wrap.
Handle newHandle()
{
    Handle h = handleCounter.fetch_add(1) + 1;
    return h == 0 ? handleCounter.fetch_add(1) + 1 : h;
}

// Records the code and hands back the caller's failure value, so an error exit is one return
// statement. The type of the second argument sets the return type, which is why callers write
// Handle(0) and not 0.
template <typename T>
T fail(int code, T value)
{
    lastError = code;
    return value;
}

// Clears this thread's error as well as returning true. Calls that return something else run it
// just for that effect.
bool ok()
{
    lastError = err::ok;
    return true;
}

// Counted in frames per channel: 65536 frames are about 1.5 s at 44100 Hz. Output streams buffer
// ahead, so data for what is heard has to come from frames that were decoded a while ago.
constexpr std::size_t historyFrames = 1 << 16;  // what was sent to the output, for data of what is heard

struct FxSlot {
    Handle handle;
    std::uint32_t type;
    std::unique_ptr<Effect> effect;
};

struct EncoderSlot {
    Handle handle;
    std::unique_ptr<PipeEncoder> enc;
};

enum class State { Stopped, Playing, Paused, Ended };

// Locks: the engine lock (m_) guards the channel table and every channel's
// state; a channel's `work` lock guards its decoder, so that decoding and
// seeking run without the engine lock and a slow decoder never stalls the
// output thread or another thread's position call. `pos`, `length` and the
// decoder's place change only with both held. Order: `work` before m_; with
// m_ held, `work` is only ever tried.
struct Channel {
    // Held for the whole of a decode or seek, which may be slow. The output thread only tries it
    // and passes the channel over when it is taken.
    std::mutex work;
    Handle handle = 0;
    std::uint32_t flags = 0;
    std::unique_ptr<Decoder> dec;
    std::string filename;
    int rate = 44100, chans = 2;
    // Starts equal to `rate`, the decoder's own rate. Only the output stream is opened with it, so
    // a channel with rate 44100 and freq 88200 plays at double speed while lengths and times still
    // use `rate`.
    std::uint32_t freq = 44100;  // playback rate attribute
    float volume = 1.0f, pan = 0.0f;
    // As the decoder announced it, until commit() shortens it when the decoder runs dry early.
    std::uint64_t length = 0;  // frames
    std::uint64_t pos = 0;     // frames taken from the decoder
    State state = State::Stopped;
    std::vector<FxSlot> fx;
    std::vector<EncoderSlot> encoders;
    // Output of a played channel.
    std::unique_ptr<OutputStream> out;
    // The stream counts what was heard from zero, so this is added to turn its count into a
    // channel position.
    std::uint64_t outBase = 0;  // channel frame where the output stream began
    // The last frames have been written and the stream was told so. Nothing more is decoded, and
    // the channel becomes Ended once the stream reports done.
    bool finishing = false;
    // Ring of the frames last taken (after effects), for FFT and data of what is heard.
    std::vector<float> history;
    // Raised on every seek and output restart, so that ring contents from before the jump are not
    // taken for the sound now playing.
    std::uint64_t historyStart = 0;  // first valid absolute frame
    std::vector<float> scratch;      // decoded frames of one data call, under `work`

    bool decode() const { return flags & StreamDecode; }
    bool isFloat() const { return flags & SampleFloat; }
    std::size_t sampleBytes() const { return isFloat() ? 4 : 2; }
    // Byte positions and lengths handed to callers are multiples of this: 4 for 16-bit stereo, 8
    // for float stereo.
    std::size_t frameBytes() const { return sampleBytes() * std::size_t(chans); }
};

// 1.0 scales to 32768 and is clamped to 32767, while -1.0 reaches -32768 exactly. The scalar loop
// does the 0 to 7 samples left over, or all of them without SSE2. Its negated comparison sends NaN
// to 32767 as the vector path does, so a sample's value does not depend on where it falls in the
// buffer.
void toInt16(const float* in, std::int16_t* out, std::size_t n)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight at a time: scale, clamp (NaN ends up at the upper limit), round
    // to nearest, pack.
    const __m128 scale = _mm_set1_ps(32768.0f), hi = _mm_set1_ps(32767.0f), lo = _mm_set1_ps(-32768.0f);
    for (; i + 8 <= n; i += 8) {
        __m128 a = _mm_max_ps(_mm_min_ps(_mm_mul_ps(_mm_loadu_ps(in + i), scale), hi), lo);
        __m128 b = _mm_max_ps(_mm_min_ps(_mm_mul_ps(_mm_loadu_ps(in + i + 4), scale), hi), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
    }
#endif
    for (; i < n; ++i) {
        float v = in[i] * 32768.0f;
        out[i] = !(v < 32767.0f) ? 32767 : v <= -32768.0f ? -32768 : std::int16_t(std::lrint(v));
    }
}

class RealEngine final : public AudioEngine {
public:
    explicit RealEngine(EngineConfig cfg) : cfg_(std::move(cfg)) {}
    // The output thread uses the members, so it must be joined before they are destroyed.
    ~RealEngine() override { BASS_Free(); }

    // Accepts devices -1, 0 and 1, with 0 passed on as a separate flag to openOutputDevice. A
    // frequency of 0 means 44100. A second call without BASS_Free fails, which keeps it to one
    // device and one output thread per engine.
    bool BASS_Init(int device, std::uint32_t freq, std::uint32_t flags, void*, void*) override
    {
        std::unique_lock lk(m_);
        if (device_)
            return fail(err::already, false);
        if (device < -1 || device > 1)
            return fail(err::device, false);
        if (freq == 0)
            freq = 44100;
        if (freq < 1000 || freq > 384000)
            return fail(err::sampleRate, false);
        int e = err::ok;
        int chans = (flags & DeviceMono) ? 1 : 2;
        device_ = openOutputDevice(cfg_, device == 0, int(freq), chans, e);
        if (!device_)
            return fail(e, false);
        devRate_ = freq;
        devFlags_ = flags;
        // Installed before the thread starts and before any stream is opened. wake() takes only
        // the wake lock, so the device may call it while the engine lock is held elsewhere.
        device_->setWake([this] { wake(); });
        stopThread_ = false;
        thread_ = std::thread([this] { outputLoop(); });
        return ok();
    }

    // Everything is moved out under the engine lock and taken down without it, because the output
    // thread needs that lock to see stopThread_ and leave. Decoding channels and file encoders can
    // exist without a device, so they are released even when the call then reports that nothing
    // was initialised.
    bool BASS_Free() override
    {
        std::vector<std::shared_ptr<Channel>> doomed;
        std::map<Handle, std::unique_ptr<WmaEncoder>> wmas;
        std::unique_ptr<OutputDevice> dev;
        std::thread t;
        {
            std::unique_lock lk(m_);
            for (auto& [h, ch] : channels_)
                doomed.push_back(std::move(ch));
            channels_.clear();
            stopThread_ = true;
            t = std::move(thread_);
            dev = std::move(device_);
        }
        wake();
        if (t.joinable())
            t.join();
        {
            std::lock_guard wl(wmaMutex_);
            wmas.swap(wmas_);
        }
        for (auto& [h, w] : wmas)
            w->close();
        bool wasInit = dev != nullptr;
        // Encoders finish their files after their input ends; outside the lock.
        doomed.clear();
        // The channels own streams opened from this device, so they are cleared before it goes.
        dev.reset();
        return wasInit ? ok() : fail(err::init, false);
    }

    bool BASS_SetConfig(std::uint32_t option, std::uint32_t value) override
    {
        if (option != ConfigFloatDsp)
            return fail(err::illegalType, false);
        floatDsp_ = value != 0;
        return ok();
    }
    std::uint32_t BASS_GetConfig(std::uint32_t option) override
    {
        if (option != ConfigFloatDsp)
            return fail(err::illegalType, 0xFFFFFFFFu);
        ok();
        return floatDsp_ ? 1 : 0;
    }
    std::uint32_t BASS_GetVersion() override
    {
        ok();
        return 0x01030000;
    }
    bool BASS_GetInfo(DeviceInfo& info) override
    {
        std::lock_guard lk(m_);
        if (!device_)
            return fail(err::init, false);
        info.flags = 0;
        info.minRate = 1000;
        info.maxRate = 384000;
        info.latencyMs = device_->latencyMs();
        info.dsver = 9;
        info.initFlags = devFlags_;
        info.speakers = (devFlags_ & DeviceMono) ? 1 : 2;
        info.freq = devRate_;
        return ok();
    }
    int BASS_ErrorGetCode() override { return lastError; }

    // Only whole files on disk are supported; memory sources and part ranges are refused. The file
    // is opened without the engine lock, so a slow disk does not hold up playback. That is why the
    // device check is made here first and again in addChannel().
    Handle BASS_StreamCreateFile(bool mem, const std::string& file, std::uint64_t offset, std::uint64_t length,
                                 std::uint32_t flags) override
    {
        if (mem || offset != 0 || length != 0)
            return fail(err::illegalParam, Handle(0));
        if (!canCreate(flags))
            return 0;
        int e = err::ok;
        auto dec = openFileDecoder(file, e);
        if (!dec)
            return fail(e, Handle(0));
        return addChannel(std::move(dec), flags, file);
    }
    Handle BASS_WMA_StreamCreateFile(bool mem, const std::string& file, std::uint64_t offset, std::uint64_t length,
                                     std::uint32_t flags) override
    {
        // The content decides; a WMA name holding another format still plays.
        return BASS_StreamCreateFile(mem, file, offset, length, flags);
    }
    Handle BASS_CD_StreamCreate(std::uint32_t drive, std::uint32_t track, std::uint32_t flags) override
    {
        if (drive != 0)
            return fail(err::device, Handle(0));
        if (!canCreate(flags))
            return 0;
        int e = err::ok;
        auto dec = openCdDecoder(cfg_.cdImage, track, e);
        if (!dec)
            return fail(e, Handle(0));
        return addChannel(std::move(dec), flags, cfg_.cdImage);
    }

    // In bytes of the channel's own sample format: one second of 44100 Hz 16-bit stereo is 176400.
    // The value can drop during decoding, when the data turns out shorter than announced.
    std::int64_t BASS_StreamGetLength(Handle h) override
    {
        std::lock_guard lk(m_);
        Channel* ch = find(h);
        if (!ch)
            return -1;
        ok();
        return std::int64_t(ch->length * ch->frameBytes());
    }
    // For a played channel this is the frame being heard, which lags behind `pos` by what the
    // output still buffers. For a decoding channel it is the decoder's place.
    std::int64_t BASS_ChannelGetPosition(Handle h) override
    {
        std::lock_guard lk(m_);
        Channel* ch = find(h);
        if (!ch)
            return -1;
        ok();
        return std::int64_t(heardFrame(*ch) * ch->frameBytes());
    }
    // Rounds down to a whole frame: byte 10 of 16-bit stereo is frame 2. The exact end is allowed.
    // A playing or paused channel gets a new output stream, since the old one still holds sound
    // from before the jump.
    bool BASS_ChannelSetPosition(Handle h, std::uint64_t pos) override
    {
        Work w = lockWork(h);
        if (!w)
            return false;
        Channel* ch = w.ch.get();
        std::uint64_t frame = pos / ch->frameBytes();
        if (frame > ch->length)
            return fail(err::position, false);
        // False has two meanings here. If the channel was freed meanwhile, stillThere() has
        // already set the handle error, so only a real seek failure reports a position error.
        if (!seekTo(w, frame))
            return w.alive ? fail(err::position, false) : false;
        if (ch->state == State::Ended)
            ch->state = State::Stopped;
        if ((ch->state == State::Playing || ch->state == State::Paused) && !restartOutput(*ch))
            return stopBroken(*ch);
        return ok();
    }
    // Uses the decoder's rate, not the playback rate, so a changed speed does not alter the times:
    // 176400 bytes of 44100 Hz 16-bit stereo are always 1.0 s.
    double BASS_ChannelBytes2Seconds(Handle h, std::int64_t pos) override
    {
        std::lock_guard lk(m_);
        Channel* ch = find(h);
        if (!ch)
            return -1;
        if (pos < 0)
            return fail(err::illegalParam, -1.0);
        ok();
        return double(pos) / double(ch->frameBytes()) / double(ch->rate);
    }
    // Rounds down to a whole frame before multiplying, so the result is a position that falls on a
    // frame: 0.5 s of 44100 Hz 16-bit stereo gives 22050 * 4 = 88200. The negated comparison
    // rejects NaN along with negative times.
    std::int64_t BASS_ChannelSeconds2Bytes(Handle h, double seconds) override
    {
        std::lock_guard lk(m_);
        Channel* ch = find(h);
        if (!ch)
            return -1;
        if (!(seconds >= 0) || !std::isfinite(seconds))
            return fail(err::illegalParam, std::int64_t(-1));
        ok();
        return std::int64_t(std::floor(seconds * ch->rate)) * std::int64_t(ch->frameBytes());
    }

    // Without flush, a paused channel resumes and a playing one is left alone. Otherwise it starts
    // from the current position, or from the beginning when flushed, ended or already at the end.
    // A rewind that fails on a channel still in the table is not an error: play goes on from where
    // the decoder is.
    bool BASS_StreamPlay(Handle h, bool flush, std::uint32_t) override
    {
        Work w = lockWork(h);
        if (!w)
            return false;
        Channel* ch = w.ch.get();
        if (ch->decode())
            return fail(err::decodeChannel, false);
        if (!device_)
            return fail(err::init, false);
        if (ch->state == State::Paused && !flush)
            return resume(*ch);
        if (ch->state == State::Playing && !flush && ch->out)
            return ok();
        if (flush || ch->state == State::Ended || ch->pos >= ch->length) {
            if (!seekTo(w, 0) && !w.alive)
                return false;
        }
        // Set before restartOutput(), which looks at the state to decide whether the new stream
        // begins paused.
        ch->state = State::Playing;
        if (!restartOutput(*ch))
            return stopBroken(*ch);
        w.lk.unlock();
        wake();
        return ok();
    }
    bool BASS_ChannelPause(Handle h) override
    {
        std::lock_guard lk(m_);
        Channel* ch = find(h);
        if (!ch)
            return false;
        if (ch->decode())
            return fail(err::decodeChannel, false);
        if (ch->state != State::Playing)
            return fail(err::notPlaying, false);
        // A playing channel without a stream has nothing to pause, so its state is corrected to
        // Stopped.
        if (!ch->out) {
            ch->state = State::Stopped;
            return fail(err::notPlaying, false);
        }
        ch->out->setPaused(true);
        ch->state = State::Paused;
        return ok();
    }
    bool BASS_ChannelResume(Handle h) override
    {
        std::lock_guard lk(m_);
        Channel* ch = find(h);
        if (!ch)
            return false;
        if (ch->state != State::Paused)
            return fail(err::notPaused, false);
        return resume(*ch);
    }
    // On a decoding channel, or one already stopped, this changes nothing and succeeds.
    bool BASS_ChannelStop(Handle h) override
    {
        Work w = lockWork(h);
        if (!w)
            return false;
        Channel* ch = w.ch.get();
        if (ch->state == State::Playing || ch->state == State::Paused) {
            // Keep the place that was heard: the output had read ahead.
            std::uint64_t heard = heardFrame(*ch);
            ch->out.reset();
            ch->state = State::Stopped;
            if (!seekTo(w, heard) && !w.alive)
                return false;
        }
        return ok();
    }
    // Taking the channel out of the table is what frees it for everyone else. A call busy decoding
    // holds its own reference, so the object lives until that call ends, and the call then fails
    // its stillThere() check.
    bool BASS_StreamFree(Handle h) override
    {
        std::shared_ptr<Channel> doomed;
        {
            std::lock_guard lk(m_);
            auto it = channels_.find(h);
            if (h == 0 || it == channels_.end())
                return fail(err::handle, false);
            doomed = std::move(it->second);
            channels_.erase(it);
        }
        doomed.reset();  // encoders finish outside the lock
        return ok();
    }
    std::uint32_t BASS_ChannelIsActive(Handle h) override
    {
        std::lock_guard lk(m_);
        Channel* ch = find(h);
        if (!ch)
            return ActiveStopped;
        // A decoding channel has no play state: it counts as playing while frames are left before
        // `length`. For played channels Stopped and Ended look the same to the caller.
        ok();
        if (ch->decode())
            return ch->pos < ch->length ? ActivePlaying : ActiveStopped;
        switch (ch->state) {
        case State::Playing: return ActivePlaying;
        case State::Paused: return ActivePaused;
        default: return ActiveStopped;
        }
    }

    // Values that leave an attribute as it is: 0 or -1 for freq, -1 for volume, -101 for pan. All
    // three are checked before any is stored, so a refused call changes nothing.
    bool BASS_ChannelSetAttributes(Handle h, int freq, int volume, int pan) override
    {
        Work w = lockWork(h);
        if (!w)
            return false;
        Channel* ch = w.ch.get();
        if ((freq != 0 && freq != -1 && (freq < 100 || freq > 384000)) || (volume != -1 && (volume < 0 || volume > 100)) ||
            (pan != -101 && (pan < -100 || pan > 100)))
            return fail(err::illegalParam, false);
        if (volume != -1)
            ch->volume = float(volume) / 100.0f;
        if (pan != -101)
            ch->pan = float(pan) / 100.0f;
        if (freq > 0 && std::uint32_t(freq) != ch->freq) {
            // The buffered sound was sent to a stream of the old rate, so the decoder goes back to
            // the frame being heard and a new stream is opened at the new rate. Volume and pan
            // need no restart, because writeOut() reads them for each block.
            std::uint64_t heard = heardFrame(*ch);
            ch->freq = std::uint32_t(freq);
            if (ch->state == State::Playing || ch->state == State::Paused) {
                if (!seekTo(w, heard) && !w.alive)
                    return false;
                if (!restartOutput(*ch))
                    return stopBroken(*ch);
            }
        }
        return ok();
    }
    bool BASS_ChannelGetAttributes(Handle h, std::uint32_t* freq, std::uint32_t* volume, int* pan) override
    {
        std::lock_guard lk(m_);
        Channel* ch = find(h);
        if (!ch)
            return false;
        // Null pointers are skipped. The stored fractions are not exact in binary, so they are
        // rounded back to whole percent rather than cut off.
        if (freq)
            *freq = ch->freq;
        if (volume)
            *volume = std::uint32_t(std::lround(ch->volume * 100));
        if (pan)
            *pan = int(std::lround(ch->pan * 100));
        return ok();
    }
    bool BASS_ChannelGetInfo(Handle h, ChannelInfo& info) override
    {
        std::lock_guard lk(m_);
        Channel* ch = find(h);
        if (!ch)
            return false;
        // The decoder's rate; the playback rate comes from BASS_ChannelGetAttributes.
        info.freq = std::uint32_t(ch->rate);
        info.chans = std::uint32_t(ch->chans);
        info.flags = ch->flags;
        info.ctype = ch->dec->ctype();
        info.origres = ch->dec->originalBits();
        info.filename = ch->filename;
        return ok();
    }

    // A decoding channel is advanced by this call, while a played one gives a copy of what is
    // being heard and does not move. The result is the number of bytes stored, or -1. The
    // channel's kind is looked up first under a short lock because it decides which locks follow;
    // it can change in between only by the channel being freed, which the second lookup catches.
    std::int32_t BASS_ChannelGetData(Handle h, void* buffer, std::uint32_t length) override
    {
        bool decoding = false;
        {
            std::lock_guard lk(m_);
            Channel* ch = find(h);
            if (!ch)
                return -1;
            decoding = ch->decode();
        }
        // A decoding channel's decoder runs under its own lock only.
        Work w = decoding ? lockWork(h) : Work{};
        std::unique_lock plain(m_, std::defer_lock);
        if (!decoding)
            plain.lock();
        Channel* ch = decoding ? w.ch.get() : find(h);
        if (!ch)
            return -1;
        if (!buffer)
            return fail(err::illegalParam, -1);
        // With the top bit set the call asks for a spectrum, and the low four bits choose the
        // size: 0 to 3 mean 512, 1024, 2048 and 4096 samples. Size 1 mixes 1024 frames to mono and
        // stores 512 floats, so it returns 2048 bytes.
        if (length & 0x80000000u) {
            unsigned kind = length & 0xFu;
            if (kind > 3)
                return fail(err::illegalParam, -1);
            std::size_t n = std::size_t(512) << kind;
            std::vector<float> frames(n * ch->chans, 0.0f);
            if (ch->decode()) {
                if (ch->pos >= ch->length)
                    return fail(err::ended, -1);
                // May give fewer than n frames near the end; the rest of the buffer stays zero, so
                // the transform always gets its full size. These frames are used up and therefore
                // go to the encoders like those of an ordinary read.
                std::size_t got = take(w, frames.data(), n);
                if (!w.alive)
                    return -1;
                feedEncodersFloat(*ch, frames.data(), got);
            } else if (!heardData(*ch, frames.data(), n)) {
                return fail(err::notAvailable, -1);
            }
            std::vector<float> mono(n);
            for (std::size_t i = 0; i < n; ++i) {
                float s = 0;
                for (int c = 0; c < ch->chans; ++c)
                    s += frames[i * ch->chans + c];
                mono[i] = s / float(ch->chans);
            }
            fftMagnitudes(mono.data(), n, static_cast<float*>(buffer));
            ok();
            return std::int32_t(n / 2 * sizeof(float));
        }
        // The caller can ask for floats from a 16-bit channel. The frame size used for counting
        // follows the format delivered, not the channel's own.
        bool asFloat = (length & DataFloat) || ch->isFloat();
        std::uint32_t bytes = length & 0x0FFFFFFFu;
        std::size_t frameBytes = (asFloat ? 4 : 2) * std::size_t(ch->chans);
        // Only whole frames are delivered; the bytes of a trailing part frame are left untouched.
        std::size_t n = bytes / frameBytes;
        std::vector<float>& frames = ch->scratch;
        // Only ever grows, so repeated reads of one size allocate once.
        if (frames.size() < n * ch->chans)
            frames.resize(n * ch->chans);
        std::size_t got = 0;
        if (ch->decode()) {
            if (ch->pos >= ch->length)
                return fail(err::ended, -1);
            got = take(w, frames.data(), n);
            if (!w.alive)
                return -1;
            // The stream ran dry before its announced end: that was the end.
            if (got == 0 && n > 0)
                return fail(err::ended, -1);
        } else {
            if (!heardData(*ch, frames.data(), n))
                return fail(err::notAvailable, -1);
            got = n;
        }
        if (asFloat)
            std::memcpy(buffer, frames.data(), got * ch->chans * sizeof(float));
        else
            toInt16(frames.data(), static_cast<std::int16_t*>(buffer), got * ch->chans);
        if (ch->decode()) {
            // The encoders get what this read decoded, in the channel's format.
            if (asFloat == ch->isFloat())
                feedEncoders(*ch, buffer, got * ch->frameBytes());
            else
                feedEncodersFloat(*ch, frames.data(), got);
        }
        ok();
        return std::int32_t(got * frameBytes);
    }

    // Effects run in the order they were added, on decoded frames at the decoder's rate, which is
    // why they are built with `rate` and not `freq`. An effect handle comes from the same counter
    // as channel handles, so the two never collide.
    Handle BASS_ChannelSetFX(Handle h, std::uint32_t type) override
    {
        std::lock_guard lk(m_);
        Channel* ch = find(h);
        if (!ch)
            return 0;
        FxSlot slot{newHandle(), type, nullptr};
        if (type == FxParamEq)
            slot.effect = std::make_unique<ParamEqEffect>(ch->rate, ch->chans);
        else if (type == FxReverb)
            slot.effect = std::make_unique<ReverbEffect>(ch->rate, ch->chans);
        else
            return fail(err::illegalType, Handle(0));
        ch->fx.push_back(std::move(slot));
        ok();
        return ch->fx.back().handle;
    }
    bool BASS_ChannelRemoveFX(Handle h, Handle fx) override
    {
        std::lock_guard lk(m_);
        Channel* ch = find(h);
        if (!ch)
            return false;
        auto it = std::find_if(ch->fx.begin(), ch->fx.end(), [fx](const FxSlot& s) { return s.handle == fx; });
        if (fx == 0 || it == ch->fx.end())
            return fail(err::handle, false);
        ch->fx.erase(it);
        return ok();
    }
    bool BASS_FXGetParameters(Handle fx, ParamEqParams& p) override
    {
        std::lock_guard lk(m_);
        // The template argument names the effect the parameter block belongs to. A handle of the
        // other kind makes findFx() fail with illegalType and leaves the caller's block untouched.
        auto* e = findFx<ParamEqEffect>(fx);
        if (!e)
            return false;
        p = e->params();
        return ok();
    }
    bool BASS_FXGetParameters(Handle fx, ReverbParams& p) override
    {
        std::lock_guard lk(m_);
        auto* e = findFx<ReverbEffect>(fx);
        if (!e)
            return false;
        p = e->params();
        return ok();
    }
    bool BASS_FXSetParameters(Handle fx, const ParamEqParams& p) override
    {
        std::lock_guard lk(m_);
        auto* e = findFx<ParamEqEffect>(fx);
        if (!e)
            return false;
        e->setParams(p);
        return ok();
    }
    bool BASS_FXSetParameters(Handle fx, const ReverbParams& p) override
    {
        std::lock_guard lk(m_);
        auto* e = findFx<ReverbEffect>(fx);
        if (!e)
            return false;
        e->setParams(p);
        return ok();
    }

    // The disc is read afresh for each query, so nothing has to be refreshed when its contents
    // change.
    bool BASS_CD_IsReady(std::uint32_t drive) override
    {
        CdDisc disc;
        if (!readDisc(drive, disc))
            return false;
        return ok();
    }
    std::int32_t BASS_CD_GetTracks(std::uint32_t drive) override
    {
        CdDisc disc;
        if (!readDisc(drive, disc))
            return -1;
        ok();
        // Counts all tracks, data ones included, so an index below this may still give notAudio in
        // BASS_CD_GetTrackLength.
        return std::int32_t(disc.tracks.size());
    }
    // Track numbers start at 0 here, and the result is in bytes.
    std::int32_t BASS_CD_GetTrackLength(std::uint32_t drive, std::uint32_t track) override
    {
        CdDisc disc;
        if (!readDisc(drive, disc))
            return -1;
        if (track >= disc.tracks.size())
            return fail(err::cdTrack, -1);
        if (!disc.tracks[track].audio)
            return fail(err::notAudio, -1);
        ok();
        return std::int32_t(disc.tracks[track].sectors * cdSectorBytes);
    }

    Handle BASS_Encode_Start(Handle h, const std::string& cmdline, std::uint32_t flags) override
    {
        return BASS_Encode_StartArgs(h, encoderArguments(cmdline), flags);
    }
    // The engine lock is held from the length calculation until the encoder is in the list. No
    // frames can be committed in between, so the header matches what follows and is the first
    // thing the program reads.
    Handle BASS_Encode_StartArgs(Handle h, const std::vector<std::string>& argv, std::uint32_t) override
    {
        std::lock_guard lk(m_);
        Channel* ch = find(h);
        if (!ch)
            return 0;
        auto enc = std::make_unique<PipeEncoder>();
        if (!enc->start(argv))
            return fail(err::fileOpen, Handle(0));
        // The header announces what is left to decode, so the encoder knows the length.
        std::size_t remaining = std::size_t((ch->length - std::min(ch->pos, ch->length)) * ch->frameBytes());
        auto header = wavHeader(ch->rate, ch->chans, ch->isFloat() ? 32 : 16, ch->isFloat(), remaining);
        enc->write(header.data(), header.size());
        ch->encoders.push_back({newHandle(), std::move(enc)});
        ok();
        return ch->encoders.back().handle;
    }
    // Accepts a channel, which stops all its encoders, or a single encoder. The encoders are moved
    // out under the lock and stopped after it, since stop() may wait up to a minute for a program
    // to finish its file.
    bool BASS_Encode_Stop(Handle h) override
    {
        std::vector<std::unique_ptr<PipeEncoder>> stopping;
        {
            std::lock_guard lk(m_);
            if (auto it = channels_.find(h); h != 0 && it != channels_.end()) {
                for (auto& s : it->second->encoders)
                    stopping.push_back(std::move(s.enc));
                it->second->encoders.clear();
            } else {
                for (auto& [ch, c] : channels_) {
                    auto e = std::find_if(c->encoders.begin(), c->encoders.end(),
                                          [h](const EncoderSlot& s) { return s.handle == h; });
                    if (e != c->encoders.end()) {
                        stopping.push_back(std::move(e->enc));
                        c->encoders.erase(e);
                        break;
                    }
                }
                if (stopping.empty())
                    return fail(err::handle, false);
            }
        }
        // Cleared only once something was found to stop, so a call with an unknown handle keeps
        // the previous result. When several encoders fail, the first one is reported.
        lastExit = {};
        for (auto& e : stopping) {
            e->stop();
            if (e->failed() && !lastExit.failed) {
                lastExit.failed = true;
                lastExit.status = e->exitStatus();
                // Read after stop() has joined the thread that fills it. Trailing blanks and line
                // ends are dropped and the last line is kept: "reading\nno space\r\n" becomes "no
                // space".
                std::string text = e->errorOutput();
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
                    text.pop_back();
                const auto nl = text.find_last_of("\r\n");
                lastExit.message = nl == std::string::npos ? text : text.substr(nl + 1);
            }
        }
        return ok();
    }
    EncodeExit BASS_Encode_GetExit() override { return lastExit; }
    std::uint32_t BASS_Encode_IsActive(Handle h) override
    {
        std::lock_guard lk(m_);
        for (auto& [chh, c] : channels_) {
            for (auto& s : c->encoders) {
                // For a channel handle the answer is 1 as soon as one of its encoders still runs,
                // and 0 without an error when none does.
                if (chh == h || s.handle == h) {
                    if (s.enc->active()) {
                        ok();
                        return 1;
                    }
                }
            }
            if (chh == h) {
                ok();
                return 0;
            }
        }
        return fail(err::handle, 0u);
    }

    Handle BASS_WMA_EncodeOpenFile(std::uint32_t freq, std::uint32_t flags, std::uint32_t bitrate,
                                   const std::string& file) override
    {
        return openFileEncoder(newWmaEncoder(), freq, flags, bitrate, file);
    }
    // MP2 writers share the WMA writers' table and calls.
    Handle BASS_MP2_EncodeOpenFile(std::uint32_t freq, std::uint32_t flags, std::uint32_t bitrate,
                                   const std::string& file) override
    {
        return openFileEncoder(newMp2Encoder(), freq, flags, bitrate, file);
    }
    bool BASS_MP2_EncodeWrite(Handle h, const void* buffer, std::uint32_t length) override
    {
        return BASS_WMA_EncodeWrite(h, buffer, length);
    }
    bool BASS_MP2_EncodeClose(Handle h) override { return BASS_WMA_EncodeClose(h); }
    // Opens the file before taking the table lock, so a slow open does not hold up writers of
    // other files. A null encoder means the format is not available. Ownership passes to the table
    // only after a successful open.
    Handle openFileEncoder(std::unique_ptr<WmaEncoder> w, std::uint32_t freq, std::uint32_t flags,
                           std::uint32_t bitrate, const std::string& file)
    {
        if (!w)
            return fail(err::notAvailable, Handle(0));
        int e = w->open(file, int(freq), (flags & SampleMono) ? 1 : 2, flags & SampleFloat, int(bitrate));
        if (e != err::ok)
            return fail(e, Handle(0));
        Handle h = newHandle();
        std::lock_guard wl(wmaMutex_);
        wmas_[h] = std::move(w);
        ok();
        return h;
    }
    bool BASS_WMA_EncodeSetTag(Handle h, const std::string& tag, const std::string& value) override
    {
        std::lock_guard wl(wmaMutex_);
        auto it = wmas_.find(h);
        if (it == wmas_.end())
            return fail(err::handle, false);
        if (!it->second->setTag(tag, value))
            return fail(err::notAvailable, false);
        return ok();
    }
    bool BASS_WMA_EncodeWrite(Handle h, const void* buffer, std::uint32_t length) override
    {
        // Held through the write itself, so a close on another thread cannot destroy the encoder
        // in the middle of it.
        std::lock_guard wl(wmaMutex_);
        auto it = wmas_.find(h);
        if (it == wmas_.end())
            return fail(err::handle, false);
        // Lengths come from reads, which give at most 2^31 - 1 bytes: a larger
        // one is a failed read's -1 passed on.
        if ((!buffer && length) || length > 0x7FFFFFFFu)
            return fail(err::illegalParam, false);
        if (!it->second->write(buffer, length))
            return fail(err::create, false);
        return ok();
    }
    bool BASS_WMA_EncodeClose(Handle h) override
    {
        // The handle is gone from the table before close() runs, so nobody can write to a closing
        // encoder, and other files go on while this one is finished. It stays invalid even when
        // close() fails.
        std::unique_ptr<WmaEncoder> w;
        {
            std::lock_guard wl(wmaMutex_);
            auto it = wmas_.find(h);
            if (it == wmas_.end())
                return fail(err::handle, false);
            w = std::move(it->second);
            wmas_.erase(it);
        }
        if (!w->close())
            return fail(err::create, false);
        return ok();
    }

private:
    bool canCreate(std::uint32_t flags)
    {
        std::lock_guard lk(m_);
        // Decoding needs no output device, so conversion works without sound.
        if (!(flags & StreamDecode) && !device_)
            return fail(err::init, false);
        return true;
    }

    // Reads rate, channels and length before the decoder is moved into the channel. Only the three
    // flags the engine acts on are kept. The device is checked again because the lock was free
    // while the file was being opened.
    Handle addChannel(std::unique_ptr<Decoder> dec, std::uint32_t flags, const std::string& filename)
    {
        auto ch = std::make_shared<Channel>();
        ch->handle = newHandle();
        ch->flags = flags & (SampleFloat | StreamAutoFree | StreamDecode);
        ch->rate = dec->rate();
        ch->chans = dec->channels();
        ch->freq = std::uint32_t(ch->rate);
        ch->length = dec->lengthFrames();
        ch->filename = filename;
        ch->dec = std::move(dec);
        std::lock_guard lk(m_);
        if (!(flags & StreamDecode) && !device_)
            return fail(err::init, Handle(0));
        // Copied first, because `ch` is moved into the table on the next line.
        Handle h = ch->handle;
        channels_[h] = std::move(ch);
        ok();
        return h;
    }

    // The caller must hold the engine lock, and the pointer is good only while it stays held. On a
    // miss the handle error is already set, so callers just return their failure value.
    Channel* find(Handle h)
    {
        auto it = channels_.find(h);
        if (h == 0 || it == channels_.end()) {
            lastError = err::handle;
            return nullptr;
        }
        return it->second.get();
    }

    template <typename E>
    E* findFx(Handle fx)
    {
        // The caller must hold the engine lock. An effect that exists but has another type gives
        // illegalType, an unknown handle gives the handle error.
        for (auto& [h, ch] : channels_)
            for (auto& s : ch->fx)
                if (s.handle == fx) {
                    if (auto* e = dynamic_cast<E*>(s.effect.get()))
                        return e;
                    lastError = err::illegalType;
                    return nullptr;
                }
        lastError = err::handle;
        return nullptr;
    }

    bool readDisc(std::uint32_t drive, CdDisc& disc)
    {
        if (drive != 0)
            return fail(err::device, false);
        int e = err::ok;
        if (!readCdDisc(cfg_.cdImage, disc, e))
            return fail(e, false);
        return true;
    }

    // A channel with its decoder lock and the engine lock held, taken in
    // that order. `alive` turns false when the channel was freed while the
    // engine lock was let go (the handle error is then set).
    struct Work {
        // Declared before the locks so that it is destroyed after them: the `work` mutex lives
        // inside the channel, and this may be the last reference. The engine lock is also free by
        // then, so waiting for the channel's encoders does not block others.
        std::shared_ptr<Channel> ch;
        std::unique_lock<std::mutex> work, lk;
        bool alive = false;
        explicit operator bool() const { return alive; }
    };

    // The table lock is dropped before waiting for `work`, because whoever decodes with `work`
    // held needs the engine lock to finish. The channel may be freed during that wait, so it is
    // looked up once more at the end.
    Work lockWork(Handle h)
    {
        Work w;
        {
            std::lock_guard lk(m_);
            if (!find(h))
                return w;
            w.ch = channels_[h];
        }
        w.work = std::unique_lock(w.ch->work);
        w.lk = std::unique_lock(m_);
        w.alive = stillThere(h, w.ch);
        return w;
    }

    bool stillThere(Handle h, const std::shared_ptr<Channel>& ch)
    {
        // Called with the engine lock held, after a stretch without it. An object alone proves
        // nothing, as a reference keeps a freed channel alive; only the table tells.
        auto it = channels_.find(h);
        if (it != channels_.end() && it->second == ch)
            return true;
        lastError = err::handle;
        return false;
    }

    // Positions the decoder, with the engine lock let go meanwhile; the
    // history no longer follows on.
    bool seekTo(Work& w, std::uint64_t frame)
    {
        Channel& ch = *w.ch;
        bool sought = true;
        // A target at or past the end needs no decoder seek, since take() will find no frames left
        // there. Callers keep the target within `length`.
        if (frame < ch.length) {
            w.lk.unlock();
            sought = ch.dec->seek(frame);
            // Puts the decoder back at the place `pos` still names, so that a failed seek leaves
            // the two in step.
            if (!sought)
                ch.dec->seek(ch.pos);
            w.lk.lock();
            w.alive = stillThere(ch.handle, w.ch);
            if (!w.alive)
                return false;
        }
        if (sought) {
            ch.pos = frame;
            ch.historyStart = frame;
        }
        return sought;
    }

    // A played channel whose output cannot be (re)opened: stopped, as a
    // failed play leaves it.
    bool stopBroken(Channel& ch)
    {
        // Reached only through failures of restartOutput(). The position is kept, so a later play
        // tries again from there.
        ch.out.reset();
        ch.finishing = false;
        ch.state = State::Stopped;
        return fail(err::driver, false);
    }

    bool resume(Channel& ch)
    {
        // The caller holds the engine lock. A paused channel that lost its stream gets a new one
        // from the current position.
        if (!ch.out && !restartOutput(ch))
            return stopBroken(ch);
        ch.out->setPaused(false);
        ch.state = State::Playing;
        wake();
        return ok();
    }

    // A new output stream from the current position (play, seek, rate change).
    bool restartOutput(Channel& ch)
    {
        // Remembered so that a seek or rate change on a paused channel leaves it silent. Callers
        // move the decoder first: outBase and historyStart are taken from `pos`, and the new
        // stream counts from zero there.
        bool paused = ch.state == State::Paused;
        ch.out.reset();
        int outChans = (devFlags_ & DeviceMono) ? 1 : ch.chans;
        // Opened at the playback rate. The device's mono flag overrides the channel count, and
        // writeOut() has to make the same choice for the sample layout to match.
        ch.out = device_ ? device_->openStream(int(ch.freq), outChans) : nullptr;
        ch.outBase = ch.pos;
        ch.finishing = false;
        ch.historyStart = ch.pos;
        if (!ch.out)
            return false;
        if (paused)
            ch.out->setPaused(true);
        wake();
        return true;
    }

    std::uint64_t heardFrame(Channel& ch)
    {
        if (ch.decode())
            return ch.pos;
        if (ch.state == State::Ended)
            return ch.length;
        // With outBase 10000, 5000 frames heard and pos 20000 this gives 15000. The limit keeps
        // the result from passing what was actually decoded.
        if (ch.out && (ch.state == State::Playing || ch.state == State::Paused))
            return std::min(ch.outBase + ch.out->heard(), ch.pos);
        return ch.pos;
    }

    // Up to n frames from the decoder; needs only the channel's decoder lock.
    static std::size_t readDecoder(Channel& ch, float* out, std::size_t n)
    {
        // A decoder may return less than asked for without being at its end, so only a read of 0
        // frames ends the loop.
        std::size_t got = 0;
        while (got < n) {
            std::size_t r = ch.dec->read(out + got * ch.chans, n - got);
            if (r == 0)
                break;
            got += r;
        }
        return got;
    }

    // Frames read for a request of n, through the effects, into the history
    // (both locks held). A decoder that ran dry before the announced length
    // ends the stream there: a damaged file's or a lying header's length is
    // never padded out with silence.
    std::size_t commit(Channel& ch, float* out, std::size_t n, std::size_t got)
    {
        // Example: 1000 frames announced, 900 taken, 100 asked for and 40 read make the length
        // 940. Length queries and end checks then use the real end.
        if (got < n)
            ch.length = ch.pos + got;
        n = got;
        // Effects change the frames in place and come before the history and the encoders, so both
        // get the processed sound. Volume and pan are in neither.
        for (auto& s : ch.fx)
            s.effect->process(out, n);
        // Only played channels need the ring; it is allocated at their first commit. Frames go to
        // slot position % 65536, so a block from 65530 of 10 frames fills slots 65530 to 65535 and
        // then 0 to 3.
        if (!ch.decode()) {
            if (ch.history.empty())
                ch.history.assign(historyFrames * ch.chans, 0.0f);
            for (std::size_t i = 0; i < n; ++i) {
                std::size_t slot = std::size_t((ch.pos + i) % historyFrames);
                std::memcpy(&ch.history[slot * ch.chans], out + i * ch.chans, sizeof(float) * ch.chans);
            }
        }
        ch.pos += n;
        return n;
    }

    // Takes up to n frames, decoding with the engine lock let go.
    std::size_t take(Work& w, float* out, std::size_t n)
    {
        Channel& ch = *w.ch;
        // Cut to what is left, so a short read can only mean that the decoder ran dry early. The
        // inner min keeps the subtraction from wrapping.
        n = std::size_t(std::min<std::uint64_t>(n, ch.length - std::min(ch.pos, ch.length)));
        // `pos` and `length` cannot move while the engine lock is away, because changing them
        // needs `work` too, and this call holds it. Freeing the channel needs only the engine
        // lock, hence the check afterwards.
        w.lk.unlock();
        std::size_t got = readDecoder(ch, out, n);
        w.lk.lock();
        w.alive = stillThere(ch.handle, w.ch);
        if (!w.alive)
            return 0;
        return commit(ch, out, n, got);
    }

    // The n frames that end at the one being heard now; silence where none were sent.
    bool heardData(Channel& ch, float* out, std::size_t n)
    {
        if (ch.state != State::Playing && ch.state != State::Paused)
            return false;
        std::uint64_t end = heardFrame(ch);
        // The oldest frame the ring can still hold: nothing from before the last jump, and nothing
        // already overwritten because it lies more than 65536 frames behind `pos`.
        std::uint64_t lo = std::max<std::uint64_t>(ch.historyStart, ch.pos > historyFrames ? ch.pos - historyFrames : 0);
        const std::size_t chans = std::size_t(ch.chans);
        std::fill(out, out + n * chans, 0.0f);
        if (ch.history.empty())
            return true;
        // Frames end - n .. end - 1 that the ring holds: [first, last), copied
        // in runs up to the ring's wrap.
        const std::uint64_t first = std::max<std::uint64_t>(end > n ? end - n : 0, lo);
        const std::uint64_t last = std::min<std::uint64_t>(end, ch.pos);
        for (std::uint64_t f = first; f < last;) {
            const std::size_t at = std::size_t(f % historyFrames);
            const std::size_t run = std::size_t(std::min<std::uint64_t>(last - f, historyFrames - at));
            // Frame end - 1 always lands in the last place of the output. With n 1024 and end 600
            // the copy begins at 0 + 1024 - 600 = 424, leaving 424 frames of silence before the
            // 600 that were played.
            std::memcpy(out + std::size_t(f + n - end) * chans, &ch.history[at * chans], sizeof(float) * chans * run);
            f += run;
        }
        return true;
    }

    void feedEncoders(Channel& ch, const void* bytes, std::size_t size)
    {
        // Results are ignored on purpose: an encoder that has gone fails at once by itself and
        // must not stop playback or the other encoders.
        for (auto& s : ch.encoders)
            s.enc->write(bytes, size);
    }
    void feedEncodersFloat(Channel& ch, const float* frames, std::size_t n)
    {
        if (ch.encoders.empty() || n == 0)
            return;
        if (ch.isFloat()) {
            feedEncoders(ch, frames, n * ch.chans * sizeof(float));
            return;
        }
        // The header of a 16-bit channel announced integer samples, so the engine's floats are
        // converted first.
        std::vector<std::int16_t> pcm(n * ch.chans);
        toInt16(frames, pcm.data(), pcm.size());
        feedEncoders(ch, pcm.data(), pcm.size() * 2);
    }

    void outputLoop()
    {
        // A channel that is fed this round: its decoder lock is held from the
        // choice to the commit; a channel being sought is passed over.
        struct Job {
            // As in Work, the reference comes before the lock, so the mutex is released before the
            // channel can be destroyed.
            std::shared_ptr<Channel> ch;
            std::unique_lock<std::mutex> work;
            // `want` is the room in the stream, `n` that room cut to the frames left before the
            // end, `got` what the decoder delivered.
            std::size_t want = 0, n = 0, got = 0;
            std::vector<float> buf;
        };
        std::vector<float> mixed;
        std::vector<Job> jobs;
        std::vector<std::shared_ptr<Channel>> doomed;
        // Each round picks channels and tries their decoder locks with the engine lock held,
        // decodes without it, then commits and writes with it again. It is also free during the
        // sleep, which lets the other calls in.
        std::unique_lock lk(m_);
        while (!stopThread_) {
            // Something may be ready again within a few milliseconds: a
            // channel being sought, or a stream with more room than one round takes.
            bool soon = false;
            for (auto& [h, chp] : channels_) {
                Channel& ch = *chp;
                if (ch.state != State::Playing || !ch.out)
                    continue;
                if (ch.out->failed()) {
                    ch.out.reset();
                    ch.state = State::Stopped;
                    continue;
                }
                if (!ch.finishing) {
                    std::unique_lock work(ch.work, std::try_to_lock);
                    // At most a tenth of a second a round, so effects change live.
                    const std::size_t most = ch.freq / 10 + 1;
                    std::size_t want = std::min<std::size_t>(ch.out->writable(), most);
                    // Either the decoder is busy, or the stream could take more than this round
                    // gives it. Both need another look soon instead of a long sleep.
                    if (want > 0 && (!work || want == most))
                        soon = true;
                    if (work && want > 0) {
                        // Made even when no frames are left, so that n ends up below want and the
                        // stream is told to finish.
                        Job j{chp, std::move(work), want, 0, 0, {}};
                        j.n = std::size_t(std::min<std::uint64_t>(want, ch.length - std::min(ch.pos, ch.length)));
                        jobs.push_back(std::move(j));
                    }
                }
                if (ch.finishing && ch.out->done()) {
                    ch.out.reset();
                    ch.state = State::Ended;
                    if (ch.flags & StreamAutoFree)
                        doomed.push_back(chp);
                }
            }
            // Erased after the loop above, because erasing inside it would invalidate its
            // iterator. The references in `doomed` keep the channels alive until the lock is
            // released.
            for (auto& d : doomed)
                channels_.erase(d->handle);
            if (!jobs.empty()) {
                lk.unlock();
                // The decoder locks taken in the first pass are still held here, so no seek can
                // move a decoder during the read.
                for (auto& j : jobs) {
                    j.buf.resize(j.n * std::size_t(j.ch->chans));
                    j.got = readDecoder(*j.ch, j.buf.data(), j.n);
                }
                lk.lock();
            }
            for (auto& j : jobs) {
                Channel& ch = *j.ch;
                auto it = channels_.find(ch.handle);
                if (it == channels_.end() || it->second != j.ch || ch.state != State::Playing || !ch.out ||
                    ch.finishing)
                    continue;
                std::size_t n = commit(ch, j.buf.data(), j.n, j.got);
                feedEncodersFloat(ch, j.buf.data(), n);
                if (n > 0)
                    writeOut(ch, j.buf.data(), n, mixed);
                // Falling short of the free room happens only at the end of the channel. With 100
                // frames left and room for 4411, the 100 are written and finish() follows once;
                // `finishing` keeps later rounds from decoding again.
                if (n < j.want) {
                    ch.finishing = true;
                    ch.out->finish();
                }
            }
            if (device_)
                device_->tick();
            if (!jobs.empty() || !doomed.empty()) {
                // Freed channels' encoders wait for their programs: not under the lock.
                lk.unlock();
                // Must happen before the sleep: the jobs still hold their decoder locks, and a
                // seek or a data call would wait for as long as this thread sleeps.
                jobs.clear();
                doomed.clear();
                lk.lock();
            }
            // Clocked outputs run on the wall clock and are polled; a sound
            // server's streams say when they have room, played out or failed.
            const bool woken = device_ && device_->wakesFeeder() && !soon;
            const auto idle = std::chrono::milliseconds(woken ? 250 : 5);
            lk.unlock();
            {
                std::unique_lock wl(wakeMutex_);
                // The flag keeps a wake() that came before the wait began from being lost, and the
                // predicate filters out spurious wakeups.
                wakeCv_.wait_for(wl, idle, [this] { return wakeUp_; });
                wakeUp_ = false;
            }
            lk.lock();
        }
    }

    // Any thread, with or without the engine lock (never with the wake lock):
    // the output thread looks at its channels again.
    void wake()
    {
        {
            std::lock_guard wl(wakeMutex_);
            wakeUp_ = true;
        }
        wakeCv_.notify_one();
    }

    // Volume, pan and the device's channel count apply here only.
    void writeOut(Channel& ch, const float* frames, std::size_t n, std::vector<float>& mixed)
    {
        // Must agree with the channel count restartOutput() opened the stream with.
        bool mono = devFlags_ & DeviceMono;
        int outCh = mono ? 1 : ch.chans;
        mixed.resize(n * outCh);
        // Pan only lowers the opposite side. Volume 0.8 and pan +0.5 give 0.4 on the left and 0.8
        // on the right.
        float gl = ch.volume * (ch.pan > 0 ? 1 - ch.pan : 1), gr = ch.volume * (ch.pan < 0 ? 1 + ch.pan : 1);
        for (std::size_t i = 0; i < n; ++i) {
            const float* f = frames + i * ch.chans;
            if (mono) {
                float s = 0;
                for (int c = 0; c < ch.chans; ++c)
                    s += f[c];
                // Averaged and not summed, so a full-scale signal on every channel does not exceed
                // full scale. Pan has no meaning here, nor for layouts other than stereo below.
                mixed[i] = s / float(ch.chans) * ch.volume;
            } else if (ch.chans == 2) {
                mixed[i * 2] = f[0] * gl;
                mixed[i * 2 + 1] = f[1] * gr;
            } else {
                for (int c = 0; c < ch.chans; ++c)
                    mixed[i * ch.chans + c] = f[c] * ch.volume;
            }
        }
        ch.out->write(mixed.data(), n);
    }

    // Fixed at construction. It is read without a lock when CD images are opened.
    EngineConfig cfg_;
    // Guards the table, the channels' state and the device. It may be held while wakeMutex_ is
    // taken, never the other way round.
    std::mutex m_;
    // The output thread sleeps on its own lock, so that a sound server's
    // callbacks can wake it without the engine lock (which is held while
    // the server's lock is taken).
    std::mutex wakeMutex_;
    std::condition_variable wakeCv_;
    bool wakeUp_ = false;
    std::thread thread_;
    // Guarded by the engine lock; BASS_Init resets it so that the engine can be started again
    // after BASS_Free.
    bool stopThread_ = false;
    std::unique_ptr<OutputDevice> device_;
    std::uint32_t devRate_ = 44100, devFlags_ = 0;
    std::atomic<bool> floatDsp_{false};
    std::map<Handle, std::shared_ptr<Channel>> channels_;
    // Separate from the engine lock, so that encoding a block to a file does not hold up the
    // output thread. The two are never held together.
    std::mutex wmaMutex_;
    std::map<Handle, std::unique_ptr<WmaEncoder>> wmas_;
};

}  // namespace

// Opens no device and starts no thread; both wait for BASS_Init, so decoding channels can be used
// straight away.
std::unique_ptr<AudioEngine> createRealEngine(const EngineConfig& config)
{
    return std::make_unique<RealEngine>(config);
}

}  // namespace orv::audio
