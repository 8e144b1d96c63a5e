/*
 * Declares an AudioEngine whose behaviour a test sets up, drives and then inspects. The scripting
 * setters fill plain tables that the engine calls consult when they run, so files, disc and errors
 * must be in place before the code under test asks for them. The overrides turn those tables into
 * channels, effects, encoders and writers, each held in a map by handle. The inspection methods
 * read these maps and the call log without changing the error code.
 */
#pragma once
// A stand-in engine for window tests: files, a disc and FFT data are
// described by the test, time moves only when the test says so, and every
// call is recorded. Handles, errors and channel states follow the real
// engine's rules (never reused, bad-handle code on stale handles, decode
// channels inactive after their last byte, auto-free at the end).

#include "audio/audio.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orv::audio {

// Keeps all its state in ordinary members without locking, so calls must come from one thread at a
// time.
class ScriptedAudioEngine final : public AudioEngine {
public:
    // Describes a stream by its properties alone; there are no real samples. The defaults give one
    // second of 16-bit stereo silence, since 44100 frames play at a rate of 44100.
    struct File {
        int rate = 44100;
        int chans = 2;
        std::uint64_t frames = 44100;
        std::uint32_t ctype = CTypeMp3;
        std::int16_t sample = 0;  // every decoded sample has this value
    };
    struct Track {
        bool audio = true;
        // One second: 75 sectors of 588 frames are 44100 frames.
        std::uint32_t sectors = 75;
    };

    // Scripting.
    void addFile(const std::string& path, const File& f) { files_[path] = f; }
    // Takes precedence over addFile for the same path, and no setter removes it again.
    void setFileError(const std::string& path, int code) { fileErrors_[path] = code; }
    // Also marks the drive present and the disc ready, so call setDrive afterwards to script an
    // empty or missing drive.
    void setDisc(std::vector<Track> tracks) { disc_ = std::move(tracks); hasDrive_ = true; discReady_ = true; }
    // Leaves the track list alone, so a disc can be made unready and brought back with the same
    // tracks.
    void setDrive(bool present, bool ready) { hasDrive_ = present; discReady_ = ready; }
    // Each FFT request returns these values from the start; a request for more is filled up with
    // 0.0f, and one for fewer cuts them off.
    void setFft(std::vector<float> values) { fft_ = std::move(values); }
    void setInitFails(int code) { initError_ = code; }
    void setMissingPrograms(std::vector<std::string> names) { missing_ = std::move(names); }
    // Plays `ms` milliseconds on every playing channel; ended auto-free streams go.
    void advance(int ms);

    // Inspection.
    const std::vector<std::string>& calls() const { return calls_; }
    // Forgets the log only; channels, handles and the error code stay as they are.
    void clearCalls() { calls_.clear(); }
    bool initialised() const { return init_; }
    int channelCount() const { return int(channels_.size()); }
    std::vector<Handle> fxOf(Handle channel) const;
    std::vector<std::string> encoderArgs(Handle encoder) const;
    std::size_t encoderBytes(Handle encoder) const;  // header included
    std::size_t wmaBytes(Handle encoder) const;
    std::vector<std::pair<std::string, std::string>> wmaTags(Handle encoder) const;

