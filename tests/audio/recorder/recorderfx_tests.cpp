// recorderfx as the benchmarks and outside checks call it: the chain and the
// writer on a file, the chosen format's line, and one-line refusals.

#include "fixtures.h"
#include "recorder/effect_chain.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Runs the recorderfx program as a child process and checks its exit code, its text and the files
// it writes. recorderfx() starts it from the folder named by ORVANE_BIN_DIR, which must be set,
// and packs the outcome into a Result. The test first compares an output file byte for byte with
// the same effect chain run in this process, then checks the format lines, and last goes through
// inputs that must be refused.
struct Result {
    int code;
    QString out, err;
};

// Waits at most 30 seconds for the program to end. A crash is reported as code -1, so it cannot
// pass for a success.
Result recorderfx(const QStringList& args)
{
    QProcess p;
    p.start(QString::fromLocal8Bit(std::getenv("ORVANE_BIN_DIR")) + "/recorderfx", args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened gives an
// empty string.
std::string readBytes(const std::string& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(RecorderFx, RunsTheChainAndTheWriterAndRefusesBadInput)
{
    QTemporaryDir dir;
    auto p = [&](const char* n) { return dir.path() + "/" + n; };
    audiotest::writeWav(p("in.wav").toStdString(), 22050, 2, 22050, audiotest::sine(500, 0.3, 22050));

    // All four effects, the values in the chain's units: the same as the
    // chain run here on the same blocks.
    Result r = recorderfx({p("in.wav"), p("out.wav"), "--effects", "15", "--amplify", "2", "--echo", "50:0.3",
                           "--phaser", "1:0.5:0.4:2:3:200", "--eq", "2:6", "--eq", "5:-4", "--block", "4096"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "PCM - 22.05 kHz 16 Bit Stereo\n");
    // The input's samples start after a 44-byte header, the output's after one of 46 bytes, so the
    // two are cut at different offsets.
    std::string in = readBytes(p("in.wav").toStdString()).substr(44), out = readBytes(p("out.wav").toStdString());
    // The output holds as many sample bytes as the input: no echo tail is added at the end.
    ASSERT_EQ(out.size(), 46 + in.size());
    // Each setter repeats one value of the command line; a value changed in only one of the two
    // places breaks the comparison.
    orv::recorder::clsDSP d;
    d.setSamplerate(22050);
    d.setChannels(2);
    d.setEffectsUsed(15);
    d.setAmplifyDB(2);
    d.setEchoLength(50);
    d.setEchoAmp(0.3f);
    d.setPhaseShiftDry(1);
    d.setPhaseShiftWet(0.5f);
    d.setPhaseShiftFeedback(0.4f);
    d.setPhaseShiftSweepRate(2);
    d.setPhaseShiftSweepRange(3);
    d.setPhaseShiftFrequency(200);
    d.setEqualizerBandGainDB(2, 6);
    d.setEqualizerBandGainDB(5, -4);
    std::vector<std::int16_t> s(in.size() / 2);
    std::memcpy(s.data(), in.data(), in.size());
    // A block of 4096 bytes is 2048 16-bit values, or 1024 stereo frames. The last block may be
    // shorter.
    for (std::size_t at = 0; at < s.size(); at += 2048)
        d.ProcessSamples(s.data() + at, std::min<std::size_t>(2048, s.size() - at));
    EXPECT_EQ(std::memcmp(out.data() + 46, s.data(), in.size()), 0);

    // A format by tag and bits, at the input's rate and channels.
    r = recorderfx({p("in.wav"), p("ima.wav"), "--format", "17"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Tag 17 was given without bits, and the line reports 4.
    EXPECT_EQ(r.out, "IMA ADPCM - 22.05 kHz 4 Bit Stereo\n");
    r = recorderfx({p("in.wav"), p("pcm8.wav"), "--format", "1:8"});
    EXPECT_EQ(r.out, "PCM - 22.05 kHz 8 Bit Stereo\n");

    audiotest::writeWav(p("mono.wav").toStdString(), 8000, 1, 100, audiotest::silence());
    std::string notWav = p("text.wav").toStdString();
    std::ofstream(notWav) << "not a wave file";
    // Each entry spoils one thing: band 7 is past the last band, 6, the echo lacks its second
    // value, and 1023 bytes is not a whole number of 4-byte stereo frames.
    const QStringList refused[] = {
        {p("missing.wav"), p("x.wav")},
        {p("text.wav"), p("x.wav")},
        {p("in.wav"), p("x.wav"), "--eq", "7:3"},
        {p("in.wav"), p("x.wav"), "--echo", "100"},
        {p("in.wav"), p("x.wav"), "--format", "99"},
        {p("in.wav"), p("x.wav"), "--block", "1023"},
        {p("in.wav"), p("x.wav"), "--amplify", "three"},
        {p("in.wav"), dir.path() + "/no folder/x.wav"},
    };
    for (const auto& args : refused) {
        r = recorderfx(args);
        EXPECT_NE(r.code, 0) << args.join(' ').toStdString();
        // One newline means one line of explanation, so a longer usage text would fail here.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
}

}  // namespace
