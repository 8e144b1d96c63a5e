// Writes a few small seed files for each fuzz target into the folder named
// on the command line: pictures of every kind the loader reads, PNGs of
// every colour type, INI files, undo snapshots and short sounds.

#include "document/snapshot_file.h"
#include "picture/picture.h"

#include "damaged_fixtures.h"
#include "fixtures.h"
#include "picture_fixtures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>

namespace {

// Pictures made here show the same test photo, so seeds of one size differ in pixel format alone.
QImage small(int w, int h, QImage::Format format)
{
    return picfix::photo(w, h).convertToFormat(format);
}

void put(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(folder);
    picfix::writeFile(folder + "/" + name, bytes);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is built, so this must be set
    // first; the tool then runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // QGuiApplication has already taken the options it knows out of argc and argv, so the count
    // covers the program name and one folder.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // A row of 13 pixels at three bytes each is 39 bytes, which a BMP pads to 40, so the 24-bit
    // seeds carry padding.
    const QImage rgb = small(13, 7, QImage::Format_RGB32);
    const QImage argb = small(9, 5, QImage::Format_ARGB32);
    const QRgb palette[4] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 255, 255)};

    const QString pictures = out + "/picture_loader";
    put(pictures, "a.bmp", orv::picture::encodeBmp24(rgb));
    // The first 14 bytes of a BMP are its file header; without them the info header and the pixels
    // remain, a bare DIB.
    put(pictures, "a.dib", orv::picture::encodeBmp24(rgb).mid(14));
    put(pictures, "a.png", picfix::encodeWithQt(argb, "png"));
    put(pictures, "a.jpg", picfix::encodeWithQt(rgb, "jpeg", 80));
    put(pictures, "a.gif", picfix::gif(6, 4, palette, [](int x, int y) { return (x + y) % 4; }));
    put(pictures, "a.ico", picfix::encodeWithQt(small(16, 16, QImage::Format_ARGB32), "ico"));
    put(pictures, "a.wmf", picfix::wmf(40, 20));
    put(pictures, "dib.wmf", picfix::wmfWithDib(picfix::dib(40, 2, 2, 1, 24, 16)));
    put(pictures, "a.emf", picfix::emf(40, 20));

    const QString pngs = out + "/load_png";
    put(pngs, "rgb.png", picfix::encodeWithQt(rgb, "png"));
    put(pngs, "alpha.png", picfix::encodeWithQt(argb, "png"));
    put(pngs, "grey.png", picfix::encodeWithQt(small(8, 8, QImage::Format_Grayscale8), "png"));
    put(pngs, "grey16.png", picfix::encodeWithQt(small(8, 8, QImage::Format_Grayscale16), "png"));
    put(pngs, "rgb16.png", picfix::encodeWithQt(small(5, 5, QImage::Format_RGBA64), "png"));
    put(pngs, "palette.png", picfix::encodeWithQt(small(8, 8, QImage::Format_Indexed8), "png"));
    // At one bit a pixel, 17 pixels take three bytes a row, with seven bits of the last one
    // unused.
    put(pngs, "mono.png", picfix::encodeWithQt(small(17, 3, QImage::Format_Mono), "png"));

    const QString inis = out + "/ini";
    // The INI target splits the first line into section, key and value and takes the rest as the
    // file. This seed writes " 7" to key " 5" of Colors, which already holds 6, so it leads to an
    // overwrite.
    put(inis, "colours.ini", "Colors| 5| 7\n[Colors]\r\n 0= 255\r\n 1= 65280\r\n 5= 6\r\n");
    // The value to write is UTF-8, while the file holds both a lone 0xE9 byte, which is not valid
    // UTF-8, and the UTF-8 pair for the same letter.
    put(inis, "latin.ini", "S|k|d\xc3\xa9j\xc3\xa0\n; comment\n[S]\nk=caf\xe9\nother=\xc3\xa9\n");
    // A byte order mark stands before the first section, the new value brings its own quotes, and
    // the last line has no line end.
    put(inis, "quotes.ini", "A|new|\"x\"\n\xef\xbb\xbf[A]\r\nq=\"quoted\"\r\n\r\n[B]\r\nk=v");

    const QString snapshots = out + "/snapshot";
    for (const auto& [name, image] : {std::pair{"own.bmp", rgb}, std::pair{"wide.bmp", small(40, 1, QImage::Format_RGB32)}}) {
        QDir().mkpath(snapshots);
        const QString path = snapshots + "/" + name;
        picfix::writeFile(path, {});
        zuvov::writeSnapshot(image, path);
    }
    put(snapshots, "other.bmp", orv::picture::encodeBmp24(rgb));
    put(snapshots, "other.png", picfix::encodeWithQt(rgb, "png"));

    const QString sounds = out + "/audio_stream";
    QDir().mkpath(sounds);
    // The mp2, mp3, ogg and flac seeds are encoded from this file, so it must be written before
    // them.
    const std::string wav = (sounds + "/tone.wav").toStdString();
    audiotest::writeWav(wav, 8000, 1, 800, audiotest::sine(440, 0.5, 8000));
    audiotest::writeWav((sounds + "/stereo.wav").toStdString(), 11025, 2, 600, audiotest::sine(880, 0.3, 11025));
    audiotest::writeMp2(wav, (sounds + "/tone.mp2").toStdString(), 32);
    const std::string base = (sounds + "/tone").toStdString();
    // At 8 kbit/s a second of sound takes 1000 bytes, the figure plausibleLength in the audio
    // target divides by.
    audiotest::run({"lame", "--quiet", "-b", "8", wav, base + ".mp3"});
    audiotest::run({"oggenc", "--quiet", "-q", "-1", "-o", base + ".ogg", wav});
    audiotest::run({"flac", "--silent", "-f", "-o", base + ".flac", wav});
    return 0;
}
