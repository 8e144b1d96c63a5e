// The mixer window: layout, load, the balance rule, links, mutes and keys on
// the scripted mixer; the same on a PulseAudio server of the test's own.

#include "basic/basic.h"
#include "player_fixture.h"
#include "private_pulse.h"
#include "tovu_mixer.h"
#include "wave/mixer_scripted.h"
#include "xpbs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orv;
using player::TovuMixer;
using wave::ScriptedMixer;

namespace {

// Component ids of two lines: kMic is shown at window index 3 ("Microphone"), kLine at index 2
// ("Line in").
constexpr std::uint32_t kMic = 0x1003, kLine = 0x1002;

// Holds the scripted dialogs, the mixer and the window. The order of members matters: scope is in
// place before the window exists, so messages raised while it loads land in ui, and the window is
// destroyed first.
struct MixerWindow {
    forms::ScriptedUiServices ui;
    forms::ScopedUiServices scope{&ui};
    std::shared_ptr<ScriptedMixer> mixer = std::make_shared<ScriptedMixer>();
    std::unique_ptr<TovuMixer> w;

    MixerWindow()
    {
        // The length of each value list is the number of channels: the microphone has one, the
        // others two. Wave has a volume but no mute control, and lines not added here count as
        // missing. The tests rely on both.
        mixer->addControl(wave::ComponentSpeakers, wave::ControlVolume, {{30000, 30000}});
        mixer->addControl(wave::ComponentSpeakers, wave::ControlMute, {{0}});
        mixer->addControl(wave::ComponentWaveOut, wave::ControlVolume, {{1000, 1000}});
        mixer->addControl(kMic, wave::ControlVolume, {{5000}});
        mixer->addControl(kLine, wave::ControlVolume, {{7000, 7000}});
    }
    TovuMixer& load()
    {
        // The window reads the mixer while it is constructed, so a test changes the mixer's
        // controls before calling this. Until then w is null and moveVolume must not be used.
        w = std::make_unique<TovuMixer>(mixer);
        return *w;
    }
    // Gives the values the mixer now holds, one per channel. The control must have been added,
    // because the result of the lookup is dereferenced unchecked.
    std::vector<std::uint32_t> values(std::uint32_t comp, std::uint32_t ctl = wave::ControlVolume)
    {
        return mixer->control(comp, ctl)->values;
    }
    // The user moves line i's volume slider to level `level`.
    void moveVolume(int i, int level) { w->VolumeControl[i]->setValue(65535 - level); }
};

// Converts pixels to twips at 15 per pixel (1440 per inch at 96 dpi), relative to the parent
// widget. A frame at x = 8 pixels gives 120.
QRect twips(const QWidget* wdg)
{
    const QRect g = wdg->geometry();
    return QRect(g.x() * 15, g.y() * 15, g.width() * 15, g.height() * 15);
}

} // namespace

