/*
 * Simulates a BASS-style audio library in memory, with no device, decoder or disk behind it.
 * Creation calls look up a scripted file or disc track and copy it into a channel stored under a
 * new handle; later calls find that channel, check its flags and state, then change it. Played
 * channels progress through advance(), while decode channels progress as BASS_ChannelGetData reads
 * them, which also adds to the byte counts of their encoders. Effects, encoders and file writers
 * sit in tables of their own but draw handles from the same counter. Engine calls leave their
 * outcome in error_.
 */
#include "audio/scripted.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orv::audio {

namespace {
// Takes long long so that 32-bit unsigned flags print as positive numbers: 0x80000000 is logged as
// 2147483648.
std::string num(long long v) { return std::to_string(v); }
}  // namespace

// Returns false so that bool methods can return its result directly; methods that yield a handle
// or a count call it first, then return 0 or -1 themselves.
bool ScriptedAudioEngine::fail(int code)
{
    error_ = code;
    return false;
}

// Sets err::handle on a miss but leaves error_ alone on a hit, so callers store err::ok themselves
// once they succeed. The pointer goes into a std::map: adding channels keeps it valid, erasing
// this channel does not.
ScriptedAudioEngine::Channel* ScriptedAudioEngine::find(Handle h)
{
    auto it = channels_.find(h);
    if (it == channels_.end()) {
        error_ = err::handle;
        return nullptr;
    }
    return &it->second;
}

std::size_t ScriptedAudioEngine::frameBytes(const Channel& c) const
{
    // Positions are stored in frames and the engine interface speaks bytes, so this factor
    // converts between them: a stereo frame takes 4 bytes as 16-bit samples and 8 as floats.
    return std::size_t(c.file.chans) * ((c.flags & SampleFloat) ? 4 : 2);
}

std::vector<Handle> ScriptedAudioEngine::fxOf(Handle channel) const
{
    auto it = channels_.find(channel);
    return it == channels_.end() ? std::vector<Handle>{} : it->second.fx;
}

std::vector<std::string> ScriptedAudioEngine::encoderArgs(Handle encoder) const
{
    // Entries of encoders_ are marked inactive but not erased, so the arguments can still be read
    // after the encoder stops or its channel is freed. An unknown handle gives an empty list and
    // leaves error_ untouched.
    auto it = encoders_.find(encoder);
    return it == encoders_.end() ? std::vector<std::string>{} : it->second.argv;
}

std::size_t ScriptedAudioEngine::encoderBytes(Handle encoder) const
{
    auto it = encoders_.find(encoder);
    return it == encoders_.end() ? 0 : it->second.bytes;
}

std::size_t ScriptedAudioEngine::wmaBytes(Handle encoder) const
{
    auto it = wmas_.find(encoder);
    return it == wmas_.end() ? 0 : it->second.bytes;
}

std::vector<std::pair<std::string, std::string>> ScriptedAudioEngine::wmaTags(Handle encoder) const
{
    auto it = wmas_.find(encoder);
    return it == wmas_.end() ? std::vector<std::pair<std::string, std::string>>{} : it->second.tags;
}

void ScriptedAudioEngine::advance(int ms)
{
    // Handles are collected here and erased after the loop, because erasing the current map
    // element would invalidate the iterator that the range-for is about to advance.
    std::vector<Handle> freed;
    for (auto& [h, c] : channels_) {
        if (c.state != State::Playing)
            continue;
        // The fraction of a frame is carried over so that short steps don't lose time. At 44100
        // Hz, 5 ms is 220.5 frames: the first call moves 220 and keeps 0.5, the second moves 221,
        // and 10 ms add up to 441.
        double frames = c.carry + double(ms) * c.freq / 1000.0;
        auto whole = std::uint64_t(frames);
        c.carry = frames - double(whole);
        c.pos = std::min(c.file.frames, c.pos + whole);
        if (c.pos >= c.file.frames) {
            c.state = State::Ended;
            if (c.flags & StreamAutoFree)
                freed.push_back(h);
        }
    }
    for (Handle h : freed) {
        // The effects go with their channel, since afterwards nothing would list their handles and
        // the entries in fx_ would stay behind.
        for (Handle fx : channels_[h].fx)
            fx_.erase(fx);
        channels_.erase(h);
    }
}

