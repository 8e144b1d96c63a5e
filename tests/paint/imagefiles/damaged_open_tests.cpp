// File > Open of damaged and lying pictures: each gives the Open message and
// names no file in the window, and the reader File > Open uses for it costs
// little memory. Each case runs in a fresh copy of this program, so the peak
// resident size (getrusage) around the read is its own; the read is measured
// on its own because the refused window's start picture, drawn afterwards,
// would hide a smaller peak.

#include "filecmds/file_command_host.h"
#include "filecmds/file_commands.h"

#include "document/frm_image.h"
#include "document/tool_state.h"
#include "imagefiles/png_file.h"

#include "forms/ui_services.h"
#include "picture/picture.h"
#include "settings/settings.h"

#include "damaged_fixtures.h"
#include "picture_fixtures.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace zuvov;

namespace {

using picfix::encodeWithQt;
using picfix::writeFile;

qint64 peakResidentKb()
{
    rusage use {};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_maxrss;
}

struct Case {
    const char* name;
    const char* file;
    int filterIndex;
    const char* message;
};

// Case 0 is a good photo of the damaged ones' size: its read must show in
// the measure (about 4 MB of pixels), or the measure sees nothing.
const Case kCases[] = {
    {"good jpeg of 1200 x 900", "good.jpg", 2, nullptr},
    {"words, no picture", "words.bmp", 1, kPictureLoadError},
    {"bmp of 16000 x 16000 in 154 bytes", "huge.bmp", 1, kPictureLoadError},
    {"bmp cut in half", "half.bmp", 1, kPictureLoadError},
    {"jpeg cut to a third", "third.jpg", 2, kPictureLoadError},
    {"gif cut in its picture", "cut.gif", 3, kPictureLoadError},
    {"png cut to a third", "third.png", kOpenFilterPng, kPngLoadError},
    {"png bomb: 32767 x 8191 in 68 bytes", "bomb.png", kOpenFilterPng, kPngLoadError},
    {"png whose tEXt chunk claims 2 GB", "text.png", kOpenFilterPng, kPngLoadError},
};

void writeFixtures(const QString& dir)
{
    const QImage src = picfix::photo(1200, 900);
    const QByteArray bmp = orv::picture::encodeBmp24(src);
    const QByteArray jpg = encodeWithQt(src, "jpeg", 90);
    const QByteArray png = encodeWithQt(src, "png");
    const QRgb palette[4] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 255, 255)};
    const QByteArray gif = picfix::gif(400, 300, palette, [](int x, int y) { return (x * y) % 4; });
    writeFile(dir + "/huge.bmp", picfix::bmpCutShortHuge());
    writeFile(dir + "/half.bmp", bmp.left(bmp.size() / 2));
    writeFile(dir + "/third.jpg", jpg.left(jpg.size() / 3));
    writeFile(dir + "/cut.gif", gif.left(gif.size() / 2));
    writeFile(dir + "/third.png", png.left(png.size() / 3));
    writeFile(dir + "/bomb.png", picfix::pngBomb());
    writeFile(dir + "/text.png", picfix::pngHugeText());
    writeFile(dir + "/good.jpg", jpg);
    writeFile(dir + "/words.bmp", "just some words, no picture here");
    writeFile(dir + "/good.bmp", orv::picture::encodeBmp24(picfix::pattern(20, 20)));
}

} // namespace

// The child: opens one case and prints what happened.
TEST(DamagedOpenChild, DISABLED_OpenOne)
{
    const QString dir = qEnvironmentVariable("ORV_DAMAGED_DIR");
    const int index = qEnvironmentVariableIntValue("ORV_DAMAGED_CASE");
    ASSERT_FALSE(dir.isEmpty());
    const Case& c = kCases[index];
    orv::settings::setRoot(dir + "/settings");
    orv::forms::ScriptedUiServices ui;
    orv::forms::ScopedUiServices scoped{&ui};
    DocumentFileCommandHost host;
    FileCommands commands{host};
    std::vector<frmImage*> windows;
    const QString file = dir + "/" + c.file;
    // Read first, in a process that has opened no window yet.
    orv::picture::loadPicture(dir + "/good.bmp");
    const qint64 before = peakResidentKb();
    QImage picture;
    const bool read = c.filterIndex == kOpenFilterPng ? LoadPNG(file, picture)
                                                      : !orv::picture::loadPicture(file).isNull();
    const qint64 after = peakResidentKb();
    std::printf("READ=%d\n", int(read));
    ui.queueFile(dir + "/good.bmp", 1);
    commands.Open();
    windows.push_back(host.activeImage());
    ui.messages.clear();
    ui.queueFile(file, c.filterIndex);
    commands.Open();
    frmImage* w = host.activeImage();
    windows.push_back(w);
    const QString message = ui.messages.empty() ? QString() : ui.messages.front().text;
    std::printf("MESSAGES=%d\nMESSAGE=%s\nPATH=%s\nEXTRA_KB=%lld\n", int(ui.messages.size()),
                message.toUtf8().replace('\n', ' ').constData(),
                w && w != windows.front() ? w->AFCurfile.toUtf8().constData() : "(no window)",
                static_cast<long long>(after - before));
    std::fflush(stdout);
    for (frmImage* win : windows)
        delete win;
    removeAllSnapshotFiles();
}

TEST(DamagedOpen, EachGivesTheOpenMessageNamesNoFileAndStaysSmall)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFixtures(dir.path());
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE(c.name);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORV_DAMAGED_DIR", dir.path());
        env.insert("ORV_DAMAGED_CASE", QString::number(i));
        child.setProcessEnvironment(env);
        // Through a shell that forks again: a process's peak starts at the
        // resident size of the process it was forked from, and the shell is
        // small where this test's process is not.
        child.start("/bin/sh", {"-c", "\"$0\" \"$@\"; exit $?", QCoreApplication::applicationFilePath(),
                                "--gtest_also_run_disabled_tests",
                                "--gtest_filter=DamagedOpenChild.DISABLED_OpenOne"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
        auto field = [&](const char* key) {
            const QString tag = QString::fromLatin1(key) + '=';
            const qsizetype at = out.indexOf(tag);
            return at < 0 ? QString() : out.mid(at + tag.size()).section('\n', 0, 0);
        };
        bool ok = false;
        const qint64 extraKb = field("EXTRA_KB").toLongLong(&ok);
        ASSERT_TRUE(ok) << out.toStdString();
        if (!c.message) {
            EXPECT_EQ(field("READ"), "1");
            EXPECT_EQ(field("MESSAGES"), "0");
            EXPECT_TRUE(field("PATH").endsWith(QLatin1String(c.file)));
            EXPECT_GT(extraKb, 3 * 1024) << "the measure must see a picture's pixels";
            continue;
        }
        EXPECT_EQ(field("READ"), "0");
        EXPECT_EQ(field("MESSAGES"), "1");
        EXPECT_TRUE(field("MESSAGE").startsWith(QString::fromLatin1(c.message))) << field("MESSAGE").toStdString();
        EXPECT_EQ(field("PATH"), QString()) << "no path is recorded";
        EXPECT_LT(extraKb, 64 * 1024) << "peak resident size grew by " << extraKb << " KB";
        std::printf("%-40s %s, +%lld KB\n", c.name, field("MESSAGE").toUtf8().constData(),
                    static_cast<long long>(extraKb));
    }
}
