// Puts a 4000 x 3000 picture on the X11 clipboard through the clipboard
// layer and serves it until killed; prints "ready" once it owns the
// clipboard. Usage: clipboard_serve
#include "clipboard/clipboard.h"

#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QImage img(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    if (argc > 1)
        img.save(QString::fromLocal8Bit(argv[1]), "PPM");
    orv::clipboard::SystemClipboard board;
    board.setImage(img);
    QTimer::singleShot(0, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return app.exec();
}
