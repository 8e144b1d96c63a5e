// CD images and the encoders: disc queries and track decoding on generated
// CUE/BIN images; the encoder pipe with stand-in scripts and the real lame
// and oggenc; the WMA writer's failures.

#include "fixtures.h"

#include "audio/encoder.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <fstream>
#include <sys/stat.h>

using namespace orv::audio;
using namespace audiotest;

namespace {

// Checks the audio engine's disc reading and encoding, mostly by comparing bytes. Disc tests write
// a CUE/BIN image, open it as drive 0 and hold decoded tracks against their stretch of the BIN
// file. Encoder tests attach a program to a decoding stream: as decodeAll() pulls samples, the
// engine feeds the same bytes to the program, and Stop or Free must end it before its output is
// read. Shell scripts take the encoder's place where its behaviour has to be known exactly. Error
// codes are read right after the failing call, before another call can change them.
std::string readBytes(const std::string& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Writes an executable shell script and returns its path. The stream is a temporary, closed at the
// end of its statement, so the file is complete and no longer open for writing when it is started.
std::string script(const std::string& dir, const std::string& name, const std::string& body)
{
    std::string p = dir + "/" + name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    ::chmod(p.c_str(), 0755);
    return p;
}

TEST(CdImage, TracksLengthsAndAudio)
{
    QTemporaryDir dir;
    // The channels differ, a sine on the left and a constant on the right, so swapped or mixed
    // channels would not match the image.
    auto signal = [](std::size_t i, int c) { return c == 0 ? std::sin(double(i) * 0.05) * 0.5 : -0.25; };
    // Lengths are in sectors of 2352 bytes, 75 to a second, so the audio tracks last one and two
    // seconds. The third is a data track.
    std::string cue = writeCueBin(dir.path().toStdString(), "disc", {{true, 75}, {true, 150}, {false, 40}}, signal);
    auto e = nullEngine(cue);
    EXPECT_TRUE(e->BASS_CD_IsReady(0));
    EXPECT_EQ(e->BASS_CD_GetTracks(0), 3);
    EXPECT_EQ(e->BASS_CD_GetTrackLength(0, 0), 75 * 2352);
    EXPECT_EQ(e->BASS_CD_GetTrackLength(0, 1), 150 * 2352);
    // A data track counts as a track but has no audio length, so its code differs from that of a
    // track number past the end.
    EXPECT_EQ(e->BASS_CD_GetTrackLength(0, 2), -1);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::notAudio);
    EXPECT_EQ(e->BASS_CD_GetTrackLength(0, 3), -1);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::cdTrack);

    // Track 0 decodes to the image's samples exactly; track 1 starts where it lies on the disc.
    std::string bin = readBytes(dir.path().toStdString() + "/disc.bin");
    for (std::uint32_t t : {0u, 1u}) {
        Handle h = e->BASS_CD_StreamCreate(0, t, StreamDecode | StreamAutoFree);
        ASSERT_NE(h, 0u) << e->BASS_ErrorGetCode();
        ChannelInfo info;
        ASSERT_TRUE(e->BASS_ChannelGetInfo(h, info));
        EXPECT_EQ(info.freq, 44100u);
        EXPECT_EQ(info.chans, 2u);
        EXPECT_EQ(info.ctype, CTypeCd);
        auto data = decodeAll(*e, h);
        // Track 1 begins after the 75 sectors of track 0, at byte 176400, and is 150 * 2352 =
        // 352800 bytes long.
        std::size_t start = t == 0 ? 0 : 75 * 2352, len = (t == 0 ? 75 : 150) * 2352;
        ASSERT_EQ(data.size(), len);
        EXPECT_EQ(std::memcmp(data.data(), bin.data() + start, len), 0) << "track " << t;
        e->BASS_StreamFree(h);
    }
    // Seeking inside a track lands on the right sample.
    Handle h = e->BASS_CD_StreamCreate(0, 1, StreamDecode);
    // Ten sectors and 400 bytes make 23920, which is on a sample boundary but not on a sector
    // boundary, so the reader has to start in the middle of a sector.
    ASSERT_TRUE(e->BASS_ChannelSetPosition(h, 2352 * 10 + 400));
    auto rest = decodeAll(*e, h);
    ASSERT_EQ(rest.size(), 150u * 2352 - 2352 * 10 - 400);
    EXPECT_EQ(std::memcmp(rest.data(), bin.data() + 75 * 2352 + 2352 * 10 + 400, rest.size()), 0);

