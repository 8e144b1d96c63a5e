#pragma once
// The audio engine the audio program plays, analyses and converts through:
// streams from files and CD tracks, playback, positions in bytes of decoded
// audio, attributes, FFT data, equaliser and reverb effects, command-line
// encoders fed through a pipe, and WMA files. The calls keep the names and
// the argument order the program's code uses; every call sets the calling
// thread's last error code (see `err`).
//
// AudioEngine is the interface; createRealEngine() gives the engine on the
// real libraries, ScriptedAudioEngine (audio/scripted.h) a stand-in for tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orv::audio {

using Handle = std::uint32_t;

// Stream and channel flags.
constexpr std::uint32_t SampleMono = 0x2;        // WMA encoder: mono input
constexpr std::uint32_t SampleFloat = 0x100;     // 32-bit floating-point samples
// Frees a played stream once it has been heard to its end. A decoding channel
// stays until freed, so its final position can still be read.
constexpr std::uint32_t StreamAutoFree = 0x40000;
constexpr std::uint32_t StreamDecode = 0x200000;   // decode only, never played

// Init flags.
constexpr std::uint32_t DeviceMono = 0x2;

// GetData length flags.
constexpr std::uint32_t DataFFT512 = 0x80000000u;   // 256 floats
constexpr std::uint32_t DataFFT1024 = 0x80000001u;  // 512 floats
constexpr std::uint32_t DataFFT2048 = 0x80000002u;  // 1024 floats
constexpr std::uint32_t DataFFT4096 = 0x80000003u;  // 2048 floats
constexpr std::uint32_t DataFloat = 0x40000000u;    // PCM as floats whatever the stream holds

// Effect types.
constexpr std::uint32_t FxParamEq = 7;
constexpr std::uint32_t FxReverb = 8;

// Config options.
constexpr std::uint32_t ConfigFloatDsp = 9;

// WMA encoder flags.
constexpr std::uint32_t WmaEncodeTags = 0x10000;

// ChannelIsActive results.
constexpr std::uint32_t ActiveStopped = 0;
constexpr std::uint32_t ActivePlaying = 1;
constexpr std::uint32_t ActiveStalled = 2;
constexpr std::uint32_t ActivePaused = 3;

// Channel type codes reported in ChannelInfo::ctype.
constexpr std::uint32_t CTypeWav = 0x10001;
constexpr std::uint32_t CTypeMp1 = 0x10003;
constexpr std::uint32_t CTypeMp2 = 0x10004;
constexpr std::uint32_t CTypeMp3 = 0x10005;
constexpr std::uint32_t CTypeOgg = 0x10002;
constexpr std::uint32_t CTypeWma = 0x10300;
constexpr std::uint32_t CTypeCd = 0x10200;
constexpr std::uint32_t CTypeOther = 0x10000;

// Last-error codes; the numbers the converter's error texts are keyed by.
namespace err {
constexpr int ok = 0;
constexpr int memory = 1;
constexpr int fileOpen = 2;
constexpr int driver = 3;
constexpr int handle = 5;
constexpr int format = 6;
constexpr int position = 7;
constexpr int init = 8;
constexpr int cdInit = 10;
constexpr int noCd = 12;
constexpr int cdTrack = 13;
constexpr int already = 14;
constexpr int notPaused = 16;
constexpr int notAudio = 17;
constexpr int noChannel = 18;
constexpr int illegalType = 19;
constexpr int illegalParam = 20;
constexpr int device = 23;
constexpr int notPlaying = 24;
constexpr int sampleRate = 25;
constexpr int create = 33;
constexpr int ended = 45;  // a decoding channel has delivered its last byte
constexpr int noFx = 34;
constexpr int notAvailable = 37;
constexpr int decodeChannel = 38;
constexpr int unknown = -1;
}  // namespace err

// Device information; `size` is 60 as the callers set it.
struct DeviceInfo {
    std::uint32_t size = 60;
    std::uint32_t flags = 0;
    std::uint32_t minRate = 0;
    std::uint32_t maxRate = 0;
    std::uint32_t latencyMs = 0;   // output latency of the sink
    std::uint32_t dsver = 0;       // feature level; 9 = float samples and effects
    std::uint32_t initFlags = 0;
    std::uint32_t speakers = 0;
    std::uint32_t freq = 0;        // device rate given to Init
};

