/*
 * Runs the file helpers on real files, mostly inside temporary folders that vanish with the test,
 * and then looks at the result, the error text and what is left in the folder. A replacement is
 * written to a temporary file beside the target, which takes over the target's name on commit; so
 * a failed save must leave the old bytes and no extra entry. Some tests change state of the whole
 * process, such as folder overrides, an environment variable or the file-size limit, and put it
 * back before they end, because later tests run in the same process.
 */
#include "files/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <gtest/gtest.h>

#include "file_helpers.h"
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv::files;

namespace {

using orv::testing::readAll;
using orv::testing::writeAll;

// lstat looks at a link itself, not at its destination. The mask drops the file type and keeps the
// permission bits; a missing path gives 0, which matches none of the modes expected here.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Hidden and system entries are included so that a dot-named temporary file or a broken link
// cannot go unnoticed. Sorting by name lets callers compare with a fixed list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

// --- folders ---------------------------------------------------------------

TEST(Folders, ProgramFolderIsTheExecutablesUnlessOverridden)
{
    EXPECT_EQ(programFolder(), QCoreApplication::applicationDirPath());
    // The closing slash is cut off, so callers can append "/name" to the result.
    setProgramFolder(QStringLiteral("/opt/orvane/bin/"));
    EXPECT_EQ(programFolder(), QStringLiteral("/opt/orvane/bin"));
    // An empty path lifts the override, which would otherwise hold for the tests that follow.
    setProgramFolder(QString());
    EXPECT_EQ(programFolder(), QCoreApplication::applicationDirPath());
}

TEST(Folders, UserDataFolderFollowsXdgAndIsCreated)
{
    QTemporaryDir dir;
    // A null array means the variable was not set, an empty one that it was set to nothing. The
    // restore below needs that difference to choose between removing it and writing it back.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    const QString folder = userDataFolder(QStringLiteral("paintorvane"));
    if (saved.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
    EXPECT_EQ(folder, dir.path() + QStringLiteral("/OrvaneStudio/paintorvane"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(Folders, UserDataRootOverrideAndBadNames)
{
    QTemporaryDir dir;
    setUserDataRoot(dir.path());
    // Under an overridden root the name is appended directly; the "OrvaneStudio" level of the XDG
    // case is not added.
    EXPECT_EQ(userDataFolder(QStringLiteral("Audio Orvane")), dir.path() + QStringLiteral("/Audio Orvane"));
    // Each of these would name the root itself, a place outside it or a nested folder. The answer
    // is an empty string, and nothing is created.
    for (const char* bad : {"", ".", "..", "../escape", "a/b"})
        EXPECT_EQ(userDataFolder(QString::fromLatin1(bad)), QString()) << bad;
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/../escape")));
    setUserDataRoot(QString());
}

TEST(Folders, TempFolderHasNoTrailingSeparatorAndFindNoCase)
{
    EXPECT_FALSE(tempFolder().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(tempFolder()).isDir());

    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("Settings.ini")), "x");
    // The result carries the spelling found on disk, so opening it works on a case-sensitive file
    // system.
    EXPECT_EQ(findNoCase(dir.path(), QStringLiteral("settings.ini")), dir.filePath(QStringLiteral("Settings.ini")));
    EXPECT_EQ(findNoCase(dir.path(), QStringLiteral("Settings.ini")), dir.filePath(QStringLiteral("Settings.ini")));
    // Without a match the name comes back as asked for, joined to the folder, so the caller has a
    // path for creating the file.
    EXPECT_EQ(findNoCase(dir.path(), QStringLiteral("other.ini")), dir.filePath(QStringLiteral("other.ini")));
}

// --- temporary files -------------------------------------------------------

TEST(TempFiles, NamedLikeTheClassicServiceEmptyAndPrivate)
{
    QTemporaryDir dir;
    QString error;
    const QString path = createTempFile(dir.path(), QStringLiteral("BI"), &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    const QFileInfo info(path);
    EXPECT_EQ(info.absolutePath(), dir.path());
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("BI")));
    EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".tmp")));
    // Two characters of prefix and four of ".tmp" make the 6 taken off: "BI1A2B.tmp" has 10
    // characters, so 4 are read from position 2, giving "1A2B".
    const QString number = info.fileName().mid(2, info.fileName().size() - 6);
    bool hex = false;
    // toUInt sets the flag only when the whole string is a hex number that fits an unsigned int;
    // the value itself does not matter.
    number.toUInt(&hex, 16);
    EXPECT_TRUE(hex) << number.toStdString();
    EXPECT_EQ(number, number.toUpper());
    EXPECT_TRUE(info.isFile());
    EXPECT_EQ(info.size(), 0);
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(TempFiles, PrefixIsCutToThreeCharactersAndCannotLeaveTheFolder)
{
    QTemporaryDir dir;
    const QString a = createTempFile(dir.path(), QStringLiteral("ABCDEF"));
    // Three characters of the prefix, then the hex number (which may itself start with "D").
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ABC([0-9A-F]{4}|[0-9A-F]{8})\\.tmp$"))
                    .match(QFileInfo(a).fileName())
                    .hasMatch())
        << a.toStdString();
    // Here the first three characters are "../", so cutting the prefix alone is not enough: its
    // slash must not act as a path separator.
    const QString b = createTempFile(dir.path(), QStringLiteral("../x"));
    EXPECT_EQ(QFileInfo(b).absolutePath(), dir.path());
    // An empty folder stands for the system's temporary folder. No QTemporaryDir clears up there,
    // hence the removal by hand.
    const QString c = createTempFile(QString(), QStringLiteral("BI"));
    EXPECT_EQ(QFileInfo(c).absolutePath(), QFileInfo(tempFolder()).absoluteFilePath());
    QFile::remove(c);
}