    EXPECT_EQ(e->BASS_CD_StreamCreate(0, 2, StreamDecode), 0u);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::notAudio);
    EXPECT_EQ(e->BASS_CD_StreamCreate(0, 7, StreamDecode), 0u);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::cdTrack);
    // The image is drive 0 alone, so drive 1 is a device error even though track 0 exists.
    EXPECT_EQ(e->BASS_CD_StreamCreate(1, 0, StreamDecode), 0u);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::device);
    // A playable CD stream needs Init like any other.
    EXPECT_EQ(e->BASS_CD_StreamCreate(0, 0, 0), 0u);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::init);
}

TEST(CdImage, MissingImageAndMissingDrive)
{
    auto e = nullEngine("/nonexistent/disc.cue");
    EXPECT_FALSE(e->BASS_CD_IsReady(0));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::noCd);
    EXPECT_EQ(e->BASS_CD_GetTracks(0), -1);
    EXPECT_EQ(e->BASS_CD_StreamCreate(0, 0, StreamDecode), 0u);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::noCd);

    // No image setting: the first CD device. Test machines have none.
    auto plain = nullEngine();
    if (plain->BASS_CD_IsReady(0))
        GTEST_SKIP() << "this machine has a CD drive with a disc";
    int code = plain->BASS_ErrorGetCode();
    // A machine without a drive and one with an empty drive give different codes, and either is
    // accepted.
    EXPECT_TRUE(code == err::device || code == err::noCd) << code;
    EXPECT_EQ(plain->BASS_CD_GetTracks(0), -1);
    EXPECT_FALSE(plain->BASS_CD_IsReady(3));
    EXPECT_EQ(plain->BASS_ErrorGetCode(), err::device);
}

