// The CD list and CD track play in the player window: on the scripted
// engine's disc, and on the real engine over a generated disc image.

#include "cd_tracks.h"
#include "player_fixture.h"
#include "settings_output.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace orv;
using playertest::Player;
using Track = audio::ScriptedAudioEngine::Track;

namespace {

player::Form1& startWithCd(Player& p)
{
    // The window has to be started first, because the CD tracks are registered in its own plugins.
    player::Form1& f = p.start();
    player::registerCdTracks(f.plugins);
    return f;
}

QTreeWidgetItem* entry(player::Form1& f, int row) { return f.cdplaylistW->topLevelItem(row); }

void doubleClickCd(player::Form1& f, int row)
{
    // The row is made current before the signal, as a real double click would do; emitting the
    // signal alone would leave the selection where it was.
    f.cdplaylistW->setCurrentItem(entry(f, row));
    emit f.cdplaylistW->itemDoubleClicked(entry(f, row), 0);
}

} // namespace

TEST(CdList, EntriesLengthsAndTags)
{
    Player p;
    // 750 sectors at 75 a second are 10 s of audio.
    std::vector<Track> disc(12, Track{true, 750});
    disc[4].sectors = 22500; // 52,920,000 bytes: 300.68 s at 176,000 a second
    p.engine.setDisc(disc);
    player::Form1& f = startWithCd(p);
    f.showCdList();
    EXPECT_FALSE(f.cdplaylistW->isHidden());
    EXPECT_TRUE(f.Playlist1->isHidden());
    ASSERT_EQ(f.cdplaylistW->topLevelItemCount(), 12);
    for (int t = 0; t < 12; ++t) {
        EXPECT_EQ(entry(f, t)->text(0), QStringLiteral("Audio Track %1").arg(t + 1));
        // The stored number counts from 0, the one in the text from 1.
        EXPECT_EQ(entry(f, t)->data(0, Qt::UserRole), QVariant(t));
    }
    // 300.68 s is shown as 301. At the exact CD rate of 176,400 bytes a second the track would
    // last 300 s and read 05:00, so this row pins the divisor of 176,000.
    EXPECT_EQ(entry(f, 4)->text(1), QStringLiteral("05:01"));
    // 10.02 s is shown as 10: together with the row above, this shows that seconds go to the
    // nearest whole and not always up.
    EXPECT_EQ(entry(f, 0)->text(1), QStringLiteral("00:10")); // 1,764,000 bytes

    // A drive that is not ready keeps the old list; an empty disc empties it.
    p.engine.setDrive(true, false);
    f.showCdList();
    EXPECT_EQ(f.cdplaylistW->topLevelItemCount(), 12);
    p.engine.setDisc({});
    f.showCdList();
    EXPECT_EQ(f.cdplaylistW->topLevelItemCount(), 0);
}

TEST(CdList, PlayingATrackWhileAFilePlays)
{
    Player p;
    p.engine.setDisc({{true, 750}, {true, 750}, {true, 1500}, {true, 750}});
    player::Form1& f = startWithCd(p);
    p.addFile(QStringLiteral("song.wav"), 60);
    p.doubleClick(1);
    // A .wav file gets "MP3" as well: the value sets file play apart from CD play and does not
    // name the file's format.
    ASSERT_EQ(f.MediaType, QStringLiteral("MP3"));
    // Kept because curchan is replaced when the track starts, and the old channel must be shown to
    // have stopped.
    const audio::Handle file = f.curchan;
    f.showCdList();
    // Leaves only the calls of the coming double click in the log for the search below.
    p.engine.clearCalls();
    doubleClickCd(f, 2);
    EXPECT_EQ(p.engine.BASS_ChannelIsActive(file), audio::ActiveStopped);
    EXPECT_NE(f.curchan, file);
    EXPECT_EQ(f.MediaType, QStringLiteral("CD"));
    EXPECT_EQ(f.cdtracknumberx, 2);
    EXPECT_EQ(f.Titlelbl->text(), QStringLiteral("Audio track 3"));
    EXPECT_EQ(f.Label4->text(), QStringLiteral("Audio CD - 1411 kbps"));
    EXPECT_EQ(f.cdplaylistW->currentItem(), entry(f, 2));
    EXPECT_TRUE(f.filetimer.isActive());
    EXPECT_TRUE(f.vistimer.isActive());
    EXPECT_EQ(p.engine.BASS_ChannelIsActive(f.curchan), audio::ActivePlaying);
    // A sector holds 588 stereo frames, and a frame of two 4-byte floats takes 8 bytes: 7,056,000
    // bytes here. 16-bit samples would give half of that.
    EXPECT_EQ(p.engine.BASS_StreamGetLength(f.curchan), 1500 * 588 * 8); // float samples
    bool created = false;
    // The log holds the flags in decimal, so 0x40100 is looked for as 262400. If several streams
    // were created, the last one decides.
    for (const std::string& c : p.engine.calls())
        if (c.rfind("BASS_CD_StreamCreate", 0) == 0)
            created = c.find(std::to_string(0x40100)) != std::string::npos;
    EXPECT_TRUE(created) << "float samples with DXVerX 9";

    // Back to the playlist: the track goes on.
    f.showPlaylist();
    EXPECT_EQ(p.engine.BASS_ChannelIsActive(f.curchan), audio::ActivePlaying);
    EXPECT_EQ(f.MediaType, QStringLiteral("CD"));

    // The last track's end wraps to the first.
    f.NextTrack();
    ASSERT_EQ(f.cdtracknumberx, 3);
    // The last track lasts 10 s, and the extra 100 ms carry play past its end.
    p.play(10000 + 100);
    p.play(10);
    EXPECT_EQ(f.cdtracknumberx, 0);
    EXPECT_EQ(f.Titlelbl->text(), QStringLiteral("Audio track 1"));
    // Stepping back from the first track wraps as well, to the last one.
    f.PrevTrack();
    EXPECT_EQ(f.cdtracknumberx, 3);
}

