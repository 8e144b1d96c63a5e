// The converter on the scripted engine: the command lines, the dialog's
// texts and options, the pop-ups and the seams to the player window.

#include "player_fixture.h"

#include "check.h"
#include "converter.h"
#include "form3.h"
#include "xpbs.h"

#include <QDir>
#include <QtEndian>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::player;
using playertest::Player;

namespace {

// An executable script `name` in `folder`.
void program(const QString& folder, const QString& name)
{
    // A void function, because the fatal assertion inside may only be used in one. The script
    // reads its input to the end, so the engine can write to it without a broken pipe.
    QDir().mkpath(folder);
    QFile f(folder + QLatin1Char('/') + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\ncat > /dev/null\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// PATH for one test.
struct ScopedPath {
    // Saved before the constructor changes the variable and put back by the destructor, so PATH is
    // restored even when a fatal assertion leaves the test early.
    QByteArray old = qgetenv("PATH");
    explicit ScopedPath(const QString& p) { qputenv("PATH", QFile::encodeName(p)); }
    ~ScopedPath() { qputenv("PATH", old); }
};

// The player on the scripted engine, plus two folders that start empty: one to serve as the
// program folder, one as PATH. A test controls which encoders are found by putting scripts into
// them. The form belongs to the player; f only points to it.
struct Conv : ::testing::Test {
    Player p;
    Form1* f = nullptr;
    QString folder, pathDir;
    void SetUp() override
    {
        f = &p.start();
        folder = p.dir.path() + QStringLiteral("/program folder");
        pathDir = p.dir.path() + QStringLiteral("/bin");
        QDir().mkpath(folder);
        QDir().mkpath(pathDir);
    }
    // The recorded engine calls that begin with the prefix, in call order. A prefix with its
    // opening bracket keeps longer function names out.
    std::vector<std::string> callsStarting(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& c : p.engine.calls())
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
};

} // namespace

TEST_F(Conv, CommandLinesNameTheProgramFoundAndQuoteTheOutput)
{
    ScopedPath path(pathDir);
    Converter c(*f);
    c.encoderFolder = folder;
    // Spaces, quotes, a semicolon and a dollar sign are all characters a shell would act on, so
    // the name must reach the command line as a single quoted argument.
    const QString out = p.dir.path() + QStringLiteral("/my \"song\"; $x.mp3");
    const QString q = QString::fromStdString(audio::quoteArgument(QFile::encodeName(out).toStdString()));
    // Nothing anywhere: no command line.
    EXPECT_EQ(c.commandLine(QStringLiteral("MP3C"), QStringLiteral(" 160"), out), QString());
    program(pathDir, QStringLiteral("lame"));
    program(pathDir, QStringLiteral("oggenc"));
    // The bitrate arrives with a leading space of its own, which gives the two spaces after the
    // option. The MP3V kind selects --abr, MP3C plain -b.
    EXPECT_EQ(c.commandLine(QStringLiteral("MP3V"), QStringLiteral(" 160"), out), QStringLiteral("lame --abr  160 - ") + q);
    EXPECT_EQ(c.commandLine(QStringLiteral("OGGV"), QStringLiteral(" 160"), out), QStringLiteral("oggenc -b  160 -  -o ") + q);
    EXPECT_EQ(c.commandLine(QStringLiteral("OGGC"), QStringLiteral(" 64"), out),
              QStringLiteral("oggenc --managed -b  64 -  -o ") + q);
    // An unknown kind gives no command line, even though both encoders can be found by now.
    EXPECT_EQ(c.commandLine(QStringLiteral("XXXX"), QStringLiteral(" 64"), out), QString());
    // The program folder wins, in any case and with ".exe".
    program(folder, QStringLiteral("LAME.exe"));
    // A program from the folder appears with its full path, one from PATH by its bare name. The
    // name on disk is kept as it is spelled.
    EXPECT_EQ(c.commandLine(QStringLiteral("MP3C"), QStringLiteral(" 160"), out),
              folder + QStringLiteral("/LAME.exe -b  160 - ") + q);
}

TEST_F(Conv, EncoderRouteStartsTheArgumentListAndReportsTheRun)
{
    ScopedPath path(pathDir);
    program(folder, QStringLiteral("lame"));
    const QString in = p.makeFile(QStringLiteral("in.wav"), 3.0);
    const QString out = p.dir.path() + QStringLiteral("/out file.mp3");
    Converter c(*f);
    c.encoderFolder = folder;
    QStringList labels;
    c.positionText = [&](const QString& t) { labels << t; };
    c.processText = [&](const QString& t) { labels << t; };
    // Set to another value first, so that the check below can see convert() change it.
    f->MediaType = QStringLiteral("MP3");
    ASSERT_TRUE(c.convert(1, {in, 0}, 160, out, false, false));
    EXPECT_EQ(f->MediaType, QStringLiteral("CONV"));
    EXPECT_FALSE(f->filetimer.isActive());
    const auto starts = callsStarting("BASS_Encode_Start(");
    ASSERT_EQ(starts.size(), 1u);
    // The leading comma and closing bracket pin the whole argument, so nothing may follow the
    // quoted file name.
    const std::string cmd = QFile::encodeName(folder).toStdString() + "/lame -b  160 - \"" +
                            QFile::encodeName(out).toStdString() + "\"";
    EXPECT_NE(starts[0].find("," + cmd + ")"), std::string::npos) << starts[0];
    const auto floatOff = callsStarting("BASS_SetConfig(9,0)");
    EXPECT_EQ(floatOff.size(), 1u);
    // convert() only opens the input and starts the encoder; run() then carries the sound across,
    // block by block.
    c.run();
    EXPECT_EQ(c.lastOutcome(), Converter::Outcome::Done);
    EXPECT_EQ(f->Titlelbl->text(), QStringLiteral("Converting to MP3 succesfull"));
    // 3 s of 16-bit stereo: 529,200 bytes in blocks of 262,144.
    ASSERT_GE(labels.size(), 2);
    // Each block reports its position first and its percentage second. 262,144 of 529,200 is
    // 49.53%, shown as 49.5. Positions are in bytes, not frames.
    EXPECT_EQ(labels[0], QStringLiteral("262144/529200 [Position/Length]"));
    EXPECT_EQ(labels[1], QStringLiteral("Process: 49.5% ready"));
    EXPECT_EQ(labels.last(), QStringLiteral("Process: 100% ready"));
    EXPECT_FALSE(p.engine.initialised());  // the library freed on the way out
    EXPECT_FALSE(QFile::exists(p.dataFolder() + QStringLiteral("/Vandrelix2.log")));
}

TEST_F(Conv, DialogBitrateTextsAndOptionsFollowTheEncodersFound)
{
    ScopedPath path(pathDir);
    Form3 d(*f);
    d.converter().encoderFolder = folder;
    d.open({QStringLiteral("/music/a.mp3"), 0});
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Audio Orvane 1.3"));
    EXPECT_EQ(d.size(), QSize(622, 286));
    EXPECT_EQ(d.Inputlbl->text(), QStringLiteral("/music/a.mp3"));
    EXPECT_EQ(d.bitrate(), 160);
    EXPECT_EQ(d.curbit->text(), QStringLiteral("160 kbps"));
    // Types 1 and 2 need lame and type 4 needs oggenc, and neither folder holds a program yet. The
    // other three depend on no program.
    for (int i : {1, 2, 4})
        EXPECT_FALSE(d.convtype[i]->isEnabled()) << i;
    for (int i : {0, 3, 5})
        EXPECT_TRUE(d.convtype[i]->isEnabled()) << i;
    program(pathDir, QStringLiteral("lame"));
    // The encoders are looked for again each time the dialog is activated, so one installed while
    // it is open is picked up without a restart.
    d.Form_Activate();
    EXPECT_TRUE(d.convtype[1]->isEnabled());
    EXPECT_TRUE(d.convtype[2]->isEnabled());
    EXPECT_FALSE(d.convtype[4]->isEnabled());
    program(folder, QStringLiteral("OGGENC.exe"));
    d.Form_Activate();
    EXPECT_TRUE(d.convtype[4]->isEnabled());

    d.convtype[2]->click();
    EXPECT_EQ(d.outputtype, 2);
    // Choosing a type writes the text without a space, moving the slider writes it with one. Both
    // spellings are checked as they are.
    EXPECT_EQ(d.curbit->text(), QStringLiteral("160kbps"));
    EXPECT_EQ(d.hilbl->text(), QStringLiteral("288"));
    // A slider step is 32 kbps: 9 * 32 = 288, and the 160 shown at first is step 5.
    d.bitratesld->setValue(9);
    EXPECT_EQ(d.curbit->text(), QStringLiteral("288 kbps"));
    // Step 1 would be 32 kbps, below the lowest MP2 rate in the dialog, so choosing MP2 has to
    // move the slider up to 2.
    d.bitratesld->setValue(1);
    d.convtype[3]->click();  // MP2 starts at 64 kbps
    EXPECT_EQ(d.bitratesld->value(), 2);
    EXPECT_EQ(d.curbit->text(), QStringLiteral("64kbps"));
    EXPECT_EQ(d.lolbl->text(), QStringLiteral("64"));
}

TEST_F(Conv, PopupsFillTheDialogAndDataTracksDoNothing)
{
    registerConverter(*f, f->plugins);
    QTreeWidget* cd = f->cdplaylistW;
    for (const char* tag : {"0", "DATA"}) {
        auto* it = new QTreeWidgetItem(cd, {QStringLiteral("Track")});
        // The pop-up takes its track from this hidden value, not from the row's text. "DATA"
        // stands where a track number would.
        it->setData(0, Qt::UserRole, QString::fromLatin1(tag));
    }
    cd->setCurrentItem(cd->topLevelItem(1));
    // Triggers every action of the menu, so the test does not depend on where Convert stands in
    // it.
    for (QAction* a : f->mnucd->actions())
        a->trigger();
    auto* d = f->findChild<Form3*>();
    // The dialog is created on first use, so finding none shows that the data track was turned
    // away before that.
    EXPECT_EQ(d, nullptr);
    cd->setCurrentItem(cd->topLevelItem(0));
    for (QAction* a : f->mnucd->actions())
        a->trigger();
    d = f->findChild<Form3*>();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->inputx, QStringLiteral("0"));
    // -1 tells the converter to read inputx as a CD track number and not as a file path.
    EXPECT_EQ(d->inputtype, -1);

    const QString song = p.addFile(QStringLiteral("song.wav"), 2.0);
    // Changes the options by hand, so the checks below can tell a real reset from values that were
    // never touched.
    d->Check1->setValue(1);
    d->bitratesld->setValue(10);
    f->lists.select(1);
    f->mnump3->actions().at(1)->trigger();
    EXPECT_EQ(d->inputx, song);
    EXPECT_EQ(d->inputtype, 0);
    EXPECT_EQ(d->bitrate(), 160);
    EXPECT_EQ(d->Check1->value(), 0);
    EXPECT_EQ(d->Check2->value(), 0);
    // The second pop-up fills the dialog that is already there; another one would bring its own
    // converter, able to run beside the first.
    EXPECT_EQ(f->findChildren<Form3*>().size(), 1);
}

TEST_F(Conv, WhileARunGoesOnConvertIsOffAndAPlayFromTheListAbortsIt)
{
    registerConverter(*f, f->plugins);
    const QString song = p.addFile(QStringLiteral("song.wav"), 10.0);
    f->lists.select(1);
    f->mnump3->actions().at(1)->trigger();
    auto* d = f->findChild<Form3*>();
    ASSERT_NE(d, nullptr);
    const QString out = p.dir.path() + QStringLiteral("/out.wav");
    // Answers the save dialog in advance, so it must be queued before the click that opens it.
    p.ui.queueFile(out, 1);
    d->Command2_Click();
    ASSERT_TRUE(d->converter().running());
    EXPECT_FALSE(d->Command2->isEnabled());
    EXPECT_EQ(p.ui.fileRequests.back().filter, QStringLiteral("WAV|*.wav"));
    EXPECT_EQ(d->Label1->text(), QStringLiteral("Converter status: Converting..."));
    // The click leaves the run going, and one step writes one block, so the file holds exactly
    // 262,144 bytes of sound when the double click arrives.
    ASSERT_TRUE(d->converter().step());
    ASSERT_TRUE(f->plugins.converting());
    // The pop-up's Convert is off now.
    QMenu* shown = nullptr;
    // Catches the menu instead of showing it, so the test does not wait on a real pop-up.
    f->popup = [&](QMenu* m, QPoint) { shown = m; };
    f->listRightRelease(f->Playlist1, {});
    ASSERT_EQ(shown, f->mnump3);
    EXPECT_FALSE(f->mnump3->actions().at(1)->isEnabled());
    EXPECT_TRUE(f->mnump3->actions().at(0)->isEnabled());

    // A double click aborts first, keeping a valid shorter WAV, then plays.
    p.doubleClick(1);
    EXPECT_FALSE(d->converter().running());
    EXPECT_TRUE(d->Command2->isEnabled());
    EXPECT_FALSE(d->isVisible());
    // The value was CONV during the run. MP3 shows that the abort came first and that playback
    // then took the window over.
    EXPECT_EQ(f->MediaType, QStringLiteral("MP3"));
    QFile w(out);
    ASSERT_TRUE(w.open(QIODevice::ReadOnly));
    const QByteArray bytes = w.readAll();
    // One block after the 44-byte header. The track's 10 s would be 1,764,000 bytes, so the file
    // is clearly cut short, yet both sizes in its header match it.
    ASSERT_EQ(bytes.size(), 44 + 262144);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), 262144u + 36u);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), 262144u);
    // Convert is switched on or off when the menu is asked for, so the right click has to be
    // repeated before looking at it.
    f->listRightRelease(f->Playlist1, {});
    EXPECT_TRUE(f->mnump3->actions().at(1)->isEnabled());
}