struct ChannelInfo {
    std::uint32_t freq = 0;
    std::uint32_t chans = 0;
    std::uint32_t flags = 0;
    std::uint32_t ctype = 0;
    std::uint32_t origres = 0;   // bits of the original samples (0 when lossy)
    std::string filename;
};

// Equaliser band: centre in Hz, bandwidth in semitones, gain in dB.
struct ParamEqParams {
    float fCenter = 8000.0f;
    float fBandwidth = 12.0f;
    float fGain = 0.0f;
};

// Reverb: input gain dB, reverb mix dB, reverb time ms, high-frequency time ratio.
struct ReverbParams {
    float fInGain = 0.0f;
    float fReverbMix = 0.0f;
    float fReverbTime = 1000.0f;
    float fHighFreqRTRatio = 0.001f;
};

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // Device 0 is the silent device, 1 (or -1) the configured output. With
    // DeviceMono every channel is mixed down to one output channel; the rate
    // is the WAV sink's file rate (PulseAudio streams keep each channel's rate).
    virtual bool BASS_Init(int device, std::uint32_t freq, std::uint32_t flags, void* window = nullptr,
                           void* clsid = nullptr) = 0;
    // Ends every stream, effect and encoder; handles are never reused afterwards.
    virtual bool BASS_Free() = 0;
    virtual bool BASS_SetConfig(std::uint32_t option, std::uint32_t value) = 0;
    virtual std::uint32_t BASS_GetConfig(std::uint32_t option) = 0;  // 0xFFFFFFFF on error
    virtual std::uint32_t BASS_GetVersion() = 0;
    virtual bool BASS_GetInfo(DeviceInfo& info) = 0;
    virtual int BASS_ErrorGetCode() = 0;

    // mem must be false; offset and length 0 (the whole file). Both calls
    // recognise the format by the file's content. Playable streams need Init,
    // decoding channels (StreamDecode) do not.
    virtual Handle BASS_StreamCreateFile(bool mem, const std::string& file, std::uint64_t offset,
                                         std::uint64_t length, std::uint32_t flags) = 0;
    virtual Handle BASS_WMA_StreamCreateFile(bool mem, const std::string& file, std::uint64_t offset,
                                             std::uint64_t length, std::uint32_t flags) = 0;
    virtual Handle BASS_CD_StreamCreate(std::uint32_t drive, std::uint32_t track, std::uint32_t flags) = 0;

    // Bytes of decoded audio; -1 on failure.
    virtual std::int64_t BASS_StreamGetLength(Handle h) = 0;
    virtual std::int64_t BASS_ChannelGetPosition(Handle h) = 0;
    virtual bool BASS_ChannelSetPosition(Handle h, std::uint64_t pos) = 0;
    virtual double BASS_ChannelBytes2Seconds(Handle h, std::int64_t pos) = 0;  // negative on failure
    virtual std::int64_t BASS_ChannelSeconds2Bytes(Handle h, double seconds) = 0;

    virtual bool BASS_StreamPlay(Handle h, bool flush, std::uint32_t flags) = 0;
    virtual bool BASS_ChannelPause(Handle h) = 0;
    virtual bool BASS_ChannelResume(Handle h) = 0;
    virtual bool BASS_ChannelStop(Handle h) = 0;
    virtual bool BASS_StreamFree(Handle h) = 0;
    virtual std::uint32_t BASS_ChannelIsActive(Handle h) = 0;

    // freq 0 keeps the rate, volume 0..100 (-1 keeps), pan -100..100 (-101 keeps).
    virtual bool BASS_ChannelSetAttributes(Handle h, int freq, int volume, int pan) = 0;
    virtual bool BASS_ChannelGetAttributes(Handle h, std::uint32_t* freq, std::uint32_t* volume, int* pan) = 0;
    virtual bool BASS_ChannelGetInfo(Handle h, ChannelInfo& info) = 0;

    // A decoding channel: the next bytes (or, with a DataFFT flag, the FFT of
    // the next 512..4096 frames); a played channel: the data being heard now,
    // before volume and pan. FFT values are Hann-windowed magnitudes of the
    // channels' mean, a full-scale sine on a bin centre giving 1.0. -1 on
    // failure (err::ended once a decoding channel has delivered everything).
    virtual std::int32_t BASS_ChannelGetData(Handle h, void* buffer, std::uint32_t length) = 0;

    virtual Handle BASS_ChannelSetFX(Handle h, std::uint32_t type) = 0;
    virtual bool BASS_ChannelRemoveFX(Handle h, Handle fx) = 0;
    virtual bool BASS_FXGetParameters(Handle fx, ParamEqParams& p) = 0;
    virtual bool BASS_FXGetParameters(Handle fx, ReverbParams& p) = 0;
    virtual bool BASS_FXSetParameters(Handle fx, const ParamEqParams& p) = 0;
    virtual bool BASS_FXSetParameters(Handle fx, const ReverbParams& p) = 0;

    virtual bool BASS_CD_IsReady(std::uint32_t drive) = 0;
    virtual std::int32_t BASS_CD_GetTracks(std::uint32_t drive) = 0;                       // -1 on failure
    virtual std::int32_t BASS_CD_GetTrackLength(std::uint32_t drive, std::uint32_t track) = 0;  // -1 data/failure

    // Starts an encoder program on the channel; it receives a WAV header and then
    // every byte later reads decode, in the channel's sample format. The command
    // line is split by splitCommandLine() (an unquoted program path may hold
    // blanks, as on Windows) and the program is started directly,
    // never through a shell. A program that cannot be started gives 0 and
    // err::fileOpen.
    virtual Handle BASS_Encode_Start(Handle h, const std::string& cmdline, std::uint32_t flags) = 0;
    virtual Handle BASS_Encode_StartArgs(Handle h, const std::vector<std::string>& argv, std::uint32_t flags) = 0;
    // A channel handle stops all its encoders, an encoder handle that one.
    virtual bool BASS_Encode_Stop(Handle h) = 0;
    virtual std::uint32_t BASS_Encode_IsActive(Handle h) = 0;
    // How the encoder programs ended by the calling thread's last
    // BASS_Encode_Stop fared: failed when one stopped taking its input before
    // the end, exited with a non-zero status or was killed.
    struct EncodeExit {
        bool failed = false;
        int status = 0;        // the failed program's exit status; -1 killed
        std::string message;   // the last line of its error output
    };
    virtual EncodeExit BASS_Encode_GetExit() { return {}; }

    // 16-bit stereo input unless flags hold SampleMono / SampleFloat.
    virtual Handle BASS_WMA_EncodeOpenFile(std::uint32_t freq, std::uint32_t flags, std::uint32_t bitrate,
                                           const std::string& file) = 0;
    virtual bool BASS_WMA_EncodeSetTag(Handle h, const std::string& tag, const std::string& value) = 0;
    virtual bool BASS_WMA_EncodeWrite(Handle h, const void* buffer, std::uint32_t length) = 0;
    virtual bool BASS_WMA_EncodeClose(Handle h) = 0;

    // MPEG audio Layer II files, used as the WMA encoder is: 16-bit stereo
    // input unless flags hold SampleMono / SampleFloat. A bitrate the format
    // lacks becomes the next lower one it has.
    virtual Handle BASS_MP2_EncodeOpenFile(std::uint32_t /*freq*/, std::uint32_t /*flags*/,
                                           std::uint32_t /*bitrate*/, const std::string& /*file*/)
    {
        return 0;
    }
    virtual bool BASS_MP2_EncodeWrite(Handle /*h*/, const void* /*buffer*/, std::uint32_t /*length*/) { return false; }
    virtual bool BASS_MP2_EncodeClose(Handle /*h*/) { return false; }
};

// Where played audio goes. Chosen explicitly; a missing sound server is an
// Init failure, never a silent switch to another sink.
struct EngineConfig {
    enum class Sink { Pulse, Null, WavFile };
    Sink sink = Sink::Pulse;
    std::string wavPath;       // Sink::WavFile
    std::string pulseSink;     // Sink::Pulse: a sink's name; empty = the server's default
    std::string cdImage;       // a CUE (or other disc image) or a CD device path used as drive 0; empty = first CD device
    std::string appName = "Audio Orvane";
};

// ORVANE_AUDIO_SINK: "pulse" (default), "pulse:SINK", "null", or "wav:PATH";
// ORVANE_CD_IMAGE: a disc image standing in for drive 0.
EngineConfig configFromEnvironment();

std::unique_ptr<AudioEngine> createRealEngine(const EngineConfig& config = configFromEnvironment());

// Splits an encoder command line into program and arguments: blanks separate,
// double quotes group (blanks and ';' inside are plain characters); inside
// quotes \" is a quote and \\ a backslash, any other backslash is itself.
std::vector<std::string> splitCommandLine(const std::string& cmdline);
// Quotes one argument so splitCommandLine gives it back unchanged.
std::string quoteArgument(const std::string& arg);

}  // namespace orv::audio
