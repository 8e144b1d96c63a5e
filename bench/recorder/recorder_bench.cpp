// The recorder's two real-time jobs against the time they have:
// - one captured block (10240 bytes, 58 ms at 44100 Hz stereo): copy, all
//   four effects, PCM write; the limit is 2 % of 58 ms;
// - one meter tick of the recorder window while recording (waveform,
//   spectrum, two bars, the status texts); the limit is 10 % of 25 ms.
// Each reports its share of its budget as the counter "budget_pct".
#include "recorder/effect_chain.h"
#include "recorder/encoder_wav.h"
#include "recorder/form_sound_rec.h"
#include "wave/capture_scripted.h"
#include "forms/ui_services.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>

using namespace orv;

namespace {

std::vector<std::int16_t> tone(std::size_t samples)
{
    std::vector<std::int16_t> v(samples);
    for (std::size_t i = 0; i < samples; ++i)
        v[i] = std::int16_t(std::lround(12000 * std::sin(2 * M_PI * 1000 * double(i / 2) / 44100)));
    return v;
}

template <class F>
void timed(benchmark::State& state, double budgetMs, F&& job)
{
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        job();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["budget_pct"] = 100 * total / double(state.iterations()) / budgetMs;
}

void BM_Block(benchmark::State& state)
{
    QTemporaryDir dir;
    recorder::clsDSP dsp;
    dsp.setSamplerate(44100);
    dsp.setChannels(2);
    dsp.setEffectsUsed(15);
    recorder::EncoderWAV enc;
    enc.Encoder_EncoderInit(44100, 2, (dir.path() + QStringLiteral("/b.wav")).toStdString());
    const std::vector<std::int16_t> block = tone(5120);
    std::vector<std::int16_t> copy(block.size());
    std::int64_t written = 0;
    timed(state, 10240.0 / 176400 * 1000, [&] {
        std::copy(block.begin(), block.end(), copy.begin());
        dsp.ProcessSamples(copy);
        std::int32_t used = 0;
        enc.Encoder_Encode(copy.data(), 10240, used);
        // Keep the file small: start again every 100 MB.
        if ((written += 10240) > 100'000'000) {
            enc.Encoder_EncoderClose();
            enc.Encoder_EncoderInit(44100, 2, (dir.path() + QStringLiteral("/b.wav")).toStdString());
            written = 0;
        }
    });
    enc.Encoder_EncoderClose();
}
BENCHMARK(BM_Block)->Unit(benchmark::kMicrosecond);

void BM_MeterTick(benchmark::State& state)
{
    auto world = std::make_shared<wave::ScriptedCaptureWorld>();
    world->devices.push_back({"Bench", {{"Line", 0x1002}}, 0});
    wave::ScriptedCapture* backend = nullptr;
    wave::useScriptedCapture(world, &backend);
    forms::ScriptedUiServices ui;
    forms::ScopedUiServices scope(&ui);
    QTemporaryDir dir;
    recorder::FormSoundRec form;
    form.tmrVis->stop();
    form.cboDev->setCurrentIndex(0);
    form.cboDevClick(0);
    ui.queueFile(dir.path() + QStringLiteral("/m.wav"));
    form.cmdBrowseClick();
    form.cmdDoClick();
    backend->deliver(10240, tone(5120));
    QCoreApplication::processEvents();
    timed(state, 25, [&] { form.tmrVisTimer(); });
    form.cmdDoClick();
}
BENCHMARK(BM_MeterTick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
