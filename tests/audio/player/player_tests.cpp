/*
 * Drives the player window on the scripted engine through its click handlers, toolbar and timer
 * ticks, then checks labels, the engine's call log and the settings file. Time does not pass by
 * itself: play(ms) advances the engine and runs one tick of the end-of-track timer. start() has to
 * come before addFile and doubleClick, which use the form. The user data root is shared by the
 * whole process, so a second Player in a test takes it over, and settings read from then on are
 * the second one's.
 */
#include "player_fixture.h"

#include "check.h"
#include "options_form.h"
#include "playlist.h"
#include "widgets.h"
#include "xx.h"

#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::player;
using playertest::Player;

namespace {
// Reads a whole file as UTF-8. A file that cannot be opened gives an empty string, so the checks
// on its contents fail instead of the helper.
QString readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}
} // namespace

TEST(PlayerStart, FirstStartWritesTheDefaults)
{
    Player p;
    Form1& f = p.start();
    const QString ini = readAll(p.settingsFile());
    EXPECT_TRUE(ini.startsWith(QStringLiteral("[QVL2]")));
    // The line end is part of the match, so Volume=75 cannot pass on a longer number such as 750.
    for (const char* line : {"Volume=75", "ReverbStrength=200", "ReverbDelay=2000", "EQ1=149", "EQ10=149",
                             "IsEQOn=0", "IsReverbOn=0"})
        EXPECT_TRUE(ini.contains(QString::fromLatin1(line) + QStringLiteral("\r\n"))) << line;
    EXPECT_FALSE(ini.contains(QStringLiteral("CurSong")));
    EXPECT_FALSE(QFile::exists(p.dataFolder() + QStringLiteral("/Playlist.qvl")));
    EXPECT_EQ(f.size(), QSize(565, 581));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Audio Orvane 1.3"));
    EXPECT_EQ(f.MediaType, QStringLiteral("MP3"));
    EXPECT_EQ(f.DXVerX, 9);
    EXPECT_EQ(f.Titlelbl->text(), QStringLiteral("Welcome to Audio Orvane 1.3"));
    // The engine is left closed after the start; a play opens it.
    EXPECT_FALSE(p.engine.initialised());
    // The toolbar: twelve 25 x 25 buttons from x 0 at y 24.
    const char* tips[12] = {"Open", "Save", "Randomnize", "Remove a track from playlist", "Clear playlist",
                            "Move a track up", "Move a track down", "Options", "Volume control",
                            "Sound recorder", "Help", "About"};
    // The positions in this list are the numbers toolbarClick takes in the other tests, for
    // example 3 to remove a track and 8 for the volume control.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(f.toolbar[i]->geometry(), QRect(25 * i, 24, 25, 25));
        EXPECT_EQ(f.toolbar[i]->toolTip(), QString::fromLatin1(tips[i]));
    }
    EXPECT_EQ(f.Position->geometry(), QRect(5, 312, 552, 22));
    EXPECT_EQ(f.Visbox->geometry(), QRect(6, 392, 239, 120));
}