bool ScriptedAudioEngine::BASS_Init(int device, std::uint32_t freq, std::uint32_t flags, void*, void*)
{
    log("BASS_Init(" + num(device) + "," + num(freq) + "," + num(flags) + ")");
    if (init_)
        return fail(err::already);
    // The scripted error applies to each attempt until setInitFails is given err::ok. It is tested
    // after init_, so a second call on a running engine reports err::already instead.
    if (initError_ != err::ok)
        return fail(initError_);
    init_ = true;
    error_ = err::ok;
    return true;
}

bool ScriptedAudioEngine::BASS_Free()
{
    log("BASS_Free");
    // Cleared before init_ is tested, because decode channels can be created without BASS_Init.
    // The call then still fails with err::init, but the channels are gone.
    channels_.clear();
    fx_.clear();
    // Encoders and writers are closed rather than erased, so a test can inspect their arguments,
    // tags and byte counts after shutdown.
    for (auto& [h, e] : encoders_)
        e.active = false;
    for (auto& [h, w] : wmas_)
        w.open = false;
    bool was = init_;
    init_ = false;
    if (!was)
        return fail(err::init);
    error_ = err::ok;
    return true;
}

bool ScriptedAudioEngine::BASS_SetConfig(std::uint32_t option, std::uint32_t value)
{
    log("BASS_SetConfig(" + num(option) + "," + num(value) + ")");
    if (option != ConfigFloatDsp)
        return fail(err::illegalType);
    floatDsp_ = value;
    error_ = err::ok;
    return true;
}

std::uint32_t ScriptedAudioEngine::BASS_GetConfig(std::uint32_t option)
{
    if (option != ConfigFloatDsp) {
        fail(err::illegalType);
        // The option value itself is unsigned, so all bits set marks the failure in place of -1.
        return 0xFFFFFFFFu;
    }
    error_ = err::ok;
    return floatDsp_;
}

std::uint32_t ScriptedAudioEngine::BASS_GetVersion()
{
    error_ = err::ok;
    return 0x01030000;
}

bool ScriptedAudioEngine::BASS_GetInfo(DeviceInfo& info)
{
    log("BASS_GetInfo");
    if (!init_)
        return fail(err::init);
    info.dsver = 9;
    info.freq = 44100;
    error_ = err::ok;
    return true;
}

// Shared last step of the three creation calls. It writes the log entry, so callers log for
// themselves only when they return early, and each call is recorded once. f must not be null; it
// is copied, so a local File will do.
Handle ScriptedAudioEngine::create(const std::string& what, const File* f, std::uint32_t flags,
                                   const std::string& name)
{
    log(what + "(" + name + "," + num(flags) + ")");
    // Decode channels need no output device, so they are the one kind that can be created before
    // BASS_Init.
    if (!(flags & StreamDecode) && !init_) {
        fail(err::init);
        return 0;
    }
    Channel c;
    c.file = *f;
    c.name = name;
    // Other flag bits appear in the log entry but are dropped here, so BASS_ChannelGetInfo won't
    // report them.
    c.flags = flags & (SampleFloat | StreamAutoFree | StreamDecode);
    c.freq = std::uint32_t(f->rate);
    Handle h = ++next_;
    channels_[h] = c;
    error_ = err::ok;
    return h;
}

Handle ScriptedAudioEngine::BASS_StreamCreateFile(bool mem, const std::string& file, std::uint64_t offset,
                                                  std::uint64_t length, std::uint32_t flags)
{
    if (mem || offset || length) {
        log("BASS_StreamCreateFile(" + file + "," + num(flags) + ")");
        fail(err::illegalParam);
        return 0;
    }
    // A scripted error is checked before the file table, so it takes effect whether or not addFile
    // was called for the path.
    if (auto e = fileErrors_.find(file); e != fileErrors_.end()) {
        log("BASS_StreamCreateFile(" + file + "," + num(flags) + ")");
        fail(e->second);
        return 0;
    }
    auto it = files_.find(file);
    if (it == files_.end()) {
        log("BASS_StreamCreateFile(" + file + "," + num(flags) + ")");
        fail(err::fileOpen);
        return 0;
    }
    return create("BASS_StreamCreateFile", &it->second, flags, file);
}

