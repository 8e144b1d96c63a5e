// The Edit commands on a 4000 x 3000 picture, on the desktop clipboard of
// the offscreen platform.
//
// SelectAllCopy is Select all followed by Copy; PasteNew is Paste as a new
// image of that copy, window made and laid out, with its first undo
// snapshot, which FirstBackup measures alone (the first snapshot of a new
// window with the same picture): PasteNew less FirstBackup is the
// command's own work. PlainCopy
// copies the picture's 48 MB in memory once. Compare SelectAllCopy and
// (PasteNew - FirstBackup) with PlainCopy.

#include "mainwindow/edit_commands.h"

#include "document/frm_image.h"
#include "document/main_window_services.h"
#include "document/tool_state.h"

#include "clipboard/clipboard.h"
#include "settings/settings.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace zuvov;

namespace {

constexpr int kW = 4000, kH = 3000;

class Host : public EditCommandsHost {
public:
    frmImage* activeImage() override { return mainWindow().activeForm(); }
    frmImage* newImageWindow() override { return NewImageWindowFor(); }
    QWidget* frameWindow() override { return nullptr; }
    void setCutCopyEnabled(bool) override {}
    void setSelectNoneEnabled(bool) override {}
};

QImage picture()
{
    QImage img(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kW; ++x)
            row[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    return img;
}

frmImage* pictureWindow()
{
    frmImage* form = NewImageWindowFor();
    form->PicMerge->setPicture(picture());
    FitToPicture(*form);
    form->Picsize();
    return form;
}

Host g_host;
EditCommands g_edit(g_host);

void closeWindow(frmImage* w)
{
    w->removeSnapshotFiles();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    delete w;
}

void BM_SelectAllCopy(benchmark::State& state)
{
    frmImage* w = pictureWindow();
    for (auto _ : state) {
        g_edit.SelectAll();
        g_edit.Copy();
    }
    state.SetBytesProcessed(state.iterations() * qint64(kW) * kH * 4);
    closeWindow(w);
}
BENCHMARK(BM_SelectAllCopy)->Unit(benchmark::kMillisecond);

void BM_PasteNew(benchmark::State& state)
{
    orv::clipboard::clipboard().setImage(picture());
    for (auto _ : state) {
        g_edit.PasteNew();
        state.PauseTiming();
        closeWindow(mainWindow().activeForm());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * qint64(kW) * kH * 4);
}
BENCHMARK(BM_PasteNew)->Unit(benchmark::kMillisecond);

void BM_FirstBackup(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        frmImage* w = pictureWindow();
        state.ResumeTiming();
        w->Backup();
        state.PauseTiming();
        closeWindow(w);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstBackup)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State& state)
{
    const QImage src = picture();
    std::vector<uchar> dst(size_t(src.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(dst.data(), src.constBits(), dst.size());
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(state.iterations() * src.sizeInBytes());
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir cfg;
    orv::settings::setRoot(cfg.path());
    orv::settings::SaveSetting(kProgramTitle, "Settings", "SavePrompt", "1");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removeAllSnapshotFiles();
    return 0;
}
