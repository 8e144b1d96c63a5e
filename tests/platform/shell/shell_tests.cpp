/*
 * Checks how files and addresses are handed to the desktop's opener and how windows are kept on
 * top. Calls through openWithHandler go to a recording backend, while XdgShellBackend runs for
 * real against a fake xdg-open script that writes down what it was given. A test opens something,
 * then reads that record, which also clears it for the next open. PATH, ORVANE_FAKE_OUT and the
 * current folder are process-wide, so whatever a test changes is put back. The window tests use
 * real widgets and compare flag, visibility and geometry after each placement.
 */
#include "shell/shell.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

using namespace orv::shell;

TEST(Shell, RecordingBackendRecordsEveryCall)
{
    RecordingShellBackend rec;
    ScopedBackend use(&rec);
    EXPECT_TRUE(openWithHandler(QStringLiteral("/opt/app/help.chm"), QStringLiteral("/opt/app")));
    // answer is what the recorder returns from here on; the call is still recorded when it is
    // false.
    rec.answer = false;
    EXPECT_FALSE(openWithHandler(QStringLiteral("mailto:someone@example.com"), {}, QStringLiteral("open")));
    ASSERT_EQ(rec.calls.size(), 2);
    EXPECT_EQ(rec.calls[0].target, QStringLiteral("/opt/app/help.chm"));
    EXPECT_EQ(rec.calls[0].workingFolder, QStringLiteral("/opt/app"));
    // The first call named no verb, so this is the default one.
    EXPECT_EQ(rec.calls[0].verb, QStringLiteral("open"));
    EXPECT_EQ(rec.calls[1].target, QStringLiteral("mailto:someone@example.com"));
}

TEST(Shell, AddressesAreToldFromPaths)
{
    EXPECT_TRUE(isAddress(QStringLiteral("https://example.com/en/download.htm")));
    EXPECT_TRUE(isAddress(QStringLiteral("mailto:a@b.c")));
    // A drive letter and colon look like a scheme, as in mailto:, but make a path.
    EXPECT_FALSE(isAddress(QStringLiteral("C:\\setup.exe")));
    EXPECT_FALSE(isAddress(QStringLiteral("/home/u/file.reg")));
    EXPECT_FALSE(isAddress(QStringLiteral("help.chm")));
}

namespace {

// A fake xdg-open first on PATH that writes its current folder and its
// arguments, one a line, to $ORVANE_FAKE_OUT.
class FakeXdgOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        bin = tmp.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        QFile script(bin + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // argc and one line per argument show whether a target was split. The record is written
        // under another name and then renamed, so a reader that sees the file sees all of it.
        script.write("#!/bin/sh\n"
                     "{ printf 'cwd=%s\\n' \"$(pwd)\"; printf 'argc=%s\\n' \"$#\";\n"
                     "  for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; } > \"$ORVANE_FAKE_OUT.part\"\n"
                     "mv \"$ORVANE_FAKE_OUT.part\" \"$ORVANE_FAKE_OUT\"\n");
        // Linux refuses to execute a file that is still open for writing, so the script is closed
        // before it can be run.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        oldPath = qgetenv("PATH");
        // The fake's folder comes first so that it hides a real xdg-open. The rest of PATH stays
        // because the script needs mv.
        qputenv("PATH", bin.toLocal8Bit() + ':' + oldPath);
        out = tmp.filePath(QStringLiteral("out.txt"));
        qputenv("ORVANE_FAKE_OUT", out.toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("PATH", oldPath);
        qunsetenv("ORVANE_FAKE_OUT");
    }

    // The fake's record, waiting for it to appear.
    QStringList record()
    {
        // The opener runs as a separate process, so its record may come after open() has returned.
        // If none appears within 5 seconds, the list is empty.
        QDeadlineTimer deadline(5000);
        while (!QFile::exists(out) && !deadline.hasExpired())
            QThread::msleep(10);
        QFile f(out);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLocal8Bit(f.readAll()).split(u'\n');
        f.close();
        // Removed so that the next call waits for a fresh record, and so that a test can tell from
        // the file's absence that nothing was started.
        QFile::remove(out);
        // The last newline leaves an empty piece after splitting: three written lines give four
        // pieces, of which three are returned.
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }

    QTemporaryDir tmp;
    QString bin, out;
    QByteArray oldPath;
};

} // namespace

