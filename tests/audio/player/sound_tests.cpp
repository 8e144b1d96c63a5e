// The player window on the real engine, heard on the test sound server.
#include "cd_tracks.h"
#include "player_fixture.h"
#include "settings_output.h"

#include "fixtures.h"

#include <QProcess>
#include <QThread>
#include <QTreeWidget>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>

using namespace orv;

namespace {

// A null sink for this test alone, so that other tests' sound stays out.
struct OwnSink {
    // The process id keeps two test programs that run at once from loading sinks of the same name.
    std::string name = "orvane_player_" + std::to_string(::getpid());
    std::string module;
    // pactl prints the index of the module it loaded, and that index is kept for the unload. If
    // pactl fails or takes over 30 s, the test falls back to the sink "orvane_null"; `module` then
    // stays empty, so the destructor unloads nothing.
    OwnSink()
    {
        QProcess p;
        p.start(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                          QStringLiteral("sink_name=") + QString::fromStdString(name)});
        if (p.waitForFinished(30000) && p.exitCode() == 0)
            module = p.readAllStandardOutput().trimmed().toStdString();
        else
            name = "orvane_null";
    }
    ~OwnSink()
    {
        if (!module.empty())
            QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), QString::fromStdString(module)});
    }
};

// Correlates the samples with a cosine and a sine of `hz` and scales by 2/N, so a steady sine of
// amplitude 0.6 gives 0.6 whatever its phase. That is exact only over whole cycles, and `left`
// must not be empty because its size is the divisor.
double amplitudeAt(const std::vector<float>& left, double hz, int rate)
{
    double re = 0, im = 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        const double a = 2 * M_PI * hz * double(i) / rate;
        re += left[i] * std::cos(a);
        im += left[i] * std::sin(a);
    }
    return 2 * std::sqrt(re * re + im * im) / double(left.size());
}

// The loudest 1 kHz amplitude of the left channel over 50 ms windows
// (50 whole cycles) a tenth of their length apart: a loaded machine can stall
// the sound server, which leaves short gaps in what the monitor hears.
double loudest1k(const std::vector<float>& stereo)
{
    // At 44100 Hz these are 50 ms and 10 ms, so neighbouring windows overlap and some window can
    // fall between two gaps.
    constexpr std::size_t window = 2205, step = 441;
    double best = 0;
    std::vector<float> left(window);
    // Half the sample count is the frame count. A recording shorter than one window never enters
    // the loop and gives 0, which fails the callers' lower bound.
    for (std::size_t at = 0; at + window <= stereo.size() / 2; at += step) {
        for (std::size_t i = 0; i < window; ++i)
            left[i] = stereo[(at + i) * 2];
        best = std::max(best, amplitudeAt(left, 1000, 44100));
    }
    return best;
}

// Records the monitor from a little before the sound starts until `seconds`
// after: on a loaded machine the window and the engine can take seconds to
// start after the recording has (at most 15 s of waiting).
bool recordFromOnset(pa_simple* rec, double seconds, std::vector<float>& out, int& perr)
{
    // One read of 2205 frames is 50 ms, which is also how finely the onset is placed.
    constexpr std::size_t chunk = 2205; // frames
    std::vector<float> buf(chunk * 2);
    std::size_t onset = 0;
    bool heard = false;
    out.clear();
    // The 15 s cover silence and sound together. Running out of them still returns true, with
    // whatever `out` holds by then; only a failed read returns false.
    for (std::size_t read = 0; read < std::size_t(15 * 44100); read += chunk) {
        if (pa_simple_read(rec, buf.data(), buf.size() * sizeof(float), &perr) != 0)
            return false;
        if (!heard) {
            for (float v : buf)
                if (std::fabs(v) > 0.05f) {
                    heard = true;
                    break;
                }
            if (!heard) {
                // Keep one chunk of the silence before.
                out.assign(buf.begin(), buf.end());
                continue;
            }
            // The onset is 2205 frames after a silent chunk, or 0 if the very first chunk was
            // loud. With 2 seconds asked for and one silent chunk, reading ends at 2205 + 88200 =
            // 90405 frames.
            onset = out.size() / 2;
        }
        out.insert(out.end(), buf.begin(), buf.end());
        if (out.size() / 2 >= onset + std::size_t(seconds * 44100))
            break;
    }
    return true;
}

} // namespace

TEST(PlayerSound, Form1PlaysAToneAtVolume75sGain)
{
    if (!std::getenv("PULSE_SERVER"))
        GTEST_SKIP() << "no test sound server (PULSE_SERVER unset)";
    playertest::Player p;
    const QString tone = p.dir.path() + QStringLiteral("/tone.wav");
    // The tone lasts 3 s, so the 2 s recorded after its onset end before it does.
    audiotest::writeWav(tone.toStdString(), 44100, 2, 44100 * 3, audiotest::sine(1000, 0.8));
    OwnSink sink;
    pa_sample_spec format{PA_SAMPLE_FLOAT32LE, 44100, 2};
    int perr = 0;
    // The recording stream is opened before playback starts, so the onset cannot be missed. A
    // sink's ".monitor" source carries what is played into that sink.
    pa_simple* rec = pa_simple_new(nullptr, "orvane-player-test", PA_STREAM_RECORD, (sink.name + ".monitor").c_str(),
                                   "monitor", &format, nullptr, nullptr, &perr);
    ASSERT_NE(rec, nullptr) << pa_strerror(perr);
    audio::EngineConfig cfg;
    cfg.sink = audio::EngineConfig::Sink::Pulse;
    cfg.pulseSink = sink.name;
    auto engine = audio::createRealEngine(cfg);
    player::Form1 form(*engine);
    form.lists.append(tone, QStringLiteral("0"), tone, QString());
    form.lists.select(1);
    form.playlistDoubleClick();
    ASSERT_NE(form.curchan, 0u);
    std::vector<float> buf;
    ASSERT_TRUE(recordFromOnset(rec, 2, buf, perr)) << pa_strerror(perr);
    pa_simple_free(rec);
    form.StopPlay();
    const double best = loudest1k(buf);
    // Volume 75 of the engine's 100: 0.8 x 0.75, within 1 dB.
    const double want = 0.8 * 0.75;
    // One dB either way of 0.6 is about 0.535 to 0.673.
    EXPECT_GT(best, want * std::pow(10.0, -1 / 20.0));
    EXPECT_LT(best, want * std::pow(10.0, 1 / 20.0));
}

