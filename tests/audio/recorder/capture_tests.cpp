// WaveInRecorder on the scripted backend and on the test sound server.
#include "private_pulse.h"
#include "recorder/wave_in_recorder.h"
#include "wave/capture_scripted.h"
#include "wave/port_type.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <thread>
#include <unistd.h>

using namespace orv;
using recorder::WaveInRecorder;

namespace {

// Makes a new world on each call: a sound card with three inputs and a monitor with one. The test
// and the backend share it, so a test can change volumes or switch on faults while the recorder is
// using it.
std::shared_ptr<wave::ScriptedCaptureWorld> threeLineWorld()
{
    auto w = std::make_shared<wave::ScriptedCaptureWorld>();
    w->devices.push_back({"Built-in Audio Analog Stereo",
                          {{"Microphone", wave::ComponentMicrophone},
                           {"Line In", wave::ComponentLine},
                           {"Digital Input (S/PDIF)", wave::ComponentDigital}},
                          0,
                          40000});
    w->devices.push_back({"Monitor of Built-in Audio", {{"Monitor of Built-in Audio", wave::ComponentUndefined}}, 0});
    return w;
}

// `rec` owns the backend; `backend` only points to it and is good as long as `rec` lives. Tests
// use it to deliver sound as a driver would.
struct Scripted {
    std::shared_ptr<wave::ScriptedCaptureWorld> world = threeLineWorld();
    wave::ScriptedCapture* backend;
    std::unique_ptr<WaveInRecorder> rec;
    Scripted()
    {
        auto b = std::make_unique<wave::ScriptedCapture>(world);
        // The pointer has to be taken before the move, which leaves `b` empty.
        backend = b.get();
        rec = std::make_unique<WaveInRecorder>(std::move(b));
    }
};

// GotData arrives through the event loop, so delivered blocks reach their handler only when events
// are processed. Several passes also run what earlier handlers have queued.
void pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(WaveInScripted, DevicesAndThreeLinesSelectAndReadBack)
{
    Scripted s;
    EXPECT_EQ(s.rec->DeviceCount(), 2);
    EXPECT_EQ(s.rec->DeviceName(0), "Built-in Audio Analog Stereo");
    EXPECT_EQ(s.rec->DeviceName(2), "");
    EXPECT_EQ(s.rec->DeviceName(-1), "");
    // No device: no lines, no selection, nothing to read.
    EXPECT_EQ(s.rec->SelectedDevice(), -1);
    EXPECT_EQ(s.rec->MixerLineCount(), 0);
    EXPECT_EQ(s.rec->MixerLineName(0), "");
    EXPECT_FALSE(s.rec->SelectMixerLine(0));
    // Line -1 stands for the selected line; with no device there is none and the type is 0.
    EXPECT_EQ(s.rec->MixerLineType(-1), 0);
    EXPECT_EQ(s.rec->MixerLineVolume(), 0);

    ASSERT_TRUE(s.rec->SelectDevice(0));
    EXPECT_EQ(s.rec->MixerLineCount(), 3);
    // These are in the order of the world's lines: microphone, line in, digital. Plain numbers are
    // used so that the values of the constants are tested too.
    const std::uint32_t types[] = {0x1003, 0x1002, 0x1001};
    for (int line = 0; line < 3; ++line) {
        ASSERT_TRUE(s.rec->SelectMixerLine(line));
        EXPECT_EQ(s.rec->SelectedMixerLine(), line);
        EXPECT_EQ(std::uint32_t(s.rec->MixerLineType(-1)), types[line]);
        EXPECT_EQ(std::uint32_t(s.rec->MixerLineType(line)), types[line]);
    }
    EXPECT_EQ(s.rec->MixerLineName(1), "Line In");
    EXPECT_EQ(s.rec->MixerLineName(3), "");
    EXPECT_FALSE(s.rec->SelectMixerLine(3));
    EXPECT_EQ(s.rec->SelectedMixerLine(), 2);

    // Refusals keep the selection and its mixer.
    EXPECT_FALSE(s.rec->SelectDevice(-1));
    EXPECT_FALSE(s.rec->SelectDevice(2));
    EXPECT_EQ(s.rec->SelectedDevice(), 0);
    EXPECT_EQ(s.rec->MixerLineCount(), 3);

    // 65536 (100 %) reads as 65535; a write reads back.
    s.world->devices[0].volume = 65536;
    EXPECT_EQ(s.rec->MixerLineVolume(), 65535);
    s.rec->setMixerLineVolume(1234);
    EXPECT_EQ(s.rec->MixerLineVolume(), 1234);

    // A mixer that cannot be opened leaves no device selected.
    s.world->devices[1].mixerFails = true;
    // This differs from the refused numbers above: device 1 exists, so the old selection is given
    // up before its mixer fails to open.
    EXPECT_FALSE(s.rec->SelectDevice(1));
    EXPECT_EQ(s.rec->SelectedDevice(), -1);
    EXPECT_EQ(s.rec->MixerLineCount(), 0);
}

// Makes opening, preparing and starting fail in turn and compares the calls the backend saw. A
// failed open has nothing to undo; after a later failure the device is closed again. In each case
// the recorder must keep its selected device and be able to start again.
TEST(WaveInScripted, FailingStartsUnwindAtEveryStep)
{
    struct Case {
        const char* name;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*arrange)(wave::ScriptedCaptureWorld&);
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"open", [](wave::ScriptedCaptureWorld& w) { w.failOpen = true; }, {"open 0"}},
        {"prepare", [](wave::ScriptedCaptureWorld& w) { w.failPrepareAt = 2; },
         {"open 0", "prepare 0", "prepare 1", "prepare 2", "close", "stop"}},
        {"start", [](wave::ScriptedCaptureWorld& w) { w.failStart = true; },
         {"open 0", "prepare 0", "prepare 1", "prepare 2", "prepare 3", "prepare 4", "start", "close", "stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scripted s;
        ASSERT_TRUE(s.rec->SelectDevice(0));
        c.arrange(*s.world);
        // Selecting the device may have left entries of its own; the log must hold only the steps
        // of the start.
        s.world->log.clear();
        EXPECT_FALSE(s.rec->StartRecord(44100, 2));
        EXPECT_FALSE(s.rec->IsRecording());
        EXPECT_EQ(s.world->log, c.log);
        // In the scripted world -2 means that nothing is open, while -1 is the default source and
        // 0 or more a device.
        EXPECT_EQ(s.world->openedDevice, -2);
        EXPECT_EQ(s.rec->SelectedDevice(), 0);
        // It starts once the fault is gone.
        *s.world = *threeLineWorld();
        // The line above replaces the contents of the world, not the pointer, because the backend
        // holds on to the same object. That clears the faults and the log together.
        EXPECT_TRUE(s.rec->StartRecord(8000, 1));
        EXPECT_TRUE(s.rec->StopRecord());
    }
}

TEST(WaveInScripted, BlocksArriveInOrderAndStopDeliversThePartFilledOne)
{
    Scripted s;
    // No device: the default source.
    ASSERT_TRUE(s.rec->StartRecord(22050, 1));
    EXPECT_EQ(s.world->openedDevice, -1);
    EXPECT_FALSE(s.rec->StartRecord(22050, 1)); // already capturing
    // Keeps the first sample and the byte count of each block: the sample shows the order, the
    // count shows which block was only partly filled.
    std::vector<std::pair<std::int16_t, std::int32_t>> got;
    std::vector<const std::int16_t*> arrays;
    bool recordingInside = false;
    QObject::connect(s.rec.get(), &WaveInRecorder::GotData, [&](std::vector<std::int16_t>& b, std::int32_t n) {
        got.emplace_back(b[0], n);
        arrays.push_back(b.data());
        recordingInside = s.rec->IsRecording();
    });
    // Seven blocks through five buffers: each comes back after its event.
    for (std::int16_t v = 1; v <= 7; ++v) {
        // Without the pump after each block no buffer would come back, and the ring of five would
        // be used up before the seventh block.
        ASSERT_TRUE(s.backend->deliver(10240, {v})) << v;
        pump();
    }
    ASSERT_EQ(got.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(got[i], std::make_pair(std::int16_t(i + 1), std::int32_t(10240)));
    // The sixth block arrives in the same memory as the first.
    EXPECT_EQ(arrays[5], arrays[0]); // the ring is reused, no new arrays
    // Two full blocks not yet handled and 100 bytes of the next.
    s.backend->deliver(10240, {8});
    s.backend->deliver(10240, {9});
    s.backend->deliver(100, {10});
    // No events have run since the three deliveries, so they are still waiting.
    EXPECT_EQ(got.size(), 7u);
    // Stopping does not wait for the event loop: it raises GotData for both full blocks and for
    // the 100 bytes within this call, oldest first. That makes 7 + 3 = 10 events.
    EXPECT_TRUE(s.rec->StopRecord());
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got[7], std::make_pair(std::int16_t(8), 10240));
    EXPECT_EQ(got[8], std::make_pair(std::int16_t(9), 10240));
    EXPECT_EQ(got[9], std::make_pair(std::int16_t(10), 100));
    // The last event came from inside StopRecord(), so the recorder still counts as recording
    // while it hands out the rest.
    EXPECT_TRUE(recordingInside);
    EXPECT_FALSE(s.rec->IsRecording());
    pump();
    EXPECT_EQ(got.size(), 10u); // the queued calls of the stopped capture are gone
    EXPECT_TRUE(s.rec->StopRecord()); // only tidies up
}

TEST(WaveInScripted, StopInsideGotDataEndsCleanly)
{
    Scripted s;
    ASSERT_TRUE(s.rec->SelectDevice(0));
    ASSERT_TRUE(s.rec->StartRecord(44100, 2));
    int events = 0;
    QObject::connect(s.rec.get(), &WaveInRecorder::GotData, [&](std::vector<std::int16_t>&, std::int32_t) {
        if (++events == 2)
            s.rec->StopRecord();
    });
    // Three blocks are filled before any is handled. The handler stops at the second, and the
    // third is then dropped, unlike with a stop from outside, which delivers what is waiting.
    s.backend->deliver(10240 * 3);
    // The start hands over the buffers as well; clearing the log leaves only those given back
    // after an event.
    s.world->log.clear();
    pump();
    EXPECT_EQ(events, 2);
    EXPECT_FALSE(s.rec->IsRecording());
    // The first buffer came back, the one of the stopping event did not.
    EXPECT_EQ(std::count(s.world->log.begin(), s.world->log.end(), "add 0"), 1);
    EXPECT_EQ(std::count(s.world->log.begin(), s.world->log.end(), "add 1"), 0);
    // A new start makes a fresh capture.
    ASSERT_TRUE(s.rec->StartRecord(44100, 2));
    s.backend->deliver(10240);
    pump();
    // The counter goes on from 2 to 3, past the value at which the handler stops, so this capture
    // keeps running.
    EXPECT_EQ(events, 3);
}

TEST(WaveInScripted, ReleaseStopsAndClosesTheMixer)
{
    auto world = threeLineWorld();
    wave::ScriptedCapture* last = nullptr;
    // The recorder below is made without a backend of its own and gets one from the factory set
    // here.
    wave::useScriptedCapture(world, &last);
    {
        WaveInRecorder rec;
        ASSERT_TRUE(rec.SelectDevice(0));
        ASSERT_TRUE(rec.StartRecord(44100, 2));
        // From here on the log holds only what the destructor does when the block ends.
        world->log.clear();
    }
    EXPECT_EQ(world->openedDevice, -2);
    // front() is undefined on an empty vector, so this has to be an assertion that ends the test.
    ASSERT_FALSE(world->log.empty());
    EXPECT_EQ(world->log.front(), "stop");
    // The factory is shared by the whole program; an empty one removes the scripted capture for
    // the tests after this.
    wave::setCaptureFactory({});
}

// ---- on the test sound server ----

namespace {

int sinks = 0;

// A null sink for this test alone, so that other tests' sound stays out.
struct OwnSink {
    // Process id and counter together keep sinks apart between programs and within one. `id` has
    // to be declared before `name` and `description`, since members are initialised in that order.
    std::string id = std::to_string(::getpid()) + "_" + std::to_string(++sinks);
    std::string name = "orvane_rec_" + id;
    // The closing "x" marks the end of the number. Devices are found by part of their name, and
    // without it sink 1 would also match sink 10.
    std::string description = "OrvaneRec" + id + "x";
    std::string module;
    // If pactl fails, `module` stays empty. The tests assert on that, as there is no other sink to
    // fall back on.
    OwnSink()
    {
        QProcess p;
        p.start(QStringLiteral("pactl"),
                {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                 QStringLiteral("sink_name=") + QString::fromStdString(name),
                 QStringLiteral("sink_properties=device.description=") + QString::fromStdString(description)});
        if (p.waitForFinished(20000) && p.exitCode() == 0)
            module = p.readAllStandardOutput().trimmed().toStdString();
    }
    ~OwnSink()
    {
        if (!module.empty())
            QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), QString::fromStdString(module)});
    }
};

