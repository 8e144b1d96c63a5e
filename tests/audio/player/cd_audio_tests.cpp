// The CD audio class: its command strings on the recording device, its
// number conversions, and the CD interpreter on a generated disc image.

#include "cd_audio.h"
#include "fixtures.h"

#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace orv::player;

TEST(CDAudio, CommandStringsOfEveryMethod)
{
    RecordingMci mci;
    CDAudio cd(mci);
    // Each case pairs a call with the exact strings it must send, in order. The spacing counts:
    // SetTrack puts a blank where a minus sign would stand, so 3 follows two spaces and -2 only
    // one, while GetTrackLength writes its number without that blank.
    struct Case {
        std::function<void()> call;
        std::vector<std::string> sent;
    } cases[] = {
        {[&] { cd.StartPlay(); }, {"play cd"}},
        {[&] { cd.SetTrack(3); }, {"seek cd to  3"}},
        {[&] { cd.SetTrack(-2); }, {"seek cd to -2"}},
        {[&] { cd.StopPlay(); }, {"stop cd wait"}},
        {[&] { cd.PausePlay(); }, {"pause cd"}},
        {[&] { cd.EjectCD(); }, {"set cd door open"}},
        {[&] { cd.CloseCD(); }, {"set cd door closed"}},
        {[&] { cd.UnloadAll(); }, {"close all"}},
        {[&] { cd.SetCDPlayerReady(); }, {"open cdaudio alias cd wait shareable"}},
        {[&] { cd.SetFormat_tmsf(); }, {"set cd time format tmsf wait"}},
        {[&] { cd.SetFormat_milliseconds(); }, {"set cd time format milliseconds"}},
        {[&] { cd.CheckCD(); }, {"status cd media present"}},
        {[&] { cd.GetNumTracks(); }, {"status cd number of tracks wait"}},
        {[&] { cd.GetCDLength(); }, {"status cd length wait"}},
        {[&] { cd.GetTrackLength(7); }, {"status cd length track 7"}},
        {[&] {
             // Only the command sent matters here, so the three results are left unread.
             std::int16_t t, m, s;
             cd.GetCDPosition(t, m, s);
         },
         {"status cd position"}},
        {[&] { cd.CheckIfPlaying(); }, {"status cd mode"}},
        {[&] { cd.SeekCDtoX(4); }, {"stop cd wait", "seek cd to  4", "play cd"}},
        {[&] { cd.ReadyDevice(); }, {"close all", "open cdaudio alias cd wait shareable", "set cd time format tmsf wait"}},
    };
    for (const Case& c : cases) {
        // Drops what the case before sent, so the comparison sees this call alone.
        mci.clear();
        c.call();
        EXPECT_EQ(mci.commands(), c.sent) << c.sent[0];
    }
}

TEST(CDAudio, FastForwardAndReWind)
{
    RecordingMci mci;
    CDAudio cd(mci);
    // The new position is computed from this answer: 12000 + 5000 = 17000. As the mode is
    // "playing", the move is a play from there, and the time format returns to tmsf afterwards.
    mci.answer("status cd position wait", "12000");
    mci.answer("status cd mode", "playing");
    EXPECT_EQ(cd.FastForward(5000), 0);
    EXPECT_EQ(mci.commands(), (std::vector<std::string>{"set cd time format milliseconds", "status cd position wait",
                                                        "status cd mode", "play cd from 17000",
                                                        "set cd time format tmsf wait"}));
    // A fresh recorder, so that index 3 below is the command that moves the CD, after the format,
    // position and mode commands.
    RecordingMci stopped;
    CDAudio cd2(stopped);
    stopped.answer("status cd position wait", "12000");
    stopped.answer("status cd mode", "stopped");
    EXPECT_EQ(cd2.ReWind(20000), 0);
    // 12000 - 20000 is sent as it is, without a stop at zero. A CD that is not playing is moved by
    // a seek, which does not start it.
    EXPECT_EQ(stopped.commands()[3], "seek cd to -8000");

    // A position that is no number: the error, and nothing is moved.
    RecordingMci empty;
    CDAudio cd3(empty);
    EXPECT_EQ(cd3.FastForward(100), 13);
    // The error ends the call at once: neither the mode query nor the switch back to tmsf is sent.
    EXPECT_EQ(empty.commands(), (std::vector<std::string>{"set cd time format milliseconds", "status cd position wait"}));
}