Handle ScriptedAudioEngine::BASS_WMA_StreamCreateFile(bool mem, const std::string& file, std::uint64_t offset,
                                                      std::uint64_t length, std::uint32_t flags)
{
    auto it = files_.find(file);
    if (mem || offset || length || it == files_.end() || fileErrors_.count(file)) {
        log("BASS_WMA_StreamCreateFile(" + file + "," + num(flags) + ")");
        // The scripted error comes first here, ahead of bad parameters, then the unknown file.
        // BASS_StreamCreateFile tests its parameters first, so the two can report different codes
        // for the same arguments.
        fail(fileErrors_.count(file) ? fileErrors_[file] : it == files_.end() ? err::fileOpen : err::illegalParam);
        return 0;
    }
    return create("BASS_WMA_StreamCreateFile", &it->second, flags, file);
}

Handle ScriptedAudioEngine::BASS_CD_StreamCreate(std::uint32_t drive, std::uint32_t track, std::uint32_t flags)
{
    std::string name = "cd" + num(drive) + ":" + num(track);
    if (drive != 0 || !hasDrive_ || !discReady_ || track >= disc_.size() || !disc_[track].audio) {
        log("BASS_CD_StreamCreate(" + name + "," + num(flags) + ")");
        // The tests run from drive to disc to track, so the code names the first obstacle. Tracks
        // count from 0: on a two-track disc, track 2 gives err::cdTrack.
        fail(drive != 0 || !hasDrive_ ? err::device
             : !discReady_           ? err::noCd
             : track >= disc_.size() ? err::cdTrack
                                     : err::notAudio);
        return 0;
    }
    File f;
    // A sector of 2352 bytes holds 588 frames of 4 bytes, so 75 sectors make 44100 frames, one
    // second at the default File rate.
    f.frames = std::uint64_t(disc_[track].sectors) * 588;
    f.ctype = CTypeCd;
    return create("BASS_CD_StreamCreate", &f, flags, name);
}

std::int64_t ScriptedAudioEngine::BASS_StreamGetLength(Handle h)
{
    Channel* c = find(h);
    if (!c)
        return -1;
    error_ = err::ok;
    // The byte length depends on how the channel was opened: 44100 stereo frames give 176400 bytes
    // as 16-bit samples and 352800 with SampleFloat.
    return std::int64_t(c->file.frames * frameBytes(*c));
}

std::int64_t ScriptedAudioEngine::BASS_ChannelGetPosition(Handle h)
{
    Channel* c = find(h);
    if (!c)
        return -1;
    error_ = err::ok;
    return std::int64_t(c->pos * frameBytes(*c));
}

bool ScriptedAudioEngine::BASS_ChannelSetPosition(Handle h, std::uint64_t pos)
{
    log("BASS_ChannelSetPosition(" + num(h) + "," + num(std::int64_t(pos)) + ")");
    Channel* c = find(h);
    if (!c)
        return false;
    // Rounds down to a whole frame: byte 10 with 4-byte frames lands on frame 2. A position
    // exactly at the end is accepted.
    std::uint64_t f = pos / frameBytes(*c);
    if (f > c->file.frames)
        return fail(err::position);
    c->pos = f;
    // Leaving Ended matters for the next BASS_StreamPlay, which would otherwise rewind to 0 and
    // discard this seek.
    if (c->state == State::Ended)
        c->state = State::Stopped;
    // Seeking a playing channel to its end must finish it at once. A step of 0 ms lets advance()
    // do so, and for an auto-free stream that erases the channel, so c must not be used after this
    // line.
    if (f == c->file.frames && c->state == State::Playing)
        advance(0);
    error_ = err::ok;
    return true;
}

double ScriptedAudioEngine::BASS_ChannelBytes2Seconds(Handle h, std::int64_t pos)
{
    Channel* c = find(h);
    if (!c)
        return -1;
    if (pos < 0) {
        fail(err::illegalParam);
        return -1;
    }
    error_ = err::ok;
    // Uses the file's own rate, not the playback rate set by BASS_ChannelSetAttributes, so a speed
    // change doesn't alter a position's time. With 4-byte frames at 44100 Hz, 88200 bytes are 0.5
    // seconds.
    return double(pos) / double(frameBytes(*c)) / c->file.rate;
}