// Plays a 1 kHz tone of `amplitude` into `sink` until stopped.
struct TonePlayer {
    // Written by the destructor and read by the playing thread, hence atomic.
    std::atomic<bool> stop{false};
    std::thread thread;
    TonePlayer(const std::string& sink, double amplitude)
    {
        // The thread has its own copies of the name and the amplitude, but reads `stop` through
        // `this`, so the object has to stay where it is until the join.
        thread = std::thread([this, sink, amplitude] {
            pa_sample_spec format{PA_SAMPLE_S16LE, 44100, 2};
            int err = 0;
            // A short buffer keeps the null sink rendering in small steps,
            // so that its monitor's data comes evenly.
            pa_buffer_attr attr{std::uint32_t(-1), 44100 * 4 / 20, std::uint32_t(-1), std::uint32_t(-1),
                                std::uint32_t(-1)};
            // The target length is 44100 * 4 / 20 = 8820 bytes, which is 50 ms of 16-bit stereo;
            // the fields set to -1 leave the choice to the server.
            pa_simple* s = pa_simple_new(nullptr, "orvane-recorder-test", PA_STREAM_PLAYBACK, sink.c_str(), "tone",
                                         &format, nullptr, &attr, &err);
            if (!s)
                return;
            std::vector<std::int16_t> block(441 * 2);
            // Counts frames across blocks, so the sine runs on without a jump where one block
            // meets the next.
            std::size_t n = 0;
            while (!stop) {
                for (std::size_t i = 0; i < 441; ++i, ++n) {
                    const auto v = std::int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * 1000 * n / 44100.0)));
                    block[i * 2] = block[i * 2 + 1] = v;
                }
                // The write blocks while the server's buffer is full, which keeps the loop at
                // playing speed. `stop` is looked at again after each 10 ms block.
                if (pa_simple_write(s, block.data(), block.size() * 2, &err) < 0)
                    break;
            }
            pa_simple_free(s);
        });
    }
    ~TonePlayer()
    {
        stop = true;
        // The join is required: destroying a thread that is still joinable ends the program.
        thread.join();
    }
};