TEST_F(FakeXdgOpen, PassesTheTargetAsOneArgumentInTheWorkingFolder)
{
    // Quotes, semicolons, an ampersand and a command substitution would all mean something to a
    // shell. If one took part in the start, the name would arrive changed or split, or a file
    // named pwned would appear.
    const QString folder = tmp.filePath(QStringLiteral("a folder 'q' \"dq\"; $(touch pwned) & more"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/help file; rm -rf x \"quoted\" 'single'.chm");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    XdgShellBackend real;
    ASSERT_TRUE(real.open(file, folder, QStringLiteral("open")));
    EXPECT_EQ(record(), (QStringList{"cwd=" + folder, "argc=1", "arg=" + file}));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/pwned")));
    // Looked for in the test's own folder too, in case a command ran there and not in the working
    // folder.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));

    const QString address = QStringLiteral("https://example.com/en/download.htm?a=1;b='2' \"3\"");
    ASSERT_TRUE(real.open(address, folder, QString()));
    EXPECT_EQ(record(), (QStringList{"cwd=" + folder, "argc=1", "arg=" + address}));
}

TEST_F(FakeXdgOpen, RelativeAndDashPathsGoAbsoluteAndAMissingFolderIsNotUsed)
{
    const QString old = QDir::currentPath();
    // The relative name below is resolved against the current folder. Passed on as it stands, its
    // leading dash would read as an option.
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    QFile f(tmp.filePath(QStringLiteral("-n.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    XdgShellBackend real;
    const bool ok = real.open(QStringLiteral("-n.txt"), tmp.filePath(QStringLiteral("no such folder")), QStringLiteral("open"));
    const QStringList rec = record();
    // Put back before the checks, since a failing ASSERT would leave the test in a folder that is
    // about to be deleted.
    QDir::setCurrent(old);
    ASSERT_TRUE(ok);
    // The working folder asked for does not exist, so the current one is used. It is compared with
    // its symlinks resolved, while the argument keeps the path as it was built.
    EXPECT_EQ(rec, (QStringList{"cwd=" + QDir(tmp.path()).canonicalPath(), "argc=1", "arg=" + tmp.filePath(QStringLiteral("-n.txt"))}));
}

TEST_F(FakeXdgOpen, RefusalsReportFalseAndStartNothing)
{
    XdgShellBackend real;
    EXPECT_FALSE(real.open(tmp.filePath(QStringLiteral("missing.chm")), tmp.path(), QStringLiteral("open")));
    EXPECT_FALSE(real.open(QString(), tmp.path(), QStringLiteral("open")));
    EXPECT_FALSE(real.open(tmp.path(), tmp.path(), QStringLiteral("print"))) << "a verb it cannot carry out";
    EXPECT_TRUE(real.open(tmp.path(), {}, QStringLiteral("explore")));
    // The third line is the first argument. value() gives an empty string where the record is too
    // short.
    EXPECT_EQ(record().value(2), "arg=" + tmp.path());

    // Without any xdg-open on PATH.
    qputenv("PATH", tmp.filePath(QStringLiteral("empty")).toLocal8Bit());
    // That folder was never created, so the search finds no opener at all; TearDown restores PATH.
    EXPECT_FALSE(real.open(tmp.path(), tmp.path(), QStringLiteral("open")));
    // record() removed the earlier file, so one here would mean that something was started.
    EXPECT_FALSE(QFile::exists(out));
}

TEST(KeepOnTop, TogglesTheFlagKeepingGeometryAndShowing)
{
    QWidget w;
    w.setGeometry(120, 80, 300, 200);
    w.show();
    // Taken after show(). Changing a shown widget's window flags in Qt hides it, so visibility and
    // geometry are checked again after a change.
    const QRect before = w.geometry();

    placeWindow(&w, ZPlace::Topmost);
    EXPECT_TRUE(isTopmost(&w));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry(), before);

    placeWindow(&w, ZPlace::Top);
    EXPECT_TRUE(isTopmost(&w)) << "Top leaves the topmost state alone";

    placeWindow(&w, ZPlace::NotTopmost);
    EXPECT_FALSE(isTopmost(&w));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry(), before);
    EXPECT_FALSE(w.testAttribute(Qt::WA_ShowWithoutActivating)) << "the attribute is only borrowed";
}

TEST(KeepOnTop, AHiddenWindowIsShownTopmost)
{
    QWidget w;
    w.resize(200, 100);
    ASSERT_FALSE(w.isVisible());
    placeWindow(&w, ZPlace::Topmost);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(isTopmost(&w));
    EXPECT_EQ(w.size(), QSize(200, 100));

    // Without showing: a hidden window keeps hidden, a shown one stays shown.
    QWidget quiet;
    quiet.setGeometry(10, 20, 150, 90);
    // The last argument says whether to show the window; left out, as above, a hidden window is
    // shown.
    placeWindow(&quiet, ZPlace::Topmost, false);
    EXPECT_FALSE(quiet.isVisible());
    EXPECT_TRUE(isTopmost(&quiet));
    EXPECT_EQ(quiet.geometry(), QRect(10, 20, 150, 90));
    quiet.show();
    placeWindow(&quiet, ZPlace::NotTopmost, false);
    EXPECT_TRUE(quiet.isVisible());
    EXPECT_FALSE(isTopmost(&quiet));

    // A child widget places its window.
    QWidget child(&w);
    placeWindow(&child, ZPlace::NotTopmost);
    EXPECT_FALSE(isTopmost(&w));
    // A null widget is accepted and ignored; the test passes by getting past this call.
    placeWindow(nullptr, ZPlace::Topmost);
}
