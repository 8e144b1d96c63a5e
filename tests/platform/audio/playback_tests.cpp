// Playback: timing on the clocked null sink, data and FFT of what is heard,
// the WAV-file sink, and the real PulseAudio output recorded from the test
// server's monitor.

#include "fixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace orv::audio;
using namespace audiotest;
using Clock = std::chrono::steady_clock;

namespace {

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits until the channel is no longer active; the seconds it took, or -1.
double waitForEnd(AudioEngine& e, Handle h, double limit)
{
    auto t0 = Clock::now();
    // Polls every 5 ms, so the time returned can run slightly past the real end. The limit is in
    // seconds. Callers that check for a result above 0 fail on the -1 of a timeout.
    while (std::chrono::duration<double>(Clock::now() - t0).count() < limit) {
        if (e.BASS_ChannelIsActive(h) == ActiveStopped)
            return std::chrono::duration<double>(Clock::now() - t0).count();
        sleepMs(5);
    }
    return -1;
}

// Gives each test its own engine on the null sink, already initialised, and a temporary folder for
// its input files.
class Playback : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running on a device that did not open.
    void SetUp() override { ASSERT_TRUE(e->BASS_Init(1, 44100, 0)); }
    std::string file(const std::string& name, double seconds, const Signal& s)
    {
        // Files are 44100 Hz, 16-bit stereo, so one second is 176400 bytes; the byte positions in
        // the tests below follow from that.
        std::string p = dir.path().toStdString() + "/" + name;
        writeWav(p, 44100, 2, std::size_t(seconds * 44100), s);
        return p;
    }
    // Declared before the engine so that it is destroyed after it: the files outlast the streams
    // that read them.
    QTemporaryDir dir;
    std::unique_ptr<AudioEngine> e = nullEngine();
};

TEST_F(Playback, ShortFileEndsOnTimeAndFreesItself)
{
    Handle h = e->BASS_StreamCreateFile(false, file("short.wav", 0.3, sine(440, 0.3)), 0, 0, StreamAutoFree);
    ASSERT_NE(h, 0u);
    // 0.3 s is 13230 frames of 4 bytes.
    EXPECT_EQ(e->BASS_StreamGetLength(h), 52920);
    ASSERT_TRUE(e->BASS_StreamPlay(h, false, 0));
    double took = waitForEnd(*e, h, 3.0);
    // The lower bound shows that playback is paced by a clock instead of running through at once;
    // the upper one leaves room for buffering and a busy machine.
    EXPECT_GT(took, 0.27);
    EXPECT_LT(took, 0.9);
    // Freed at its end: both queries fail alike, which the player counts as "ended".
    EXPECT_EQ(e->BASS_ChannelGetPosition(h), -1);
    // Each error code is read right after the call it belongs to, before the next call can replace
    // it.
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::handle);
    EXPECT_EQ(e->BASS_StreamGetLength(h), -1);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::handle);
}