// Dividing by 32768 brings the 16-bit samples to a scale where full level is 1.0, so a tone played
// at 0.5 measures about 0.5.
double amplitudeAt(const std::vector<std::int16_t>& left, double hz, int rate)
{
    double re = 0, im = 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        const double a = 2 * M_PI * hz * double(i) / rate;
        re += left[i] / 32768.0 * std::cos(a);
        im += left[i] / 32768.0 * std::sin(a);
    }
    return 2 * std::sqrt(re * re + im * im) / double(left.size());
}

// One listing: other tests add and remove sources meanwhile.
int findDevice(WaveInRecorder& rec, const std::string& part)
{
    const auto names = rec.backend().devices();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].find(part) != std::string::npos)
            return int(i);
    // With no match, each name on offer is reported, which fails the test and shows what the
    // server had.
    for (const auto& n : names)
        ADD_FAILURE() << n;
    return -1;
}

} // namespace

TEST(WaveInPulse, RecordsTheMonitorOfAToneInOrderOnTheUiThread)
{
    if (!std::getenv("PULSE_SERVER"))
        GTEST_SKIP() << "no test sound server (PULSE_SERVER unset)";
    // A server of its own: device numbers are places in the server's list,
    // which other tests' sinks would shift.
    testsupport::PrivatePulse pulse;
    ASSERT_TRUE(pulse.running());
    // The order of these objects matters: they are destroyed in reverse, so the tone ends before
    // its sink is unloaded, and the sink before its server goes away.
    OwnSink sink;
    ASSERT_FALSE(sink.module.empty());
    WaveInRecorder rec(wave::createPulseCapture());
    const int dev = findDevice(rec, "Monitor of " + sink.description);
    ASSERT_GE(dev, 0);
    ASSERT_TRUE(rec.SelectDevice(dev));
    EXPECT_EQ(rec.MixerLineCount(), 1); // a monitor has no ports
    EXPECT_EQ(std::uint32_t(rec.MixerLineType(-1)), wave::ComponentUndefined);
    EXPECT_TRUE(rec.SelectMixerLine(0));

    TonePlayer tone(sink.name, 0.5);
    std::vector<std::int16_t> all;
    std::vector<std::int32_t> sizes;
    bool offThread = false;
    QObject::connect(&rec, &WaveInRecorder::GotData, [&](std::vector<std::int16_t>& b, std::int32_t n) {
        offThread |= QThread::currentThread() != qApp->thread();
        sizes.push_back(n);
        // `n` counts bytes, so n / 2 is the number of samples. Only that part of the block is
        // valid, as the last one may be partly filled.
        all.insert(all.end(), b.begin(), b.begin() + n / 2);
    });
    ASSERT_TRUE(rec.StartRecord(44100, 2));
    // Two seconds of sound; the server may hand them over in bursts.
    QElapsedTimer t;
    t.start();
    // The goal is 176400 samples, 2 s of stereo, or 352800 bytes. That is 34.5 blocks of 10240
    // bytes, so at least 35 must arrive unless the 15 s run out first.
    while (all.size() < 44100 * 2 * 2 && t.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(rec.StopRecord());
    EXPECT_FALSE(offThread);
    ASSERT_GE(sizes.size(), 35u); // 2 s of 176400 bytes in 10240-byte blocks: 35 and the rest
    EXPECT_LE(sizes.size(), 40u);
    // The last block is left out because stopping delivers it however full it is.
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], 10240) << i;
    // The tone's last second: a block out of order would break its phase.
    std::vector<std::int16_t> left;
    for (std::size_t i = all.size() / 2; i + 1 < all.size(); i += 2)
        left.push_back(all[i]);
    // Half a second holds 500 whole cycles at 1000 Hz and 750 at 1500 Hz. A clean tone therefore
    // measures almost nothing at 1500 Hz, while a jump in phase would spread into it. Both
    // channels carry the same tone, so either one will do.
    left.resize(44100 / 2);
    const double level = amplitudeAt(left, 1000, 44100);
    EXPECT_NEAR(level, 0.5, 0.05);
    EXPECT_LT(amplitudeAt(left, 1500, 44100), 0.01);

    // The volume: written, seen by pactl, read back; then 100 % again.
    rec.setMixerLineVolume(30000);
    QProcess p;
    p.start(QStringLiteral("pactl"), {QStringLiteral("get-source-volume"), QString::fromStdString(sink.name + ".monitor")});
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("30000"))) ;
    EXPECT_EQ(rec.MixerLineVolume(), 30000);
    rec.setMixerLineVolume(65536);
    EXPECT_EQ(rec.MixerLineVolume(), 65535);

}

