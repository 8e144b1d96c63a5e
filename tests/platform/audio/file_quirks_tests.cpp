// Files as they come: lengths that lie, pipes and folders in place of files,
// MPEG streams behind junk or changing format, chained Ogg files, and long
// WMA files that must open and seek without being decoded from the start.

#include "fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

using namespace orv::audio;
using namespace audiotest;
using Clock = std::chrono::steady_clock;

namespace {

std::string readBytes(const std::string& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void writeBytes(const std::string& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// The sample data of a 16-bit WAV file as written by mpg123, oggdec or sox.
std::string wavData(const std::string& p)
{
    std::string s = readBytes(p);
    std::size_t at = s.find("data");
    return at == std::string::npos ? std::string() : s.substr(at + 8);
}

std::uint32_t oggCrc(const unsigned char* p, std::size_t n)
{
    std::uint32_t c = 0;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= std::uint32_t(p[i]) << 24;
        for (int k = 0; k < 8; ++k)
            c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    }
    return c;
}

Signal noise(double amplitude, unsigned seed = 7)
{
    auto gen = std::make_shared<std::vector<double>>();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-amplitude, amplitude);
    gen->resize(48000 * 2 * 12);
    for (auto& v : *gen)
        v = d(rng);
    return [gen](std::size_t i, int c) { return (*gen)[(i * 2 + std::size_t(c)) % gen->size()]; };
}

class FileQuirks : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    std::string wav(const std::string& name, int rate, int chans, double seconds, const Signal& s)
    {
        std::string p = path(name);
        writeWav(p, rate, chans, std::size_t(seconds * rate), s);
        return p;
    }
    // Decodes through the engine; checks that the length reads as the
    // position once everything is delivered.
    std::string decode(const std::string& file)
    {
        Handle h = e->BASS_StreamCreateFile(false, file, 0, 0, StreamDecode);
        EXPECT_NE(h, 0u) << file << " error " << e->BASS_ErrorGetCode();
        if (!h)
            return {};
        auto data = decodeAll(*e, h);
        EXPECT_EQ(e->BASS_StreamGetLength(h), std::int64_t(data.size())) << file;
        EXPECT_EQ(e->BASS_ChannelGetPosition(h), std::int64_t(data.size())) << file;
        e->BASS_StreamFree(h);
        return std::string(data.begin(), data.end());
    }
    QTemporaryDir dir;
    std::unique_ptr<AudioEngine> e = nullEngine();
};

TEST_F(FileQuirks, NonRegularFilesAreRefusedAtOnceAsFormatErrors)
{
    std::string fifo = path("pipe.mp3");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Should the open wait for a writer, one comes after two seconds, so the
    // test fails instead of hanging.
    std::thread rescue([&] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    for (const std::string& p : {fifo, dir.path().toStdString(), std::string("/dev/zero")}) {
        auto t0 = Clock::now();
        EXPECT_EQ(e->BASS_StreamCreateFile(false, p, 0, 0, StreamDecode), 0u) << p;
        EXPECT_EQ(e->BASS_ErrorGetCode(), err::format) << p;
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), 1.0) << p;
    }
    rescue.join();
}

TEST_F(FileQuirks, LengthsTheFileCannotHoldEndWhereTheAudioEnds)
{
    // An Ogg Vorbis second whose last page claims 24 hours (its checksum made
    // anew, so the page is taken as sound).
    std::string ogg = path("lying.ogg");
    ASSERT_TRUE(run({"oggenc", "-Q", wav("n.wav", 44100, 2, 1.0, noise(0.3)), "-o", ogg}));
    std::string o = readBytes(ogg);
    std::size_t last = o.rfind("OggS");
    std::uint64_t day = 44100ull * 86400;
    std::memcpy(&o[last + 6], &day, 8);
    std::memset(&o[last + 22], 0, 4);
    std::uint32_t crc = oggCrc(reinterpret_cast<const unsigned char*>(o.data() + last), o.size() - last);
    std::memcpy(&o[last + 22], &crc, 4);
    writeBytes(ogg, o);
    // A half second of FLAC whose header claims 17 billion samples.
    std::string flac = path("lying.flac");
    ASSERT_TRUE(run({"sox", wav("h.wav", 44100, 1, 0.5, sine(440, 0.4)), flac}));
    std::string f = readBytes(flac);
    ASSERT_EQ(f.substr(0, 4), "fLaC");
    std::uint64_t claim = 17'000'000'000ull;
    f[21] = char((std::uint8_t(f[21]) & 0xF0) | (claim >> 32));
    for (int i = 0; i < 4; ++i)
        f[22 + i] = char(claim >> (24 - 8 * i));
    writeBytes(flac, f);

    std::string oggRef = path("ogg ref.wav");
    ASSERT_TRUE(run({"oggdec", "-Q", ogg, "-o", oggRef}));
    struct Case {
        std::string file;
        std::string expected;
        std::int64_t mostAtOpen;  // what the length may say before decoding
    } cases[] = {
        {ogg, wavData(oggRef), 2 * 44100 * 4},
        {flac, wavData(path("h.wav")), 22050 * 2},
    };
    for (const auto& c : cases) {
        Handle h = e->BASS_StreamCreateFile(false, c.file, 0, 0, StreamDecode);
        ASSERT_NE(h, 0u) << c.file;
        EXPECT_LE(e->BASS_StreamGetLength(h), c.mostAtOpen) << c.file;
        e->BASS_StreamFree(h);
        std::string got = decode(c.file);
        EXPECT_EQ(got.size(), c.expected.size()) << c.file;
        EXPECT_TRUE(got == c.expected) << c.file;
    }

    // Played, the lying stream ends with its audio.
    ASSERT_TRUE(e->BASS_Init(1, 44100, 0));
    Handle p = e->BASS_StreamCreateFile(false, ogg, 0, 0, 0);
    ASSERT_TRUE(e->BASS_StreamPlay(p, false, 0));
    auto t0 = Clock::now();
    while (e->BASS_ChannelIsActive(p) != ActiveStopped && Clock::now() - t0 < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(e->BASS_ChannelIsActive(p), ActiveStopped);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), 3.0);
}

