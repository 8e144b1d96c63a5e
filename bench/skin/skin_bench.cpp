// ShapeMe of a 1920 x 1080 picture box whose key colour forms 100,000 runs,
// next to one plain read of every pixel of that picture (the limit: at most
// 5 x the read).
#include "forms/picture_box.h"
#include "transform.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr orv::OleColor kKey = orv::RGB(255, 0, 255);

// 1080 rows of about 92.6 runs each: runs of 3 key pixels every 20 columns,
// phase-shifted per row so the region has no two equal rows.
QImage picture()
{
    QImage img(1920, 1080, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));
    int runs = 0;
    for (int y = 0; y < 1080 && runs < 100000; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = (y * 7) % 20; x + 3 <= 1920 && runs < 100000; x += 20) {
            row[x] = row[x + 1] = row[x + 2] = qRgb(255, 0, 255);
            ++runs;
        }
    }
    return img;
}

struct Box {
    QWidget host;
    orv::forms::PictureBox* box = new orv::forms::PictureBox(&host);
    Box()
    {
        box->setSizePixels(1920, 1080);
        box->image() = picture();
    }
};

void BM_ShapeMe(benchmark::State& state)
{
    Box b;
    orv::skin::clsTransForm t;
    for (auto _ : state) {
        t.ShapeMe(b.box, kKey, false, QString());
        benchmark::DoNotOptimize(t.region().rectCount());
    }
    state.counters["runs"] = double(t.runs().size());
}
BENCHMARK(BM_ShapeMe)->Unit(benchmark::kMillisecond);

void BM_ReadEveryPixel(benchmark::State& state)
{
    const QImage img = picture();
    for (auto _ : state) {
        quint64 sum = 0;
        for (int y = 0; y < img.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x)
                sum += row[x] & 0xFFFFFFu;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadEveryPixel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
