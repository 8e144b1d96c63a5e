// Decoding: exact lengths per format, content-based recognition, bad input,
// the decode loop, positions, seeking and handle rules.

#include "fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <cstring>
#include <fstream>

using namespace orv::audio;
using namespace audiotest;

namespace {

// Drives the audio engine through its handle-based calls, mostly on decode channels, where the
// test itself pulls the bytes. The fixture gives each test a fresh engine and a temporary folder,
// and SetUp writes one second of 44100 Hz stereo 16-bit WAV that tests read as it is, re-encode
// with command-line tools or damage. Lengths and positions are bytes of the delivered format: 4
// per stereo frame in 16-bit, 8 in float. A failed call shows in its return value, and the tests
// read the error code right after it on the same thread. The Engine tests build their own engine
// for the Init, Free and thread rules.
class Decode : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without its folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        wav = path("one second.wav");
        // 44100 frames of 2 channels and 2 bytes make 176400 bytes, the figure the length checks
        // below rest on.
        writeWav(wav, 44100, 2, 44100, sine(1000, 0.5));
    }
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    // Returns the bytes really delivered, or -1 if the file does not open. On the way it checks
    // that the length announced at opening, the delivered size and the final position agree. The
    // checks are EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    std::int64_t decodedLength(const std::string& file, std::uint32_t flags = StreamDecode)
    {
        Handle h = e->BASS_StreamCreateFile(false, file, 0, 0, flags);
        EXPECT_NE(h, 0u) << file << " error " << e->BASS_ErrorGetCode();
        if (!h)
            return -1;
        // Must be read before decoding, so that it tests what the engine says up front and not
        // what it learned on the way.
        std::int64_t announced = e->BASS_StreamGetLength(h);
        auto data = decodeAll(*e, h);
        EXPECT_EQ(std::int64_t(data.size()), announced) << "length announced vs delivered for " << file;
        EXPECT_EQ(e->BASS_ChannelGetPosition(h), announced);
        e->BASS_StreamFree(h);
        return std::int64_t(data.size());
    }
    // Declared before the engine: members are destroyed in reverse order, so the engine goes first
    // and the folder is removed after it.
    QTemporaryDir dir;
    std::string wav;
    std::unique_ptr<AudioEngine> e = nullEngine();
};

TEST_F(Decode, WavLengthIsExactIn16BitAndFloat)
{
    EXPECT_EQ(decodedLength(wav), 176400);
    // The same 88200 samples at 4 bytes each instead of 2.
    EXPECT_EQ(decodedLength(wav, StreamDecode | SampleFloat), 352800);
}

TEST_F(Decode, WavSamplesComeBackUnchanged)
{
    Handle h = e->BASS_StreamCreateFile(false, wav, 0, 0, StreamDecode);
    auto data = decodeAll(*e, h);
    auto expected = samples(2, 44100, sine(1000, 0.5));
    // Fatal on purpose: the memcmp below reads that many bytes from both buffers. The factor 2
    // turns 16-bit samples into bytes.
    ASSERT_EQ(data.size(), expected.size() * 2);
    EXPECT_EQ(std::memcmp(data.data(), expected.data(), data.size()), 0);
}

TEST_F(Decode, DebianEncodersOutputDecodesToItsDocumentedLength)
{
    // MP3 and Ogg Vorbis keep the exact length (LAME's gapless header, Ogg
    // granule positions). A bare MP2 stream has no such header: it decodes
    // to whole 1152-sample frames, the encoder's delay included.
    std::string mp3 = path("s.mp3"), ogg = path("s.ogg"), mp2 = path("s.mp2");
    ASSERT_TRUE(run({"lame", "--quiet", "-b", "128", wav, mp3}));
    ASSERT_TRUE(run({"oggenc", "-Q", "-b", "128", wav, "-o", ogg}));
    ASSERT_TRUE(writeMp2(wav, mp2, 192));
    EXPECT_EQ(decodedLength(mp3), 176400);
    EXPECT_EQ(decodedLength(ogg), 176400);
    std::int64_t mp2Bytes = decodedLength(mp2);
    // One MP2 frame is 1152 * 4 = 4608 bytes here. The input fills 38.3 of them, so 39 frames
    // (179712 bytes) is the least that passes, and the upper bound of 185616 still lets 40
    // through.
    EXPECT_EQ(mp2Bytes % (1152 * 4), 0);
    EXPECT_GE(mp2Bytes, 176400);
    EXPECT_LE(mp2Bytes, 176400 + 2 * 1152 * 4);
}