TEST(MixerWindow, LayoutAndControls)
{
    MixerWindow m;
    TovuMixer& w = m.load();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Audio Orvane 1.3"));
    // width() and height() leave out the window frame, so the frame's share is added before
    // comparing with the full outer size.
    EXPECT_EQ(w.width() * 15 + TovuMixer::kFrameWidthTwips, 7860);
    EXPECT_EQ(w.height() * 15 + TovuMixer::kFrameHeightTwips, 4785);
    // Listed in screen order, upper row then lower row, while index is the line's number in the
    // control arrays. The positions are multiples of 15 twips, so they compare exactly with whole
    // pixels.
    struct Frame {
        int index;
        const char* caption;
        int x, y;
    } frames[] = {{11, "Bass", 120, 45},       {10, "Treble", 1320, 45},  {0, "Master", 2520, 45},
                  {1, "CD volume", 3720, 45},  {2, "Line in", 5160, 45},  {3, "Microphone", 6360, 45},
                  {5, "Wave", 120, 2400},      {6, "TAD", 1200, 2400},    {7, "MIDI", 2160, 2400},
                  {8, "I25in", 3240, 2400},    {9, "PC speaker", 4320, 2400}, {4, "AUX", 6720, 2400}};
    for (const Frame& f : frames) {
        EXPECT_EQ(w.VolFrame[f.index]->title(), QString::fromLatin1(f.caption));
        EXPECT_EQ(twips(w.VolFrame[f.index]).topLeft(), QPoint(f.x, f.y)) << f.caption;
        if (f.y == 45)
            EXPECT_EQ(twips(w.VolFrame[f.index]).height(), 2325);
    }
    EXPECT_EQ(twips(w.SbmFrame).topLeft(), QPoint(5640, 2400));
    EXPECT_EQ(w.SbmFrame->title(), QStringLiteral("SBM"));
    EXPECT_EQ(w.Check11->text(), QStringLiteral("SBM"));
    EXPECT_EQ(w.Command1->Caption(), QStringLiteral("--------"));
    EXPECT_EQ(w.Slider6->minimum(), 0);
    EXPECT_EQ(w.Slider6->maximum(), 65535);
    EXPECT_EQ(w.Slider6->value(), 32768);
    EXPECT_FALSE(w.Timer1.isActive());
    for (int i = 0; i < 10; ++i) {
        // The names run against the effect: MuteOn is the "Unmute" button and is the one checked
        // on a line that sounds; MuteOff is "Mute".
        EXPECT_TRUE(w.MuteOn[i]->isChecked());
        EXPECT_FALSE(w.MuteOff[i]->isChecked());
        EXPECT_EQ(w.MuteOn[i]->toolTip(), QStringLiteral("Unmute"));
        EXPECT_EQ(w.MuteOff[i]->toolTip(), QStringLiteral("Mute"));
        EXPECT_EQ(w.BalanceControl[i]->minimum(), -100);
        EXPECT_EQ(w.BalanceControl[i]->maximum(), 100);
    }
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false for all of
    // them here, as the window is not shown.
    EXPECT_TRUE(w.TXTVolumeControl[8]->isHidden());
    EXPECT_TRUE(w.TXTVolumeControl[9]->isHidden());
    // "Line in"'s level box sits below its frame's edge.
    EXPECT_GE(w.Text[2]->y(), w.VolFrame[2]->height());
    EXPECT_EQ(w.focusWidget(), w.VolumeControl[0]);
}

TEST(MixerWindow, LoadReadsPresentLinesAndMarksMissingOnes)
{
    MixerWindow m;
    // Set before load(), because the window takes its levels from the mixer during construction.
    m.mixer->control(wave::ComponentSpeakers, wave::ControlVolume)->values = {65535, 65535};
    // The control still exists and just cannot be read, so the line counts as present and is not
    // marked N/A.
    m.mixer->control(kLine, wave::ControlVolume)->readFails = true;
    TovuMixer& w = m.load();
    EXPECT_EQ(w.TXTVolumeControl[0]->text(), QStringLiteral("65535"));
    // The level box shows the raw value divided by 6553, to 15 significant digits: 65535 / 6553 =
    // 10.0007630093087.
    EXPECT_EQ(w.TXTVol->text(), QStringLiteral("10.0007630093087"));
    // Sliders run upside down: value = 65535 - level. Full volume is 0 at the top, and 5000 on the
    // microphone gives 60535.
    EXPECT_EQ(w.VolumeControl[0]->value(), 0);
    EXPECT_EQ(w.TXTVolumeControl[3]->text(), QStringLiteral("5000"));
    EXPECT_EQ(w.VolumeControl[3]->value(), 60535);
    // A failed read: -1 / 6553 in the level box, the raw box and slider as designed.
    EXPECT_EQ(w.Text[2]->text(), basic::NumText(-1.0 / 6553.0));
    EXPECT_EQ(w.TXTVolumeControl[2]->text(), QStringLiteral("32768"));
    EXPECT_TRUE(w.present(2));
    for (int i : {1, 4, 6, 7, 8, 9, 10, 11}) {
        EXPECT_FALSE(w.present(i)) << i;
        EXPECT_EQ(w.levelBox(i)->text(), QStringLiteral("N/A")) << i;
        EXPECT_EQ(w.TXTVolumeControl[i]->text(), QStringLiteral("N/A")) << i;
        EXPECT_FALSE(w.VolFrame[i]->isEnabled());
        EXPECT_TRUE(w.VolumeControl[i]->isHidden());
        EXPECT_EQ(w.VolumeControl[i]->value(), 0);
        if (i < 10) {
            EXPECT_TRUE(w.MuteBox[i]->isHidden());
            EXPECT_TRUE(w.Link[i]->isHidden());
            EXPECT_TRUE(w.BalanceControl[i]->isHidden());
        }
    }
    // Filling in the sliders must not echo back as writes, or opening the window would change the
    // user's levels.
    EXPECT_TRUE(m.mixer->sets().empty()) << "loading sets nothing";
    EXPECT_TRUE(m.ui.messages.empty());
}

