// Swaps pictures and text with xclip over the real X11 clipboard. Run in a
// private X server (xvfb-run -a); prints what differs and ends non-zero on
// any difference.

#include "clipboard/clipboard.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

QImage testPicture(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 37 + seed) & 255, (y * 53 + seed * 3) & 255, (x * y + seed) & 255));
    // The free-form selection's key colour, &H8894A0.
    for (int x = 0; x < w; x += 3)
        img.setPixel(x, h / 2, qRgb(0xA0, 0x94, 0x88));
    return img;
}

// Runs xclip while this process keeps serving the clipboard.
bool runXclip(const QStringList& args, QByteArray* out)
{
    QProcess p;
    p.start(QStringLiteral("xclip"), args);
    if (!p.waitForStarted(10000))
        return false;
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        p.waitForFinished(5);
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

int fails = 0;
void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++fails;
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    orv::clipboard::SystemClipboard board;
    QTemporaryDir dir;

    // Ours out: what we copy is what xclip reads, pixel for pixel.
    const QImage ours = testPicture(37, 23, 1);
    board.setImage(ours);
    QByteArray targets;
    check(runXclip({"-selection", "clipboard", "-t", "TARGETS", "-o"}, &targets) && targets.contains("image/png"),
          "image/png offered");
    QByteArray png;
    check(runXclip({"-selection", "clipboard", "-t", "image/png", "-o"}, &png), "xclip -o image/png");
    QImage read;
    read.loadFromData(png, "PNG");
    check(!read.isNull() && read.convertToFormat(QImage::Format_RGB32) == ours, "xclip reads our pixels");

    // Text with its RTF form.
    const QByteArray rtf = "{\\rtf1\\ansi Hello {\\b bold}\\par}";
    board.setText(QStringLiteral("Hello bold"), rtf);
    QByteArray got;
    check(runXclip({"-selection", "clipboard", "-t", "TARGETS", "-o"}, &targets) && targets.contains("text/rtf") &&
              targets.contains("UTF8_STRING"),
          "text/rtf and plain text offered");
    check(runXclip({"-selection", "clipboard", "-t", "text/rtf", "-o"}, &got) && got == rtf, "xclip reads text/rtf");
    check(runXclip({"-selection", "clipboard", "-t", "UTF8_STRING", "-o"}, &got) && got == "Hello bold",
          "xclip reads the plain text");

    // Theirs in: a PNG offered by xclip is what we paste.
    const QImage theirs = testPicture(41, 17, 7);
    const QString file = dir.path() + "/in.png";
    check(theirs.save(file, "PNG"), "PNG written");
    check(runXclip({"-selection", "clipboard", "-t", "image/png", "-i", file}, nullptr), "xclip -i image/png");
    QImage pasted;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (board.hasImage()) {
            pasted = board.image();
            if (!pasted.isNull())
                break;
        }
        QThread::msleep(20);
    }
    check(pasted.format() == QImage::Format_RGB32, "taken as RGB32");
    check(pasted == theirs, "we paste xclip's pixels");

    // Text offered by xclip.
    const QString textFile = dir.path() + "/t.txt";
    {
        QFile f(textFile);
        f.open(QIODevice::WriteOnly);
        f.write("from xclip");
    }
    check(runXclip({"-selection", "clipboard", "-i", textFile}, nullptr), "xclip -i text");
    QString text;
    t.restart();
    while (t.elapsed() < 10000 && text != QLatin1String("from xclip")) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        text = board.text();
        QThread::msleep(20);
    }
    check(text == QLatin1String("from xclip"), "we read xclip's text");
    check(!board.hasImage(), "no picture after text");

    // Taking the clipboard back ends xclip's server.
    board.setText(QStringLiteral("done"));
    QCoreApplication::processEvents();
    return fails == 0 ? 0 : 1;
}
