// Undo snapshots and the zoomed view of a 4000 x 3000 picture.
//
// BackupUnlimited writes one undo snapshot (temporary name, BMP) and keeps
// it, next to PlainWriteKeeping, which writes the same number of bytes to a
// new file in the same folder and keeps it; BackupLimited also drops the
// oldest snapshot, next to PlainWriteReplacing, which also deletes an older
// file of the same size. PlainWrite deletes its file untimed.
// The ratio of the pairs' times is what a snapshot costs beyond the disk. The view rows repaint a window of the given width after a scroll
// or a zoom step at 16:1; their times follow the window's size, and the
// picture's size (400 x 300 against 4000 x 3000) makes no difference.
// "paint_buffer_px" is the largest buffer a view paint used.

#include "document/frm_image.h"
#include "document/geometry.h"
#include "document/main_window_services.h"
#include "document/tool_state.h"
#include "document/zoom.h"

#include "files/files.h"
#include "settings/settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

using namespace zuvov;

namespace {

constexpr int kW = 4000, kH = 3000;

qint64 bmpBytes(int w, int h) { return 54 + qint64(w) * 4 * h; }

frmImage* pictureWindow(int w, int h)
{
    frmImage* form = NewImageWindowFor();
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    form->PicMerge->setPicture(img);
    FitToPicture(*form);
    form->Picsize();
    return form;
}

enum class Keep { None, Six, All };

// A plain write of the snapshot's bytes to a new file. Keep::None deletes it
// outside the timing; Keep::Six deletes the file written six steps before
// inside the timing, as a five-step undo history deletes its oldest
// snapshot; Keep::All keeps every file, as unlimited undo does.
void plainWrite(benchmark::State& state, Keep keep)
{
    const std::vector<char> data(static_cast<size_t>(bmpBytes(kW, kH)), 'x');
    const QByteArray folder = QFile::encodeName(orv::files::tempFolder());
    int n = 0;
    for (auto _ : state) {
        const QByteArray path = folder + "/paintdoc_plain_" + QByteArray::number(n++);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        size_t done = 0;
        while (fd >= 0 && done < data.size()) {
            const ssize_t w = ::write(fd, data.data() + done, data.size() - done);
            if (w <= 0)
                break;
            done += size_t(w);
        }
        ::close(fd);
        if (keep == Keep::Six) {
            if (n > 6)
                ::unlink((folder + "/paintdoc_plain_" + QByteArray::number(n - 7)).constData());
        } else if (keep == Keep::None) {
            state.PauseTiming();
            ::unlink(path.constData());
            state.ResumeTiming();
        }
    }
    for (int k = 0; k < n; ++k)
        ::unlink((folder + "/paintdoc_plain_" + QByteArray::number(k)).constData());
    state.SetBytesProcessed(state.iterations() * qint64(data.size()));
}

void PlainWrite(benchmark::State& state) { plainWrite(state, Keep::None); }
void PlainWriteKeeping(benchmark::State& state) { plainWrite(state, Keep::All); }
void PlainWriteReplacing(benchmark::State& state) { plainWrite(state, Keep::Six); }

// Limited undo (5 steps): each push also deletes the oldest snapshot. Unlimited
// undo (the default) keeps every file, so it runs a fixed number of times.
void backup(benchmark::State& state, bool limited)
{
    orv::settings::SaveSetting(kProgramTitle, "Settings", "Undoredo", limited ? "0" : "1");
    orv::settings::SaveSetting(kProgramTitle, "Settings", "UndoSteps", "0");
    frmImage* form = pictureWindow(kW, kH);
    form->Backup();
    for (auto _ : state)
        form->Backup();
    state.SetBytesProcessed(state.iterations() * bmpBytes(kW, kH));
    form->close();
    delete form;
}

void BackupLimited(benchmark::State& state) { backup(state, true); }
void BackupUnlimited(benchmark::State& state) { backup(state, false); }

// One window of `width` x 3/4 width showing a picture at 16:1, repainted
// after each scroll (or zoom) step.
void view(benchmark::State& state, int pictureW, int pictureH, bool zoom)
{
    const int width = static_cast<int>(state.range(0));
    frmImage* form = pictureWindow(pictureW, pictureH);
    form->setWindowState(vbNormal);
    form->setWidth(width * 15 + 120);
    form->setHeight(width * 3 / 4 * 15 + 420);
    form->factorlevel = 29;
    SetZoomFactor(*form);
    ZoomStep(*form, true);
    form->drawrulers();
    form->show();
    // The window must be exposed before a repaint draws anything.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    form->repaint();
    int step = 0;
    for (auto _ : state) {
        if (zoom) {
            ZoomStep(*form, step % 2 == 0 ? false : true);
            form->drawrulers();
        } else {
            form->setHSValue((step * 997) % std::max(1, form->HS->maximum()));
            form->setVSValue((step * 613) % std::max(1, form->VS->maximum()));
        }
        ++step;
        form->repaint();
    }
    state.counters["paint_buffer_px"] = double(form->Image1->largestPaintBuffer());
    state.counters["window_px"] = double(width) * (width * 3 / 4);
    form->close();
    delete form;
}

void ScrollLarge(benchmark::State& s) { view(s, kW, kH, false); }
void ScrollSmall(benchmark::State& s) { view(s, 400, 300, false); }
void ZoomLarge(benchmark::State& s) { view(s, kW, kH, true); }
void ZoomSmall(benchmark::State& s) { view(s, 400, 300, true); }

} // namespace

BENCHMARK(PlainWrite)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(PlainWriteKeeping)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BackupUnlimited)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(PlainWriteReplacing)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BackupLimited)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ScrollLarge)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScrollSmall)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(ZoomLarge)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(ZoomSmall)->Arg(400)->Arg(800)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir cfg;
    orv::settings::setRoot(cfg.path());
    // Closing a changed window would ask to save.
    orv::settings::SaveSetting(kProgramTitle, "Settings", "SavePrompt", "1");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removeAllSnapshotFiles();
    return 0;
}