TEST(CommandLine, SplitsLikeTheEncoderExpects)
{
    // The cases fix the splitting rules: runs of blanks and tabs separate once, quotes keep blanks
    // together, and "" is an empty argument. Inside quotes a backslash escapes a quote or another
    // backslash, but \n stays two characters. A semicolon is ordinary text.
    struct Case {
        std::string line;
        std::vector<std::string> args;
    } cases[] = {
        {"/opt/a/lame.exe -b  160 - \"/tmp/out file.mp3\"", {"/opt/a/lame.exe", "-b", "160", "-", "/tmp/out file.mp3"}},
        {"oggenc --managed -b  64 -  -o \"x;rm -rf y.ogg\"", {"oggenc", "--managed", "-b", "64", "-", "-o", "x;rm -rf y.ogg"}},
        {"a \"\" b", {"a", "", "b"}},
        {"  spaced\targs  ", {"spaced", "args"}},
        {"p \"say \\\"hi\\\" \\\\ \\n\"", {"p", "say \"hi\" \\ \\n"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
    // Quoting and splitting must cancel out. In the second name the last backslash would otherwise
    // escape the closing quote.
    for (std::string odd : {"a \"quoted\" name;x.mp3", "back\\slash\\", "$(echo no) `no` 'single'"})
        EXPECT_EQ(splitCommandLine("prog " + quoteArgument(odd)), (std::vector<std::string>{"prog", odd}));
}

class Encoders : public ::testing::Test {
protected:
    void SetUp() override
    {
        d = dir.path().toStdString();
        wav = d + "/in.wav";
        // One second of stereo at 44100 Hz decodes to 44100 * 4 = 176400 bytes of 16-bit samples,
        // the length the later tests expect.
        writeWav(wav, 44100, 2, 44100, sine(1000, 0.5));
    }
    Handle decoder() { return e->BASS_StreamCreateFile(false, wav, 0, 0, StreamDecode); }
    // Members are destroyed in reverse order, so the engine goes before this folder is deleted and
    // can still finish files in it.
    QTemporaryDir dir;
    std::string d, wav;
    std::unique_ptr<AudioEngine> e = nullEngine();
};

TEST_F(Encoders, StandInReceivesAWavHeaderThenExactlyTheDecodedBytes)
{
    std::string got = d + "/received.bin";
    // The script copies its standard input to the file named by its first argument. The blank in
    // its own name makes the quoting below necessary.
    std::string prog = script(d, "stand in.sh", "cat > \"$1\"");
    Handle h = decoder();
    Handle enc = e->BASS_Encode_Start(h, quoteArgument(prog) + " " + quoteArgument(got), 0);
    ASSERT_NE(enc, 0u) << e->BASS_ErrorGetCode();
    // IsActive and Stop take the decoding stream's handle as well as the encoder's own.
    EXPECT_EQ(e->BASS_Encode_IsActive(h), 1u);
    auto decoded = decodeAll(*e, h);
    // The received file is read next, so Stop has to close the pipe and wait until the script has
    // written everything.
    ASSERT_TRUE(e->BASS_Encode_Stop(h));
    std::string bytes = readBytes(got);
    ASSERT_EQ(bytes.size(), 44 + decoded.size());
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
    // The header goes down the pipe before the samples and cannot be corrected later, so the data
    // length in it has to be known when the encoder starts.
    auto expected = wavHeader(44100, 2, 16, false, decoded.size());
    EXPECT_EQ(std::memcmp(bytes.data(), expected.data(), 44), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 44, decoded.data(), decoded.size()), 0);
    // The Stop above, given the stream, already ended this encoder, so its own handle is no longer
    // valid.
    EXPECT_FALSE(e->BASS_Encode_Stop(enc));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::handle);
}

TEST_F(Encoders, FreeEndsEveryEncoderAndItsFileIsComplete)
{
    std::string got = d + "/partial.bin";
    std::string prog = script(d, "catter.sh", "cat > \"$1\"");
    Handle h = decoder();
    // The arguments are passed as a list here, so nothing has to be quoted or split.
    Handle enc = e->BASS_Encode_StartArgs(h, {prog, got}, 0);
    ASSERT_NE(enc, 0u);
    std::vector<char> block(70000);
    // Only part of the 176400 bytes is read, so the encoder is still waiting for more when the
    // engine is freed.
    ASSERT_EQ(e->BASS_ChannelGetData(h, block.data(), 70000), 70000);
    // Free has to close the pipe and wait for the script, just as Stop does, because the file size
    // is checked at once.
    e->BASS_Free();
    EXPECT_EQ(readBytes(got).size(), 44u + 70000u);
    EXPECT_EQ(e->BASS_Encode_IsActive(enc), 0u);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::handle);
    EXPECT_FALSE(e->BASS_Encode_Stop(enc));
}

TEST_F(Encoders, MissingProgramGivesNoHandleAndACode)
{
    // The same stream is used for each failed start and then decoded in full, which shows that a
    // failed start takes no samples from it.
    Handle h = decoder();
    EXPECT_EQ(e->BASS_Encode_Start(h, d + "/lame.exe -b  160 - \"" + d + "/o.mp3\"", 0), 0u);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::fileOpen);
    EXPECT_EQ(e->BASS_Encode_StartArgs(h, {"no-such-encoder-program"}, 0), 0u);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::fileOpen);
    EXPECT_EQ(e->BASS_Encode_Start(h, "", 0), 0u);
    EXPECT_EQ(e->BASS_Encode_Start(999999, "lame", 0), 0u);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::handle);
    // Decoding goes on without an encoder.
    EXPECT_EQ(decodeAll(*e, h).size(), 176400u);
}

TEST_F(Encoders, UnquotedProgramPathWithBlanksStillFindsTheProgram)
{
    // The converter puts the program folder in front of "lame.exe" unquoted;
    // a folder with blanks in its name must still start that program.
    std::string folder = d + "/Orvane Studio 1.3";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // The loop leaves the last argument in out, so the script finds the output file without
    // knowing the encoder's options.
    script(folder, "lame.exe", "for a; do out=$a; done\ncat > \"$out\"");
    std::string out = d + "/out file.mp3";
    Handle h = decoder();
    // Split at blanks, the program would end at the first blank in the folder name, where no such
    // file exists. The engine has to try longer stretches of the line until one names a program.
    Handle enc = e->BASS_Encode_Start(h, folder + "/lame.exe -b  160 - \"" + out + "\"", 0);
    ASSERT_NE(enc, 0u) << e->BASS_ErrorGetCode();
    auto decoded = decodeAll(*e, h);
    ASSERT_TRUE(e->BASS_Encode_Stop(h));
    EXPECT_EQ(readBytes(out).size(), 44 + decoded.size());
    // No program anywhere along the line: still no handle.
    Handle h2 = decoder();
    EXPECT_EQ(e->BASS_Encode_Start(h2, folder + "/oggenc.exe -b  64 -  -o \"" + out + "\"", 0), 0u);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::fileOpen);
}

