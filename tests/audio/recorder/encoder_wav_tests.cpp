// The WAV writer: the file layout, status codes and the error 90 cases, the
// size limits, and every offered format read back by sox.

#include "fixtures.h"
#include "recorder/encoder_wav.h"
#include "recorder/recorder_error.h"
#include "wave/format_chooser.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>

using namespace orv::recorder;
using orv::wave::WaveFormat;

namespace {

// Reads in binary mode, so the bytes come back unchanged and their offsets match the file. A file
// that can't be opened gives an empty string, not an error, so callers notice only through their
// size or content checks.
std::string readBytes(const std::string& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Builds the value from the highest byte down, so the result doesn't depend on the byte order of
// the host. The bytes 46 4E 00 00 (hex) give 0x4E46 = 20038. The cast to an unsigned byte matters:
// a negative char would otherwise set all the upper bits. The string must hold four bytes from the
// given offset, as nothing checks it.
std::uint32_t le32(const std::string& b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | std::uint8_t(b[at + std::size_t(i)]);
    return v;
}

// The seed is fixed, so repeated calls with the same length and seed give the same samples, and a
// failing comparison can be reproduced.
std::vector<std::int16_t> noise(std::size_t n, unsigned seed = 9)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(-9000, 9000);
    std::vector<std::int16_t> v(n);
    for (auto& s : v)
        s = std::int16_t(d(rng));
    return v;
}

// Gives 90 only when both the number and the exact text match, -1 for a RecorderError that differs
// in either, and 0 when nothing is thrown. Exceptions of other types pass through to the test.
int error90(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RecorderError& e) {
        return e.number() == 90 && std::string(e.what()) == "Encoder already running!" ? 90 : -1;
    }
    return 0;
}

class Writer : public ::testing::Test {
protected:
    std::string path(const std::string& n) const { return dir.path().toStdString() + "/" + n; }
    // Declared before the writer, so it is destroyed after it: the folder is still there while the
    // writer is torn down.
    QTemporaryDir dir;
    EncoderWAV w;
};

TEST_F(Writer, DefaultPcmLayoutAndHeaderless)
{
    EXPECT_EQ(w.FormatTag(), "PCM");
    EXPECT_EQ(w.FormatID(), "44.1 kHz 16 Bit Stereo");
    EXPECT_TRUE(w.WriteHeader());
    EXPECT_EQ(EncoderWAV::Encoder_Description(), "Wave ACM Encoder");
    EXPECT_EQ(EncoderWAV::Encoder_Extension(), "wav");
    auto pcm = noise(10000);
    ASSERT_EQ(w.Encoder_EncoderInit(44100, 2, path("a.wav")), 0);
    // Index 1 gives bytes per second, 44100 * 4 = 176400, and index 0 the bytes of one stereo
    // frame. An index such as 5 gives 0, while a closed encoder gives -1, as checked further down.
    EXPECT_EQ(w.Encoder_EncoderMetrics(1), 176400);
    EXPECT_EQ(w.Encoder_EncoderMetrics(0), 4);
    EXPECT_EQ(w.Encoder_EncoderMetrics(5), 0);
    std::int32_t used = 0;
    EXPECT_EQ(w.Encoder_Encode(pcm.data(), 12000, used), 0);
    EXPECT_EQ(used, 12000);
    // The offset counts samples and the lengths count bytes: 12000 bytes are 6000 samples, so this
    // call continues where the first stopped and the two make up the 20000 bytes.
    EXPECT_EQ(w.Encoder_Encode(pcm.data() + 6000, 8000, used), 0);
    EXPECT_EQ(w.Encoder_EncoderClose(), 0);
    std::string f = readBytes(path("a.wav"));
    // The 46 bytes are 12 for RIFF, its size and WAVE, 8 for the head of the format chunk, 18 for
    // the format record, and 8 for the head of the data chunk. The RIFF size leaves out its own
    // first 8 bytes, hence 38 plus the data.
    ASSERT_EQ(f.size(), 46u + 20000);
    EXPECT_EQ(f.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(f, 4), 38u + 20000);
    EXPECT_EQ(f.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(f, 16), 18u);
    EXPECT_EQ(f.substr(20, 18), std::string(reinterpret_cast<const char*>(WaveFormat::pcm16(44100, 2).toBytes().data()), 18));
    EXPECT_EQ(f.substr(38, 4), "data");
    EXPECT_EQ(le32(f, 42), 20000u);
    EXPECT_EQ(std::memcmp(f.data() + 46, pcm.data(), 20000), 0);
    EXPECT_EQ(w.Encoder_EncoderMetrics(1), -1);
    EXPECT_EQ(w.Encoder_EncoderClose(), 2) << "nothing open";

    // This has to come while no file is open, since the same call raises error 90 during encoding.
    // Without the header the file is just the 4000 sample bytes.
    w.setWriteHeader(false);
    ASSERT_EQ(w.Encoder_EncoderInit(44100, 2, path("b.raw")), 0);
    EXPECT_EQ(w.Encoder_Encode(pcm.data(), 4000, used), 0);
    EXPECT_EQ(w.Encoder_EncoderClose(), 0);
    EXPECT_EQ(readBytes(path("b.raw")), std::string(reinterpret_cast<const char*>(pcm.data()), 4000));
}