TEST(PlayerSound, CdTracksFromADiscImageNamedByCDDrive)
{
    if (!std::getenv("PULSE_SERVER"))
        GTEST_SKIP() << "no test sound server (PULSE_SERVER unset)";
    playertest::Player p;
    // A CD has 75 sectors a second: 150 sectors are 2 s and 30 are 0.4 s. The third track is the
    // data track.
    const std::string cue = audiotest::writeCueBin(p.dir.path().toStdString(), "disc",
                                                   {{true, 150}, {true, 30}, {false, 40}}, audiotest::sine(1000, 0.8));
    OwnSink sink;
    // The settings have to be on disk before playerEngineConfig() is called below, since it is
    // given only the folder.
    QDir().mkpath(p.dataFolder());
    QFile s(p.settingsFile());
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("[QVL2]\r\nOutput=pulse:" + QByteArray::fromStdString(sink.name) + "\r\nCDDrive=" +
            QByteArray::fromStdString(cue) + "\r\n");
    s.close();
    // Both variables are taken away while the configuration is built, so that the image and the
    // sink can come only from the settings file. They are put back afterwards for the tests that
    // follow; isNull() tells an unset variable from an empty one.
    const QByteArray oldImage = qgetenv("ORVANE_CD_IMAGE"), oldSink = qgetenv("ORVANE_AUDIO_SINK");
    qunsetenv("ORVANE_CD_IMAGE");
    qunsetenv("ORVANE_AUDIO_SINK");
    auto engine = audio::createRealEngine(player::playerEngineConfig(p.dataFolder() + QLatin1Char('/')));
    if (!oldImage.isNull())
        qputenv("ORVANE_CD_IMAGE", oldImage);
    if (!oldSink.isNull())
        qputenv("ORVANE_AUDIO_SINK", oldSink);

    player::Form1 form(*engine);
    // This has to come before showCdList(), which gets its tracks through the registered hooks.
    player::registerCdTracks(form.plugins);
    form.showCdList();
    ASSERT_EQ(form.cdplaylistW->topLevelItemCount(), 3);
    EXPECT_EQ(form.cdplaylistW->topLevelItem(0)->text(0), QStringLiteral("Audio Track 1"));
    EXPECT_EQ(form.cdplaylistW->topLevelItem(1)->text(1), QStringLiteral("00:00")); // 0.4 s
    EXPECT_EQ(form.cdplaylistW->topLevelItem(2)->text(0), QStringLiteral("Data Track 3"));
    EXPECT_EQ(form.cdplaylistW->topLevelItem(2)->text(1), QStringLiteral("DATA"));

    pa_sample_spec format{PA_SAMPLE_FLOAT32LE, 44100, 2};
    int perr = 0;
    pa_simple* rec = pa_simple_new(nullptr, "orvane-player-test", PA_STREAM_RECORD, (sink.name + ".monitor").c_str(),
                                   "monitor", &format, nullptr, nullptr, &perr);
    ASSERT_NE(rec, nullptr) << pa_strerror(perr);
    form.cdplaylistW->setCurrentItem(form.cdplaylistW->topLevelItem(0));
    emit form.cdplaylistW->itemDoubleClicked(form.cdplaylistW->topLevelItem(0), 0);
    ASSERT_EQ(form.MediaType, QStringLiteral("CD"));
    EXPECT_EQ(form.Titlelbl->text(), QStringLiteral("Audio track 1"));
    std::vector<float> buf;
    ASSERT_TRUE(recordFromOnset(rec, 1, buf, perr)) << pa_strerror(perr); // of the 2 s track
    pa_simple_free(rec);
    const double best = loudest1k(buf);
    EXPECT_GT(best, 0.8 * 0.75 * std::pow(10.0, -1 / 20.0)) << "the track at volume 75";

    // Track 2 to its end: the advance passes the data track and wraps to track 1.
    form.NextTrack();
    ASSERT_EQ(form.Titlelbl->text(), QStringLiteral("Audio track 2"));
    // No event loop runs here, so the test calls the timer's handler itself every 20 ms. The
    // deadline ends the loop if the title never changes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (form.Titlelbl->text() != QStringLiteral("Audio track 1") && std::chrono::steady_clock::now() < deadline) {
        form.fileTimerTick();
        QThread::msleep(20);
    }
    EXPECT_EQ(form.Titlelbl->text(), QStringLiteral("Audio track 1"));
    // The number counts from zero, so the title's track 1 is 0 here.
    EXPECT_EQ(form.cdtracknumberx, 0);
    form.StopPlay();
}