std::int64_t ScriptedAudioEngine::BASS_ChannelSeconds2Bytes(Handle h, double seconds)
{
    Channel* c = find(h);
    if (!c)
        return -1;
    // Written as a negated comparison so that NaN is refused along with negative values.
    if (!(seconds >= 0)) {
        fail(err::illegalParam);
        return -1;
    }
    error_ = err::ok;
    // Floors to whole frames before scaling, so the result is always frame-aligned: 0.0001 s at
    // 44100 Hz is 4.41 frames, which gives 4 frames or 16 bytes in 16-bit stereo.
    return std::int64_t(std::floor(seconds * c->file.rate)) * std::int64_t(frameBytes(*c));
}

bool ScriptedAudioEngine::BASS_StreamPlay(Handle h, bool flush, std::uint32_t)
{
    log("BASS_StreamPlay(" + num(h) + ")");
    Channel* c = find(h);
    if (!c)
        return false;
    if (c->flags & StreamDecode)
        return fail(err::decodeChannel);
    if (!init_)
        return fail(err::init);
    // Without flush, playback goes on from the current position, as after a stop or a seek. The
    // position test covers a channel that was moved to its end while not playing.
    if (flush || c->state == State::Ended || c->pos >= c->file.frames)
        c->pos = 0;
    c->state = State::Playing;
    error_ = err::ok;
    return true;
}

bool ScriptedAudioEngine::BASS_ChannelPause(Handle h)
{
    log("BASS_ChannelPause(" + num(h) + ")");
    Channel* c = find(h);
    if (!c)
        return false;
    if (c->flags & StreamDecode)
        return fail(err::decodeChannel);
    if (c->state != State::Playing)
        return fail(err::notPlaying);
    c->state = State::Paused;
    error_ = err::ok;
    return true;
}

bool ScriptedAudioEngine::BASS_ChannelResume(Handle h)
{
    log("BASS_ChannelResume(" + num(h) + ")");
    Channel* c = find(h);
    if (!c)
        return false;
    if (c->state != State::Paused)
        return fail(err::notPaused);
    c->state = State::Playing;
    error_ = err::ok;
    return true;
}

bool ScriptedAudioEngine::BASS_ChannelStop(Handle h)
{
    log("BASS_ChannelStop(" + num(h) + ")");
    Channel* c = find(h);
    if (!c)
        return false;
    // The position is kept, and an Ended channel stays Ended so that the next play starts from the
    // beginning.
    if (c->state == State::Playing || c->state == State::Paused)
        c->state = State::Stopped;
    error_ = err::ok;
    return true;
}

bool ScriptedAudioEngine::BASS_StreamFree(Handle h)
{
    log("BASS_StreamFree(" + num(h) + ")");
    Channel* c = find(h);
    if (!c)
        return false;
    for (Handle fx : c->fx)
        fx_.erase(fx);
    // The encoder records outlive the channel; only their active mark is cleared, which keeps
    // encoderArgs and encoderBytes working.
    for (auto& [eh, e] : encoders_)
        if (e.channel == h)
            e.active = false;
    channels_.erase(h);
    error_ = err::ok;
    return true;
}

std::uint32_t ScriptedAudioEngine::BASS_ChannelIsActive(Handle h)
{
    Channel* c = find(h);
    if (!c)
        return ActiveStopped;
    error_ = err::ok;
    // BASS_StreamPlay refuses decode channels, so their state never leaves Stopped; whether data
    // remains is what tells if they are active.
    if (c->flags & StreamDecode)
        return c->pos < c->file.frames ? ActivePlaying : ActiveStopped;
    return c->state == State::Playing ? ActivePlaying : c->state == State::Paused ? ActivePaused : ActiveStopped;
}

bool ScriptedAudioEngine::BASS_ChannelSetAttributes(Handle h, int freq, int volume, int pan)
{
    log("BASS_ChannelSetAttributes(" + num(h) + "," + num(freq) + "," + num(volume) + "," + num(pan) + ")");
    Channel* c = find(h);
    if (!c)
        return false;
    // The values -1 for freq and volume and -101 for pan mean no change, pan needing its own
    // marker because -1 is a real setting. All three are checked before anything is stored, so a
    // refused call changes nothing.
    if ((freq != 0 && freq != -1 && (freq < 100 || freq > 384000)) || (volume != -1 && (volume < 0 || volume > 100)) ||
        (pan != -101 && (pan < -100 || pan > 100)))
        return fail(err::illegalParam);
    if (freq > 0)
        c->freq = std::uint32_t(freq);
    if (volume != -1)
        c->volume = std::uint32_t(volume);
    if (pan != -101)
        c->pan = pan;
    error_ = err::ok;
    return true;
}

