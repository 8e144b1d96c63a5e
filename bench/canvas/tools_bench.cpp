// The fill and the colour-shift brush on a shown image window.
//
// FillPress: one press of the fill tool on a one-colour picture (the fill
// and the view's refresh; the release's undo snapshot and the first press
// after loading, which parts the image from its loaded Picture, are not
// timed), beside
// MemoryCopy, a plain copy of the same bytes: "fill_vs_copy" is the fill's
// rate over the copy's (at least 0.5 wanted).
// BrushStroke: a 200-stamp stroke, the time per stamp, on 400 x 300 and on
// 4000 x 3000 at radius 5, 20 and 50. The press and its first stamp are not
// timed (the first repaint of a stroke covers the whole view once), as in
// the pen's benchmark.

#include "canvas/canvas_tool.h"
#include "document/frm_image.h"
#include "document/main_window_services.h"
#include "document/tool_settings.h"
#include "document/tool_state.h"

#include "settings/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <vector>

using namespace zuvov;

namespace {

DefaultToolSettings g_settings;
std::map<std::pair<int, int>, double> g_copySeconds; // per picture size

frmImage* pictureWindow(int w, int h)
{
    frmImage* form = NewImageWindowFor();
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));
    form->PicMerge->setPicture(img);
    FitToPicture(*form);
    form->setWindowState(vbNormal);
    form->setWidth(1000 * 15 + 120);
    form->setHeight(700 * 15 + 420);
    form->Picsize();
    form->show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    return form;
}

void MemoryCopy(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const size_t bytes = size_t(w) * size_t(h) * 4;
    std::vector<unsigned char> src(bytes, 1), dst(bytes, 0);
    double total = 0;
    qint64 n = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        total += s;
        ++n;
    }
    g_copySeconds[{w, h}] = total / double(n);
    state.SetBytesProcessed(qint64(bytes) * n);
}

void FillPress(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    frmImage* form = pictureWindow(w, h);
    toolState().CurTool = tool::Fill;
    Canvas& c = form->canvas();
    // The first drawing on a freshly loaded picture parts its image from the
    // Picture it was loaded as (one copy per load, not per press): done
    // before the timed presses.
    g_settings.color = orv::RGB(0, 255, 0);
    c.Image1_MouseDown(1, 0, 100, 50);
    c.Image1_MouseUp(1, 0, 100, 50);
    form->removeSnapshotFiles();
    QCoreApplication::processEvents();
    double total = 0;
    qint64 n = 0;
    bool red = true;
    for (auto _ : state) {
        // Each press fills the whole picture with the other colour.
        g_settings.color = red ? orv::RGB(255, 0, 0) : orv::RGB(0, 0, 255);
        red = !red;
        QElapsedTimer t;
        t.start();
        c.Image1_MouseDown(1, 0, 100, 50);
        QCoreApplication::processEvents();
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        total += s;
        ++n;
        state.PauseTiming();
        c.Image1_MouseUp(1, 0, 100, 50);
        form->removeSnapshotFiles();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(qint64(w) * h * 4 * n);
    const auto copy = g_copySeconds.find({w, h});
    if (copy != g_copySeconds.end() && total > 0)
        state.counters["fill_vs_copy"] = copy->second / (total / double(n));
    form->close();
    delete form;
}

constexpr int kStamps = 200;

void BrushStroke(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    g_settings.radius = int(state.range(2));
    g_settings.steps = 10;
    g_settings.intensity = 1;
    g_settings.mode = 0;
    frmImage* form = pictureWindow(w, h);
    QImage grey(w, h, QImage::Format_RGB32);
    grey.fill(qRgb(100, 100, 100));
    form->PicMerge->setPicture(grey);
    form->Image1->setPicture(form->PicMerge->image());
    toolState().CurTool = tool::ColorShift;
    Canvas& c = form->canvas();
    qint64 stamps = 0;
    for (auto _ : state) {
        c.Image1_MouseDown(1, 0, 60, 60);
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kStamps; ++i) {
            const float x = 60 + float((i * 3) % 280), y = 60 + float((i * 7) % 180);
            c.Image1_MouseMove(1, 0, x, y);
            QCoreApplication::processEvents();
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        stamps += kStamps;
        state.PauseTiming();
        c.Image1_MouseUp(1, 0, 60, 60);
        form->removeSnapshotFiles();
        state.ResumeTiming();
    }
    state.counters["per_stamp"] =
        benchmark::Counter(double(stamps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    form->close();
    delete form;
}

} // namespace

BENCHMARK(MemoryCopy)->Args({4000, 3000})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(FillPress)->Args({4000, 3000})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BrushStroke)
    ->Args({400, 300, 5})
    ->Args({4000, 3000, 5})
    ->Args({400, 300, 20})
    ->Args({4000, 3000, 20})
    ->Args({400, 300, 50})
    ->Args({4000, 3000, 50})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir cfg, tmp;
    orv::settings::setRoot(cfg.path());
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    orv::settings::SaveSetting(kProgramTitle, "Settings", "SavePrompt", "1");
    setToolSettings(&g_settings);
    installToolCanvas();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setToolSettings(nullptr);
    removeAllSnapshotFiles();
    return 0;
}