// Walks one channel through playing, paused, resumed, stopped and playing again, checking at each
// step the state, the position and the error of a call that does not fit the state.
TEST_F(Playback, PositionFollowsTimePauseResumeAndStop)
{
    Handle h = e->BASS_StreamCreateFile(false, file("long.wav", 3.0, sine(440, 0.3)), 0, 0, 0);
    ASSERT_TRUE(e->BASS_StreamPlay(h, false, 0));
    auto t0 = Clock::now();
    sleepMs(300);
    double secs = e->BASS_ChannelBytes2Seconds(h, e->BASS_ChannelGetPosition(h));
    // Compares with the measured time, not the nominal 300 ms, since a sleep may overrun.
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    EXPECT_NEAR(secs, wall, 0.15);
    EXPECT_EQ(e->BASS_ChannelIsActive(h), ActivePlaying);

    ASSERT_TRUE(e->BASS_ChannelPause(h));
    EXPECT_EQ(e->BASS_ChannelIsActive(h), ActivePaused);
    // Read only after the pause has taken effect. The second reading must match to the byte,
    // because a paused channel does not move at all.
    std::int64_t paused = e->BASS_ChannelGetPosition(h);
    sleepMs(150);
    EXPECT_EQ(e->BASS_ChannelGetPosition(h), paused);
    // Pausing twice is an error, and it leaves the channel paused so that the resume below still
    // works.
    EXPECT_FALSE(e->BASS_ChannelPause(h));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::notPlaying);
    ASSERT_TRUE(e->BASS_ChannelResume(h));
    sleepMs(150);
    EXPECT_GT(e->BASS_ChannelGetPosition(h), paused);

    ASSERT_TRUE(e->BASS_ChannelStop(h));
    EXPECT_EQ(e->BASS_ChannelIsActive(h), ActiveStopped);
    // The lower bound for the position after the restart. The upper bound adds 44100 bytes, a
    // quarter of a second, so a restart that jumped ahead would fail.
    std::int64_t stopped = e->BASS_ChannelGetPosition(h);
    // Resume only undoes a pause.
    EXPECT_FALSE(e->BASS_ChannelResume(h));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::notPaused);
    // Play goes on from where it stopped.
    ASSERT_TRUE(e->BASS_StreamPlay(h, false, 0));
    EXPECT_GE(e->BASS_ChannelGetPosition(h), stopped);
    EXPECT_LT(e->BASS_ChannelGetPosition(h), stopped + 44100);
}

TEST_F(Playback, SeekToTheLengthEndsAPlayingTrack)
{
    Handle h = e->BASS_StreamCreateFile(false, file("seek.wav", 2.0, sine(440, 0.3)), 0, 0, StreamAutoFree);
    ASSERT_TRUE(e->BASS_StreamPlay(h, false, 0));
    sleepMs(50);
    // 88200 bytes is 0.5 s into the file. The tolerance of 17640 bytes is 0.1 s of playing on
    // between the two calls.
    ASSERT_TRUE(e->BASS_ChannelSetPosition(h, 88200));
    EXPECT_NEAR(e->BASS_ChannelGetPosition(h), 88200, 44100 * 4 * 0.1);
    // A position equal to the length is accepted and means the end. From 0.5 s the file would play
    // for another 1.5 s, so ending within the 1 s limit can only come from this seek.
    ASSERT_TRUE(e->BASS_ChannelSetPosition(h, std::uint64_t(e->BASS_StreamGetLength(h))));
    EXPECT_GT(waitForEnd(*e, h, 1.0), 0);
    // The auto-free flag applies to an end reached by seeking too, so the handle is gone.
    EXPECT_EQ(e->BASS_StreamGetLength(h), -1);
}

// A channel made for decoding has no output. Play and pause both refuse it with the same specific
// error, not with one about its state.
TEST_F(Playback, DecodeChannelsAreNotPlayable)
{
    Handle h = e->BASS_StreamCreateFile(false, file("d.wav", 0.1, silence()), 0, 0, StreamDecode);
    EXPECT_FALSE(e->BASS_StreamPlay(h, false, 0));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::decodeChannel);
    EXPECT_FALSE(e->BASS_ChannelPause(h));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::decodeChannel);
}