TEST(TempFiles, ManyCallsGiveDistinctNewFiles)
{
    QTemporaryDir dir;
    QSet<QString> seen;
    for (int i = 0; i < 300; ++i) {
        const QString p = createTempFile(dir.path(), QStringLiteral("BI"));
        ASSERT_FALSE(p.isEmpty());
        EXPECT_FALSE(seen.contains(p));
        seen.insert(p);
    }
    // 300 entries on disk show that each call creates its file and does not just hand out a free
    // name.
    EXPECT_EQ(entries(dir.path()).size(), 300);
}

TEST(TempFiles, MissingFolderFailsWithAReason)
{
    QString error;
    EXPECT_EQ(createTempFile(QStringLiteral("/nonexistent/orvane"), QStringLiteral("BI"), &error), QString());
    EXPECT_FALSE(error.isEmpty());
}

// --- single-file delete ----------------------------------------------------

TEST(RemoveFile, DeletesOneRegularFile)
{
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("pic.bmp"));
    writeAll(p, "BM");
    EXPECT_TRUE(removeFile(p));
    EXPECT_FALSE(QFileInfo::exists(p));
    QString error;
    // A missing file counts as a failure with a reason, so a caller can tell "deleted" from "was
    // not there".
    EXPECT_FALSE(removeFile(p, &error)); // already gone
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(removeFile(QString()));
}

TEST(RemoveFile, RefusesFoldersAndPatterns)
{
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("a.bmp")), "a");
    writeAll(dir.filePath(QStringLiteral("b.bmp")), "b");
    const QString sub = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(sub));
    writeAll(sub + QStringLiteral("/keep.bmp"), "k");

    // Both patterns would match a.bmp and b.bmp if they were expanded, and the folder is tried
    // with and without a closing slash. The listing below shows that each refusal left everything
    // in place.
    for (const QString& p : {dir.filePath(QStringLiteral("*.bmp")), dir.filePath(QStringLiteral("?.bmp")), sub,
                             sub + QStringLiteral("/"), dir.path()}) {
        QString error;
        EXPECT_FALSE(removeFile(p, &error)) << p.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("a.bmp"), QStringLiteral("b.bmp"), QStringLiteral("sub")}));
    EXPECT_TRUE(QFileInfo::exists(sub + QStringLiteral("/keep.bmp")));
}