TEST(PlayerPlay, LibraryOrderOfAPlayAndTheStreamLine)
{
    Player p;
    Form1& f = p.start();
    // Size and length are chosen for the bit rate: 4194304 x 8 / 240 s = 139810 bits per second,
    // shown as 140 kbps.
    const QString path = p.makeFile(QStringLiteral("song.wav"), 240, 4194304);
    f.lists.append(path, QStringLiteral("0"), path, QString());
    p.engine.clearCalls();
    p.doubleClick(1);
    const auto& c = p.engine.calls();
    ASSERT_GE(c.size(), 5u);
    EXPECT_EQ(c[0].rfind("BASS_ChannelRemoveFX", 0), 0u);
    // Index of the first logged call that starts with the prefix, or -1 if there is none.
    // Comparing two indexes checks the order of the calls.
    const auto at = [&](const std::string& prefix) {
        for (std::size_t i = 0; i < c.size(); ++i)
            if (c[i].rfind(prefix, 0) == 0)
                return int(i);
        return -1;
    };
    // A play closes the engine, opens it again, configures it, creates the stream and starts it,
    // in that order.
    EXPECT_LT(at("BASS_Free"), at("BASS_Init(1,44100,0)"));
    EXPECT_LT(at("BASS_Init(1,44100,0)"), at("BASS_SetConfig(9,1)"));
    EXPECT_LT(at("BASS_SetConfig(9,1)"), at("BASS_StreamCreateFile"));
    // The log prints the flags in decimal, so 0x40100 is looked for as 262400.
    EXPECT_NE(c[std::size_t(at("BASS_StreamCreateFile"))].find(std::to_string(0x40100)), std::string::npos);
    EXPECT_LT(at("BASS_StreamCreateFile"), at("BASS_StreamPlay"));
    EXPECT_EQ(f.Label4->text(), QStringLiteral("Stream: 140 kbps") + QString(17, QChar(' ')) +
                                    QStringLiteral("Quality: 32 Bit"));
    EXPECT_EQ(f.Titlelbl->text(), QStringLiteral("song"));
    EXPECT_EQ(f.lists.title(1), QStringLiteral("song"));
    // The entry was appended with length "0"; playing it fills in the real length, both formatted
    // and as raw seconds.
    EXPECT_EQ(f.lists.shownLength(1), QStringLiteral("04:00"));
    EXPECT_EQ(f.lists.seconds(1), QStringLiteral("240"));
    EXPECT_EQ(f.Label3->text(), QStringLiteral("Playlist time: 04:00"));
    EXPECT_TRUE(f.filetimer.isActive());
    EXPECT_EQ(f.filetimer.interval(), 15);
    EXPECT_NE(at("BASS_ChannelSetAttributes"), -1);
    // 75 is the volume from the default settings, applied to the new channel without touching the
    // slider.
    EXPECT_NE(c[std::size_t(at("BASS_ChannelSetAttributes"))].find(",0,75,0)"), std::string::npos);

    // With the effects blocked the engine is never asked: no float streams.
    Player q;
    // The settings are read during the start, so the folder and file have to be there before
    // start() is called.
    QDir().mkpath(q.dataFolder());
    QFile s(q.settingsFile());
    s.open(QIODevice::WriteOnly);
    s.write("[QVL2]\r\nNODSP=1\r\n");
    s.close();
    Form1& g = q.start();
    EXPECT_EQ(g.DXVerX, 0);
    EXPECT_FALSE(g.EQOn->isEnabled());
    EXPECT_FALSE(g.Eq[3]->isEnabled());
    const QString path2 = q.makeFile(QStringLiteral("song.wav"), 240, 4194304);
    g.lists.append(path2, QStringLiteral("0"), path2, QString());
    q.doubleClick(1);
    EXPECT_TRUE(g.Label4->text().endsWith(QStringLiteral("Quality: 16 Bit")));
}

TEST(PlayerPlay, AdvanceWrapsAndPreviousWrapsBack)
{
    Player p;
    Form1& f = p.start();
    p.addFile(QStringLiteral("a.wav"), 1);
    p.addFile(QStringLiteral("b.wav"), 1);
    p.addFile(QStringLiteral("c.wav"), 1);
    p.doubleClick(1);
    EXPECT_EQ(f.Titlelbl->text(), QStringLiteral("a"));
    // Half of the one-second track: the tick finds it still playing and stays on entry 1.
    p.play(500);
    EXPECT_EQ(f.tracknumberX, 1);
    EXPECT_TRUE(f.Tracktime->text().endsWith(QStringLiteral(" / 00:01")));
    // Each further second runs past the end of the current track, so the tick moves on: b, c, then
    // round to a.
    for (const char* next : {"b", "c", "a"}) {
        p.play(1000);
        EXPECT_EQ(f.Titlelbl->text(), QString::fromLatin1(next));
    }
    EXPECT_EQ(f.tracknumberX, 1);
    f.PrevTrack();
    EXPECT_EQ(f.tracknumberX, 3);
    EXPECT_EQ(f.Titlelbl->text(), QStringLiteral("c"));
    f.NextTrack();
    EXPECT_EQ(f.tracknumberX, 1);

    // Removing the entry before the playing one keeps the advance in order.
    f.NextTrack(); // b plays
    ASSERT_EQ(f.tracknumberX, 2);
    // Removes a while b plays as entry 2. b becomes entry 1 and tracknumberX must follow, so that
    // the next advance reaches c at entry 2; left at 2, it would miss c.
    f.lists.select(1);
    f.toolbarClick(3);
    EXPECT_EQ(f.tracknumberX, 1);
    p.play(1000);
    EXPECT_EQ(f.Titlelbl->text(), QStringLiteral("c"));
}