TEST_F(Playback, FftOfWhatIsHeard)
{
    // 1 kHz lies 0.44 of a bin above bin 46 of a 2048-point FFT at 44.1 kHz;
    // the Hann window gives 0.88 of full scale there.
    Handle tone = e->BASS_StreamCreateFile(false, file("tone.wav", 2.0, sine(1000, 1.0)), 0, 0, SampleFloat);
    ASSERT_TRUE(e->BASS_StreamPlay(tone, false, 0));
    // A 2048-point window spans about 46 ms, so after 200 ms it should be filled with tone and no
    // silence from before the start.
    sleepMs(200);
    std::vector<float> fft(1024);
    // A 2048-point FFT returns the lower 1024 bins as floats, 4096 bytes in all, whatever the
    // sample format.
    ASSERT_EQ(e->BASS_ChannelGetData(tone, fft.data(), DataFFT2048), 4096);
    auto peak = std::max_element(fft.begin(), fft.end()) - fft.begin();
    // 1000 / (44100 / 2048) = 46.4, so bin 46 is the nearest.
    EXPECT_EQ(peak, 46);
    EXPECT_NEAR(fft[46], 0.88, 0.03);
    std::vector<float> small(256);
    ASSERT_EQ(e->BASS_ChannelGetData(tone, small.data(), DataFFT512), 1024);
    EXPECT_EQ(std::max_element(small.begin(), small.end()) - small.begin(), 12);  // 1000 / (44100 / 512) = 11.6
    e->BASS_StreamFree(tone);

    Handle quiet = e->BASS_StreamCreateFile(false, file("quiet.wav", 2.0, silence()), 0, 0, 0);
    ASSERT_TRUE(e->BASS_StreamPlay(quiet, false, 0));
    sleepMs(100);
    // The buffer still holds the tone's spectrum, so this passes only if the call really overwrote
    // it with silence.
    ASSERT_EQ(e->BASS_ChannelGetData(quiet, fft.data(), DataFFT2048), 4096);
    EXPECT_LT(*std::max_element(fft.begin(), fft.end()), 1e-6f);
    // PCM data of what is heard does not move the position.
    std::vector<std::int16_t> pcm(2048);
    // 4096 bytes are 1024 stereo frames of 16 bits. The buffer's 2048 elements are samples, not
    // frames.
    EXPECT_EQ(e->BASS_ChannelGetData(quiet, pcm.data(), 4096), 4096);
    ASSERT_TRUE(e->BASS_ChannelStop(quiet));
    // Once stopped, nothing is heard, and the request fails instead of returning old data.
    EXPECT_EQ(e->BASS_ChannelGetData(quiet, fft.data(), DataFFT2048), -1);
}

// The effect is added after playback has begun, and the data read back must show its gain.
TEST_F(Playback, EffectsOnAPlayingChannelReachTheData)
{
    Handle h = e->BASS_StreamCreateFile(false, file("fx.wav", 3.0, sine(1000, 0.1)), 0, 0, SampleFloat);
    ASSERT_TRUE(e->BASS_StreamPlay(h, false, 0));
    Handle fx = e->BASS_ChannelSetFX(h, FxParamEq);
    // Raises 1000 Hz, the tone's own frequency, by 15 dB. That is a factor of 5.6, so the 0.1 tone
    // becomes about 0.56 and stays clear of clipping, which would spoil the measurement.
    ASSERT_TRUE(e->BASS_FXSetParameters(fx, ParamEqParams{1000, 1, 15}));
    // Gives audio from before the effect, and the filter's settling, time to pass. The block read
    // afterwards covers only 4096 frames, or 93 ms.
    sleepMs(500);
    std::vector<float> pcm(4096 * 2);
    ASSERT_GT(e->BASS_ChannelGetData(h, pcm.data(), std::uint32_t(pcm.size() * 4)), 0);
    std::vector<float> left;
    // Every second float is the left channel; sineAmplitude() takes mono samples.
    for (std::size_t i = 0; i < 4096; ++i)
        left.push_back(pcm[i * 2]);
    EXPECT_NEAR(20 * std::log10(sineAmplitude(left, 1000, 44100) / 0.1), 15, 1.0);
}