bool ScriptedAudioEngine::BASS_ChannelGetAttributes(Handle h, std::uint32_t* freq, std::uint32_t* volume, int* pan)
{
    Channel* c = find(h);
    if (!c)
        return false;
    if (freq)
        *freq = c->freq;
    if (volume)
        *volume = c->volume;
    if (pan)
        *pan = c->pan;
    error_ = err::ok;
    return true;
}

bool ScriptedAudioEngine::BASS_ChannelGetInfo(Handle h, ChannelInfo& info)
{
    Channel* c = find(h);
    if (!c)
        return false;
    // This is the rate of the source; the current playback rate comes from
    // BASS_ChannelGetAttributes.
    info.freq = std::uint32_t(c->file.rate);
    info.chans = std::uint32_t(c->file.chans);
    info.flags = c->flags;
    info.ctype = c->file.ctype;
    info.origres = 16;
    info.filename = c->name;
    error_ = err::ok;
    return true;
}

// Serves both FFT requests and sample reads. A decode channel is consumed by either; a played
// channel must be playing or paused and keeps its position, as advance() is what moves it.
std::int32_t ScriptedAudioEngine::BASS_ChannelGetData(Handle h, void* buffer, std::uint32_t length)
{
    Channel* c = find(h);
    if (!c)
        return -1;
    if (!buffer) {
        fail(err::illegalParam);
        return -1;
    }
    const bool decode = c->flags & StreamDecode;
    // The top bit selects FFT data, and then length is a code rather than a byte count, so the
    // buffer must have room for all n floats.
    if (length & 0x80000000u) {
        // The low two bits pick the size: 0 gives 256 values, 1 gives 512, 2 gives 1024 and 3
        // gives 2048.
        std::size_t n = (std::size_t(512) << (length & 3)) / 2;
        if (decode) {
            if (c->pos >= c->file.frames) {
                fail(err::ended);
                return -1;
            }
            // An FFT of n values uses up 2n frames, so code 0 moves a decode channel by 512, or to
            // its end if fewer remain. These reads add nothing to encoder byte counts.
            c->pos = std::min(c->file.frames, c->pos + n * 2);
        } else if (c->state != State::Playing && c->state != State::Paused) {
            fail(err::notAvailable);
            return -1;
        }
        auto* out = static_cast<float*>(buffer);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = i < fft_.size() ? fft_[i] : 0.0f;
        error_ = err::ok;
        return std::int32_t(n * sizeof(float));
    }
    std::size_t fb = frameBytes(*c);
    // The top four bits are masked off before the size is used, and a trailing partial frame is
    // ignored: 10 bytes with 4-byte frames yield 2 frames.
    std::size_t frames = (length & 0x0FFFFFFFu) / fb;
    if (decode) {
        if (c->pos >= c->file.frames) {
            fail(err::ended);
            return -1;
        }
        // The last read may be shorter than asked; the one after it fails with err::ended instead
        // of returning 0.
        frames = std::size_t(std::min<std::uint64_t>(frames, c->file.frames - c->pos));
        c->pos += frames;
    } else if (c->state != State::Playing && c->state != State::Paused) {
        fail(err::notAvailable);
        return -1;
    }
    std::size_t samples = frames * std::size_t(c->file.chans);
    if (c->flags & SampleFloat) {
        auto* out = static_cast<float*>(buffer);
        // Scales the 16-bit sample to the float range, so a File::sample of 16384 reads as 0.5.
        std::fill(out, out + samples, float(c->file.sample) / 32768.0f);
    } else {
        auto* out = static_cast<std::int16_t*>(buffer);
        std::fill(out, out + samples, c->file.sample);
    }
    // Encoders count just what a decode channel hands out, so reading is what drives an encode.
    // Several encoders on one channel each get the full amount.
    if (decode)
        for (auto& [eh, e] : encoders_)
            if (e.channel == h && e.active)
                e.bytes += frames * fb;
    error_ = err::ok;
    return std::int32_t(frames * fb);
}