TEST(MixerWindow, BalanceRuleOnStereoAndMonoLines)
{
    MixerWindow m;
    TovuMixer& w = m.load();
    // With the balance at 0 both channels get the full level, and the raw box, the level box and
    // the mixer must all agree.
    m.moveVolume(0, 40000);
    EXPECT_EQ(w.TXTVolumeControl[0]->text(), QStringLiteral("40000"));
    EXPECT_EQ(m.values(wave::ComponentSpeakers), (std::vector<std::uint32_t>{40000, 40000}));
    EXPECT_EQ(w.TXTVol->text(), basic::NumText(40000.0 / 6553.0));
    // A positive balance b scales the first channel by (100 - b) / 100 and leaves the second
    // alone: 40000 x 50 / 100 = 20000. A negative one scales the second channel the same way.
    w.BalanceControl[0]->setValue(50);
    EXPECT_EQ(m.values(wave::ComponentSpeakers), (std::vector<std::uint32_t>{20000, 40000}));
    w.BalanceControl[0]->setValue(-50);
    EXPECT_EQ(m.values(wave::ComponentSpeakers), (std::vector<std::uint32_t>{40000, 20000}));
    w.BalanceControl[0]->setValue(-33); // 40000 x 67 / 100 = 26800
    EXPECT_EQ(m.values(wave::ComponentSpeakers), (std::vector<std::uint32_t>{40000, 26800}));

    // The microphone moved right after the master takes its own level.
    m.mixer->clearSets();
    // A mono line has no second channel to weigh against, so its single value goes out unscaled.
    // It must be the microphone's own 5000, not the 40000 left by moving the master.
    w.BalanceControl[3]->setValue(30);
    ASSERT_EQ(m.mixer->sets().size(), 1u);
    EXPECT_EQ(m.mixer->sets()[0].values, (std::vector<std::uint32_t>{5000}));
    EXPECT_EQ(w.Text[3]->text(), basic::NumText(5000.0 / 6553.0));
    EXPECT_EQ(w.level(), 40000) << "the shared level is the master's";

    // Typed raw boxes read as Basic reads them, within the slider's range.
    struct Typed {
        const char* text;
        std::uint32_t level;
    } typed[] = {{"12345abc", 12345}, {"abc", 0}, {"", 0}, {"-5", 0}, {"99999", 65535}, {"1e300", 65535}};
    w.BalanceControl[5]->setValue(0);
    for (const Typed& t : typed) {
        w.TXTVolumeControl[5]->setText(QString::fromLatin1(t.text));
        // Moving the balance makes the line read its raw box again. A slider signals a change only
        // when its value differs, hence the step to 1 and back to 0, which ends with equal
        // channels.
        w.BalanceControl[5]->setValue(1);
        w.BalanceControl[5]->setValue(0);
        EXPECT_EQ(m.values(wave::ComponentWaveOut), (std::vector<std::uint32_t>{t.level, t.level})) << t.text;
    }
}