TEST(PlaybackSinks, WavSinkRecordsWhatIsHeardAtTheVolumesGain)
{
    QTemporaryDir dir;
    std::string in = dir.path().toStdString() + "/in.wav", out = dir.path().toStdString() + "/heard.wav";
    writeWav(in, 44100, 2, 22050, sine(1000, 0.8));
    EngineConfig cfg;
    cfg.sink = EngineConfig::Sink::WavFile;
    cfg.wavPath = out;
    auto e = createRealEngine(cfg);
    ASSERT_TRUE(e->BASS_Init(1, 44100, 0));
    Handle h = e->BASS_StreamCreateFile(false, in, 0, 0, StreamAutoFree);
    // Set before playing, so the whole recording has one gain. Volume 50 halves the 0.8 tone to
    // 0.4.
    ASSERT_TRUE(e->BASS_ChannelSetAttributes(h, 0, 50, 0));
    ASSERT_TRUE(e->BASS_StreamPlay(h, false, 0));
    EXPECT_GT(waitForEnd(*e, h, 3.0), 0);
    // The file is read back only after BASS_Free has closed the engine's output. The decode stream
    // that reads it opens without a second BASS_Init.
    ASSERT_TRUE(e->BASS_Free());
    Handle r = e->BASS_StreamCreateFile(false, out, 0, 0, StreamDecode | SampleFloat);
    ASSERT_NE(r, 0u);
    auto bytes = decodeAll(*e, r);
    const float* f = reinterpret_cast<const float*>(bytes.data());
    std::vector<float> left;
    float peak = 0;
    // A frame is two 4-byte floats, hence the division by 8; only the left one is kept.
    for (std::size_t i = 0; i < bytes.size() / 8; ++i) {
        left.push_back(f[i * 2]);
        peak = std::max(peak, std::abs(f[i * 2]));
    }
    EXPECT_NEAR(peak, 0.4, 0.02);
    // The tone runs for half a second somewhere in the file.
    std::size_t loud = std::count_if(left.begin(), left.end(), [](float v) { return std::abs(v) > 0.2f; });
    EXPECT_NEAR(double(loud) / 44100, 0.5 * 2 / 3, 0.05);  // |sin| > 1/2 two thirds of the time
}

TEST(PlaybackSinks, LowQualityOutputIsMonoAtTheDeviceRate)
{
    QTemporaryDir dir;
    std::string in = dir.path().toStdString() + "/in.wav", out = dir.path().toStdString() + "/heard.wav";
    // Left and right differ: the mono mix is their mean.
    writeWav(in, 44100, 2, 13230, [](std::size_t i, int c) { return c == 0 ? sine(1000, 0.6)(i, 0) : sine(1000, 0.2)(i, 0); });
    EngineConfig cfg;
    cfg.sink = EngineConfig::Sink::WavFile;
    cfg.wavPath = out;
    auto e = createRealEngine(cfg);
    // The device runs at half the file's rate and in mono, so the engine has to both resample and
    // mix down.
    ASSERT_TRUE(e->BASS_Init(1, 22050, DeviceMono));
    Handle h = e->BASS_StreamCreateFile(false, in, 0, 0, StreamAutoFree);
    ASSERT_TRUE(e->BASS_StreamPlay(h, false, 0));
    EXPECT_GT(waitForEnd(*e, h, 3.0), 0);
    ASSERT_TRUE(e->BASS_Free());
    Handle r = e->BASS_StreamCreateFile(false, out, 0, 0, StreamDecode | SampleFloat);
    ChannelInfo info;
    ASSERT_TRUE(e->BASS_ChannelGetInfo(r, info));
    // The recording's own header must show the device's format, not that of the source file.
    EXPECT_EQ(info.freq, 22050u);
    EXPECT_EQ(info.chans, 1u);
    auto bytes = decodeAll(*e, r);
    const float* f = reinterpret_cast<const float*>(bytes.data());
    std::vector<float> all(f, f + bytes.size() / 4);
    // The loudest tenth of a second holds the tone at the mean amplitude.
    double best = 0;
    // Windows of 0.1 s overlap by half, so at least one lies wholly inside the 0.3 s tone whatever
    // silence comes first. Both channels have the same phase, so their mix has amplitude (0.6 +
    // 0.2) / 2 = 0.4.
    for (std::size_t at = 0; at + 2205 <= all.size(); at += 1102)
        best = std::max(best, sineAmplitude(std::vector<float>(all.begin() + at, all.begin() + at + 2205), 1000, 22050));
    EXPECT_NEAR(best, 0.4, 0.03);
}

TEST(PlaybackSinks, WavSinkThatCannotBeCreatedFailsInit)
{
    EngineConfig cfg;
    cfg.sink = EngineConfig::Sink::WavFile;
    cfg.wavPath = "/nonexistent/folder/heard.wav";
    // Making the engine does not touch the file; the bad path first shows up in BASS_Init.
    auto e = createRealEngine(cfg);
    EXPECT_FALSE(e->BASS_Init(1, 44100, 0));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::create);
}

