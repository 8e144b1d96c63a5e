// A pen stroke on a shown image window: the time of one move (drawing into
// the picture and repainting the view), on a 400 x 300 and a 4000 x 3000
// picture, at 1:1 and at 8:1. The view repaints only what a move changed,
// so the time per move does not grow with the picture. "painted_px" is the
// view area painted per move; "FullRefresh" runs the same stroke with a
// pen that repaints the whole view after every move, for comparison.

#include "canvas/canvas_pen.h"
#include "canvas/canvas_tool.h"
#include "document/frm_image.h"
#include "document/geometry.h"
#include "document/main_window_services.h"
#include "document/tool_state.h"
#include "document/zoom.h"

#include "settings/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zuvov;

namespace {

constexpr int kMoves = 1000;
constexpr int kFullRefreshPen = 100;

// The pen, but repainting the whole view after each move.
class UntrackedPen : public CanvasTool {
public:
    bool press(CanvasContext& c, double x, double y) override { return pen_->press(c, x, y); }
    bool move(CanvasContext& c, double x, double y) override { return pen_->move(c, x, y); }

private:
    std::unique_ptr<CanvasTool> pen_ = makePenTool();
};

// Sums the area of the paint events a widget gets.
class PaintCounter : public QObject {
public:
    qint64 area = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                area += qint64(r.width()) * r.height();
        }
        return false;
    }
};

frmImage* pictureWindow(int w, int h, int level)
{
    frmImage* form = NewImageWindowFor();
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));
    form->PicMerge->setPicture(img);
    FitToPicture(*form);
    form->setWindowState(vbNormal);
    form->setWidth(1000 * 15 + 120);
    form->setHeight(700 * 15 + 420);
    while (form->factorlevel < level)
        ZoomStep(*form, true);
    form->Picsize();
    form->show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    return form;
}

void stroke(benchmark::State& state, int tool)
{
    const int w = int(state.range(0)), h = int(state.range(1)), level = int(state.range(2));
    frmImage* form = pictureWindow(w, h, level);
    toolState().CurTool = tool;
    PaintCounter counter;
    form->Image1->installEventFilter(&counter);
    Canvas& c = form->canvas();
    qint64 moves = 0;
    for (auto _ : state) {
        // Press and a first move outside the timing: the first repaint of a
        // stroke covers the whole view once.
        c.Image1_MouseDown(1, 0, 50, 50);
        c.Image1_MouseMove(1, 0, 51, 50);
        QCoreApplication::processEvents();
        counter.area = 0;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kMoves; ++i) {
            // A zigzag inside the visible part of the view.
            const float x = 50 + float((i * 7) % 600), y = 50 + float((i * 3) % 400);
            c.Image1_MouseMove(1, 0, x, y);
            QCoreApplication::processEvents();
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        moves += kMoves;
        c.Image1_MouseUp(1, 0, 50, 50);
        form->removeSnapshotFiles();
    }
    state.counters["per_move"] =
        benchmark::Counter(double(moves), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["painted_px"] = double(counter.area) / kMoves;
    form->Image1->removeEventFilter(&counter);
    form->close();
    delete form;
}

void PenStroke(benchmark::State& s) { stroke(s, tool::Pen); }
void PenStrokeFullRefresh(benchmark::State& s) { stroke(s, kFullRefreshPen); }

} // namespace

BENCHMARK(PenStroke)
    ->Args({400, 300, 15})
    ->Args({4000, 3000, 15})
    ->Args({400, 300, 22})
    ->Args({4000, 3000, 22})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(PenStrokeFullRefresh)
    ->Args({400, 300, 15})
    ->Args({4000, 3000, 15})
    ->Args({4000, 3000, 22})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir cfg, tmp;
    orv::settings::setRoot(cfg.path());
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    orv::settings::SaveSetting(kProgramTitle, "Settings", "SavePrompt", "1");
    installToolCanvas();
    registerCanvasTool(kFullRefreshPen, [] { return std::make_unique<UntrackedPen>(); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removeAllSnapshotFiles();
    return 0;
}
