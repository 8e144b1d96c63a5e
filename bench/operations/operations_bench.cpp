// The image operations on a photo-like 4000 x 3000 picture, in-process from
// the work copy to the view refresh (S2 to S5, no undo push), beside a
// memcpy of the picture's bytes and, in the same run, ImageMagick's
// `convert photo.mpc OP null:` for the equivalent operation (the picture
// already in its memory-mapped format, nothing written).

#include "operations/frame_styles.h"
#include "operations/frm_add_bord.h"
#include "operations/pixel_effects.h"
#include "operations/scoped_apply.h"

#include "document/frm_image.h"
#include "document/main_window_services.h"
#include "document/tool_state.h"

#include "settings/settings.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

using namespace zuvov;

namespace {

// At 4 bytes per pixel the picture is 48,000,000 bytes. The resize cases in main spell out their
// target sizes, so they have to change along with these.
constexpr int kW = 4000, kH = 3000;

// Three colour gradients with a little noise on top. The seed is fixed, so every run works on the
// same pixels.
QImage photo()
{
    QImage img(kW, kH, QImage::Format_RGB32);
    std::uint32_t n = 12345;
    for (int y = 0; y < kH; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kW; ++x) {
            n = n * 1664525u + 1013904223u;
            // Takes four of the generator's high bits, 0 to 15, and shifts them to -8 to 7. At x =
            // 0 red could thus reach -8, which is why the sums are clamped.
            const int noise = static_cast<int>((n >> 24) & 15) - 8;
            const int r = std::clamp((x * 255) / kW + noise, 0, 255);
            const int g = std::clamp((y * 255) / kH + noise, 0, 255);
            // Blue runs along the diagonal: the gradient adds 0 to 126 to the base of 60, so with
            // noise it stays between 52 and 193.
            const int b = std::clamp(((x + y) * 127) / (kW + kH) + 60 + noise, 0, 255);
            row[x] = qRgb(r, g, b);
        }
    }
    return img;
}

// State shared by all the cases through the world pointer. It lives in main; convert and mpc stay
// empty when ImageMagick is not found, and form is deleted by main.
struct World {
    QTemporaryDir dir;
    StandaloneMainWindow main;
    frmImage* form = nullptr;
    QImage picture;
    QString mpc;
    QString convert;
};
World* world = nullptr;

// Each run starts from its own copy, as each command finds the picture the
// last one left.
void fresh()
{
    // copy() is deep. With shared pixels, QImage would duplicate them at the first write, inside
    // the timed operation.
    world->form->PicMerge->setPicture(world->picture.copy());
    world->form->Image1->setPicture(world->form->PicMerge->image());
}

// A pixel command of the frame on the whole image, without the undo push.
void scoped(Family family, const std::function<void(ScopeWork&)>& routine)
{
    // PrepareScope supplies the work and target surfaces, the routine draws, and the result
    // becomes the picture before the view is refreshed.
    frmImage& f = *world->form;
    ScopeWork w = PrepareScope(f, family);
    routine(w);
    f.PicMerge->setPicture(w.result());
    ViewRefresh(f);
}

// FlipPicture takes the destination first and the source second, the reverse of RotatePicture
// below. The size does not change, so the view is only refreshed.
void flip(bool horizontal)
{
    frmImage& f = *world->form;
    CopyToPicsource(f);
    Surface turned;
    FlipPicture(turned, Surface(f.picsource->image()), horizontal);
    f.PicMerge->setPicture(turned.image());
    ViewRefresh(f);
}

// A quarter turn makes 4000 x 3000 into 3000 x 4000, so the view has to be resized before it is
// refreshed.
void turn(double angle)
{
    frmImage& f = *world->form;
    CopyToPicsource(f);
    Surface turned;
    RotatePicture(Surface(f.picsource->image()), turned, angle);
    f.PicMerge->setPicture(turned.image());
    SizeViewToPicture(f);
    ViewRefresh(f);
}