TEST(PlayerPlay, NothingToPlayAndTheConverterOwningTheChannel)
{
    Player p;
    Form1& f = p.start();
    p.addFile(QStringLiteral("a.wav"), 1);
    // Entries count from 1, so 0 means that no track is chosen.
    f.tracknumberX = 0;
    p.engine.clearCalls();
    f.PlayB_Click();
    for (const auto& c : p.engine.calls())
        EXPECT_EQ(c.find("StreamCreate"), std::string::npos);
    EXPECT_FALSE(f.filetimer.isActive());

    f.tracknumberX = 1;
    // While MediaType is "CONV" the channel belongs to the converter. The transport buttons and
    // the timer tick must then make no engine call at all, not even a query.
    f.MediaType = QStringLiteral("CONV");
    p.engine.clearCalls();
    f.playPictureClick();
    f.NextTrack();
    f.PrevTrack();
    f.PlayB_Click();
    EXPECT_TRUE(p.engine.calls().empty());
    f.fileTimerTick();
    EXPECT_TRUE(p.engine.calls().empty());
    // A double click leaves "CONV".
    p.doubleClick(1);
    EXPECT_EQ(f.MediaType, QStringLiteral("MP3"));
}

TEST(PlayerPlay, AListOfMissingFilesStopsAfterOnePass)
{
    Player p;
    Form1& f = p.start();
    const QString a = p.addFile(QStringLiteral("a.wav"), 1);
    const QString b = p.addFile(QStringLiteral("b.wav"), 1);
    p.doubleClick(1);
    // Removed after the double click, so the first track starts normally and the files are found
    // missing when the player advances.
    QFile::remove(a);
    QFile::remove(b);
    int plays = 0;
    for (int tick = 0; tick < 10; ++tick) {
        p.play(1000);
        // Counts the ticks after which the timer was still running. A player that kept circling
        // through the missing files would reach 10.
        plays += f.filetimer.isActive() ? 1 : 0;
    }
    EXPECT_FALSE(f.filetimer.isActive());
    EXPECT_LE(plays, 3);

    // A file the engine cannot open says why.
    Player q;
    Form1& g = q.start();
    const QString bad = q.addFile(QStringLiteral("bad.wav"), 1);
    // The file exists on disk, so the window's own check passes and the error comes from the
    // engine.
    q.engine.setFileError(QFile::encodeName(bad).toStdString(), audio::err::format);
    q.doubleClick(1);
    EXPECT_EQ(g.Titlelbl->text(), QStringLiteral("Could not play bad.wav: Unsupported Format"));
}