TEST_F(Decode, OurWmaDecodesToWholeCodecFramesInPlace)
{
    // WMA frames hold 2048 samples: the length is the input rounded up to
    // whole frames, and the audio starts where it started.
    std::string wma = path("s.wma");
    Handle enc = e->BASS_WMA_EncodeOpenFile(44100, WmaEncodeTags, 128000, wma);
    ASSERT_NE(enc, 0u) << e->BASS_ErrorGetCode();
    EXPECT_TRUE(e->BASS_WMA_EncodeSetTag(enc, "", ""));
    auto pcm = samples(2, 44100, sine(1000, 0.5));
    // The length argument is in bytes, hence two per sample.
    EXPECT_TRUE(e->BASS_WMA_EncodeWrite(enc, pcm.data(), std::uint32_t(pcm.size() * 2)));
    // The encoder is closed before the same file is opened below, so the length check sees a
    // finished file.
    EXPECT_TRUE(e->BASS_WMA_EncodeClose(enc));
    Handle h = e->BASS_WMA_StreamCreateFile(false, wma, 0, 0, StreamDecode | SampleFloat);
    ASSERT_NE(h, 0u) << e->BASS_ErrorGetCode();
    ChannelInfo info;
    ASSERT_TRUE(e->BASS_ChannelGetInfo(h, info));
    EXPECT_EQ(info.ctype, CTypeWma);
    // 44100 / 2048 is 21.5, rounded up to 22 frames; each sample position takes 8 bytes as stereo
    // float, 360448 in all.
    EXPECT_EQ(e->BASS_StreamGetLength(h), 22 * 2048 * 8);
    auto data = decodeAll(*e, h);
    ASSERT_EQ(data.size(), 22u * 2048 * 8);
    // Left channel of the middle half fits the original sine in phase.
    const float* f = reinterpret_cast<const float*>(data.data());
    std::vector<float> mid;
    // Frames 11025 to 33074 keep clear of both ends, where the codec's start and the padding of
    // the last frame would disturb the fit.
    for (std::size_t i = 11025; i < 33075; ++i)
        mid.push_back(f[i * 2]);
    double fitted = sineAmplitude(mid, 1000, 44100);
    EXPECT_NEAR(fitted, 0.5, 0.05);
    double err2 = 0;
    for (std::size_t i = 0; i < mid.size(); ++i) {
        // Dividing by 32768 brings the 16-bit input to the float scale; both sides take the left
        // channel of the same frame.
        double d = mid[i] - pcm[(i + 11025) * 2] / 32768.0;
        err2 += d * d;
    }
    // This root mean square error catches a delay that a correct level would hide. One period is
    // 44.1 samples, so even a one-sample shift of this sine gives about 0.0503, just over the
    // limit.
    EXPECT_LT(std::sqrt(err2 / double(mid.size())), 0.05) << "decoded audio is shifted";
}

TEST_F(Decode, FormatIsRecognisedByContentNotName)
{
    std::string disguised = path("really an mp3.wav");
    // LAME writes MP3 data under the .wav name, so a decoder chosen by extension would fail here.
    ASSERT_TRUE(run({"lame", "--quiet", "-b", "128", wav, disguised}));
    Handle h = e->BASS_StreamCreateFile(false, disguised, 0, 0, StreamDecode);
    ASSERT_NE(h, 0u);
    ChannelInfo info;
    ASSERT_TRUE(e->BASS_ChannelGetInfo(h, info));
    EXPECT_EQ(info.ctype, CTypeMp3);
    EXPECT_EQ(info.freq, 44100u);
    EXPECT_EQ(info.chans, 2u);
    EXPECT_EQ(e->BASS_StreamGetLength(h), 176400);
}