TEST(MixerWindow, LinksCentreAndMutes)
{
    MixerWindow m;
    TovuMixer& w = m.load();
    // SBM links every present line; unlinking the master keeps it out.
    w.Check11->click();
    // Missing lines must stay unlinked, so the expected state of each box is simply whether its
    // line is present.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(w.Link[i]->isChecked(), w.present(i)) << i;
    w.Link[0]->setChecked(false);
    m.mixer->clearSets();
    // Slider6 is the common slider and is upside down like the others: this asks for level 20000
    // on the linked lines. The master, just unlinked, keeps its 30000.
    w.Slider6->setValue(65535 - 20000);
    EXPECT_EQ(m.values(wave::ComponentSpeakers), (std::vector<std::uint32_t>{30000, 30000}));
    EXPECT_EQ(m.values(wave::ComponentWaveOut), (std::vector<std::uint32_t>{20000, 20000}));
    EXPECT_EQ(m.values(kMic), (std::vector<std::uint32_t>{20000}));
    EXPECT_EQ(m.values(kLine), (std::vector<std::uint32_t>{20000, 20000}));
    // One write each for Wave, the microphone and Line in.
    EXPECT_EQ(m.mixer->sets().size(), 3u) << "missing lines are never set";
    EXPECT_EQ(w.VolumeControl[5]->value(), 65535 - 20000);
    w.Check11->click();
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(w.Link[i]->isChecked());

    // "--------" centres the balance sliders and sends nothing.
    w.BalanceControl[5]->setValue(80);
    w.BalanceControl[2]->setValue(-40);
    // Cleared after the two balance moves, since those do write to the mixer. What remains is what
    // centring itself sends.
    m.mixer->clearSets();
    w.centreClick();
    EXPECT_EQ(w.BalanceControl[5]->value(), 0);
    EXPECT_EQ(w.BalanceControl[2]->value(), 0);
    EXPECT_TRUE(m.mixer->sets().empty());

    // Mute and Unmute act on the line's mute control; a line without one does nothing.
    w.MuteOff[0]->click();
    EXPECT_EQ(m.values(wave::ComponentSpeakers, wave::ControlMute), (std::vector<std::uint32_t>{1}));
    EXPECT_TRUE(w.MuteOff[0]->isChecked());
    w.MuteOn[0]->click();
    EXPECT_EQ(m.values(wave::ComponentSpeakers, wave::ControlMute), (std::vector<std::uint32_t>{0}));
    m.mixer->clearSets();
    // Wave is present but has no mute control, so the click must end without a write.
    w.MuteOff[5]->click();
    EXPECT_TRUE(m.mixer->sets().empty());
}

TEST(MixerWindow, KeysMoveTheFocusedSlider)
{
    MixerWindow m;
    TovuMixer& w = m.load();
    QSlider* master = w.VolumeControl[0];
    // keyClick delivers the key straight to the slider, so the window need not be shown or active.
    QTest::keyClick(master, Qt::Key_Home);
    EXPECT_EQ(w.level(), 65535) << "Home: top, loudest";
    EXPECT_EQ(m.values(wave::ComponentSpeakers), (std::vector<std::uint32_t>{65535, 65535}));
    QTest::keyClick(master, Qt::Key_End);
    EXPECT_EQ(w.level(), 0) << "End: bottom, silent";
    // Up lowers the slider's value and so raises the level. A step is 655 and a page 6553, a
    // hundredth and a tenth of 65535 rounded down: 0, 655, 7208, then down to 6553 and 0.
    QTest::keyClick(master, Qt::Key_Up);
    EXPECT_EQ(w.level(), 655);
    QTest::keyClick(master, Qt::Key_PageUp);
    EXPECT_EQ(w.level(), 655 + 6553);
    QTest::keyClick(master, Qt::Key_Down);
    EXPECT_EQ(w.level(), 6553);
    QTest::keyClick(master, Qt::Key_PageDown);
    EXPECT_EQ(w.level(), 0);
}