TEST(PlayerPlay, SeekAtBothEdgesAndVolume)
{
    Player p;
    Form1& f = p.start();
    p.addFile(QStringLiteral("a.wav"), 2);
    p.addFile(QStringLiteral("b.wav"), 2);
    p.doubleClick(1);
    p.play(500);
    f.seekAt(0);
    EXPECT_EQ(p.engine.BASS_ChannelGetPosition(f.curchan), 0);
    EXPECT_EQ(f.Position->Value(), 0);
    // A click at the far right edge maps to the bar's maximum, the end of the track. One tick of
    // 15 ms then moves on to b.
    f.seekAt(f.Position->width());
    EXPECT_EQ(f.Position->Value(), f.Position->Max());
    p.play(15);
    EXPECT_EQ(f.Titlelbl->text(), QStringLiteral("b"));
    f.Volume->setValue(30);
    std::uint32_t vol = 0;
    // The null arguments skip the attributes not wanted; the middle one is the volume.
    p.engine.BASS_ChannelGetAttributes(f.curchan, nullptr, &vol, nullptr);
    EXPECT_EQ(vol, 30u);
    // Pause and resume; stop keeps the entry.
    f.Pause();
    EXPECT_EQ(p.engine.BASS_ChannelIsActive(f.curchan), audio::ActivePaused);
    f.Pause();
    EXPECT_EQ(p.engine.BASS_ChannelIsActive(f.curchan), audio::ActivePlaying);
    f.StopPlay();
    // Stopping closes the engine altogether, while tracknumberX stays at 2 so that the same entry
    // can be played again.
    EXPECT_FALSE(p.engine.initialised());
    EXPECT_FALSE(f.filetimer.isActive());
    EXPECT_EQ(f.tracknumberX, 2);
    f.closePictureClick();
    // The fixture replaces endProgram with a counter, so closing can be tested without ending the
    // test run.
    EXPECT_EQ(p.ended, 1);
}

TEST(PlayerEffects, EqualiserAndReverbSteps)
{
    Player p;
    Form1& f = p.start();
    p.addFile(QStringLiteral("a.wav"), 5);
    // Switched on before the play, so the effects have to be attached as part of starting the
    // track.
    f.EQOn->setValue(1);
    f.rvbon->setValue(1);
    p.doubleClick(1);
    for (int i = 0; i < 10; ++i) {
        audio::ParamEqParams e;
        ASSERT_TRUE(p.engine.BASS_FXGetParameters(f.eqfx[i], e));
        // Gain is (150 - slider) / 10, upside down like the slider: the default 149 gives 0.1 and
        // 0 at the top gives 15.
        EXPECT_NEAR(e.fGain, 0.1f, 1e-5);
        EXPECT_FLOAT_EQ(e.fBandwidth, 1.0f);
    }
    audio::ParamEqParams e0;
    p.engine.BASS_FXGetParameters(f.eqfx[9], e0);
    EXPECT_FLOAT_EQ(e0.fCenter, 14700.0f);
    f.Eq[0]->setValue(0);
    p.engine.BASS_FXGetParameters(f.eqfx[0], e0);
    EXPECT_FLOAT_EQ(e0.fGain, 15.0f);
    EXPECT_FLOAT_EQ(e0.fCenter, 80.0f);
    f.resetClick();
    p.engine.BASS_FXGetParameters(f.eqfx[0], e0);
    EXPECT_NEAR(e0.fGain, 0.1f, 1e-5);

    audio::ReverbParams r;
    ASSERT_TRUE(p.engine.BASS_FXGetParameters(f.fxr, r));
    // The reverb time is the default ReverbDelay of 2000, and the mix of -4.8 belongs to the
    // default strength of 200. Raising the strength to 250 brings the mix nearer to 0, at -3.84.
    EXPECT_FLOAT_EQ(r.fReverbTime, 2000.0f);
    EXPECT_NEAR(r.fReverbMix, -4.8f, 1e-5);
    EXPECT_FLOAT_EQ(r.fInGain, 0.0f);
    f.rvb[1]->setValue(250);
    p.engine.BASS_FXGetParameters(f.fxr, r);
    EXPECT_NEAR(r.fReverbMix, -3.84f, 1e-5);
    // Off again: the effects leave the channel.
    f.EQOn->setValue(0);
    // Each switch is set and its click handler run while the track plays; with both off the
    // channel's effect list must be empty.
    f.EQOn_Click();
    f.rvbon->setValue(0);
    f.rvbon_Click();
    EXPECT_TRUE(p.engine.fxOf(f.curchan).empty());
}