// A frame of the Add frames command: border width 100, frame width 50.
void frame(int style)
{
    toolState().BWizOutline = true;
    toolState().BWizInnerLine = false;
    scoped(Family::FrameStyle, [style](ScopeWork& w) {
        FrameSettings s{style, 100, 50, 50, 100, 0x3366CC};
        // The target comes before the work copy here, while runEffect takes the work copy first.
        // Both are surfaces, so take care when adding a case.
        runFrameStyle(s, w.target, w.work, world->main.Pb());
    });
}

// Add borders' OK (the new picture, the view) without the undo push.
void borders(int n)
{
    frmImage& f = *world->form;
    const QImage old = f.PicMerge->image();
    const QImage next = addBorders(old, n, n, n, n, 0xFFFFFF);
    f.picsource->setPicture(old);
    f.PicMerge->setPicture(next);
    f.Pic1BU->setPicture(next);
    SizeViewToPicture(f);
    ViewRefresh(f);
}

// The resize's steps 2-7: the stretch (averaging when shrinking), the new
// picture, the view.
void resizeTo(int w, int h)
{
    frmImage& f = *world->form;
    // The old picture is taken before PicMerge receives the new one, as the stretch reads from it.
    const Surface old(f.PicMerge->image());
    Surface next(w, h);
    orv::gdi::stretchBlt(next, 0, 0, w, h, old, 0, 0, old.width(), old.height(), orv::gdi::SRCCOPY,
                         orv::gdi::HALFTONE);
    f.PicMerge->setPicture(next.image());
    SizeViewToPicture(f);
    ViewRefresh(f);
}

// The level goes to runEffect untouched; main picks one for each effect.
void effect(int index, int level)
{
    scoped(Family::Effect, [&](ScopeWork& w) { runEffect(index, w.work, w.target, world->main.Pb(), level); });
}