TEST(MixerWindow, NoMixerShowsTheMessage)
{
    MixerWindow m;
    // Set before load(), since the mixer is opened, and the message shown, while the window is
    // constructed.
    m.mixer->setOpenFails(true);
    TovuMixer& w = m.load();
    ASSERT_EQ(m.ui.messages.size(), 1u);
    EXPECT_EQ(m.ui.messages[0].text,
              QStringLiteral("Couldn't open the mixer! Please check if an audio mixer is installed then try it again!"));
    EXPECT_EQ(m.ui.messages[0].icon, forms::MsgIcon::Information);
    EXPECT_EQ(m.ui.messages[0].title, QStringLiteral("Audio Orvane 1.3"));
    // Without a mixer nothing is read, so the boxes keep their designed 32768 instead of turning
    // to N/A.
    EXPECT_EQ(w.TXTVol->text(), QStringLiteral("32768"));
    EXPECT_EQ(w.Text[3]->text(), QStringLiteral("32768"));
    // The controls stay usable after the failure; moving them must be harmless and write nothing.
    m.moveVolume(0, 100);
    w.MuteOff[0]->click();
    w.Slider6->setValue(5);
    EXPECT_TRUE(m.mixer->sets().empty());

    w.Errora();
    ASSERT_EQ(m.ui.messages.size(), 2u);
    EXPECT_EQ(m.ui.messages[1].text, QStringLiteral("An error has occured!"));
    EXPECT_EQ(m.ui.messages[1].icon, forms::MsgIcon::Critical);
    // Run reports failure through its return value, and an empty string means the program started.
    EXPECT_EQ(w.Run(QStringLiteral("/nonexistent/program"), QStringLiteral("a b"), QStringLiteral("/")),
              QStringLiteral("Insufficent system memory or corrupt program file"));
}

TEST(MixerWindow, RunPassesParametersAsArguments)
{
    MixerWindow m;
    TovuMixer& w = m.load();
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/args");
    const QString script = dir.path() + QStringLiteral("/show.sh");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes each argument followed by "|" into a temporary file and renames it when
    // complete, so the wait below cannot see a half-written result. $PWD is the folder given to
    // Run.
    f.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"$PWD/args.tmp\" && mv \"$PWD/args.tmp\" \"$PWD/args\"\n");
    // Closed before the run, because Linux refuses to execute a file that is still open for
    // writing.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Quotes group "a b" into one argument and spaces split the rest. No shell reads the line, so
    // the semicolon, $IFS and backquotes must arrive as plain text.
    EXPECT_EQ(w.Run(script, QStringLiteral("\"a b\" ;touch$IFS/tmp/x `c`"), dir.path()), QString());
    // The script runs as a separate process, so its result may come after Run returns. Waits up to
    // 500 x 10 ms = 5 s; on a timeout the open below fails the test.
    for (int i = 0; i < 500 && !QFile::exists(out); ++i)
        QTest::qWait(10);
    QFile r(out);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.readAll(), QByteArray("a b|;touch$IFS/tmp/x|`c`|"));
}

TEST(MixerWindow, TheToolbarButtonShowsOneWindowReadAfreshAfterClose)
{
    playertest::Player p;
    player::Form1& f = p.start();
    auto mixer = std::make_shared<ScriptedMixer>();
    mixer->addControl(wave::ComponentSpeakers, wave::ControlVolume, {{30000, 30000}});
    // Counts calls of the factory, which tells a window newly built from one merely brought back.
    int loads = 0;
    player::registerMixer(f.plugins, [&] {
        ++loads;
        return mixer;
    });
    EXPECT_EQ(f.toolbar[8]->mapTo(&f, QPoint(0, 0)), QPoint(200, 24)); // the ninth button
    f.toolbarClick(8);
    // The window is a child of the player's form, so searching the form's children counts the open
    // mixer windows.
    auto windows = f.findChildren<TovuMixer*>();
    ASSERT_EQ(windows.size(), 1);
    TovuMixer* w = windows[0];
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->TXTVolumeControl[0]->text(), QStringLiteral("30000"));
    f.toolbarClick(8);
    EXPECT_EQ(f.findChildren<TovuMixer*>().size(), 1);
    EXPECT_EQ(loads, 1);
    // Changed behind the open window; the new value must show up once the window is built again.
    mixer->control(wave::ComponentSpeakers, wave::ControlVolume)->values = {12000, 12000};
    w->close();
    // Closing leaves the deletion to a deferred event. No event loop runs here, so it is delivered
    // by hand; w is dangling from this point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.findChildren<TovuMixer*>().isEmpty());
    f.toolbarClick(8);
    ASSERT_EQ(f.findChildren<TovuMixer*>().size(), 1);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(f.findChildren<TovuMixer*>()[0]->TXTVolumeControl[0]->text(), QStringLiteral("12000"));
}

// ---- on a sound server

