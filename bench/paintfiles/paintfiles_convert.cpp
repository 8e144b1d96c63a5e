// Picture conversions through the paint program's own file code, timed by
// convert.sh next to ImageMagick's convert doing the same work.
//
//   paintfiles_convert photo OUT.bmp W H    a photo-like test picture
//   paintfiles_convert bmp2png IN OUT       system loader, then SavePNG
//   paintfiles_convert png2bmp IN OUT       LoadPNG, then the BMP writer
//   paintfiles_convert bmp2jpg IN OUT Q     system loader, then SaveJPG
//   paintfiles_convert decode-png IN RUNS   in-process PNG decode, the fast
//                                           road and libpng's alternating:
//                                           medians in ms and their ratio
//   paintfiles_convert png-peak IN          LoadPNG's peak resident size
//                                           above the base, against the
//                                           picture's pixel bytes

#include "imagefiles/jpg_file.h"
#include "imagefiles/png_decode.h"
#include "imagefiles/png_file.h"
#include "picture/picture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <vector>

#include <sys/resource.h>
#include <QImage>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace {

// Smooth shapes and light, with sensor-like noise: compresses like a photo.
QImage photo(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int((seed >> 24) & 15) - 8;
            const double fx = double(x) / w, fy = double(y) / h;
            const double light = 0.5 + 0.5 * std::sin(fx * 7.0 + std::cos(fy * 5.0) * 2.0);
            auto clamp = [](double v) { return v < 0 ? 0 : v > 255 ? 255 : int(v); };
            row[x] = qRgb(clamp(60 + 150 * light * fy + noise), clamp(90 + 120 * (1 - fx) * light + noise),
                          clamp(40 + 180 * fx * fy + noise));
        }
    }
    return img;
}

int fail(const QString& what)
{
    std::fprintf(stderr, "paintfiles_convert: %s\n", qPrintable(what));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 4 && !(a.size() == 3 && a[1] == QLatin1String("png-peak")))
        return fail(QStringLiteral("usage: photo|bmp2png|png2bmp|bmp2jpg IN OUT [Q]"));
    const QString mode = a[1];
    QString error;
    if (mode == QLatin1String("photo")) {
        if (a.size() < 5)
            return fail(QStringLiteral("photo OUT W H"));
        const auto r = orv::picture::savePicture(photo(a[3].toInt(), a[4].toInt()), a[2]);
        return r.ok ? 0 : fail(r.error);
    }
    if (mode == QLatin1String("bmp2png")) {
        const QImage img = orv::picture::loadPicture(a[2], &error);
        if (img.isNull())
            return fail(error);
        return zuvov::SavePNG(img, a[3], &error) ? 0 : fail(error);
    }
    if (mode == QLatin1String("png2bmp")) {
        QImage img;
        if (!zuvov::LoadPNG(a[2], img, &error))
            return fail(error);
        const auto r = orv::picture::savePicture(img, a[3]);
        return r.ok ? 0 : fail(r.error);
    }
    if (mode == QLatin1String("decode-png")) {
        const int runs = std::max(1, a[3].toInt());
        QFile in(a[2]);
        if (!in.open(QIODevice::ReadOnly))
            return fail(in.errorString());
        const QByteArray bytes = in.readAll();
        std::vector<double> fast, libpng;
        QImage a1, b1;
        for (int i = 0; i < runs; ++i) {
            QByteArray work = bytes;
            work.detach();
            QElapsedTimer t;
            t.start();
            const auto road = zuvov::png::decodeFast(work, a1, &error);
            fast.push_back(t.nsecsElapsed() / 1e6);
            if (road != zuvov::png::Fast::Decoded)
                return fail(QStringLiteral("the fast road did not read the file: ") + error);
            t.restart();
            if (!zuvov::png::decodeWithLibpng(bytes, b1, &error))
                return fail(error);
            libpng.push_back(t.nsecsElapsed() / 1e6);
        }
        if (a1 != b1)
            return fail(QStringLiteral("the two roads differ"));
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const double f = median(fast), l = median(libpng);
        std::printf("png decode %dx%d: fast %.1f ms, libpng %.1f ms, ratio %.2f (medians of %d)\n", a1.width(),
                    a1.height(), f, l, f / l, runs);
        return 0;
    }
    if (mode == QLatin1String("png-peak")) {
        rusage use {};
        getrusage(RUSAGE_SELF, &use);
        const long before = use.ru_maxrss;
        QImage img;
        if (!zuvov::LoadPNG(a[2], img, &error))
            return fail(error);
        getrusage(RUSAGE_SELF, &use);
        const double extraMb = (use.ru_maxrss - before) / 1024.0;
        const double pixelMb = double(img.sizeInBytes()) / (1024.0 * 1024.0);
        std::printf("png open peak: %.1f MB above the base for %.1f MB of pixels (%.2f x)\n", extraMb, pixelMb,
                    extraMb / pixelMb);
        return 0;
    }
    if (mode == QLatin1String("bmp2jpg")) {
        const QImage img = orv::picture::loadPicture(a[2], &error);
        if (img.isNull())
            return fail(error);
        zuvov::JpegError jerr;
        return zuvov::SaveJPG(img, a[3], a.size() > 4 ? a[4].toInt() : 90, &jerr) ? 0 : fail(jerr.description);
    }
    return fail(QStringLiteral("unknown mode ") + mode);
}