Handle ScriptedAudioEngine::BASS_ChannelSetFX(Handle h, std::uint32_t type)
{
    log("BASS_ChannelSetFX(" + num(h) + "," + num(type) + ")");
    Channel* c = find(h);
    if (!c)
        return 0;
    if (type != FxParamEq && type != FxReverb) {
        fail(err::illegalType);
        return 0;
    }
    Handle fx = ++next_;
    // The effect is recorded twice, its parameters in fx_ and its handle in the channel's list;
    // removing or freeing must update both.
    fx_[fx] = Fx{type, {}, {}};
    c->fx.push_back(fx);
    error_ = err::ok;
    return fx;
}

bool ScriptedAudioEngine::BASS_ChannelRemoveFX(Handle h, Handle fx)
{
    log("BASS_ChannelRemoveFX(" + num(h) + "," + num(fx) + ")");
    Channel* c = find(h);
    if (!c)
        return false;
    // Searches this channel's own list, so an effect belonging to another channel is refused and
    // left in place.
    auto it = std::find(c->fx.begin(), c->fx.end(), fx);
    if (it == c->fx.end())
        return fail(err::handle);
    c->fx.erase(it);
    fx_.erase(fx);
    error_ = err::ok;
    return true;
}

bool ScriptedAudioEngine::BASS_FXGetParameters(Handle fx, ParamEqParams& p)
{
    auto it = fx_.find(fx);
    if (it == fx_.end())
        return fail(err::handle);
    // Each overload serves one effect type. On a mismatch p is left as the caller had it.
    if (it->second.type != FxParamEq)
        return fail(err::illegalType);
    p = it->second.eq;
    error_ = err::ok;
    return true;
}

bool ScriptedAudioEngine::BASS_FXGetParameters(Handle fx, ReverbParams& p)
{
    auto it = fx_.find(fx);
    if (it == fx_.end())
        return fail(err::handle);
    if (it->second.type != FxReverb)
        return fail(err::illegalType);
    p = it->second.reverb;
    error_ = err::ok;
    return true;
}

// Parameters are kept as given, so tests see exactly what a window passed.
bool ScriptedAudioEngine::BASS_FXSetParameters(Handle fx, const ParamEqParams& p)
{
    auto it = fx_.find(fx);
    if (it == fx_.end())
        return fail(err::handle);
    if (it->second.type != FxParamEq)
        return fail(err::illegalType);
    it->second.eq = p;
    error_ = err::ok;
    return true;
}

bool ScriptedAudioEngine::BASS_FXSetParameters(Handle fx, const ReverbParams& p)
{
    auto it = fx_.find(fx);
    if (it == fx_.end())
        return fail(err::handle);
    if (it->second.type != FxReverb)
        return fail(err::illegalType);
    it->second.reverb = p;
    error_ = err::ok;
    return true;
}

// Also the common check for the track queries below, which rely on it to set the error for a wrong
// drive or an absent disc.
bool ScriptedAudioEngine::BASS_CD_IsReady(std::uint32_t drive)
{
    if (drive != 0 || !hasDrive_)
        return fail(err::device);
    if (!discReady_)
        return fail(err::noCd);
    error_ = err::ok;
    return true;
}

std::int32_t ScriptedAudioEngine::BASS_CD_GetTracks(std::uint32_t drive)
{
    if (!BASS_CD_IsReady(drive))
        return -1;
    return std::int32_t(disc_.size());
}

std::int32_t ScriptedAudioEngine::BASS_CD_GetTrackLength(std::uint32_t drive, std::uint32_t track)
{
    if (!BASS_CD_IsReady(drive))
        return -1;
    if (track >= disc_.size()) {
        fail(err::cdTrack);
        return -1;
    }
    if (!disc_[track].audio) {
        fail(err::notAudio);
        return -1;
    }
    return std::int32_t(disc_[track].sectors * 2352);
}

Handle ScriptedAudioEngine::BASS_Encode_Start(Handle h, const std::string& cmdline, std::uint32_t flags)
{
    log("BASS_Encode_Start(" + num(h) + "," + cmdline + ")");
    // Only this form is logged; BASS_Encode_StartArgs adds no entry, so its arguments are seen
    // through encoderArgs.
    return BASS_Encode_StartArgs(h, splitCommandLine(cmdline), flags);
}