TEST_F(Writer, StatusCodesAndTheErrorNinetyCases)
{
    std::int32_t used = 0;
    char b[4] = {};
    EXPECT_EQ(w.Encoder_Encode(b, 4, used), 2) << "no file";
    EXPECT_EQ(w.Encoder_EncoderInit(44100, 0, path("x.wav")), 7);
    EXPECT_EQ(w.Encoder_EncoderInit(0, 2, path("x.wav")), 7);
    EXPECT_EQ(w.Encoder_EncoderInit(44100, 2, path("no folder/x.wav")), 2);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("no folder/x.wav"))));
    EXPECT_FALSE(w.isOpen());

    // Cancelled chooser: nothing changes.
    auto* chooser = new orv::wave::ScriptedFormatChooser;
    orv::wave::setFormatChooser(std::unique_ptr<orv::wave::FormatChooser>(chooser));
    // The raw pointer stays usable for scripting after ownership has moved, as long as this
    // chooser remains installed. The empty answer stands for a cancelled dialog, which
    // SelectFormat reports as 11.
    chooser->answers = {std::nullopt};
    auto before = w.outputFormat();
    EXPECT_EQ(w.SelectFormat(22050, 1, nullptr, "Format"), 11);
    EXPECT_EQ(w.outputFormat(), before);
    EXPECT_EQ(w.FormatID(), "44.1 kHz 16 Bit Stereo");

    // The source is 22050 Hz mono while the output format is still 44.1 kHz stereo, so the two
    // formats differ during this part.
    ASSERT_EQ(w.Encoder_EncoderInit(22050, 1, path("open.wav")), 0);
    // The buffer size is asked for after the open. One byte more than it is refused with 8, and
    // exactly that many bytes are accepted, which pins the limit from both sides.
    std::vector<char> big(w.sourceBufferBytes() + 1, 0);
    EXPECT_GE(w.sourceBufferBytes(), 65536u);
    EXPECT_EQ(w.Encoder_Encode(big.data(), std::int32_t(big.size()), used), 8);
    EXPECT_EQ(w.Encoder_Encode(big.data(), std::int32_t(big.size() - 1), used), 0);
    struct Case {
        const char* what;
        std::function<void()> f;
    } cases[] = {
        {"WriteHeader", [&] { w.setWriteHeader(false); }},
        {"SetPCMFormat", [&] { w.SetPCMFormat(8000, 1); }},
        {"SetFormat", [&] { w.SetFormat(WaveFormat::pcm16(8000, 1).toBytes(), 18, "x", "y"); }},
        {"SelectFormat", [&] { w.SelectFormat(8000, 1, nullptr, "t"); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error90(c.f), 90) << c.what;
    // Checks that the refused calls were stopped before they stored anything, not merely that they
    // threw.
    EXPECT_TRUE(w.WriteHeader());
    EXPECT_EQ(w.outputFormat(), before);
    // A new open closes the old file (header included) first.
    EXPECT_EQ(w.Encoder_EncoderInit(22050, 0, path("other.wav")), 7);
    // The open with 0 channels failed with 7, yet the earlier file is closed all the same. A
    // caller can't count on the old file staying open after a failed open.
    EXPECT_FALSE(w.isOpen());
    std::string f = readBytes(path("open.wav"));
    EXPECT_EQ(le32(f, 4), f.size() - 8);
    orv::wave::setFormatChooser(nullptr);

    // A format set while closed, with the texts given or made.
    w.SetPCMFormat(44100, 2);
    // The text made by SetPCMFormat ends in a lower-case "stereo", unlike the initial "Stereo", so
    // the comparison is sensitive to case.
    EXPECT_EQ(w.FormatID(), "44.1 kHz 16 Bit stereo");
    EXPECT_EQ(w.FormatTag(), "PCM");
    w.SetFormat({1, 2, 3}, 18, "too short", "x");
    EXPECT_EQ(w.FormatID(), "44.1 kHz 16 Bit stereo") << "a record shorter than its length changes nothing";
}

// The child's exit code: what Encode gave once the file limit was hit, and
// what Close then gave, as 16 * encode + close.
int inChild(const std::function<int()>& f)
{
    // The file size limit and the ignored signal belong to a process, so they are set in a child
    // and don't affect the tests that follow.
    pid_t pid = fork();
    if (pid == 0) {
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that the encoder can turn into a status.
        std::signal(SIGXFSZ, SIG_IGN);
        // Leaves without running the exit handlers or flushing the stream buffers copied from the
        // parent. Only the low 8 bits of the result survive, so it must lie in 0 to 255: an Encode
        // status of 10 and a Close status of 0 travel as 160.
        _exit(f());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that was ended by a signal gives -1, which matches none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Writer, LimitsOfTheFileSystemAndOfTheFormat)
{
    auto pcm = noise(5120);
    std::string full = path("full.wav");
    int code = inChild([&] {
        // After a 46-byte header, 19 blocks of 10240 bytes end at 194606, and a twentieth would
        // end at 204846, past the limit. The loop's 100 blocks are therefore more than enough to
        // reach it.
        rlimit lim{200000, 200000};
        setrlimit(RLIMIT_FSIZE, &lim);
        EncoderWAV e;
        // 99 / 16 is 6, so a failed open can't pass for the expected 10.
        if (e.Encoder_EncoderInit(44100, 2, full) != 0)
            return 99;
        std::int32_t used = 0, status = 0;
        for (int i = 0; i < 100 && status == 0; ++i)
            status = e.Encoder_Encode(pcm.data(), 10240, used);
        return status * 16 + e.Encoder_EncoderClose();
    });
    EXPECT_EQ(code / 16, 10) << "the write the file system refused";
    std::string f = readBytes(full);
    // Stops the test here if no samples were written, since the reads below need the whole header.
    ASSERT_GT(f.size(), 46u);
    EXPECT_EQ(f.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(f, 4), f.size() - 8) << "the header written at close is valid";
    EXPECT_EQ(le32(f, 42), f.size() - 46);

    // A placeholder that cannot be written: 2, and no file left.
    std::string none = path("none.wav");
    EXPECT_EQ(inChild([&] {
                  // 20 bytes are fewer than the 46 of the header, so the open itself has to fail.
                  rlimit lim{20, 20};
                  setrlimit(RLIMIT_FSIZE, &lim);
                  EncoderWAV e;
                  return e.Encoder_EncoderInit(44100, 2, none);
              }),
              2);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(none)));

    // The format's own limit, lowered: 12 and nothing written.
    std::int32_t used = 0;
    // The limit counts the header too: three full blocks fill it exactly, and then even 4 more
    // bytes are refused. Close still gives 0 and the file keeps its three blocks.
    w.setFileLimit(46 + 3 * 10240);
    ASSERT_EQ(w.Encoder_EncoderInit(44100, 2, path("limit.wav")), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w.Encoder_Encode(pcm.data(), 10240, used), 0);
    EXPECT_EQ(w.Encoder_Encode(pcm.data(), 4, used), 12);
    EXPECT_EQ(w.Encoder_EncoderClose(), 0);
    EXPECT_EQ(readBytes(path("limit.wav")).size(), 46u + 3 * 10240);

    // An odd data length gets no pad byte.
    w.setFileLimit(0xFFFFFFFFull);
    w.SetFormat(orv::wave::makeFormat(orv::wave::tag::pcm, 8, 8000, 1)->toBytes(), 18, "8 kHz 8 Bit Mono", "PCM");
    ASSERT_EQ(w.Encoder_EncoderInit(8000, 1, path("odd.wav")), 0);
    // 202 bytes are 101 samples of 16 bits, which become 101 bytes at 8 bits.
    EXPECT_EQ(w.Encoder_Encode(pcm.data(), 202, used), 0);
    EXPECT_EQ(w.Encoder_EncoderClose(), 0);
    f = readBytes(path("odd.wav"));
    EXPECT_EQ(f.size(), 46u + 101);
    EXPECT_EQ(le32(f, 42), 101u);
}