void BM_Memcpy(benchmark::State& state)
{
    const QImage& src = world->picture;
    // Allocated and zeroed before the loop, so the first touch of its memory is not counted as
    // copying.
    std::vector<uchar> dst(static_cast<size_t>(src.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(dst.data(), src.constBits(), dst.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.sizeInBytes());
}

// Restores the picture with the clock paused, then times op alone. Bytes are counted from the
// source picture even when op changes the size, so a resize's rate is per input byte.
void BM_Operation(benchmark::State& state, const std::function<void()>& op)
{
    for (auto _ : state) {
        state.PauseTiming();
        fresh();
        state.ResumeTiming();
        op();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * world->picture.sizeInBytes());
}

// Times the whole process from start to exit, so each figure includes launching convert as well as
// the operation.
void BM_Convert(benchmark::State& state, const QStringList& args)
{
    if (world->convert.isEmpty()) {
        state.SkipWithError("convert is not installed");
        return;
    }
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QProcess p;
        p.start(world->convert, QStringList{world->mpc} + args + QStringList{"null:"});
        // -1 waits without a time limit; the default would give up on a slow operation after 30
        // seconds.
        p.waitForFinished(-1);
        const auto t1 = std::chrono::steady_clock::now();
        if (p.exitCode() != 0) {
            state.SkipWithError(p.readAllStandardError().constData());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}

// One operation in both forms: op runs in-process, convert holds the matching ImageMagick
// arguments. name is a bare pointer, so its text must last until the benchmarks are registered.
struct Case {
    const char* name;
    std::function<void()> op;
    QStringList convert;
};

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is built, which picks the platform then. A value already in
    // the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    World w;
    world = &w;
    // Set before any window exists, so temporary files land in the directory that World removes at
    // the end.
    qputenv("TMPDIR", QFile::encodeName(w.dir.path()));
    orv::settings::setRoot(w.dir.path() + "/cfg");
    setMainWindowServices(&w.main);
    w.main.progress.record = false;
    w.picture = photo();
    w.form = NewImageWindowFor();
    // Needs both form and picture, and gives FitToPicture an image to fit to.
    fresh();
    FitToPicture(*w.form);
    w.convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    // The MPC file is made once here, so the timed convert runs do not decode the BMP.
    if (!w.convert.isEmpty()) {
        const QString bmp = w.dir.path() + "/photo.bmp";
        w.mpc = w.dir.path() + "/photo.mpc";
        w.picture.save(bmp);
        QProcess::execute(w.convert, {bmp, w.mpc});
    }

    std::vector<Case> cases = {
        {"FlipH", [] { flip(true); }, {"-flop"}},
        {"FlipV", [] { flip(false); }, {"-flip"}},
        {"Invert", [] { effect(FiltInvertIndex, 1); }, {"-negate"}},
        {"Rotate180", [] { flip(false); flip(true); }, {"-rotate", "180"}},
        {"Rotate90", [] { turn(90); }, {"-rotate", "90"}},
        {"Rotate270", [] { turn(270); }, {"-rotate", "270"}},
        {"IncreaseRed",
         [] { scoped(Family::ColourStep, [](ScopeWork& s) { ColorStep(s.work, s.target, 0, world->main.Pb()); }); },
         {"-channel", "R", "-evaluate", "add", "8%"}},
        {"Greyscale", [] { effect(FiltGreyscaleIndex, 1); }, {"-colorspace", "Gray"}},
        {"Blur", [] { effect(FiltBlurIndex, 1); }, {"-blur", "0x1"}},
        {"Sharpen", [] { effect(FiltSharpenIndex, 1); }, {"-sharpen", "0x1"}},
        {"Diffuse", [] { effect(FiltDiffuseIndex, 3); }, {"-spread", "3"}},
        {"Brighter", [] { effect(FiltBrighterIndex, 20); }, {"-evaluate", "add", "8%"}},
        {"Darker", [] { effect(FiltDarkerIndex, 20); }, {"-evaluate", "subtract", "8%"}},
        {"Outline", [] { effect(FiltOutlineIndex, 50); }, {"-edge", "1"}},
        {"Emboss", [] { effect(FiltEmbossIndex, 100); }, {"-emboss", "1"}},
        {"Pixelate", [] { effect(FiltPixelateIndex, 10); }, {"-scale", "10%", "-scale", "1000%"}},
    };
    cases.push_back({"Borders5", [] { borders(5); }, {"-bordercolor", "white", "-border", "5"}});
    cases.push_back({"Borders100", [] { borders(100); }, {"-bordercolor", "white", "-border", "100"}});
    // The "!" makes ImageMagick use exactly this size instead of keeping the aspect ratio.
    cases.push_back({"Resize50", [] { resizeTo(2000, 1500); }, {"-resize", "2000x1500!"}});
    cases.push_back({"Resize33", [] { resizeTo(1320, 990); }, {"-resize", "1320x990!"}});
    cases.push_back({"Resize150", [] { resizeTo(6000, 4500); }, {"-resize", "6000x4500!"}});
    const QStringList raise = {"-raise", "100"};
    const QStringList matte = {"-mattecolor", "grey", "-frame", "100x100+50+50"};
    for (int style = 0; style < kFrameStyleCount; ++style) {
        // Styles 0, 1, 5 and 6 are set beside convert's -raise, the rest beside its -frame.
        const bool raised = style == 0 || style == 1 || style == 5 || style == 6;
        // Case keeps only the pointer, and the std::string is gone after this statement, so strdup
        // gives the name its own storage.
        cases.push_back({strdup((std::string("Frame") + std::to_string(style)).c_str()), [style] { frame(style); },
                         raised ? raise : matte});
    }
    benchmark::RegisterBenchmark("Memcpy", BM_Memcpy)->Unit(benchmark::kMillisecond);
    for (const Case& c : cases) {
        // Registered in pairs, so each operation's row is printed directly above its convert row.
        benchmark::RegisterBenchmark((std::string("Op/") + c.name).c_str(), BM_Operation, c.op)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.3);
        benchmark::RegisterBenchmark((std::string("Convert/") + c.name).c_str(), BM_Convert, c.convert)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window goes first, while the application and the main window services it was created
    // under still exist.
    delete w.form;
    setMainWindowServices(nullptr);
    return 0;
}