TEST(WaveInPulse, StopInsideGotDataEndsCleanly)
{
    if (!std::getenv("PULSE_SERVER"))
        GTEST_SKIP() << "no test sound server (PULSE_SERVER unset)";
    // A server of its own: device numbers are places in the server's list,
    // which other tests' sinks would shift.
    testsupport::PrivatePulse pulse;
    ASSERT_TRUE(pulse.running());
    OwnSink sink;
    ASSERT_FALSE(sink.module.empty());
    WaveInRecorder rec(wave::createPulseCapture());
    const int dev = findDevice(rec, "Monitor of " + sink.description);
    ASSERT_GE(dev, 0);
    ASSERT_TRUE(rec.SelectDevice(dev));
    rec.setBufferSize(1024); // 64 ms a block at 8000 Hz mono
    TonePlayer tone(sink.name, 0.5);
    int events = 0;
    QObject::connect(&rec, &WaveInRecorder::GotData, [&](std::vector<std::int16_t>&, std::int32_t) {
        if (++events == 3)
            rec.StopRecord();
    });
    // The second round shows that a stop made inside the handler leaves the recorder able to start
    // again.
    for (int round = 0; round < 2; ++round) {
        events = 0;
        ASSERT_TRUE(rec.StartRecord(8000, 1));
        QElapsedTimer t;
        t.start();
        while (rec.IsRecording() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_FALSE(rec.IsRecording());

        // Gives calls still queued from the stopped capture the chance to arrive; any of them
        // would push the count past 3.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(events, 3);
    }
}

// recorderdemo on a disk that fills: the file size limit of a child.
TEST(RecorderDemo, AFullDiskStopsLeavesAValidHeaderAndSaysSo)
{
    if (!std::getenv("PULSE_SERVER"))
        GTEST_SKIP() << "no test sound server (PULSE_SERVER unset)";
    testsupport::PrivatePulse pulse;
    ASSERT_TRUE(pulse.running());
    TonePlayer tone("orvane_null", 0.5);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/full.wav");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child is a Qt program and runs without a display this way.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    // 200 KiB of room; the signal ignored, so that writes past it fail.
    const QString demo = QStringLiteral(ORVANE_TEST_BIN_DIR "/recorderdemo");
    // After the script, bash takes `demo` as $0 and `file` as $1. Both the size limit and the
    // ignored signal survive the exec, which also makes the exit code the program's own. Left
    // alone, the signal would end the program at the limit before it could report the failed
    // write.
    p.start(QStringLiteral("bash"),
            {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 200; exec \"$0\" --device 'Monitor of OrvaneNull' "
                                                  "--file \"$1\" --seconds 20"),
             demo, file});
    ASSERT_TRUE(p.waitForFinished(40000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("Write error (mabye no disk space left)"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    // The header takes 46 bytes, with the data length at 42, so this keeps the reads below inside
    // the array.
    ASSERT_GE(all.size(), 46);
    EXPECT_LE(all.size(), 200 * 1024);
    EXPECT_EQ(all.left(4), "RIFF");
    // The RIFF length leaves out the first 8 bytes and the data length leaves out the 46-byte
    // header. Both must match what really reached the disk: a file of 204800 bytes needs 204792
    // and 204754.
    EXPECT_EQ(*reinterpret_cast<const quint32*>(all.constData() + 4), quint32(all.size() - 8));
    EXPECT_EQ(all.mid(38, 4), "data");
    EXPECT_EQ(*reinterpret_cast<const quint32*>(all.constData() + 42), quint32(all.size() - 46));
    // More than half the room was used, so the program was recording when the limit stopped it and
    // did not fail at the start.
    EXPECT_GT(all.size(), 100 * 1024);
}
