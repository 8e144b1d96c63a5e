/*
 * Checks reading WAV files, swapping the process-wide sound backend, and playing through
 * PulseAudio. For playback, a generated tone goes through PulseSoundBackend into a null sink made
 * for the test, while a recorder thread reads that sink's monitor; the recording is then reduced
 * to 50 ms peaks and the loud ones are counted. The sink must exist first, and the recorder must
 * be running before the sound starts, or its beginning would be missed. The tests that need a
 * server are skipped when PULSE_SERVER is unset, and the failure test points that variable at a
 * socket that does not exist.
 */
#include "sound/pulse_connection.h"
#include "sound/sound.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <pulse/simple.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace orv::sound;
using namespace std::chrono_literals;

namespace {

constexpr int kRate = 44100;

// A 16-bit stereo WAV: a sine of `hz` at half scale (0 Hz: silence).
QString writeTone(const QTemporaryDir& dir, const char* name, double seconds, double hz)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // When the file cannot be created the returned path is empty.
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!f)
        return {};
    const int frames = static_cast<int>(seconds * kRate);
    // Two samples a frame, left and right interleaved; both get the same value.
    std::vector<short> data(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        // 16383 is half of the 16-bit maximum of 32767. At 0 Hz the sine is 0 throughout, which
        // gives the silent file.
        const short v = static_cast<short>(16383 * std::sin(2 * M_PI * hz * i / kRate));
        data[2 * i] = data[2 * i + 1] = v;
    }
    sf_writef_short(f, data.data(), frames);
    sf_close(f);
    return path;
}

// Sets an environment variable for a scope.
class ScopedEnv {
public:
    // Remembers whether the variable was set at all, because an empty value and an unset one look
    // alike in the saved bytes. Only the pointer to the name is kept, so the name must outlive the
    // object, as a string literal does.
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

} // namespace