// Replaces an existing file. The stream is a temporary, so it is flushed and closed before the
// function returns and the engine can open the file at once.
void writeBytes(const std::string& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// Reads the whole file unchanged; a file that cannot be opened gives an empty string.
std::string readBytes(const std::string& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST_F(Decode, BadInputFailsCreationWithItsCode)
{
    std::string mp3 = path("s.mp3"), ogg = path("s.ogg"), wma = path("s.wma");
    ASSERT_TRUE(run({"lame", "--quiet", "-b", "128", wav, mp3}));
    ASSERT_TRUE(run({"oggenc", "-Q", "-b", "128", wav, "-o", ogg}));
    Handle enc = e->BASS_WMA_EncodeOpenFile(44100, 0, 128000, wma);
    auto pcm = samples(2, 44100, sine(1000, 0.5));
    ASSERT_TRUE(e->BASS_WMA_EncodeWrite(enc, pcm.data(), std::uint32_t(pcm.size() * 2)));
    ASSERT_TRUE(e->BASS_WMA_EncodeClose(enc));

    // An MP3 frame at 128 kbit/s and 44100 Hz takes about 418 bytes, so 300 bytes do not hold even
    // one.
    writeBytes(path("cut.mp3"), readBytes(mp3).substr(0, 300));
    writeBytes(path("cut.ogg"), readBytes(ogg).substr(0, 2000));
    writeBytes(path("cut.wma"), readBytes(wma).substr(0, 600));
    // Bytes 22 and 23 are the channel count in a WAV header whose format chunk comes first; the
    // rest of the file stays intact.
    std::string lying = readBytes(wav);
    lying[22] = 0;  // no channels
    lying[23] = 0;
    writeBytes(path("lying.wav"), lying);
    writeBytes(path("empty.mp3"), "");
    writeBytes(path("text.mp3"), "This is not music at all, only words.\nSecond line.\n");

    struct Case {
        const char* name;
        int code;
    } cases[] = {
        {"cut.mp3", err::format},   {"cut.ogg", err::format},  {"cut.wma", err::format},
        {"lying.wav", err::format}, {"empty.mp3", err::format}, {"text.mp3", err::format},
        {"missing.mp3", err::fileOpen},
    };
    // Both creation calls must refuse each file with the same code. A file that exists but cannot
    // be decoded is a format error; only the absent one is an open error.
    for (const auto& c : cases) {
        for (bool wmaCall : {false, true}) {
            Handle h = wmaCall ? e->BASS_WMA_StreamCreateFile(false, path(c.name), 0, 0, StreamDecode)
                               : e->BASS_StreamCreateFile(false, path(c.name), 0, 0, StreamDecode);
            EXPECT_EQ(h, 0u) << c.name;
            EXPECT_EQ(e->BASS_ErrorGetCode(), c.code) << c.name;
        }
    }
}

TEST_F(Decode, WavClaimingMoreDataThanItHoldsGivesWhatIsThere)
{
    std::string s = readBytes(wav);
    std::uint32_t claimed = 10'000'000;
    // Offset 40 is the size field of the data chunk in a plain 44-byte WAV header. Since
    // decodedLength also compares the announced length, the claim must already be cut to 176400
    // when the stream opens.
    std::memcpy(&s[40], &claimed, 4);
    writeBytes(path("long claim.wav"), s);
    EXPECT_EQ(decodedLength(path("long claim.wav")), 176400);
}

TEST_F(Decode, BlockLoopMakesExactlyTheReadsNeededThenReportsInactive)
{
    // 2 x 262144 bytes of 16-bit stereo = 131072 frames.
    std::string exact = path("exact.wav");
    writeWav(exact, 44100, 2, 131072, sine(440, 0.3));
    // The auto-free flag is set to show that reaching the end does not free a decode channel: its
    // handle still answers below.
    Handle h = e->BASS_StreamCreateFile(false, exact, 0, 0, StreamDecode | StreamAutoFree);
    ASSERT_NE(h, 0u);
    std::vector<char> buf(262144);
    int reads = 0;
    // The data is an exact multiple of the buffer, so the channel must report stopped right after
    // the second full read, without a third, empty one. The limit of 10 ends the loop if it never
    // stops.
    while (e->BASS_ChannelIsActive(h) != ActiveStopped && reads < 10) {
        EXPECT_EQ(e->BASS_ChannelGetData(h, buf.data(), 262144), 262144);
        ++reads;
    }
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(e->BASS_ChannelIsActive(h), ActiveStopped);
    // A decode channel stays until freed, so the final position can be read.
    EXPECT_EQ(e->BASS_ChannelGetPosition(h), 524288);
    // At the end a read gives -1, not 0 bytes.
    EXPECT_EQ(e->BASS_ChannelGetData(h, buf.data(), 262144), -1);
    EXPECT_TRUE(e->BASS_StreamFree(h));
}

TEST_F(Decode, VolumeAndPanNeverChangeDecodedBytes)
{
    Handle a = e->BASS_StreamCreateFile(false, wav, 0, 0, StreamDecode);
    Handle b = e->BASS_StreamCreateFile(false, wav, 0, 0, StreamDecode);
    // A frequency of 0 leaves the rate alone: 44100 is read back below.
    ASSERT_TRUE(e->BASS_ChannelSetAttributes(b, 0, 10, -50));
    std::uint32_t freq = 0, vol = 0;
    int pan = 0;
    ASSERT_TRUE(e->BASS_ChannelGetAttributes(b, &freq, &vol, &pan));
    EXPECT_EQ(freq, 44100u);
    EXPECT_EQ(vol, 10u);
    EXPECT_EQ(pan, -50);
    // Channel a keeps its default attributes and serves as the reference.
    EXPECT_EQ(decodeAll(*e, a), decodeAll(*e, b));
}

TEST_F(Decode, SeekingAndTheEndOfTheTrack)
{
    Handle h = e->BASS_StreamCreateFile(false, wav, 0, 0, StreamDecode);
    EXPECT_TRUE(e->BASS_ChannelSetPosition(h, 88200));
    EXPECT_EQ(e->BASS_ChannelGetPosition(h), 88200);
    EXPECT_EQ(decodeAll(*e, h).size(), 88200u);
    // Odd byte counts fall back to a frame boundary.
    EXPECT_TRUE(e->BASS_ChannelSetPosition(h, 1003));
    EXPECT_EQ(e->BASS_ChannelGetPosition(h), 1000);
    // The length itself is a valid position: the track has ended.
    EXPECT_TRUE(e->BASS_ChannelSetPosition(h, 176400));
    EXPECT_EQ(e->BASS_ChannelIsActive(h), ActiveStopped);
    // One frame past the end is refused, while the end itself was accepted.
    EXPECT_FALSE(e->BASS_ChannelSetPosition(h, 176404));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::position);
    EXPECT_DOUBLE_EQ(e->BASS_ChannelBytes2Seconds(h, 176400), 1.0);
    EXPECT_DOUBLE_EQ(e->BASS_ChannelBytes2Seconds(h, 44100), 0.25);
    EXPECT_EQ(e->BASS_ChannelSeconds2Bytes(h, 0.5), 88200);
}

TEST_F(Decode, SeekIsSampleExactInEveryDecoder)
{
    std::string mp3 = path("s.mp3"), ogg = path("s.ogg");
    ASSERT_TRUE(run({"lame", "--quiet", "-b", "192", wav, mp3}));
    ASSERT_TRUE(run({"oggenc", "-Q", "-b", "192", wav, "-o", ogg}));
    for (const auto& f : {wav, mp3, ogg}) {
        Handle whole = e->BASS_StreamCreateFile(false, f, 0, 0, StreamDecode);
        auto all = decodeAll(*e, whole);
        Handle part = e->BASS_StreamCreateFile(false, f, 0, 0, StreamDecode);
        ASSERT_TRUE(e->BASS_ChannelSetPosition(part, 100000));
        auto tail = decodeAll(*e, part);
        // Fatal because the loop below indexes the whole decode at 100000 plus the tail offset.
        // 100000 bytes is frame 25000.
        ASSERT_EQ(tail.size(), all.size() - 100000) << f;
        // Lossy decoders may differ by rounding after a seek, never by place.
        int far = 0;
        // Walks the bytes two at a time, one 16-bit sample per step; memcpy avoids reading a char
        // buffer through another type.
        for (std::size_t i = 0; i + 1 < tail.size(); i += 2) {
            std::int16_t x, y;
            std::memcpy(&x, &tail[i], 2);
            std::memcpy(&y, &all[100000 + i], 2);
            // 64 steps is about 0.2 % of full scale. Up to 49 samples may exceed it, while a tail
            // decoded from the wrong place would exceed it in far more.
            far += std::abs(x - y) > 64;
        }
        EXPECT_LT(far, 50) << f;
    }
}

TEST(Engine, HandlesAreNeverReusedAndStaleOnesFailHarmlessly)
{
    QTemporaryDir dir;
    std::string wav = dir.path().toStdString() + "/a.wav";
    writeWav(wav, 44100, 2, 4410, sine(500, 0.2));
    auto e = nullEngine();
    std::vector<Handle> seen;
    // The same engine goes through three rounds of Init and Free, so numbering that started again
    // after Free would repeat a handle.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(e->BASS_Init(0, 44100, 0));
        Handle h = e->BASS_StreamCreateFile(false, wav, 0, 0, 0);
        Handle d = e->BASS_StreamCreateFile(false, wav, 0, 0, StreamDecode);
        Handle fx = e->BASS_ChannelSetFX(h, FxParamEq);
        ASSERT_NE(h, 0u);
        ASSERT_NE(fx, 0u);
        for (Handle x : {h, d, fx}) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), x), 0);
            // Added at once, so a clash within the round is found as well as one with earlier
            // rounds.
            seen.push_back(x);
        }
        // Free is called while this stream plays.
        EXPECT_TRUE(e->BASS_StreamPlay(h, false, 0));
        EXPECT_TRUE(e->BASS_Free());
        // Everything died with Free, decode channels included.
        EXPECT_EQ(e->BASS_StreamGetLength(h), -1);
        EXPECT_EQ(e->BASS_ErrorGetCode(), err::handle);
        EXPECT_EQ(e->BASS_ChannelGetPosition(d), -1);
        EXPECT_EQ(e->BASS_ErrorGetCode(), err::handle);
        ParamEqParams p;
        EXPECT_FALSE(e->BASS_FXGetParameters(fx, p));
        EXPECT_FALSE(e->BASS_ChannelStop(h));
        EXPECT_FALSE(e->BASS_ChannelResume(h));
        EXPECT_FALSE(e->BASS_StreamFree(h));
        EXPECT_FALSE(e->BASS_ChannelRemoveFX(h, fx));
        // This query answers a dead handle with stopped instead of a failure value.
        EXPECT_EQ(e->BASS_ChannelIsActive(h), ActiveStopped);
        EXPECT_EQ(e->BASS_ChannelBytes2Seconds(h, 100), -1);
        EXPECT_EQ(e->BASS_ErrorGetCode(), err::handle);
        char b[16];
        EXPECT_EQ(e->BASS_ChannelGetData(h, b, 16), -1);
    }
    EXPECT_EQ(e->BASS_StreamGetLength(0), -1);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::handle);
}