TEST_F(Encoders, AnEncoderThatExitsEarlyOnlyEndsItsOwnFeed)
{
    // More than the pipe holds, so the writes meet the closed pipe.
    std::string big = d + "/ten seconds.wav";
    writeWav(big, 44100, 2, 441000, sine(300, 0.5));
    // The script takes 100 bytes and quits, so most of the 1764000 bytes have no reader. A write
    // to the closed pipe must end only this feed, not the decoding or the whole process.
    std::string prog = script(d, "quitter.sh", "head -c 100 > /dev/null\nexit 3");
    Handle h = e->BASS_StreamCreateFile(false, big, 0, 0, StreamDecode);
    ASSERT_NE(e->BASS_Encode_StartArgs(h, {prog}, 0), 0u);
    auto decoded = decodeAll(*e, h, 16384);
    EXPECT_EQ(decoded.size(), 1764000u);
    // The end of the script may be noticed a little later, so the test waits up to 200 * 10 ms,
    // two seconds, before it judges.
    for (int i = 0; i < 200 && e->BASS_Encode_IsActive(h) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(e->BASS_Encode_IsActive(h), 0u);
    // An encoder that ended by itself still belongs to the stream until Stop, so this first Stop
    // succeeds.
    EXPECT_TRUE(e->BASS_Encode_Stop(h));
    EXPECT_TRUE(e->BASS_StreamFree(h));
}

TEST_F(Encoders, OddPathsReachLameAndOggencUnchanged)
{
    std::string sub = d + "/my \"odd\"; folder";
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    // Quotes, semicolons and $(no) mean something to a shell. They must arrive as plain characters
    // in the file names, since the files are opened again by the same names.
    std::string mp3 = sub + "/song; rm -rf x \"1\".mp3", ogg = sub + "/song $(no) 'two'.ogg";
    struct Route {
        std::string cmd, out;
    } routes[] = {
        {"lame -b  128 - " + quoteArgument(mp3), mp3},
        {"oggenc --managed -b  128 -  -o " + quoteArgument(ogg), ogg},
    };
    for (const auto& r : routes) {
        Handle h = decoder();
        ASSERT_NE(e->BASS_Encode_Start(h, r.cmd, 0), 0u) << r.cmd;
        decodeAll(*e, h);
        ASSERT_TRUE(e->BASS_Encode_Stop(h));
        e->BASS_StreamFree(h);
        Handle back = e->BASS_StreamCreateFile(false, r.out, 0, 0, StreamDecode);
        ASSERT_NE(back, 0u) << r.out << " error " << e->BASS_ErrorGetCode();
        // MP3 stores whole frames of 1152 samples, and 44100 is no multiple of that, so this
        // length comes back only if the encoder's padding is left out.
        EXPECT_EQ(e->BASS_StreamGetLength(back), 176400) << r.out;
    }
    // Only the two files, under exactly those names.
    EXPECT_EQ(QDir(QString::fromStdString(sub)).entryList(QDir::Files).size(), 2);
}

TEST_F(Encoders, WmaWriterFailuresAreReported)
{
    // The folder does not exist, so the file cannot be created. The next call has a good folder
    // but an unsupported rate, which gives a code of its own.
    EXPECT_EQ(e->BASS_WMA_EncodeOpenFile(44100, WmaEncodeTags, 128000, d + "/missing/x.wma"), 0u);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::create);
    EXPECT_EQ(e->BASS_WMA_EncodeOpenFile(3000, 0, 128000, d + "/x.wma"), 0u);
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::sampleRate);
    Handle h = e->BASS_WMA_EncodeOpenFile(44100, WmaEncodeTags, 64000, d + "/tagged.wma");
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(e->BASS_WMA_EncodeSetTag(h, "Title", "A title"));
    // 8192 values of two bytes each are the 16384 bytes passed to the writes below.
    std::vector<std::int16_t> pcm(8192, 0);
    EXPECT_TRUE(e->BASS_WMA_EncodeWrite(h, pcm.data(), 16384));
    // Tags are accepted only until the first audio is written.
    EXPECT_FALSE(e->BASS_WMA_EncodeSetTag(h, "Title", "too late"));
    EXPECT_TRUE(e->BASS_WMA_EncodeClose(h));
    EXPECT_FALSE(e->BASS_WMA_EncodeWrite(h, pcm.data(), 16384));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::handle);
    EXPECT_FALSE(e->BASS_WMA_EncodeClose(h));
    // A failed read's -1 handed on as the length is refused, not read past the buffer.
    Handle neg = e->BASS_WMA_EncodeOpenFile(44100, WmaEncodeTags, 128000, d + "/neg.wma");
    ASSERT_NE(neg, 0u);
    // As an unsigned length, -1 becomes 4294967295, far more than the buffer holds.
    std::int32_t failedRead = -1;
    EXPECT_FALSE(e->BASS_WMA_EncodeWrite(neg, pcm.data(), std::uint32_t(failedRead)));
    EXPECT_EQ(e->BASS_ErrorGetCode(), err::illegalParam);
    // The refused write leaves the file open and usable, so a proper write and the close still
    // succeed.
    EXPECT_TRUE(e->BASS_WMA_EncodeWrite(neg, pcm.data(), 16384));
    EXPECT_TRUE(e->BASS_WMA_EncodeClose(neg));
    // Free ends open WMA files too, leaving them complete.
    Handle open = e->BASS_WMA_EncodeOpenFile(44100, 0, 128000, d + "/left open.wma");
    ASSERT_TRUE(e->BASS_WMA_EncodeWrite(open, pcm.data(), 16384));
    e->BASS_Free();
    EXPECT_FALSE(e->BASS_WMA_EncodeWrite(open, pcm.data(), 16384));
    EXPECT_NE(e->BASS_StreamCreateFile(false, d + "/left open.wma", 0, 0, StreamDecode), 0u);
}

}  // namespace