TEST(PlayerSettings, OptionsThatCannotBeWrittenSaySoAndKeepTheFile)
{
    Player p;
    Form1& f = p.start();
    QFile::setPermissions(p.settingsFile(), QFile::ReadOwner);
    const QString before = readAll(p.settingsFile());
    // Changes a setting first, so that a save that did reach the file would show up in the
    // comparison below.
    f.Eq[2]->setValue(20);
    f.form5()->show();
    f.form5()->save();
    // Exactly one message: the failure must not be followed by the notice about restarting.
    ASSERT_EQ(p.ui.messages.size(), 1u);
    EXPECT_EQ(p.ui.messages[0].text, QStringLiteral("The settings could not be saved."));
    EXPECT_EQ(p.ui.messages[0].title, QStringLiteral("Audio Orvane 1.3"));
    EXPECT_FALSE(f.form5()->isVisible());
    EXPECT_EQ(readAll(p.settingsFile()), before);
    QFile::setPermissions(p.settingsFile(), QFile::ReadOwner | QFile::WriteOwner);
}

TEST(PlayerSettings, OptionsKeepOtherKeysAndTakeEffectAtTheNextStart)
{
    Player p;
    {
        // f and o live in this block alone, because the later start() replaces the form and leaves
        // them dangling.
        Form1& f = p.start();
        Form5* o = f.form5();
        // These switches turn things off: with 1 the file gets NOVIS=1 and NODSP=1, and the next
        // start has no visualisation and no effects.
        o->useVis->setValue(1);
        o->useDX8->setValue(1);
        o->usebad->setValue(1);
        f.Eq[2]->setValue(20);
        o->save();
        ASSERT_EQ(p.ui.messages.size(), 1u);
        EXPECT_EQ(p.ui.messages[0].text,
                  QStringLiteral("You'll need to restart Audio Orvane for the changes to take effect"));
        EXPECT_EQ(p.ui.messages[0].icon, forms::MsgIcon::Information);
    }
    const QString ini = readAll(p.settingsFile());
    // Keys count bands from 1, so Eq[2] is stored as EQ3. Volume and IsEQOn were not touched and
    // must survive the save.
    for (const char* line : {"EQ3=20", "UseBad=1", "NODSP=1", "NOVIS=1", "Volume=75", "IsEQOn=0"})
        EXPECT_TRUE(ini.contains(QString::fromLatin1(line))) << line;
    Form1& g = p.start();
    EXPECT_EQ(g.Eq[2]->value(), 20);
    EXPECT_EQ(g.usebad, 1);
    EXPECT_FALSE(g.EQOn->isEnabled());
    EXPECT_FALSE(g.rvbon->isEnabled());
    EXPECT_EQ(g.form5()->useVis->value(), 1);
    p.addFile(QStringLiteral("a.wav"), 5);
    // A full spectrum would draw something visible, so a black box proves that drawing is off.
    p.engine.setFft(std::vector<float>(1024, 1.0f));
    p.doubleClick(1);
    // With UseBad set the engine is opened with (1,22050,2) in place of the usual (1,44100,0).
    EXPECT_NE(std::find(p.engine.calls().begin(), p.engine.calls().end(), "BASS_Init(1,22050,2)"),
              p.engine.calls().end());
    g.visTimerTick();
    const QImage& box = g.Visbox->image();
    // Samples every seventh pixel both ways and masks out alpha. ASSERT stops at the first
    // coloured pixel instead of reporting hundreds.
    for (int y = 0; y < box.height(); y += 7)
        for (int x = 0; x < box.width(); x += 7)
            ASSERT_EQ(box.pixel(x, y) & 0xFFFFFFu, 0u);

    // Keys are matched in any case; a volume outside the bar stays 75.
    p.form.reset();
    QFile s(p.settingsFile());
    s.open(QIODevice::WriteOnly | QIODevice::Truncate);
    s.write("[qvl2]\r\niseqon=1\r\nvolume=100\r\ncursong=2\r\n");
    s.close();
    Form1& h = p.start();
    EXPECT_EQ(h.EQOn->value(), 1);
    EXPECT_EQ(h.Volume->value(), 75);
    EXPECT_EQ(h.tracknumberX, 2);
}