TEST(CDAudio, AnswersReadAsTheBasicRuntimeReadsThem)
{
    RecordingMci mci;
    CDAudio cd(mci);
    mci.answer("status cd mode", "playing");
    // Answers to the same command are handed out in the order they were queued, so the first query
    // sees "playing" and the second "paused".
    mci.answer("status cd mode", "paused");
    EXPECT_EQ(cd.CheckIfPlaying(), 1);
    EXPECT_EQ(cd.CheckIfPlaying(), 0);

    // The fields are track, minute, second and frame; GetCDPosition hands back the first three.
    mci.answer("status cd position", "03:02:15:00");
    std::int16_t t = 0, m = 0, s = 0;
    EXPECT_EQ(cd.GetCDPosition(t, m, s), 0);
    EXPECT_EQ(t, 3);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 15);

    // The media test reads the whole answer, the track count its first two characters.
    struct Case {
        // The value -1 is Basic's True. The media test takes true and false in either case and
        // plain numbers too, so "1" stays 1. Text that is neither, the empty answer included,
        // gives value 0 with error 13. For the track count "123" is cut to "12" before it is
        // converted.
        const char* command;
        const char* answer;
        long value;
        int error;
    } cases[] = {{"status cd media present", "true", -1, 0},  {"status cd media present", "false", 0, 0},
                 {"status cd media present", "TRUE", -1, 0},  {"status cd media present", "", 0, 13},
                 {"status cd media present", "1", 1, 0},      {"status cd media present", "yes", 0, 13},
                 {"status cd number of tracks wait", "12", 12, 0}, {"status cd number of tracks wait", "3", 3, 0},
                 {"status cd number of tracks wait", "123", 12, 0}, {"status cd number of tracks wait", "", 0, 13},
                 {"status cd number of tracks wait", "x1", 0, 13}};
    for (const Case& c : cases) {
        RecordingMci d;
        CDAudio a(d);
        d.answer(c.command, c.answer);
        // The command text picks the method under test: the one with "media" in it belongs to
        // CheckCD, the others to GetNumTracks.
        const CdNumber n = std::string(c.command).find("media") != std::string::npos ? a.CheckCD() : a.GetNumTracks();
        EXPECT_EQ(n.value, c.value) << c.command << ": " << c.answer;
        EXPECT_EQ(n.error, c.error) << c.command << ": " << c.answer;
    }
    // Blanks around the number are ignored, and 2.5 becomes 2, not 3. Below, 40000 is a valid
    // number but lies above the limit of 32767, which gives Basic's overflow error 6 instead of
    // 13.
    EXPECT_EQ(basicNumber(" 2.5 ", -32768, 32767).value, 2);
    EXPECT_EQ(basicNumber("40000", -32768, 32767).error, 6);
    EXPECT_EQ(errorDescription(13), QStringLiteral("Type mismatch"));

    RecordingMci d;
    CDAudio a(d);
    d.answer("status cd length wait", "44:01:30");
    const std::string len = a.GetCDLength();
    // The result has the fixed length of 30 whatever the answer's length. The eight characters of
    // the time are followed by a NUL, so comparing the whole string with "44:01:30" would fail.
    EXPECT_EQ(len.size(), 30u);
    EXPECT_EQ(len.substr(0, 8), "44:01:30");
    EXPECT_EQ(len[8], '\0');
}