TEST(ReadWav, ReadsGeneratedFilesAndRefusesBadOnes)
{
    QTemporaryDir dir;
    const QString tone = writeTone(dir, "tone.wav", 0.3, 1000);
    WavData w;
    ASSERT_TRUE(readWav(tone, w));
    EXPECT_EQ(w.sampleRate, kRate);
    EXPECT_EQ(w.channels, 2);
    // The same product and truncation as in writeTone, so the two counts agree: 0.3 s is 13230
    // frames.
    EXPECT_EQ(w.frames(), static_cast<qint64>(0.3 * kRate));
    EXPECT_TRUE(readWav(tone, w, 0)) << "a limit below a second still reads the first second";

    QFile junk(dir.filePath(QStringLiteral("junk.wav")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("RIFF\x10\x00\x00\x00WAVEjunkjunkjunk");
    junk.close();
    // A well-formed file with no frames, which counts as bad as well.
    const QString empty = writeTone(dir, "empty.wav", 0, 0);
    for (const QString& bad : {dir.filePath(QStringLiteral("missing.wav")), junk.fileName(), empty,
                               dir.path(), QString()}) {
        EXPECT_FALSE(readWav(bad, w)) << bad.toStdString();
        // w still held the tone before the first bad file; a failed read must not leave old
        // samples behind.
        EXPECT_EQ(w.frames(), 0);
    }
}

TEST(ShortSound, ProcessWideBackendCanBeReplaced)
{
    // Lives outside the inner scope, so its record can be examined after the override has ended.
    RecordingSoundBackend rec;
    {
        ScopedBackend use(&rec);
        EXPECT_TRUE(playShortSound(QStringLiteral("./resources/click.wav")));
        stopShortSound();
        EXPECT_FALSE(playShortSound(QString()));
    }
    EXPECT_EQ(rec.played, QStringList{"./resources/click.wav"});
    // One stop comes from stopShortSound and one from the empty name, which stops the sound and is
    // not recorded as played.
    EXPECT_EQ(rec.stops, 2);
    EXPECT_EQ(dynamic_cast<RecordingSoundBackend*>(&backend()), nullptr);
}

TEST(ShortSound, NoServerOrNoFileIsSilentAndQuick)
{
    QTemporaryDir dir;
    const QString tone = writeTone(dir, "tone.wav", 0.3, 1000);
    // The socket path lies in a fresh folder where nothing listens. The old value returns at the
    // end of the test.
    ScopedEnv noServer("PULSE_SERVER", "unix:" + QFile::encodeName(dir.filePath(QStringLiteral("no-server"))));
    QElapsedTimer t;
    t.start();
    {
        PulseSoundBackend b;
        EXPECT_FALSE(b.playShort(dir.filePath(QStringLiteral("missing.wav"))));
        EXPECT_FALSE(b.playShort(tone)) << "no server: silent";
        EXPECT_FALSE(b.playShort(tone)) << "and again, trying afresh";
        // The limit covers all three calls together, so none of them can be waiting for the
        // connection.
        EXPECT_LT(t.elapsed(), 300) << "the caller is never held up";
        // The failure may be noticed after playShort has returned, so the backend gets up to about
        // a second to drop the sound.
        for (int i = 0; i < 100 && b.busy(); ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_FALSE(b.busy()) << "the pending sound is dropped when the connection fails";
    }
    // Measured after the backend's scope, so the time its destructor takes counts too.
    EXPECT_LT(t.elapsed(), 1500);

    PulseConnection c(QByteArrayLiteral("test"));
    // The failure may show at once or only later, so start() may return either value here;
    // waitReady must then settle on Failed.
    ASSERT_TRUE(c.start() || c.state() == PulseConnection::State::Failed);
    EXPECT_FALSE(c.waitReady(1000));
    EXPECT_EQ(c.state(), PulseConnection::State::Failed);
}

namespace {

// A null sink of the test's own on the server, so that sounds other tests
// play at the same time (into the default sink) stay out of its recording.
class PrivateSink {
public:
    PrivateSink()
    {
        static int serial = 0;
        // The pid keeps test processes running side by side apart, and the serial number keeps the
        // sinks within one process apart.
        name_ = QByteArray("orvane_forms_test_") + QByteArray::number(QCoreApplication::applicationPid()) + '_'
                + QByteArray::number(++serial);
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                              QStringLiteral("sink_name=") + QString::fromLatin1(name_)});
        // On success pactl prints the number of the loaded module, which the destructor needs to
        // unload it. An empty value marks failure, for ok() and for the destructor alike.
        if (pactl.waitForFinished(5000) && pactl.exitCode() == 0)
            module_ = pactl.readAllStandardOutput().trimmed();
    }
    ~PrivateSink()
    {
        if (!module_.isEmpty())
            QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), QString::fromLatin1(module_)});
    }
    bool ok() const { return !module_.isEmpty(); }
    const QByteArray& name() const { return name_; }
    // PulseAudio names the source that carries a sink's output after the sink, with this suffix.
    QByteArray monitor() const { return name_ + ".monitor"; }

private:
    QByteArray name_, module_;
};

// Records a sink's monitor for `seconds` on its own thread.
class MonitorRecorder {
public:
    // Returns only when the first 10 ms have been recorded, so that whatever is played afterwards
    // falls within the recording. When the stream cannot be opened no thread starts and ok() is
    // false.
    MonitorRecorder(const QByteArray& monitor, double seconds)
    {
        pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, kRate, 2};
        pa_buffer_attr attr{};
        // The all-ones value leaves the maximum to the server. Fragments of 20 ms, here 3528
        // bytes, make the data arrive in small steps and not in large late blocks.
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(20000, &sampleFormat));
        int err = 0;
        simple_ = pa_simple_new(nullptr, "orvane test recorder", PA_STREAM_RECORD, monitor.constData(),
                                "monitor", &sampleFormat, nullptr, &attr, &err);
        if (!simple_)
            return;
        const size_t total = static_cast<size_t>(seconds * kRate) * 2;
        // Sized before the thread starts and not resized later, so the thread can write straight
        // into the buffer.
        samples_.resize(total);
        thread_ = std::thread([this, total] {
            size_t done = 0;
            while (done < total) {
                // 441 frames of two samples are 10 ms; the last piece may be shorter.
                const size_t n = std::min<size_t>(total - done, 441 * 2);
                int e = 0;
                if (pa_simple_read(simple_, samples_.data() + done, n * sizeof(short), &e) < 0)
                    break;
                done += n;
                if (done >= 441 * 2)
                    started_ = true;
            }
        });
        while (!started_)
            std::this_thread::sleep_for(1ms);
    }
    ~MonitorRecorder()
    {
        // The thread reads from the stream, so it has to end before the stream is freed.
        wait();
        if (simple_)
            pa_simple_free(simple_);
    }
    bool ok() const { return simple_ != nullptr; }
    void wait()
    {
        // The test and then the destructor both call this; the second call finds nothing left to
        // join.
        if (thread_.joinable())
            thread_.join();
    }
    // Peak level of each 50 ms window.
    std::vector<int> peaks() const
    {
        // Call this after wait(), because the thread fills the samples without a lock.
        std::vector<int> out;
        // 2205 frames, that is 4410 samples. A recording of 1.5 s has 132300 samples and gives 30
        // windows; an incomplete one at the end is dropped.
        const size_t window = kRate / 20 * 2;
        for (size_t i = 0; i + window <= samples_.size(); i += window) {
            int p = 0;
            for (size_t j = i; j < i + window; ++j)
                p = std::max(p, std::abs(static_cast<int>(samples_[j])));
            out.push_back(p);
        }
        return out;
    }

