// The clipboard layer: the scripted clipboard, the picture conversion, the
// desktop clipboard in process, and the exchange with xclip in a private X
// server.

#include "clipboard/clipboard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace orv::clipboard {
namespace {

// The largest size asked for here, 7 by 6, reaches red 120 and green 150, so no channel passes 255
// and each pixel has its own colour; a shifted or mirrored picture fails the comparison.
QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 20, y * 30, 136));
    return img;
}

TEST(Clipboard, ScriptedHoldsOnePictureOrTextAtATime)
{
    ScriptedClipboard c;
    EXPECT_FALSE(c.hasImage());
    EXPECT_TRUE(c.formats().isEmpty());
    c.setImage(pattern(5, 4));
    EXPECT_TRUE(c.hasImage());
    EXPECT_EQ(c.image(), pattern(5, 4));
    EXPECT_TRUE(c.formats().contains("image/png"));
    c.setText("plain", "{\\rtf1 plain}");
    EXPECT_FALSE(c.hasImage());
    EXPECT_TRUE(c.hasText());
    EXPECT_TRUE(c.hasRtf());
    EXPECT_EQ(c.text(), "plain");
    EXPECT_EQ(c.rtf(), "{\\rtf1 plain}");
    EXPECT_EQ(c.formats(), (QStringList{"text/plain", "text/rtf"}));
    c.clear();
    EXPECT_FALSE(c.hasText());
    EXPECT_TRUE(c.formats().isEmpty());
    // Setting the text above also dropped a picture, yet only the direct clear() is counted.
    EXPECT_EQ(c.clears, 1);
}

TEST(Clipboard, PicturesBecomeRgb32WithTransparencyOverWhite)
{
    QImage a(2, 1, QImage::Format_ARGB32);
    // Transparent black tells two conversions apart: dropping the alpha would leave black, laying
    // it over white gives 255 in each channel.
    a.setPixel(0, 0, qRgba(0, 0, 0, 0));
    a.setPixel(1, 0, qRgba(255, 0, 0, 255));
    const QImage out = toRgb32(a);
    EXPECT_EQ(out.format(), QImage::Format_RGB32);
    EXPECT_EQ(out.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(1, 0), qRgb(255, 0, 0));
    // Three bytes a pixel and no alpha: the conversion has to change the layout and keep the
    // colours.
    QImage idx = pattern(3, 3).convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(toRgb32(idx), pattern(3, 3));
    EXPECT_TRUE(toRgb32(QImage()).isNull());
}

TEST(Clipboard, DesktopClipboardInProcess)
{
    SystemClipboard c;
    c.setImage(pattern(7, 6));
    EXPECT_TRUE(c.hasImage());
    EXPECT_EQ(c.image(), pattern(7, 6));
    c.setText("Hello", "{\\rtf1 Hello}");
    EXPECT_FALSE(c.hasImage());
    EXPECT_EQ(c.text(), "Hello");
    EXPECT_EQ(c.rtf(), "{\\rtf1 Hello}");
    EXPECT_TRUE(c.formats().contains("text/rtf"));
    c.clear();
    EXPECT_FALSE(c.hasImage());
    EXPECT_FALSE(c.hasText());
    EXPECT_TRUE(c.image().isNull());
}

TEST(Clipboard, ExchangesPicturesAndTextWithXclip)
{
    const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
    // Lacking either tool, the test is skipped and does not count as a failure.
    if (xvfb.isEmpty() || QStandardPaths::findExecutable("xclip").isEmpty())
        GTEST_SKIP() << "xvfb-run or xclip missing";
    QProcess p;
    // The exchange prints its "FAILED:" lines to stderr; merging the channels brings them into the
    // readAll() below.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(xvfb, {"-a", "-s", "-screen 0 320x240x24", CLIPBOARD_EXCHANGE});
    ASSERT_TRUE(p.waitForStarted(20000));
    ASSERT_TRUE(p.waitForFinished(100000));
    // xvfb-run passes on the exit code of the program it ran, so 0 means that no check there
    // failed.
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
}

} // namespace
} // namespace orv::clipboard