TEST(Engine, InitRulesInfoAndConfig)
{
    QTemporaryDir dir;
    std::string wav = dir.path().toStdString() + "/a.wav";
    // A tenth of a second in mono: 2205 frames of 2 bytes are the 4410 bytes expected below.
    writeWav(wav, 22050, 1, 2205, sine(500, 0.2, 22050));
    auto e = nullEngine();
    DeviceInfo info;
    EXPECT_FALSE(e->BASS_GetInfo(info));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::init);
    // Playable streams need Init; decode channels do not.
    EXPECT_EQ(e->BASS_StreamCreateFile(false, wav, 0, 0, 0), 0u);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::init);
    Handle d = e->BASS_StreamCreateFile(false, wav, 0, 0, StreamDecode);
    EXPECT_NE(d, 0u);
    EXPECT_EQ(e->BASS_StreamGetLength(d), 4410);
    EXPECT_FALSE(e->BASS_Init(5, 44100, 0));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::device);
    // Also shows that the refused device above left the engine free to start.
    ASSERT_TRUE(e->BASS_Init(1, 22050, DeviceMono));
    EXPECT_FALSE(e->BASS_Init(1, 44100, 0));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::already);
    ASSERT_TRUE(e->BASS_GetInfo(info));
    EXPECT_GT(info.dsver, 8u);
    // Still the rate of the first Init; the refused second one asked for 44100.
    EXPECT_EQ(info.freq, 22050u);
    EXPECT_TRUE(e->BASS_SetConfig(ConfigFloatDsp, 1));
    EXPECT_EQ(e->BASS_GetConfig(ConfigFloatDsp), 1u);
    EXPECT_FALSE(e->BASS_SetConfig(12345, 1));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::illegalType);
    EXPECT_NE(e->BASS_GetVersion(), 0u);
    EXPECT_TRUE(e->BASS_Free());
    EXPECT_FALSE(e->BASS_Free());
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::init);
}

