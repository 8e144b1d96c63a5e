/*
 * Plays short sound files by decoding them whole into memory and feeding them to a PulseAudio
 * stream. playShort reads the file on the calling thread, then starts a stream if the connection
 * is ready or parks the data in `pending` until onState hears that it is. From there the loop's
 * thread drives everything: writable copies samples as the server asks for them, and drained drops
 * the stream after the last one. `pending`, `current`, `offset` and `stream` are shared by both
 * threads and change only under the connection's lock.
 */
#include "sound/sound.h"

#include "sound/pulse_connection.h"

#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

#include <chrono>
#include <optional>

namespace orv::sound {

bool readWav(const QString& path, WavData& out, int maxSeconds)
{
    out = WavData{};
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f)
        return false;
    bool ok = info.samplerate > 0 && info.samplerate <= static_cast<int>(PA_RATE_MAX)
              && info.channels > 0 && info.channels <= static_cast<int>(PA_CHANNELS_MAX) && info.frames > 0;
    if (ok) {
        // Caps memory use for long files, with a limit below 1 treated as one second. At 44100 Hz
        // in stereo, one second is 44100 frames, or 44100 * 2 * 2 = 176400 bytes.
        const sf_count_t limit = static_cast<sf_count_t>(info.samplerate) * std::max(maxSeconds, 1);
        const sf_count_t frames = std::min(info.frames, limit);
        out.sampleRate = info.samplerate;
        out.channels = info.channels;
        out.samples.resize(static_cast<qsizetype>(frames) * info.channels * 2);
        const sf_count_t got = sf_readf_short(f, reinterpret_cast<short*>(out.samples.data()), frames);
        ok = got > 0;
        // The file may hold fewer frames than its header claims, so the buffer shrinks to what was
        // read; a negative count becomes 0.
        out.samples.resize(static_cast<qsizetype>(std::max<sf_count_t>(got, 0)) * info.channels * 2);
    }
    sf_close(f);
    if (!ok)
        out = WavData{};
    return ok;
}

// ---- PulseAudio ----------------------------------------------------------

struct PulseSoundBackend::Impl {
    using Clock = std::chrono::steady_clock;

    PulseConnection conn{QByteArrayLiteral("Orvane short sounds")};
    std::optional<WavData> pending;       // waiting for the connection
    Clock::time_point pendingSince;
    WavData current;                      // what the stream plays
    qsizetype offset = 0;
    pa_stream* stream = nullptr;
    QByteArray sink;                      // empty: the server's default

    Impl()
    {
        conn.setStateHandler([this](PulseConnection::State s) { onState(s); });
    }

    ~Impl()
    {
        // The guard ends with this body, before `conn` is destroyed, so the loop can be stopped
        // without the lock held.
        PulseLock guard(conn);
        pending.reset();
        dropStream();
    }

    void onState(PulseConnection::State s)
    {
        if (s != PulseConnection::State::Ready) {
            pending.reset();
            return;
        }
        // A sound that waited too long is dropped rather than played late: ready after 400 ms it
        // plays, after 1500 ms it does not.
        if (pending && Clock::now() - pendingSince < std::chrono::seconds(1))
            startStream(std::move(*pending));
        pending.reset();
    }

    void dropStream()
    {
        if (!stream)
            return;
        // With the callbacks gone, the disconnect cannot lead back into streamState while the
        // stream is being released.
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
        current = WavData{};
        offset = 0;
    }

    void startStream(WavData data)
    {
        dropStream();
        pa_sample_spec sampleFormat{};
        sampleFormat.format = PA_SAMPLE_S16NE;
        sampleFormat.rate = static_cast<uint32_t>(data.sampleRate);
        sampleFormat.channels = static_cast<uint8_t>(data.channels);
        if (!pa_sample_spec_valid(&sampleFormat) || !conn.context())
            return;
        pa_channel_map map;
        // Extends the default layout with auxiliary channels, so channel counts without a standard
        // layout still get a valid map.
        pa_channel_map_init_extend(&map, sampleFormat.channels, PA_CHANNEL_MAP_DEFAULT);
        stream = pa_stream_new(conn.context(), "short sound", &sampleFormat, &map);
        if (!stream)
            return;
        current = std::move(data);
        offset = 0;
        pa_stream_set_state_callback(stream, &Impl::streamState, this);
        pa_stream_set_write_callback(stream, &Impl::writable, this);
        // The sink is read only here, so a change made by setSink applies from the next stream on.
        if (pa_stream_connect_playback(stream, sink.isEmpty() ? nullptr : sink.constData(), nullptr,
                                       PA_STREAM_NOFLAGS, nullptr, nullptr) < 0)
            dropStream();
    }