// A null sink loaded for the test and unloaded after it.
struct PrivateSink {
    PrivateSink()
    {
        // The process id keeps test programs that run at the same time from sharing a sink.
        std::string n = "orvane_audio_test_" + std::to_string(::getpid());
        QProcess p;
        p.start("pactl", {"load-module", "module-null-sink", QString::fromStdString("sink_name=" + n)});
        // Both fields are set together, and only on success, so an empty name tells the test that
        // no sink was made.
        if (p.waitForFinished(5000) && p.exitCode() == 0) {
            // pactl prints the index of the module it loaded, which is what unloading needs.
            module = p.readAllStandardOutput().trimmed().toStdString();
            name = n;
        }
    }
    ~PrivateSink()
    {
        if (!module.empty())
            QProcess::execute("pactl", {"unload-module", QString::fromStdString(module)});
    }
    std::string name, module;
};

TEST(PlaybackPulse, MonitorHearsTheSineAtTheVolumesGain)
{
    if (!std::getenv("PULSE_SERVER"))
        GTEST_SKIP() << "no test sound server (PULSE_SERVER unset)";
    QTemporaryDir dir;
    std::string in = dir.path().toStdString() + "/tone.wav";
    writeWav(in, 44100, 2, 44100 * 2, sine(1000, 0.8));

    // A null sink of this test's own, so other tests' sounds on the shared
    // "orvane_null" stay out of the recording; that sink when none can be made.
    PrivateSink own;
    std::string sink = own.name.empty() ? "orvane_null" : own.name;
    pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32LE, 44100, 2};
    int perr = 0;
    // Recording is opened before playback starts, so the start of the tone is not missed.
    pa_simple* rec = pa_simple_new(nullptr, "orvane-audio-test", PA_STREAM_RECORD, (sink + ".monitor").c_str(),
                                   "monitor", &sampleFormat, nullptr, nullptr, &perr);
    ASSERT_NE(rec, nullptr) << pa_strerror(perr);

    EngineConfig cfg;
    cfg.sink = EngineConfig::Sink::Pulse;
    cfg.pulseSink = sink;
    // Declared after the private sink and so destroyed before it: the engine's streams are closed
    // by the time the sink is unloaded.
    auto e = createRealEngine(cfg);
    ASSERT_TRUE(e->BASS_Init(1, 44100, 0)) << e->BASS_ErrorGetCode();
    Handle h = e->BASS_StreamCreateFile(false, in, 0, 0, StreamAutoFree);
    ASSERT_TRUE(e->BASS_ChannelSetAttributes(h, 0, 50, 0));
    ASSERT_TRUE(e->BASS_StreamPlay(h, false, 0));

    std::vector<float> buf(44100 * 2 * 3 / 2);  // 1.5 s
    // Blocks until 1.5 s have been recorded, which also sets the test's pace. The file lasts 2 s,
    // so its position must still lie inside it.
    ASSERT_EQ(pa_simple_read(rec, buf.data(), buf.size() * 4, &perr), 0) << pa_strerror(perr);
    std::int64_t pos = e->BASS_ChannelGetPosition(h);
    EXPECT_GT(pos, 0);
    EXPECT_LT(pos, 44100 * 4 * 2);
    pa_simple_free(rec);

    // The loudest stretch of 1 kHz in the recording (other tests may share the sink).
    double best = 0;
    // Measures separate stretches of 4410 frames, each 0.1 s and 100 full cycles. Taking the best
    // one discards silence recorded before the tone arrived.
    for (std::size_t at = 0; at + 4410 <= buf.size() / 2; at += 4410) {
        std::vector<float> left;
        for (std::size_t i = at; i < at + 4410; ++i)
            left.push_back(buf[i * 2]);
        best = std::max(best, sineAmplitude(left, 1000, 44100));
    }
    EXPECT_NEAR(best, 0.4, 0.04);
    EXPECT_GT(waitForEnd(*e, h, 3.0), 0);
    EXPECT_EQ(e->BASS_ChannelGetPosition(h), -1);
}

}  // namespace