TEST(Engine, PulseSinkWithoutServerFailsInitInsteadOfFallingBack)
{
    EngineConfig cfg;
    cfg.sink = EngineConfig::Sink::Pulse;
    // Copied into a string because the pointer from getenv may not survive the setenv below.
    std::string saved = std::getenv("PULSE_SERVER") ? std::getenv("PULSE_SERVER") : "";
    // Set before the engine exists, so Init cannot reach a real sound server on the test machine.
    setenv("PULSE_SERVER", "unix:/nonexistent/orvane/socket", 1);
    auto e = createRealEngine(cfg);
    EXPECT_FALSE(e->BASS_Init(1, 44100, 0));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::driver);
    // The silent device still works.
    EXPECT_TRUE(e->BASS_Init(0, 44100, 0));
    e->BASS_Free();
    // The environment belongs to the whole process, so it is put back for the tests that follow.
    if (saved.empty())
        unsetenv("PULSE_SERVER");
    else
        setenv("PULSE_SERVER", saved.c_str(), 1);
}

TEST(Engine, LastErrorIsPerThread)
{
    auto e = nullEngine();
    EXPECT_EQ(e->BASS_StreamGetLength(12345), -1);
    // Neither code expected below, so a thread that stored nothing cannot pass.
    int other = -2;
    std::thread([&] {
        e->BASS_GetVersion();
        other = e->BASS_ErrorGetCode();
    }).join();
    EXPECT_EQ(other, err::ok);
    // The successful call on the other thread has not cleared this thread's error.
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::handle);
}

}  // namespace