namespace {

TEST(AudioDecodeTool, DecodesFilesAndDiscTracksToWav)
{
    QTemporaryDir dir;
    std::string d = dir.path().toStdString();
    // ORVANE_BIN_DIR has to be set in the environment, because the tool's path is built from it.
    std::string tool = std::string(std::getenv("ORVANE_BIN_DIR")) + "/audiodecode";
    std::string wav = d + "/in.wav";
    writeWav(wav, 44100, 2, 44100, sine(1000, 0.5));
    // WAV to MP3 through the encoder pipe, and back.
    ASSERT_TRUE(run({tool, wav, d + "/out put.mp3"}));
    ASSERT_TRUE(run({tool, d + "/out put.mp3", d + "/back.wav"}));
    // One second of audio comes back at its exact length after the trip through MP3, with 44 bytes
    // of WAV header in front.
    EXPECT_EQ(readBytes(d + "/back.wav").size(), 44u + 176400u);
    // A disc track: the WAV holds the image's samples.
    auto signal = [](std::size_t i, int) { return std::sin(double(i) * 0.01) * 0.3; };
    std::string cue = writeCueBin(d, "disc", {{true, 20}, {true, 30}}, signal);
    // The track number after the last colon counts from 0, so 1 is the second track, which starts
    // after 20 sectors and holds 30.
    ASSERT_TRUE(run({tool, "cd:" + cue + ":1", d + "/track.wav"}));
    std::string track = readBytes(d + "/track.wav"), bin = readBytes(d + "/disc.bin");
    ASSERT_EQ(track.size(), 44u + 30 * 2352);
    EXPECT_EQ(track.substr(44), bin.substr(20 * 2352));
    // Failures are reported by the exit status.
    EXPECT_FALSE(run({tool, d + "/missing.mp3", d + "/x.wav"}));
    // The output name is left out, which has to fail just like an input that does not exist.
    EXPECT_FALSE(run({tool, wav}));
}

}  // namespace