private:
    pa_simple* simple_ = nullptr;
    std::vector<short> samples_;
    std::thread thread_;
    // Atomic because the recording thread sets it while the constructor polls it.
    std::atomic<bool> started_{false};
};

// Counts windows from `from` up to but not including `to`, cut off at the end of the list. The
// threshold of 4000 is about a quarter of the tone's peak of 16383.
int loudWindows(const std::vector<int>& peaks, size_t from, size_t to)
{
    int n = 0;
    for (size_t i = from; i < std::min(to, peaks.size()); ++i)
        n += peaks[i] > 4000;
    return n;
}

} // namespace

TEST(ShortSound, PlaysIntoTheSoundServer)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "no sound server (PULSE_SERVER unset)";
    QTemporaryDir dir;
    const QString tone = writeTone(dir, "tone.wav", 0.3, 1000);
    PrivateSink sink;
    ASSERT_TRUE(sink.ok());
    PulseSoundBackend b;
    b.setSink(sink.name());
    MonitorRecorder rec(sink.monitor(), 1.5);
    ASSERT_TRUE(rec.ok());
    // Leaves about four quiet windows before the tone, of which the first three are checked below.
    std::this_thread::sleep_for(200ms);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(b.playShort(tone));
    EXPECT_LT(t.elapsed(), 100) << "asynchronous";
    rec.wait();
    const auto peaks = rec.peaks(); // 30 windows of 50 ms
    const int loud = loudWindows(peaks, 0, peaks.size());
    // 0.3 s fills six windows, or touches seven when it starts inside one. The limits of 5 and 8
    // leave one window of play on either side.
    EXPECT_GE(loud, 5) << "the 0.3 s tone arrived at the sink";
    EXPECT_LE(loud, 8) << "and played once";
    EXPECT_EQ(loudWindows(peaks, 0, 3), 0) << "nothing before the play";
    EXPECT_FALSE(b.busy()) << "the stream ends after draining";
}

TEST(ShortSound, ANewSoundStopsTheOldOne)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "no sound server (PULSE_SERVER unset)";
    QTemporaryDir dir;
    const QString longTone = writeTone(dir, "long.wav", 3.0, 1000);
    const QString silence = writeTone(dir, "silence.wav", 0.3, 0);
    PrivateSink sink;
    ASSERT_TRUE(sink.ok());
    PulseSoundBackend b;
    b.setSink(sink.name());
    MonitorRecorder rec(sink.monitor(), 2.0);
    ASSERT_TRUE(rec.ok());
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(b.playShort(longTone));
    // The long tone starts at about 0.1 s and the silent sound at about 0.6 s, that is near window
    // 12. The second sound has no level of its own, so anything loud after it is the old tone.
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(b.playShort(silence));
    rec.wait();
    const auto peaks = rec.peaks(); // 40 windows
    EXPECT_GE(loudWindows(peaks, 0, 14), 5) << "the long tone started";
    // Window 18 begins at 0.9 s, which leaves about 300 ms for the cut to come through. Uncut, the
    // 3 s tone would be loud to the end of the recording.
    EXPECT_EQ(loudWindows(peaks, 18, 40), 0) << "and was cut by the next sound";

    // stop() ends a sound too.
    ASSERT_TRUE(b.playShort(longTone));
    std::this_thread::sleep_for(100ms);
    b.stop();
    // Only about 100 ms of 3 s have passed, so the sound cannot have ended by itself.
    EXPECT_FALSE(b.busy());
}