Handle ScriptedAudioEngine::BASS_Encode_StartArgs(Handle h, const std::vector<std::string>& argv, std::uint32_t)
{
    Channel* c = find(h);
    if (!c)
        return 0;
    // The program name must match a setMissingPrograms entry exactly, path included. An empty
    // command line fails in the same way.
    if (argv.empty() || std::find(missing_.begin(), missing_.end(), argv[0]) != missing_.end()) {
        fail(err::fileOpen);
        return 0;
    }
    Handle e = ++next_;
    // The byte count starts at 44 for the header, so an encoder that has received no data already
    // reports 44.
    encoders_[e] = Encoder{h, argv, 44, true};
    error_ = err::ok;
    return e;
}

bool ScriptedAudioEngine::BASS_Encode_Stop(Handle h)
{
    log("BASS_Encode_Stop(" + num(h) + ")");
    bool any = false;
    for (auto& [eh, e] : encoders_) {
        // The handle may name one encoder or a channel, in which case all its encoders stop.
        // Handles come from one counter, so a number can't mean both.
        if ((eh == h || e.channel == h) && e.active) {
            e.active = false;
            any = true;
        }
    }
    // A live channel without active encoders still succeeds, but stopping an encoder a second time
    // by its own handle fails.
    if (!any && !channels_.count(h))
        return fail(err::handle);
    error_ = err::ok;
    return true;
}

std::uint32_t ScriptedAudioEngine::BASS_Encode_IsActive(Handle h)
{
    for (auto& [eh, e] : encoders_)
        if ((eh == h || e.channel == h) && e.active) {
            error_ = err::ok;
            return 1;
        }
    // Zero is returned both for a stopped encoder and for an unknown handle; the error code tells
    // them apart.
    error_ = encoders_.count(h) || channels_.count(h) ? err::ok : err::handle;
    return 0;
}

Handle ScriptedAudioEngine::BASS_WMA_EncodeOpenFile(std::uint32_t freq, std::uint32_t flags, std::uint32_t bitrate,
                                                    const std::string& file)
{
    return openWriter("BASS_WMA_EncodeOpenFile", freq, flags, bitrate, file);
}

Handle ScriptedAudioEngine::BASS_MP2_EncodeOpenFile(std::uint32_t freq, std::uint32_t flags, std::uint32_t bitrate,
                                                    const std::string& file)
{
    return openWriter("BASS_MP2_EncodeOpenFile", freq, flags, bitrate, file);
}

// Both writer formats end up here and share wmas_, which is why the BASS_WMA_ write and close
// calls work for either. The settings are kept only in the log entry.
Handle ScriptedAudioEngine::openWriter(const char* call, std::uint32_t freq, std::uint32_t flags,
                                       std::uint32_t bitrate, const std::string& file)
{
    log(std::string(call) + "(" + num(freq) + "," + num(flags) + "," + num(bitrate) + "," + file + ")");
    if (file.empty()) {
        fail(err::create);
        return 0;
    }
    Handle h = ++next_;
    wmas_[h] = Wma{};
    error_ = err::ok;
    return h;
}

bool ScriptedAudioEngine::BASS_WMA_EncodeSetTag(Handle h, const std::string& tag, const std::string& value)
{
    auto it = wmas_.find(h);
    if (it == wmas_.end() || !it->second.open)
        return fail(err::handle);
    // Tags are appended in call order, and setting the same tag twice keeps both entries.
    it->second.tags.emplace_back(tag, value);
    error_ = err::ok;
    return true;
}

bool ScriptedAudioEngine::BASS_WMA_EncodeWrite(Handle h, const void*, std::uint32_t length)
{
    auto it = wmas_.find(h);
    if (it == wmas_.end() || !it->second.open)
        return fail(err::handle);
    // Refuses sizes that would be negative as signed 32-bit values, such as a -1 from
    // BASS_ChannelGetData passed straight on. The buffer itself is never read.
    if (length > 0x7FFFFFFFu)
        return fail(err::illegalParam);
    it->second.bytes += length;
    error_ = err::ok;
    return true;
}

bool ScriptedAudioEngine::BASS_WMA_EncodeClose(Handle h)
{
    log("BASS_WMA_EncodeClose(" + num(h) + ")");
    auto it = wmas_.find(h);
    if (it == wmas_.end() || !it->second.open)
        return fail(err::handle);
    // The entry stays for wmaBytes and wmaTags, while further writes, tags or a second close fail
    // with err::handle.
    it->second.open = false;
    error_ = err::ok;
    return true;
}

}  // namespace orv::audio