TEST(CdMci, TheInterpreterOnADiscImage)
{
    QTemporaryDir dir;
    // Track lengths are in sectors, 75 to the second: 150 are 2 s, 225 are 3 s, and the 40 of the
    // data track are less than one second. Together they are 415 sectors, or 5 s and 40 frames,
    // which is the "00:05:40" expected below.
    const std::string cue =
        audiotest::writeCueBin(dir.path().toStdString(), "disc", {{true, 150}, {true, 225}, {false, 40}},
                               audiotest::sine(440, 0.5));
    orv::audio::EngineConfig cfg;
    cfg.sink = orv::audio::EngineConfig::Sink::Null;
    cfg.cdImage = cue;
    auto mci = createCdMci(cfg);
    CDAudio cd(*mci);
    std::string answer;
    // The name "cd" is an alias that exists only once ReadyDevice has sent its open command, so
    // this query has to come before that call.
    EXPECT_EQ(mci->mciSendString("status cd mode", answer, 30), mcierr::invalidDeviceName) << "not open yet";

    cd.ReadyDevice();
    // The data track counts as a track too.
    EXPECT_EQ(cd.GetNumTracks().value, 3);
    EXPECT_EQ(cd.CheckCD().value, -1);
    // The explicit length of 9 keeps the NUL in the expected string; built from the literal alone,
    // it would end before it.
    EXPECT_EQ(cd.GetTrackLength(1).substr(0, 9), std::string("00:02:00\0", 9));
    EXPECT_EQ(cd.GetTrackLength(2).substr(0, 8), "00:03:00");
    EXPECT_EQ(cd.GetCDLength().substr(0, 8), "00:05:40");
    EXPECT_EQ(mci->mciSendString("status cd length track 4", answer, 30), mcierr::outOfRange);
    std::int16_t t = 0, m = 0, s = 0;
    EXPECT_EQ(cd.GetCDPosition(t, m, s), 0);
    EXPECT_EQ(t, 1);
    EXPECT_EQ(cd.CheckIfPlaying(), 0);

    cd.StartPlay();
    EXPECT_EQ(cd.CheckIfPlaying(), 1);
    // In milliseconds the position is one plain number, which basicNumber can read and the test
    // can compare; the tmsf form has colons.
    cd.SetFormat_milliseconds();
    ASSERT_EQ(mci->mciSendString("status cd position", answer, 40), 0);
    const long first = basicNumber(answer, 0, 1L << 30).value;
    // The audio tracks last 5 s in all, so the CD is still playing after this wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    mci->mciSendString("status cd position", answer, 40);
    const long later = basicNumber(answer, 0, 1L << 30).value;
    EXPECT_GT(later, first) << "the position advances while playing";
    // On a CD the first track begins 150 sectors in, at 00:02:00, so even a position read right
    // after the start is at least 2000 ms.
    EXPECT_GE(first, 2000) << "positions count from the disc's start";
    cd.PausePlay();
    mci->mciSendString("status cd mode", answer, 30);
    // CheckIfPlaying gives 0 for a paused and for a stopped CD alike; only the mode text tells
    // them apart. Just its start is compared, so whatever follows in the answer does not matter.
    EXPECT_EQ(answer.substr(0, 6), "paused");
    // The seek in SeekCDtoX names a track only in tmsf format; in milliseconds the 2 would be a
    // time.
    cd.SetFormat_tmsf();
    cd.SeekCDtoX(2);
    EXPECT_EQ(cd.CheckIfPlaying(), 1);
    EXPECT_EQ(cd.GetCDPosition(t, m, s), 0);
    EXPECT_EQ(t, 2);
    cd.StopPlay();
    mci->mciSendString("status cd mode", answer, 30);
    EXPECT_EQ(answer.substr(0, 7), "stopped");

    // Rewinding before the disc's start is refused; a disc image has no tray.
    EXPECT_EQ(cd.ReWind(30000), 0);
    EXPECT_EQ(mci->mciSendString("seek cd to -8000", answer, 0), mcierr::outOfRange);
    EXPECT_EQ(mci->mciSendString("set cd door open", answer, 0), mcierr::unsupportedFunction);
    EXPECT_EQ(mci->mciSendString("set cd door closed", answer, 0), mcierr::unsupportedFunction);
    EXPECT_EQ(mci->mciSendString("frobnicate cd", answer, 0), mcierr::unrecognizedCommand);
    cd.UnloadAll();
    // Closing removes the alias, so the error is the same as before the first open.
    EXPECT_EQ(mci->mciSendString("play cd", answer, 0), mcierr::invalidDeviceName);

    // No disc: media present answers "false".
    orv::audio::EngineConfig none = cfg;
    // An image path with no file behind it plays the part of an empty drive. The device still
    // opens and answers, but its track count is not a number, hence error 13 below.
    none.cdImage = dir.path().toStdString() + "/missing.cue";
    auto empty = createCdMci(none);
    CDAudio e(*empty);
    e.ReadyDevice();
    EXPECT_EQ(e.CheckCD().value, 0);
    EXPECT_EQ(e.GetNumTracks().error, 13);
}