    // AudioEngine.
    bool BASS_Init(int device, std::uint32_t freq, std::uint32_t flags, void* window, void* clsid) override;
    bool BASS_Free() override;
    bool BASS_SetConfig(std::uint32_t option, std::uint32_t value) override;
    std::uint32_t BASS_GetConfig(std::uint32_t option) override;
    std::uint32_t BASS_GetVersion() override;
    bool BASS_GetInfo(DeviceInfo& info) override;
    // Reports the outcome of the last engine call that set it, and reading it does not reset it.
    int BASS_ErrorGetCode() override { return error_; }
    Handle BASS_StreamCreateFile(bool mem, const std::string& file, std::uint64_t offset, std::uint64_t length,
                                 std::uint32_t flags) override;
    Handle BASS_WMA_StreamCreateFile(bool mem, const std::string& file, std::uint64_t offset, std::uint64_t length,
                                     std::uint32_t flags) override;
    Handle BASS_CD_StreamCreate(std::uint32_t drive, std::uint32_t track, std::uint32_t flags) override;
    std::int64_t BASS_StreamGetLength(Handle h) override;
    std::int64_t BASS_ChannelGetPosition(Handle h) override;
    bool BASS_ChannelSetPosition(Handle h, std::uint64_t pos) override;
    double BASS_ChannelBytes2Seconds(Handle h, std::int64_t pos) override;
    std::int64_t BASS_ChannelSeconds2Bytes(Handle h, double seconds) override;
    bool BASS_StreamPlay(Handle h, bool flush, std::uint32_t flags) override;
    bool BASS_ChannelPause(Handle h) override;
    bool BASS_ChannelResume(Handle h) override;
    bool BASS_ChannelStop(Handle h) override;
    bool BASS_StreamFree(Handle h) override;
    std::uint32_t BASS_ChannelIsActive(Handle h) override;
    bool BASS_ChannelSetAttributes(Handle h, int freq, int volume, int pan) override;
    bool BASS_ChannelGetAttributes(Handle h, std::uint32_t* freq, std::uint32_t* volume, int* pan) override;
    bool BASS_ChannelGetInfo(Handle h, ChannelInfo& info) override;
    std::int32_t BASS_ChannelGetData(Handle h, void* buffer, std::uint32_t length) override;
    Handle BASS_ChannelSetFX(Handle h, std::uint32_t type) override;
    bool BASS_ChannelRemoveFX(Handle h, Handle fx) override;
    bool BASS_FXGetParameters(Handle fx, ParamEqParams& p) override;
    bool BASS_FXGetParameters(Handle fx, ReverbParams& p) override;
    bool BASS_FXSetParameters(Handle fx, const ParamEqParams& p) override;
    bool BASS_FXSetParameters(Handle fx, const ReverbParams& p) override;
    bool BASS_CD_IsReady(std::uint32_t drive) override;
    std::int32_t BASS_CD_GetTracks(std::uint32_t drive) override;
    std::int32_t BASS_CD_GetTrackLength(std::uint32_t drive, std::uint32_t track) override;
    Handle BASS_Encode_Start(Handle h, const std::string& cmdline, std::uint32_t flags) override;
    Handle BASS_Encode_StartArgs(Handle h, const std::vector<std::string>& argv, std::uint32_t flags) override;
    bool BASS_Encode_Stop(Handle h) override;
    std::uint32_t BASS_Encode_IsActive(Handle h) override;
    Handle BASS_WMA_EncodeOpenFile(std::uint32_t freq, std::uint32_t flags, std::uint32_t bitrate,
                                   const std::string& file) override;
    bool BASS_WMA_EncodeSetTag(Handle h, const std::string& tag, const std::string& value) override;
    bool BASS_WMA_EncodeWrite(Handle h, const void* buffer, std::uint32_t length) override;
    bool BASS_WMA_EncodeClose(Handle h) override;
    // MP2 writers are recorded as WMA writers are (wmaBytes, the same calls).
    Handle BASS_MP2_EncodeOpenFile(std::uint32_t freq, std::uint32_t flags, std::uint32_t bitrate,
                                   const std::string& file) override;
    bool BASS_MP2_EncodeWrite(Handle h, const void* buffer, std::uint32_t length) override
    {
        return BASS_WMA_EncodeWrite(h, buffer, length);
    }
    bool BASS_MP2_EncodeClose(Handle h) override { return BASS_WMA_EncodeClose(h); }

private:
    // Holds parameters for both effect types; type decides which of the two the FX calls will read
    // or write.
    struct Fx {
        std::uint32_t type;
        ParamEqParams eq;
        ReverbParams reverb;
    };
    struct Encoder {
        // The source channel's handle, not a pointer, so the record can remain after that channel
        // is erased.
        Handle channel = 0;
        std::vector<std::string> argv;
        std::size_t bytes = 0;
        // Cleared by a stop, by freeing the channel through BASS_StreamFree, and by BASS_Free.
        // Nothing sets it again, so a stopped encoder needs a new handle.
        bool active = true;
    };
    struct Wma {
        std::size_t bytes = 0;
        std::vector<std::pair<std::string, std::string>> tags;
        // Once false, tags and writes are refused, but the collected bytes and tags remain
        // readable.
        bool open = true;
    };
    // Ended differs from Stopped in that the next play starts over from frame 0. Callers see both
    // as ActiveStopped.
    enum class State { Stopped, Playing, Paused, Ended };
    struct Channel {
        // A private copy, so calling addFile again for the same path doesn't affect channels
        // already open.
        File file;
        std::string name;
        std::uint32_t flags = 0;
        std::uint64_t pos = 0;  // frames
        State state = State::Stopped;
        double carry = 0;  // fraction of a frame left by advance()
        // freq starts as the file's rate and sets how fast advance() moves; volume and pan are
        // just stored and returned, and don't alter the sample data.
        std::uint32_t freq = 44100, volume = 100;
        int pan = 0;
        std::vector<Handle> fx;
    };
    Handle openWriter(const char* call, std::uint32_t freq, std::uint32_t flags, std::uint32_t bitrate,
                      const std::string& file);
    Handle create(const std::string& what, const File* f, std::uint32_t flags, const std::string& name);
    // Returns null and sets err::handle for an unknown handle, so callers can simply return their
    // failure value.
    Channel* find(Handle h);
    std::size_t frameBytes(const Channel& c) const;
    bool fail(int code);
    void log(std::string text) { calls_.push_back(std::move(text)); }

    bool init_ = false;
    int error_ = err::ok;
    int initError_ = err::ok;
    // Incremented before use, so the first handle is 0x5001. Channels, effects, encoders and
    // writers all draw from it, and BASS_Free doesn't reset it, which keeps old handles from
    // matching new objects.
    Handle next_ = 0x5000;
    std::map<std::string, File> files_;
    std::map<std::string, int> fileErrors_;
    std::vector<Track> disc_;
    bool hasDrive_ = false, discReady_ = false;
    std::vector<float> fft_;
    std::vector<std::string> missing_;
    std::uint32_t floatDsp_ = 0;
    std::map<Handle, Channel> channels_;
    // Each entry belongs to the channel whose fx list holds its handle, and is erased together
    // with it.
    std::map<Handle, Fx> fx_;
    // Entries are kept for the life of the engine, as are those in wmas_, so results can be
    // inspected after closing.
    std::map<Handle, Encoder> encoders_;
    std::map<Handle, Wma> wmas_;
    std::vector<std::string> calls_;
};

}  // namespace orv::audio