    static void streamState(pa_stream* s, void* self)
    {
        auto* me = static_cast<Impl*>(self);
        const pa_stream_state_t st = pa_stream_get_state(s);
        if ((st == PA_STREAM_FAILED || st == PA_STREAM_TERMINATED) && s == me->stream)
            me->dropStream();
    }

    static void writable(pa_stream* s, size_t nbytes, void* self)
    {
        auto* me = static_cast<Impl*>(self);
        if (s != me->stream)
            return;
        // Writes no more than was asked for and no more than is left. With 10000 bytes and
        // requests of 4096, the offset goes to 4096, 8192 and then 10000, which starts the drain.
        const qsizetype left = me->current.samples.size() - me->offset;
        const qsizetype n = std::min<qsizetype>(left, static_cast<qsizetype>(nbytes));
        if (n > 0) {
            pa_stream_write(s, me->current.samples.constData() + me->offset, static_cast<size_t>(n),
                            nullptr, 0, PA_SEEK_RELATIVE);
            me->offset += n;
        }
        if (me->offset >= me->current.samples.size()) {
            // Removed so that further requests cannot start a second drain while the buffered end
            // is still playing.
            pa_stream_set_write_callback(s, nullptr, nullptr);
            // Unreferencing gives up only this handle; the drain goes on and calls drained when it
            // finishes.
            if (pa_operation* op = pa_stream_drain(s, &Impl::drained, me))
                pa_operation_unref(op);
            else
                me->dropStream();
        }
    }

    static void drained(pa_stream* s, int, void* self)
    {
        auto* me = static_cast<Impl*>(self);
        if (s == me->stream)
            me->dropStream();
    }
};

PulseSoundBackend::PulseSoundBackend()
    : d(std::make_unique<Impl>())
{
}

PulseSoundBackend::~PulseSoundBackend() = default;

bool PulseSoundBackend::playShort(const QString& path)
{
    // Comes before any check, so an empty or unreadable path still silences the previous sound.
    stop();
    WavData data;
    if (path.isEmpty() || !readWav(path, data))
        return false;
    if (!d->conn.start())
        return false;
    PulseLock guard(d->conn);
    // The state is read again under the lock because the loop's thread may have connected or
    // failed since start() returned.
    switch (d->conn.state()) {
    case PulseConnection::State::Ready:
        d->startStream(std::move(data));
        return true;
    case PulseConnection::State::Connecting:
        d->pending = std::move(data);
        d->pendingSince = Impl::Clock::now();
        return true;
    default:
        return false; // no server: silent
    }
}

void PulseSoundBackend::stop()
{
    // Without a main loop start() has not succeeded yet, so nothing can be waiting or playing.
    if (!d->conn.mainloop())
        return;
    PulseLock guard(d->conn);
    d->pending.reset();
    d->dropStream();
}

void PulseSoundBackend::setSink(const QByteArray& sinkName)
{
    PulseLock guard(d->conn);
    d->sink = sinkName;
}

bool PulseSoundBackend::busy() const
{
    if (!d->conn.mainloop())
        return false;
    PulseLock guard(d->conn);
    // A sound still waiting for the connection counts as busy, as does one whose buffered end is
    // draining.
    return d->stream != nullptr || d->pending.has_value();
}

// ---- recording -----------------------------------------------------------

bool RecordingSoundBackend::playShort(const QString& path)
{
    // An empty path counts as a stop and returns false whatever `answer` says.
    if (path.isEmpty()) {
        ++stops;
        return false;
    }
    played << path;
    return answer;
}

// ---- process-wide --------------------------------------------------------

namespace {

SoundBackend*& installed()
{
    static SoundBackend* b = nullptr;
    return b;
}

} // namespace

SoundBackend& backend()
{
    if (SoundBackend* b = installed())
        return *b;
    static PulseSoundBackend real;
    return real;
}

void setBackend(SoundBackend* b) { installed() = b; }

ScopedBackend::ScopedBackend(SoundBackend* b)
    : previous_(installed())
{
    installed() = b;
}

ScopedBackend::~ScopedBackend() { installed() = previous_; }

bool playShortSound(const QString& path) { return backend().playShort(path); }
void stopShortSound() { backend().stop(); }

} // namespace orv::sound