// Reads a 16-bit WAV as sox decodes it: rate, channels, samples.
struct Decoded {
    int rate = 0, chans = 0;
    std::vector<std::int16_t> s;
};

Decoded soxDecode(const std::string& in, const std::string& out)
{
    Decoded d;
    // The result still has rate 0 when sox fails, so the caller's rate check reports it.
    if (!audiotest::run({"sox", in, "-b", "16", "-e", "signed-integer", out}))
        return d;
    std::string b = readBytes(out);
    d.chans = std::uint8_t(b[22]);
    d.rate = int(le32(b, 24));
    // Searches for the data chunk because its position depends on the chunks before it. The
    // declared length is capped at what the file really holds, so the copy below can't run past
    // the end.
    std::size_t at = b.find("data");
    std::size_t n = std::min<std::size_t>(le32(b, at + 4), b.size() - at - 8) / 2;
    d.s.resize(n);
    std::memcpy(d.s.data(), b.data() + at + 8, n * 2);
    return d;
}

TEST_F(Writer, EveryOfferedFormatReadsBackInSox)
{
    // Three seconds of noise (below 2 kHz, so that every rate holds it) in
    // 10240-byte blocks from 44.1 kHz stereo; the reference is the same
    // made by sox at the target's rate and channels.
    const int rate = 44100, seconds = 3;
    std::string src = path("src.wav");
    ASSERT_TRUE(audiotest::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", src, "synth", "3",
                                "whitenoise", "sinc", "-2000", "vol", "0.5"}));
    std::string whole = readBytes(src);
    std::string raw = whole.substr(whole.find("data") + 8);
    auto source = WaveFormat::pcm16(rate, 2);
    int checked = 0;
    for (const auto& o : orv::wave::convertibleFormats(source)) {
        const auto& t = o.format;
        auto bytes = t.toBytes();
        w.SetFormat(bytes, std::int32_t(bytes.size()), o.description, o.tagName);
        std::string out = path("out.wav");
        ASSERT_EQ(w.Encoder_EncoderInit(rate, 2, out), 0) << o.description;
        std::int32_t used = 0;
        // Three seconds are 529200 bytes: 51 full blocks and a last one of 6960.
        for (std::size_t at = 0; at < raw.size(); at += 10240)
            ASSERT_EQ(w.Encoder_Encode(raw.data() + at, std::int32_t(std::min<std::size_t>(10240, raw.size() - at)), used), 0);
        ASSERT_EQ(w.Encoder_EncoderClose(), 0);
        Decoded got = soxDecode(out, path("got.wav"));
        ASSERT_EQ(got.rate, int(t.samplesPerSec)) << o.description;
        ASSERT_EQ(got.chans, int(t.channels)) << o.description;
        // For formats with extra bytes, the first two hold the frames per block, low byte first.
        // Such a codec works in whole blocks, so the length may be off by about one block; other
        // formats get only the small fixed allowance.
        int blockFrames = t.extra.size() >= 2 ? (t.extra[0] | t.extra[1] << 8) : 1;
        double frames = double(got.s.size()) / t.channels;
        EXPECT_NEAR(frames, double(seconds) * t.samplesPerSec, blockFrames + 2) << o.description;
        ASSERT_TRUE(audiotest::run({"sox", src, "-r", std::to_string(t.samplesPerSec), "-c",
                                    std::to_string(t.channels), path("ref.wav")}));
        std::string r = readBytes(path("ref.wav"));
        std::size_t at = r.find("data") + 8;
        std::vector<std::int16_t> ref((r.size() - at) / 2);
        std::memcpy(ref.data(), r.data() + at, ref.size() * 2);
        double err = 0, sig = 0;
        // The middle of the file, clear of the resamplers' edges.
        for (std::size_t i = ref.size() / 6; i < ref.size() * 5 / 6 && i < got.s.size(); ++i) {
            // Sums the squared error and the squared reference, so their ratio gives an error
            // relative to the signal's level, whatever that level is.
            err += std::pow(double(got.s[i]) - ref[i], 2);
            sig += double(ref[i]) * ref[i];
        }
        double rel = std::sqrt(err / sig);
        // The codec's own error: none beyond rounding from 16 bits up, the
        // 8-bit steps, the logarithmic steps, the 4-bit predictors.
        double limit = t.bitsPerSample >= 16 ? 0.01 : t.bitsPerSample == 8 ? 0.05 : 0.15;
        EXPECT_LT(rel, limit) << o.description << " (" << o.tagName << ")";
        ++checked;
    }
    // Makes sure the loop visited 80 formats; an empty or shortened list would otherwise pass
    // unnoticed.
    EXPECT_EQ(checked, 8 * 5 * 2);
}

}  // namespace