TEST(RemoveFile, ALinkGoesButNeverWhatItPointsTo)
{
    QTemporaryDir dir;
    const QString sub = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(sub));
    writeAll(sub + QStringLiteral("/keep.bmp"), "k");
    const QString link = dir.filePath(QStringLiteral("link"));
    // The link leads to a folder, which removeFile refuses when it is named directly. A link is
    // judged as an entry of its own and not by its destination.
    ASSERT_TRUE(QFile::link(sub, link));
    EXPECT_TRUE(removeFile(link));
    // isSymLink asks about the entry itself; exists() would follow a link and say nothing about
    // whether the link is still there.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(sub + QStringLiteral("/keep.bmp")));
}

// --- safe replace ----------------------------------------------------------

TEST(SafeReplace, WritesNewAndReplacesOldKeepingPermissions)
{
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(safeReplace(p, QByteArray("first")).ok);
    EXPECT_EQ(readAll(p), "first");
    // 0640 differs from the 0600 a temporary file starts with, so finding it after the second
    // write proves that the old file's mode was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0640), 0);
    const WriteResult r = safeReplace(p, QByteArray("second"));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(readAll(p), "second");
    EXPECT_EQ(modeOf(p), 0640u);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("out.txt")}); // no temporary left
}

TEST(SafeReplace, AWriterFailingMidwayLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("pic.bmp"));
    writeAll(p, "old contents");
    // The writer puts out some bytes first, so there is a partly written temporary file to throw
    // away when it returns false.
    const WriteResult r = safeReplace(p, [](QIODevice& out, QString& error) {
        out.write("half of the new");
        error = QStringLiteral("Encoder gave up.");
        return false;
    });
    EXPECT_FALSE(r.ok);
    // The writer's own reason, with the file it was for.
    EXPECT_EQ(r.error, QStringLiteral("Cannot write %1: Encoder gave up.").arg(p));
    EXPECT_EQ(readAll(p), "old contents");
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("pic.bmp")});

    // A writer that throws leaves no temporary file either.
    EXPECT_THROW(safeReplace(p, [](QIODevice&, QString&) -> bool { throw std::runtime_error("boom"); }),
                 std::runtime_error);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("pic.bmp")});
    EXPECT_EQ(readAll(p), "old contents");
}

TEST(SafeReplace, ImpossibleTargetsFailWithAReason)
{
    QTemporaryDir dir;
    const QString folderTarget = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(folderTarget));
    // In turn: a missing folder, a target that is itself a folder, an empty path, and a folder
    // path with a closing slash and no file name.
    for (const QString& p : {QStringLiteral("/nonexistent/orvane/out.bmp"), folderTarget, QString(),
                             dir.path() + QStringLiteral("/")}) {
        const WriteResult r = safeReplace(p, QByteArray("x"));
        EXPECT_FALSE(r.ok) << p.toStdString();
        EXPECT_FALSE(r.error.isEmpty()) << p.toStdString();
    }
    EXPECT_TRUE(QFileInfo(folderTarget).isDir());
}

TEST(SafeReplace, ReadOnlyFolderKeepsTheOldFile)
{
    // Root passes over permission bits, so the folder would not stop the write.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; covered by the failing-writer case";
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("colors.ovc"));
    writeAll(p, "old");
    // Mode 0500 forbids new entries, so no temporary file can be made beside the target. Write
    // permission returns right after the call, as QTemporaryDir could not empty the folder without
    // it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
    const WriteResult r = safeReplace(p, QByteArray("new"));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(readAll(p), "old");
}