TEST_F(Conv, AbortWhenIdleLeavesThePlayingTrackAndCancelSavesNothing)
{
    registerConverter(*f, f->plugins);
    p.addFile(QStringLiteral("song.wav"), 10.0);
    p.doubleClick(1);
    const audio::Handle playing = f->curchan;
    f->lists.select(1);
    f->mnump3->actions().at(1)->trigger();
    auto* d = f->findChild<Form3*>();
    ASSERT_NE(d, nullptr);
    // Forgets the calls made while playback started, so the empty list below covers just the two
    // clicks.
    p.engine.clearCalls();
    d->Command1_Click();
    p.ui.queueCancelFile();
    d->Command2_Click();
    // Not a single engine call may happen: even one that frees or reconfigures the library would
    // disturb the playing track.
    EXPECT_TRUE(p.engine.calls().empty());
    EXPECT_EQ(p.engine.BASS_ChannelIsActive(playing), audio::ActivePlaying);
    EXPECT_EQ(f->MediaType, QStringLiteral("MP3"));
    EXPECT_TRUE(d->isVisible());
}

TEST_F(Conv, WmaAndMp2OpenAtTheInputsRateAndChannels)
{
    audio::ScriptedAudioEngine::File mono;
    mono.rate = 22050;
    mono.chans = 1;
    mono.frames = 22050;
    const QString in = p.dir.path() + QStringLiteral("/mono.wav");
    // An empty file is enough on disk, since the scripted engine takes rate, channels and length
    // from the entry added below. The temporary object closes it at once.
    QFile(in).open(QIODevice::WriteOnly);
    p.engine.addFile(QFile::encodeName(in).toStdString(), mono);
    Converter c(*f);
    for (int target : {5, 3}) {
        const QString out = p.dir.path() + (target == 5 ? QStringLiteral("/o.wma") : QStringLiteral("/o.mp2"));
        p.engine.clearCalls();
        ASSERT_TRUE(c.convert(target, {in, 0}, 128, out, false, false));
        c.run();
        EXPECT_EQ(c.lastOutcome(), Converter::Outcome::Done);
        const auto opens = callsStarting(target == 5 ? "BASS_WMA_EncodeOpenFile(" : "BASS_MP2_EncodeOpenFile(");
        ASSERT_EQ(opens.size(), 1u);
        // The bitrate is given in kbps but reaches the encoders in bits per second, 128 becoming
        // 128,000, and the rate stays at the input's 22050 instead of a fixed 44100.
        const std::string flags = target == 5 ? "65538" : "2";
        EXPECT_EQ(opens[0].rfind("BASS_", 0), 0u);
        EXPECT_NE(opens[0].find("(22050," + flags + ",128000,"), std::string::npos) << opens[0];
        EXPECT_TRUE(QFile::exists(out));
    }
    EXPECT_EQ(f->Titlelbl->text(), QStringLiteral("Converting to MP2 succesfull"));
}

TEST_F(Conv, ClosingTheWindowMidRunKeepsAValidFile)
{
    registerConverter(*f, f->plugins);
    p.addFile(QStringLiteral("song.wav"), 10.0);
    f->lists.select(1);
    f->mnump3->actions().at(1)->trigger();
    auto* d = f->findChild<Form3*>();
    ASSERT_NE(d, nullptr);
    const QString out = p.dir.path() + QStringLiteral("/closing.wav");
    p.ui.queueFile(out, 1);
    d->Command2_Click();
    ASSERT_TRUE(d->converter().step());
    // Destroys the window with the conversion still open. From here on f and d point to freed
    // objects, so the checks use only the file and the engine.
    p.form.reset();
    QFile w(out);
    ASSERT_TRUE(w.open(QIODevice::ReadOnly));
    // The block written before closing must be on disk in full, with its header.
    EXPECT_EQ(w.size(), 44 + 262144);
    EXPECT_FALSE(p.engine.initialised());
}