TEST_F(FileQuirks, MpegBehindLeadingJunkDecodesAsMpg123DoesIt)
{
    std::string mp3 = path("s.mp3");
    ASSERT_TRUE(run({"lame", "--quiet", "-b", "128", wav("s.wav", 44100, 2, 1.0, sine(700, 0.4)), mp3}));
    std::string clean = readBytes(mp3);
    struct Case {
        const char* name;
        std::string junk;
    } cases[] = {
        {"zeros.mp3", std::string(1000, '\0')},
        {"text.mp3", "JUNKJUNK"},
        {"noise.mp3", std::string("\xFF\xFB\x10\x00 not a frame \xFF\xF3", 18) + std::string(3000, 'x')},
    };
    for (const auto& c : cases) {
        std::string p = path(c.name), ref = path(std::string(c.name) + ".wav");
        writeBytes(p, c.junk + clean);
        ASSERT_TRUE(run({"mpg123", "-q", "-w", ref, p})) << c.name;
        std::string expected = wavData(ref);
        ASSERT_GT(expected.size(), 170000u) << c.name;
        std::string got = decode(p);
        EXPECT_EQ(got.size(), expected.size()) << c.name;
        EXPECT_TRUE(got == expected) << c.name;
    }
    // Junk alone stays refused.
    writeBytes(path("only junk.mp3"), std::string(70000, '\0') + clean.substr(0, 300));
    EXPECT_EQ(e->BASS_StreamCreateFile(false, path("only junk.mp3"), 0, 0, StreamDecode), 0u);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::format);
}

TEST_F(FileQuirks, ChainedOggPlaysEveryLinkOfOneFormat)
{
    std::string a = path("a.ogg"), b = path("b.ogg"), m = path("m.ogg");
    ASSERT_TRUE(run({"oggenc", "-Q", wav("a.wav", 44100, 2, 1.0, noise(0.3, 1)), "-o", a}));
    ASSERT_TRUE(run({"oggenc", "-Q", wav("b.wav", 44100, 2, 1.5, noise(0.2, 2)), "-o", b}));
    ASSERT_TRUE(run({"oggenc", "-Q", wav("m.wav", 22050, 1, 1.0, noise(0.3, 3)), "-o", m}));
    writeBytes(path("ab.ogg"), readBytes(a) + readBytes(b));
    writeBytes(path("aa.ogg"), readBytes(a) + readBytes(a));  // one serial number twice
    for (const char* name : {"ab.ogg", "aa.ogg"}) {
        std::string ref = path(std::string(name) + ".wav");
        ASSERT_TRUE(run({"oggdec", "-Q", path(name), "-o", ref}));
        std::string expected = wavData(ref);
        ASSERT_GT(expected.size(), 2 * 44100 * 4u) << name;
        std::string got = decode(path(name));
        EXPECT_EQ(got.size(), expected.size()) << name;
        EXPECT_TRUE(got == expected) << name;
    }
    // Seeking into the second copy of a file that repeats its serial number.
    Handle h = e->BASS_StreamCreateFile(false, path("aa.ogg"), 0, 0, StreamDecode);
    std::int64_t len = e->BASS_StreamGetLength(h);
    ASSERT_TRUE(e->BASS_ChannelSetPosition(h, std::uint64_t(len - 4000)));
    EXPECT_EQ(decodeAll(*e, h).size(), 4000u);
    e->BASS_StreamFree(h);

    writeBytes(path("mixed.ogg"), readBytes(a) + readBytes(m));
    EXPECT_EQ(e->BASS_StreamCreateFile(false, path("mixed.ogg"), 0, 0, StreamDecode), 0u);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::format);
}

