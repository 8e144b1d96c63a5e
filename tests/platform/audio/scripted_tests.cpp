// The scripted stand-in keeps the real engine's rules, so window tests built
// on it see the same handles, errors and states.

#include "audio/scripted.h"

#include <gtest/gtest.h>

using namespace orv::audio;

namespace {

// Time passes only through advance(), so positions are exact and need no tolerances or sleeps.
TEST(ScriptedEngine, PlaysOnTheTestsClockAndFreesAtTheEnd)
{
    ScriptedAudioEngine e;
    e.addFile("/music/a.mp3", {44100, 2, 44100, CTypeMp3, 0});
    // A playing stream needs BASS_Init first, even for a file that is registered.
    EXPECT_EQ(e.BASS_StreamCreateFile(false, "/music/a.mp3", 0, 0, 0), 0u);
    EXPECT_EQ(e.BASS_ErrorGetCode(), err::init);
    ASSERT_TRUE(e.BASS_Init(1, 44100, 0, nullptr, nullptr));
    Handle h = e.BASS_StreamCreateFile(false, "/music/a.mp3", 0, 0, StreamAutoFree | SampleFloat);
    ASSERT_NE(h, 0u);
    // The float flag makes each sample 4 bytes: 44100 frames * 2 channels * 4 = 352800, one
    // second.
    EXPECT_EQ(e.BASS_StreamGetLength(h), 352800);
    ASSERT_TRUE(e.BASS_StreamPlay(h, false, 0));
    // A quarter of a second, 352800 / 4 = 88200 bytes.
    e.advance(250);
    EXPECT_EQ(e.BASS_ChannelGetPosition(h), 88200);
    ASSERT_TRUE(e.BASS_ChannelPause(h));
    // Time passing during a pause must neither move the position nor count towards the end.
    e.advance(500);
    EXPECT_EQ(e.BASS_ChannelIsActive(h), ActivePaused);
    EXPECT_EQ(e.BASS_ChannelGetPosition(h), 88200);
    ASSERT_TRUE(e.BASS_ChannelResume(h));
    // 750 ms were left, so 800 ms runs past the end and the auto-free flag drops the handle.
    e.advance(800);
    EXPECT_EQ(e.BASS_ChannelGetPosition(h), -1);
    EXPECT_EQ(e.BASS_StreamGetLength(h), -1);
    EXPECT_EQ(e.BASS_ErrorGetCode(), err::handle);
    EXPECT_EQ(e.BASS_StreamCreateFile(false, "/music/missing.mp3", 0, 0, 0), 0u);
    EXPECT_EQ(e.BASS_ErrorGetCode(), err::fileOpen);
}

// BASS_Init is not called here: a decode channel opens without it.
TEST(ScriptedEngine, DecodeLoopEffectsAndEncodersAreRecorded)
{
    ScriptedAudioEngine e;
    // The last value, 7, is the sample value that the reads below deliver.
    e.addFile("in.wav", {44100, 2, 131072, CTypeWav, 7});
    e.setMissingPrograms({"/prog/oggenc.exe"});
    Handle h = e.BASS_StreamCreateFile(false, "in.wav", 0, 0, StreamDecode | StreamAutoFree);
    ASSERT_NE(h, 0u);
    // The command line is split at runs of spaces, and quotes keep a path with a space in one
    // piece without staying in it.
    Handle enc = e.BASS_Encode_Start(h, "/prog/lame.exe -b  160 - \"/out/x y.mp3\"", 0);
    ASSERT_NE(enc, 0u);
    EXPECT_EQ(e.encoderArgs(enc), (std::vector<std::string>{"/prog/lame.exe", "-b", "160", "-", "/out/x y.mp3"}));
    EXPECT_EQ(e.BASS_Encode_Start(h, "/prog/oggenc.exe -b  64 -  -o \"o.ogg\"", 0), 0u);
    EXPECT_EQ(e.BASS_ErrorGetCode(), err::fileOpen);

    Handle fx = e.BASS_ChannelSetFX(h, FxReverb);
    ReverbParams r{0, -960, 2000, 0.001f};
    ASSERT_TRUE(e.BASS_FXSetParameters(fx, r));
    ReverbParams back;
    ASSERT_TRUE(e.BASS_FXGetParameters(fx, back));
    EXPECT_EQ(back.fReverbMix, -960);  // kept as given, for the window tests to read

    std::vector<std::int16_t> buf(131072);
    int reads = 0;
    // 131072 frames of 4 bytes are 524288, exactly two full reads. The limit of 10 stops a channel
    // that never ends.
    while (e.BASS_ChannelIsActive(h) != ActiveStopped && reads < 10) {
        EXPECT_EQ(e.BASS_ChannelGetData(h, buf.data(), 262144), 262144);
        ++reads;
    }
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(buf[5], 7);
    // The encoder is fed a 44-byte WAV header and then everything read from the channel.
    EXPECT_EQ(e.encoderBytes(enc), 44u + 524288u);
    EXPECT_TRUE(e.BASS_Encode_Stop(h));
    EXPECT_EQ(e.BASS_Encode_IsActive(enc), 0u);
    // In spite of the auto-free flag, a decode channel keeps its handle at the end until it is
    // freed by hand. Freeing it takes its effects along, as the last lines show.
    EXPECT_EQ(e.BASS_ChannelGetPosition(h), 524288);
    EXPECT_TRUE(e.BASS_StreamFree(h));
    EXPECT_FALSE(e.BASS_FXGetParameters(fx, back));
    EXPECT_EQ(e.BASS_ErrorGetCode(), err::handle);
}

TEST(ScriptedEngine, DiscAndCallLog)
{
    ScriptedAudioEngine e;
    EXPECT_FALSE(e.BASS_CD_IsReady(0));
    EXPECT_EQ(e.BASS_ErrorGetCode(), err::device);
    // Each track is an audio flag and a length in sectors of 2352 bytes, so 100 sectors give
    // 235200. A data track has no length to offer.
    e.setDisc({{true, 100}, {false, 50}, {true, 75}});
    EXPECT_EQ(e.BASS_CD_GetTracks(0), 3);
    EXPECT_EQ(e.BASS_CD_GetTrackLength(0, 0), 235200);
    EXPECT_EQ(e.BASS_CD_GetTrackLength(0, 1), -1);
    e.BASS_Init(1, 44100, 0, nullptr, nullptr);
    EXPECT_EQ(e.BASS_CD_StreamCreate(0, 1, StreamAutoFree), 0u);
    EXPECT_EQ(e.BASS_ErrorGetCode(), err::notAudio);
    Handle h = e.BASS_CD_StreamCreate(0, 2, StreamAutoFree);
    EXPECT_EQ(e.BASS_StreamGetLength(h), 75 * 2352);
    e.BASS_ChannelSetAttributes(h, 0, 75, 0);
    e.BASS_Free();
    EXPECT_EQ(e.BASS_ChannelIsActive(h), ActiveStopped);
    // The log includes the refused data track but not the disc queries. Tracks are numbered from
    // 0.
    EXPECT_EQ(e.calls(), (std::vector<std::string>{"BASS_Init(1,44100,0)", "BASS_CD_StreamCreate(cd0:1,262144)",
                                                   "BASS_CD_StreamCreate(cd0:2,262144)",
                                                   "BASS_ChannelSetAttributes(" + std::to_string(h) + ",0,75,0)",
                                                   "BASS_Free"}));
}

}  // namespace
