// The mixer layer: port kinds, the scripted mixer's channel rules, and the
// PulseAudio mixer on a server of the test's own.

#include "private_pulse.h"
#include "wave/mixer.h"
#include "wave/mixer_scripted.h"
#include "wave/port_type.h"

#include <gtest/gtest.h>

using namespace orv::wave;

TEST(PortType, KindsByTypeAndByName)
{
    // With type 0 the server doesn't know the kind and the name decides, whatever its letter case.
    // Any other type in the table decides alone: "analog-input-mic" with type 4 is a line input. A
    // name that tells no kind, such as "analog-input", stays undefined instead of being taken for
    // a microphone.
    struct Case {
        const char* name;
        std::uint32_t paType, expected;
    } cases[] = {
        {"analog-input-mic", 0, ComponentMicrophone},
        {"analog-input-headset-mic", 0, ComponentMicrophone},
        {"analog-input-linein", 0, ComponentLine},
        {"iec958-stereo-input", 0, ComponentDigital},
        {"analog-input", 0, ComponentUndefined},
        {"", 0, ComponentUndefined},
        {"whatever", 5, ComponentMicrophone},   // PA_DEVICE_PORT_TYPE_MIC
        {"whatever", 6, ComponentMicrophone},   // headset
        {"analog-input-mic", 4, ComponentLine}, // the server's type wins
        {"x", 9, ComponentDigital},             // S/PDIF
        {"Analog-Input-LINE", 0, ComponentLine},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portComponentType(c.name, c.paType), c.expected) << c.name << " " << c.paType;
}

TEST(ScriptedMixer, ChannelsAndFailures)
{
    ScriptedMixer m;
    m.addControl(ComponentSpeakers, ControlVolume, {{1000, 3000}});
    m.addControl(ComponentMicrophone, ControlVolume, {{500}});
    MixerControl c;
    // The control has been added, but lookups must fail until open() has succeeded.
    EXPECT_FALSE(m.getControl(ComponentSpeakers, ControlVolume, c)) << "closed";
    ASSERT_TRUE(m.open());
    ASSERT_TRUE(m.getControl(ComponentSpeakers, ControlVolume, c));
    EXPECT_EQ(c.channels, 2u);
    // One number stands for both channels, here the larger: 3000 out of 1000 and 3000.
    EXPECT_EQ(m.getValue(c), 3000);
    EXPECT_TRUE(m.setValues(c, {20000, 40000}));
    EXPECT_EQ(m.control(ComponentSpeakers, ControlVolume)->values, (std::vector<std::uint32_t>{20000, 40000}));
    // With as many values as channels each channel gets its own. A single value is spread over all
    // of them, so 7 becomes 7 and 7.
    EXPECT_TRUE(m.setValues(c, {7}));
    EXPECT_EQ(m.control(ComponentSpeakers, ControlVolume)->values, (std::vector<std::uint32_t>{7, 7}));
    // A lookup that fails must leave the caller's record as it was, so a caller can go on using
    // what it had.
    MixerControl none;
    none.lineName = "kept";
    EXPECT_FALSE(m.getControl(ComponentCompactDisc, ControlVolume, none));
    EXPECT_EQ(none.lineName, "kept");
    // A failed read gives -1, which no volume can be, so it can't be confused with silence at 0.
    m.control(ComponentSpeakers, ControlVolume)->readFails = true;
    EXPECT_EQ(m.getValue(c), -1);
    ScriptedMixer closed;
    closed.setOpenFails(true);
    EXPECT_FALSE(closed.open());
}

TEST(PulseMixer, NoServerMeansNoMixer)
{
    // The variable belongs to the whole process, so the old value is kept here and put back at the
    // end for the tests that follow.
    const QByteArray old = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/orvane-no-server");
    // The factory hands out a mixer even when no server answers. The failure shows in open(), and
    // a lookup after that must return false rather than use a connection that was not made.
    auto m = createPulseMixer();
    EXPECT_FALSE(m->open());
    MixerControl c;
    EXPECT_FALSE(m->getControl(ComponentSpeakers, ControlVolume, c));
    qputenv("PULSE_SERVER", old);
}

// Googletest builds a new fixture object for each test, so each one gets its own server and
// volumes or modules changed in one test are not seen in the next. The server is up and
// PULSE_SERVER is set before SetUp makes the mixer, because members are constructed first.
class PulseMixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the bodies may rely on an open
        // mixer.
        if (!pulse.running())
            GTEST_SKIP() << "no pulseaudio";
        mixer = createPulseMixer();
        ASSERT_TRUE(mixer->open());
    }
    // Declared before the mixer and so destroyed after it: the mixer goes while its server is
    // still there.
    testsupport::PrivatePulse pulse;
    std::unique_ptr<Mixer> mixer;
};

