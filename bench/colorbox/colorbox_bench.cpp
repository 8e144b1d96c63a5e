// The colour box's per-event work.
//
// ColorBlowup draws the 308 x 705 blow-up around a colour, next to
// PlainFill, which fills the same image with one colour. SpectrumMove is a
// pointer move over the spectrum (the screen pick of one pixel, the preview
// and the label), next to BackgroundMove, a move over the panel's
// background (the blow-up hidden, preview and label back to the current
// colour). The pointer alternates between two points, so the pick never
// takes its early exit. Compare the pairs' times.

#include "mainwindow/color_model.h"
#include "mainwindow/color_panel.h"

#include "document/tool_state.h"

#include "forms/picture_box.h"
#include "pointer.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

using namespace zuvov;

namespace {

ColorPanel* g_panel = nullptr;
orv::ScriptedPointer g_pointer;

void BM_ColorBlowup(benchmark::State& state)
{
    orv::OleColor c = orv::RGB(10, 200, 240);
    for (auto _ : state) {
        g_panel->ColorBlowup(c);
        c ^= 0x010101;
    }
    state.SetItemsProcessed(state.iterations() * kBlowupWidth * kBlowupHeight);
}
BENCHMARK(BM_ColorBlowup);

void BM_DrawBlowupOnly(benchmark::State& state)
{
    QImage img(kBlowupWidth, kBlowupHeight, QImage::Format_RGB32);
    orv::OleColor c = orv::RGB(10, 200, 240);
    for (auto _ : state) {
        drawBlowup(img, c);
        c ^= 0x010101;
    }
}
BENCHMARK(BM_DrawBlowupOnly);

void BM_PlainFill(benchmark::State& state)
{
    QImage& img = g_panel->picColBlowup->image();
    QRgb c = qRgb(10, 200, 240);
    for (auto _ : state) {
        img.fill(c);
        benchmark::DoNotOptimize(img.constBits());
        c ^= 0x010101;
    }
    state.SetItemsProcessed(state.iterations() * kBlowupWidth * kBlowupHeight);
}
BENCHMARK(BM_PlainFill);

void moves(benchmark::State& state, QWidget* w)
{
    const QPoint points[2] = {QPoint(20, 30), QPoint(60, 50)};
    int i = 0;
    for (auto _ : state) {
        const QPoint p = points[i ^= 1];
        g_pointer.moveTo(w, p);
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

void BM_SpectrumMove(benchmark::State& state) { moves(state, g_panel->Image1); }
BENCHMARK(BM_SpectrumMove);

void BM_BackgroundMove(benchmark::State& state) { moves(state, g_panel); }
BENCHMARK(BM_BackgroundMove);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("ORVANE_TWIPS_PER_PIXEL", "15");
    QApplication app(argc, argv);
    toolState().LabelRGB = true;
    ColorPanel panel;
    panel.resize(panel.width(), 652);
    panel.show();
    panel.setCurrentColor(0);
    g_panel = &panel;
    orv::setPointerService(&g_pointer);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    orv::setPointerService(nullptr);
    return 0;
}