namespace {

// Removes the sink under three channels and checks that a seek, a rate change and running playback
// each end in a stopped channel, while the handles stay usable for further calls.
TEST(PlaybackPulse, ChannelsWhoseSinkIsGoneStopWithTheDriverError)
{
    if (!std::getenv("PULSE_SERVER"))
        GTEST_SKIP() << "no test sound server (PULSE_SERVER unset)";
    QTemporaryDir dir;
    std::string in = dir.path().toStdString() + "/tone.wav";
    writeWav(in, 44100, 2, 44100 * 3, sine(500, 0.3));
    // Held by pointer so that the sink can be unloaded in the middle of the test.
    auto own = std::make_unique<PrivateSink>();
    // There is no falling back to the shared sink here, because this test has to remove the one it
    // plays on.
    if (own->name.empty())
        GTEST_SKIP() << "cannot load a sink of the test's own";
    EngineConfig cfg;
    cfg.sink = EngineConfig::Sink::Pulse;
    cfg.pulseSink = own->name;
    auto e = createRealEngine(cfg);
    ASSERT_TRUE(e->BASS_Init(1, 44100, 0)) << e->BASS_ErrorGetCode();
    // Paused channels keep their output streams until a seek or a new rate
    // opens new ones; a playing one loses its stream with the sink.
    Handle seeks = e->BASS_StreamCreateFile(false, in, 0, 0, 0);
    Handle rate = e->BASS_StreamCreateFile(false, in, 0, 0, 0);
    Handle plays = e->BASS_StreamCreateFile(false, in, 0, 0, 0);
    for (Handle h : {seeks, rate, plays})
        ASSERT_TRUE(e->BASS_StreamPlay(h, false, 0));
    // Time for all three output streams to get going before two are paused.
    sleepMs(200);
    ASSERT_TRUE(e->BASS_ChannelPause(seeks));
    ASSERT_TRUE(e->BASS_ChannelPause(rate));
    // Waits for pactl to finish, so the unload request has been dealt with before the calls below.
    own.reset();  // the device is unplugged

    EXPECT_FALSE(e->BASS_ChannelSetPosition(seeks, 44100 * 4));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::driver);
    // Only the rate changes; -1 and -101 leave volume and pan as they are.
    EXPECT_FALSE(e->BASS_ChannelSetAttributes(rate, 22050, -1, -101));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::driver);
    // Play answers with the driver error, not the handle error: the channel still exists but can't
    // get an output.
    for (Handle h : {seeks, rate}) {
        EXPECT_EQ(e->BASS_ChannelIsActive(h), ActiveStopped);
        EXPECT_FALSE(e->BASS_ChannelPause(h));
        EXPECT_FALSE(e->BASS_ChannelResume(h));
        EXPECT_FALSE(e->BASS_StreamPlay(h, false, 0));
        EXPECT_EQ(e->BASS_ErrorGetCode(), err::driver);
    }
    // The playing channel stops whether its stream failed first or the seek
    // found no sink; nothing dereferences a missing output afterwards.
    e->BASS_ChannelSetPosition(plays, 44100 * 4);
    auto t0 = Clock::now();
    // Word that the stream is lost may arrive a little later, so the state is polled for up to 3
    // s.
    while (e->BASS_ChannelIsActive(plays) != ActiveStopped && Clock::now() - t0 < std::chrono::seconds(3))
        sleepMs(10);
    EXPECT_EQ(e->BASS_ChannelIsActive(plays), ActiveStopped);
    EXPECT_FALSE(e->BASS_ChannelPause(plays));
    EXPECT_FALSE(e->BASS_ChannelResume(plays));
    // A channel that has lost its output must not go on counting time.
    std::int64_t frozen = e->BASS_ChannelGetPosition(plays);
    sleepMs(100);
    EXPECT_EQ(e->BASS_ChannelGetPosition(plays), frozen);
    EXPECT_TRUE(e->BASS_Free());
}

}  // namespace