TEST(SafeReplace, AFullDiskKeepsTheOldFile)
{
    // A file-size limit fails writes the way a full disk does, even for root.
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("big.bmp"));
    writeAll(p, "old");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A write beyond the limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write call fails with an error instead, and that is what safeReplace has to
    // deal with.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so an ordinary user may raise the soft
    // one again afterwards. 100000 bytes are well past 4096, while the 3 old bytes were written
    // before.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const WriteResult r = safeReplace(p, QByteArray(100000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(readAll(p), "old");
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("big.bmp")});
}

TEST(SafeReplace, ThroughALinkTheDestinationIsRewritten)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.ini"));
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    writeAll(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(safeReplace(link, QByteArray("new")).ok);
    // Renaming the temporary file onto the link's own path would have replaced the link by a plain
    // file and left real.ini with its old contents.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(real), "new");
}

TEST(SafeReplace, PathWritersGetATemporaryPathBesideTheTarget)
{
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("pic.jpg"));
    writeAll(p, "old");
    QString seen;
    const WriteResult ok = safeReplaceViaPath(p, [&](const QString& temp, QString&) {
        seen = temp;
        FILE* f = std::fopen(QFile::encodeName(temp).constData(), "wb");
        if (!f)
            return false;
        std::fputs("jpeg bytes", f);
        // stdio may hold the bytes back until the file is closed, so a failed write can show up
        // only here; the result of fclose has to decide.
        return std::fclose(f) == 0;
    });
    ASSERT_TRUE(ok.ok) << ok.error.toStdString();
    EXPECT_EQ(QFileInfo(seen).absolutePath(), dir.path());
    EXPECT_NE(seen, p);
    EXPECT_EQ(readAll(p), "jpeg bytes");

    // A path writer that fails, or removes its file, changes nothing.
    EXPECT_FALSE(safeReplaceViaPath(p, [](const QString&, QString&) { return false; }).ok);
    // QFile::remove returns true, so this writer reports success although its file is gone.
    // Success is therefore not taken on its word: the temporary file must exist at commit.
    const WriteResult gone = safeReplaceViaPath(p, [](const QString& temp, QString&) { return QFile::remove(temp); });
    EXPECT_FALSE(gone.ok);
    EXPECT_FALSE(gone.error.isEmpty());
    EXPECT_EQ(readAll(p), "jpeg bytes");
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("pic.jpg")});
}

TEST(SafeReplace, WriterObjectCommitsOnlyWhenAsked)
{
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("a.txt"));
    writeAll(p, "old");
    {
        // The inner block ends without commit(), so the destructor has to drop the temporary file.
        SafeWriter w(p);
        ASSERT_TRUE(w.open());
        w.device()->write("abandoned");
        EXPECT_EQ(modeOf(w.tempPath()), 0600u); // private while being written
    }
    EXPECT_EQ(readAll(p), "old");
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("a.txt")});

    SafeWriter w(p);
    ASSERT_TRUE(w.open());
    w.device()->write("kept");
    // The device writes front to back: a header patch by seeking must fail, not append.
    EXPECT_TRUE(w.device()->isSequential());
    EXPECT_FALSE(w.device()->seek(0));
    EXPECT_EQ(readAll(p), "old"); // nothing visible before the commit
    ASSERT_TRUE(w.commit()) << w.errorString().toStdString();
    EXPECT_EQ(readAll(p), "kept");

    SafeWriter failed(p);
    ASSERT_TRUE(failed.open());
    failed.device()->write("broken");
    // Once fail() was called, commit() refuses although the device took the bytes, and the given
    // reason appears behind the usual "Cannot write" and the path.
    failed.fail(QStringLiteral("Out of memory."));
    EXPECT_FALSE(failed.commit());
    EXPECT_EQ(failed.errorString(), QStringLiteral("Cannot write %1: Out of memory.").arg(p));
    EXPECT_EQ(readAll(p), "kept");
}