TEST(CdList, DataTracksAndTracksThatCannotPlay)
{
    Player p;
    p.engine.setDisc({{false, 750}, {true, 75}, {true, 75}});
    player::Form1& f = startWithCd(p);
    f.showCdList();
    ASSERT_EQ(f.cdplaylistW->topLevelItemCount(), 3);
    EXPECT_EQ(entry(f, 0)->text(0), QStringLiteral("Data Track 1"));
    EXPECT_EQ(entry(f, 0)->text(1), QStringLiteral("DATA"));
    // A data entry holds the text "DATA" where an audio entry holds its track number.
    EXPECT_EQ(entry(f, 0)->data(0, Qt::UserRole).toString(), QStringLiteral("DATA"));
    p.engine.clearCalls();
    doubleClickCd(f, 0);
    EXPECT_TRUE(p.engine.calls().empty()) << "a data entry's double click does nothing";
    EXPECT_TRUE(f.MediaType.isEmpty() || f.MediaType != QStringLiteral("CD"));

    // The advance from the last track passes the data track.
    doubleClickCd(f, 2);
    ASSERT_EQ(f.Titlelbl->text(), QStringLiteral("Audio track 3"));
    // 75 sectors are 1 s, so this runs just past the end of track 3 and the advance wraps to the
    // data track.
    p.play(1000 + 100);
    EXPECT_EQ(f.cdtracknumberx, 0) << "the advance moved on; the data track did not open";
    EXPECT_TRUE(f.Titlelbl->text().startsWith(QStringLiteral("Could not play Audio track 1: ")));
    EXPECT_EQ(f.MediaType, QStringLiteral("CD"));
    // A track that fails to open does not end the advance: the next 10 ms bring the attempt at the
    // following track.
    p.play(10);
    EXPECT_EQ(f.cdtracknumberx, 1);
    EXPECT_EQ(f.Titlelbl->text(), QStringLiteral("Audio track 2"));

    // The disc taken out: one pass over the list, then the timers stop.
    p.engine.setDrive(true, false);
    // Track 2 plays to its end first; only the advance to track 3 meets the drive that is not
    // ready.
    p.play(1000 + 100);
    EXPECT_TRUE(f.Titlelbl->text().startsWith(QStringLiteral("Could not play Audio track 3: ")));
    // Each round gives the window time for another attempt. The limit of five is more than the
    // three tracks need, and it makes a window that retries without end fail the check below
    // instead of hanging the test.
    for (int i = 0; i < 5 && f.filetimer.isActive(); ++i)
        p.play(10);
    EXPECT_FALSE(f.filetimer.isActive());
    EXPECT_FALSE(f.vistimer.isActive());
    EXPECT_EQ(f.MediaType, QStringLiteral("CD"));
}

TEST(CdList, TheCdDriveSetting)
{
    Player p;
    QDir().mkpath(p.dataFolder());
    // The variable overrides the settings file, so a value from the caller's environment would
    // decide the checks below. It is saved and removed first.
    const QByteArray oldImage = qgetenv("ORVANE_CD_IMAGE");
    qunsetenv("ORVANE_CD_IMAGE");
    EXPECT_EQ(player::playerEngineConfig(p.dataFolder() + QLatin1Char('/')).cdImage, "") << "no file";
    QFile s(p.settingsFile());
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("[QVL2]\r\nCDDrive=/srv/discs/album.cue\r\n");
    s.close();
    EXPECT_EQ(player::playerEngineConfig(p.dataFolder() + QLatin1Char('/')).cdImage, "/srv/discs/album.cue");
    // With both present, the environment wins over the CDDrive key.
    qputenv("ORVANE_CD_IMAGE", "/tmp/other.cue");
    EXPECT_EQ(player::playerEngineConfig(p.dataFolder() + QLatin1Char('/')).cdImage, "/tmp/other.cue");
    // qgetenv returns a null array for a variable that was not set and an empty one for a variable
    // set to nothing, so each case is restored as it was.
    if (oldImage.isNull())
        qunsetenv("ORVANE_CD_IMAGE");
    else
        qputenv("ORVANE_CD_IMAGE", oldImage);

    // The settings the window writes leave the key alone.
    player::Form1& f = p.start();
    // The key is already in the file when the window starts, so this checks that saving over an
    // existing file keeps a line the window does not write itself.
    f.SaveSettings();
    EXPECT_EQ(player::playerEngineConfig(p.dataFolder() + QLatin1Char('/')).cdImage, "/srv/discs/album.cue");
}