class MixerWindowPulse : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running. The server member is constructed
    // before SetUp, so its state is already known.
    void SetUp() override
    {
        if (!pulse.running())
            GTEST_SKIP() << "no pulseaudio";
    }
    testsupport::PrivatePulse pulse;
    forms::ScriptedUiServices ui;
    forms::ScopedUiServices scope{&ui};
};

TEST_F(MixerWindowPulse, MasterBalanceAndMuteOnTheDefaultSink)
{
    // Set through the server before the window is built, so the window must read it back rather
    // than show a default.
    ASSERT_TRUE(pulse.run({"set-sink-volume", "orvane_null", "26214"}));
    TovuMixer w(std::shared_ptr<wave::Mixer>(wave::createPulseMixer()));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(w.TXTVolumeControl[0]->text(), QStringLiteral("26214"));
    EXPECT_EQ(w.VolumeControl[0]->value(), 65535 - 26214);
    // No sources but the sink's monitor: the microphone is missing.
    EXPECT_EQ(w.Text[3]->text(), QStringLiteral("N/A"));
    EXPECT_FALSE(w.present(3));
    for (int i : {1, 4, 5, 6, 7, 9, 10, 11})
        EXPECT_FALSE(w.present(i)) << i;

    w.VolumeControl[0]->setValue(65535 - 40000);
    // Read back from the server itself, not from the window, so the whole path to the sink is
    // covered.
    EXPECT_EQ(pulse.sinkVolume("orvane_null"), (QList<long>{40000, 40000}));
    w.BalanceControl[0]->setValue(50);
    EXPECT_EQ(pulse.sinkVolume("orvane_null"), (QList<long>{20000, 40000}));
    w.BalanceControl[0]->setValue(-50);
    EXPECT_EQ(pulse.sinkVolume("orvane_null"), (QList<long>{40000, 20000}));

    w.MuteOff[0]->click();
    EXPECT_TRUE(pulse.pactl({"get-sink-mute", "orvane_null"}).contains("yes"));
    w.MuteOn[0]->click();
    EXPECT_TRUE(pulse.pactl({"get-sink-mute", "orvane_null"}).contains("no"));
}

TEST_F(MixerWindowPulse, TheMicrophoneTakesItsOwnLevel)
{
    // The source must exist, be the default and have its level before the window opens, because
    // present() and the boxes reflect what was found at that time.
    ASSERT_TRUE(pulse.run({"load-module", "module-null-source", "source_name=orvane_mic"}));
    ASSERT_TRUE(pulse.run({"set-default-source", "orvane_mic"}));
    ASSERT_TRUE(pulse.run({"set-source-volume", "orvane_mic", "15000"}));
    TovuMixer w(std::shared_ptr<wave::Mixer>(wave::createPulseMixer()));
    ASSERT_TRUE(w.present(3));
    EXPECT_EQ(w.TXTVolumeControl[3]->text(), QStringLiteral("15000"));
    // Puts the shared level at 50000, far from the microphone's 15000. If the balance move used
    // the shared level, the source would read 50000 afterwards.
    w.VolumeControl[0]->setValue(65535 - 50000);
    w.BalanceControl[3]->setValue(20);
    EXPECT_TRUE(pulse.pactl({"get-source-volume", "orvane_mic"}).contains("15000"));
    w.VolumeControl[3]->setValue(65535 - 9000);
    EXPECT_TRUE(pulse.pactl({"get-source-volume", "orvane_mic"}).contains("9000"));
    EXPECT_EQ(pulse.sinkVolume("orvane_null"), (QList<long>{50000, 50000}));
}

TEST(MixerWindowNoServer, ShowsTheMessage)
{
    forms::ScriptedUiServices ui;
    forms::ScopedUiServices scope{&ui};
    // libpulse takes the server's address from this variable, and a socket path that does not
    // exist makes the connection fail. The old value is put back right after construction, ahead
    // of the ASSERT, which would leave the test early.
    const QByteArray old = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/orvane-no-server");
    TovuMixer w(std::shared_ptr<wave::Mixer>(wave::createPulseMixer()));
    qputenv("PULSE_SERVER", old);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("Couldn't open the mixer!")));
}