TEST_F(FileQuirks, MpegThatChangesFormatKeepsTheFirstOne)
{
    // 44.1 kHz stereo then 22.05 kHz mono, both a 440 Hz tone.
    std::string p1 = path("p1.mp3"), p2 = path("p2.mp3");
    ASSERT_TRUE(run({"lame", "--quiet", "-t", "-b", "128", wav("p1.wav", 44100, 2, 1.0, sine(440, 0.5)), p1}));
    ASSERT_TRUE(run({"lame", "--quiet", "-t", "-b", "64", wav("p2.wav", 22050, 1, 1.0, sine(440, 0.5, 22050)), p2}));
    writeBytes(path("both.mp3"), readBytes(p1) + readBytes(p2));
    Handle h = e->BASS_StreamCreateFile(false, path("both.mp3"), 0, 0, StreamDecode | SampleFloat);
    ASSERT_NE(h, 0u);
    ChannelInfo info;
    ASSERT_TRUE(e->BASS_ChannelGetInfo(h, info));
    EXPECT_EQ(info.freq, 44100u);
    EXPECT_EQ(info.chans, 2u);
    auto data = decodeAll(*e, h);
    EXPECT_EQ(e->BASS_StreamGetLength(h), std::int64_t(data.size()));
    const float* f = reinterpret_cast<const float*>(data.data());
    std::size_t frames = data.size() / 8;
    EXPECT_NEAR(double(frames) / 44100, 2.0, 0.15);
    // The second part is the same tone at the same pitch in both channels.
    ASSERT_GT(frames, 44100u * 3 / 2 + 22050);
    for (int c = 0; c < 2; ++c) {
        std::vector<float> part;
        for (std::size_t i = 44100 * 3 / 2; i < 44100 * 3 / 2 + 22050; ++i)
            part.push_back(f[i * 2 + c]);
        EXPECT_NEAR(sineAmplitude(part, 440, 44100), 0.5, 0.05) << "channel " << c;
    }
}

TEST_F(FileQuirks, LongWmaOpensAndSeeksWithoutDecodingFromTheStart)
{
    // 40 s of noise and tone: long enough that decoding it shows.
    const std::size_t frames = 40 * 44100 + 1234;
    std::string wma = path("long.wma");
    Handle enc = e->BASS_WMA_EncodeOpenFile(44100, 0, 128000, wma);
    ASSERT_NE(enc, 0u);
    auto pcm = samples(2, frames, [n = noise(0.2)](std::size_t i, int c) {
        return n(i, c) + 0.3 * std::sin(2 * 3.14159265358979 * 440 * double(i) / 44100);
    });
    ASSERT_TRUE(e->BASS_WMA_EncodeWrite(enc, pcm.data(), std::uint32_t(pcm.size() * 2)));
    ASSERT_TRUE(e->BASS_WMA_EncodeClose(enc));

    // The length is the input in whole 2048-sample frames, as a full decode gives.
    auto t0 = Clock::now();
    std::string all = decode(wma);
    double decodeSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    EXPECT_EQ(all.size(), (frames + 2047) / 2048 * 2048 * 4);

    // Every seek lands on its sample: equal to the whole decode there but for
    // rounding of the first frames after the jump.
    const std::size_t total = all.size() / 4;
    for (std::size_t at : {std::size_t(1), std::size_t(2048 * 37), total / 10 + 3, total / 2, total * 95 / 100,
                           total - 2048, total - 1}) {
        Handle h = e->BASS_StreamCreateFile(false, wma, 0, 0, StreamDecode);
        ASSERT_TRUE(e->BASS_ChannelSetPosition(h, at * 4)) << at;
        auto tail = decodeAll(*e, h);
        e->BASS_StreamFree(h);
        ASSERT_EQ(tail.size(), (total - at) * 4) << at;
        int far = 0;
        for (std::size_t i = 0; i + 1 < tail.size(); i += 2) {
            std::int16_t x, y;
            std::memcpy(&x, &tail[i], 2);
            std::memcpy(&y, &all[at * 4 + i], 2);
            far += std::abs(x - y) > 64;
        }
        EXPECT_LT(far, 50) << at;
    }

    // Opening and a seek to 95 % cost a small part of decoding the file
    // (they were a whole decode each).
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        auto t1 = Clock::now();
        Handle h = e->BASS_StreamCreateFile(false, wma, 0, 0, StreamDecode);
        ASSERT_TRUE(e->BASS_ChannelSetPosition(h, total * 95 / 100 * 4));
        char b[4096];
        EXPECT_GT(e->BASS_ChannelGetData(h, b, sizeof b), 0);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t1).count());
        e->BASS_StreamFree(h);
    }
    EXPECT_LT(best, decodeSeconds / 5) << "open and seek " << best << " s, whole decode " << decodeSeconds << " s";
}

}  // namespace