TEST_F(PulseMixerTest, MasterIsTheDefaultSink)
{
    // The level is set with pactl, behind the mixer's back, so reading 30000 shows that the value
    // comes from the server.
    ASSERT_TRUE(pulse.run({"set-sink-volume", "orvane_null", "30000"}));
    MixerControl vol;
    ASSERT_TRUE(mixer->getControl(ComponentSpeakers, ControlVolume, vol));
    EXPECT_EQ(vol.lineName, "orvane_null");
    EXPECT_EQ(vol.channels, 2u);
    EXPECT_EQ(mixer->getValue(vol), 30000);

    EXPECT_TRUE(mixer->setValues(vol, {40000}));
    // Written values are checked with pactl as well, since the mixer's own answer could come from
    // memory. One value reaches both channels, while two values are kept apart.
    EXPECT_EQ(pulse.sinkVolume("orvane_null"), (QList<long>{40000, 40000}));
    EXPECT_TRUE(mixer->setValues(vol, {20000, 40000}));
    EXPECT_EQ(pulse.sinkVolume("orvane_null"), (QList<long>{20000, 40000}));
    EXPECT_EQ(mixer->getValue(vol), 40000);

    // Mute uses the same two calls as volume, with 0 and 1 as its values.
    MixerControl mute;
    ASSERT_TRUE(mixer->getControl(ComponentSpeakers, ControlMute, mute));
    EXPECT_EQ(mixer->getValue(mute), 0);
    EXPECT_TRUE(mixer->setValues(mute, {1}));
    EXPECT_TRUE(pulse.pactl({"get-sink-mute", "orvane_null"}).contains("yes"));
    EXPECT_EQ(mixer->getValue(mute), 1);
    EXPECT_TRUE(mixer->setValues(mute, {0}));
    EXPECT_TRUE(pulse.pactl({"get-sink-mute", "orvane_null"}).contains("no"));

    // Lines without a counterpart on the server, and controls it lacks.
    MixerControl c;
    for (std::uint32_t comp : {ComponentCompactDisc, ComponentUndefined, ComponentWaveOut, ComponentTelephone,
                               ComponentSynthesizer, ComponentPcSpeaker})
        EXPECT_FALSE(mixer->getControl(comp, ControlVolume, c)) << comp;
    // The sink is there, but PulseAudio has no bass or treble for it, so the kind of control has
    // to be checked as well as the line.
    EXPECT_FALSE(mixer->getControl(ComponentSpeakers, ControlBass, c));
    EXPECT_FALSE(mixer->getControl(ComponentSpeakers, ControlTreble, c));
}

TEST_F(PulseMixerTest, SourcesByKindMonitorsLeftOut)
{
    // Every PulseAudio sink brings a monitor source that records what it plays. It must not pass
    // for an input, or a microphone slider would appear to work on the output.
    MixerControl mic;
    // Only the null sink's monitor: no microphone, line or digital input.
    EXPECT_FALSE(mixer->getControl(ComponentMicrophone, ControlVolume, mic));
    EXPECT_FALSE(mixer->getControl(ComponentLine, ControlVolume, mic));

    ASSERT_TRUE(pulse.run({"load-module", "module-null-source", "source_name=orvane_mic"}));
    // The null source has no port to tell its kind. As the default source it is accepted as the
    // microphone, but the checks below show it is not taken for a line or digital input.
    ASSERT_TRUE(pulse.run({"set-default-source", "orvane_mic"}));
    ASSERT_TRUE(mixer->getControl(ComponentMicrophone, ControlVolume, mic));
    EXPECT_EQ(mic.lineName, "orvane_mic");
    EXPECT_TRUE(mixer->setValues(mic, {12345}));
    EXPECT_EQ(mixer->getValue(mic), 12345);
    EXPECT_TRUE(pulse.pactl({"get-source-volume", "orvane_mic"}).contains("12345"));
    // A port-less source is no line input and no digital input.
    MixerControl other;
    EXPECT_FALSE(mixer->getControl(ComponentLine, ControlVolume, other));
    EXPECT_FALSE(mixer->getControl(ComponentDigital, ControlVolume, other));

    // The line goes with its source.
    ASSERT_TRUE(pulse.run({"unload-module", "module-null-source"}));
    // The record still describes the source that was unloaded. Reading and writing through it must
    // report failure, not fall back to another source.
    EXPECT_EQ(mixer->getValue(mic), -1);
    EXPECT_FALSE(mixer->setValues(mic, {1}));
}
