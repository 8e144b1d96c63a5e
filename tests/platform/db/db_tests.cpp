// The recent-files store: created when missing, newest first, one row a
// path, bound parameters; foreign, damaged, locked and table-less files
// are never written.

#include "db/recent_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

using orv::db::RecentFiles;

namespace {

// An unreadable path gives the same empty array as an empty file.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns from the function it stands in, so this helper has to be void; a failed open
// ends the helper, not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Goes to SQLite directly, past the store under test. sqlite3_exec runs all statements in the
// string, and the connection is closed before returning, so the file can be read as plain bytes
// afterwards.
void runSql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST(RecentFiles, MissingStoreIsCreatedAndListsNewestFirst)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("editor.mdb"));
    RecentFiles store(path);
    ASSERT_TRUE(store.open());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(store.newest(3).isEmpty());
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(store.add(QStringLiteral("/docs/row%1.rtf").arg(i)));
    EXPECT_EQ(store.newest(3), (QStringList{"/docs/row5.rtf", "/docs/row4.rtf", "/docs/row3.rtf"}));
    // Saving or opening an older file again moves it to the top, once.
    ASSERT_TRUE(store.add(QStringLiteral("/docs/row2.rtf")));
    EXPECT_EQ(store.newest(), (QStringList{"/docs/row2.rtf", "/docs/row5.rtf", "/docs/row4.rtf",
                                           "/docs/row3.rtf", "/docs/row1.rtf"}));
    // Paths are data, whatever they hold.
    const QString odd = QString::fromUtf8("/tmp/it's \"x\"; DROP TABLE filenames; --ä日.rtf");
    // The quotes and the semicolon would end the statement early if the path were pasted into the
    // SQL text; the two non-ASCII letters must also come back unchanged.
    ASSERT_TRUE(store.add(odd));
    EXPECT_EQ(store.newest(1), QStringList{odd});
    // A second store on the same file sees what the first one wrote: five rows and the odd path
    // make six, since adding row2 again made no new row.
    RecentFiles again(path);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.newest().size(), 6);
}

TEST(RecentFiles, UnusableFilesAreLeftUntouched)
{
    QTemporaryDir dir;
    struct Case { const char* name; QByteArray bytes; };
    // The first 16 bytes are the header string SQLite looks for, closing zero included; the other
    // 4080 fill the 4096-byte file with nonsense. The file passes a look at its start and fails
    // only on what follows.
    QByteArray damaged = QByteArray("SQLite format 3", 16) + QByteArray(4080, '\xEE');
    // The explicit length 20 keeps the zero bytes inside the first literal, where a plain
    // conversion would stop at once. The empty file matters because SQLite by itself takes a
    // zero-length file for a new database.
    const Case cases[] = {
        {"jet", QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2028, '\x11')},
        {"empty", QByteArray()},
        {"damaged", damaged},
        {"text", QByteArray("just some words\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".mdb"));
        writeBytes(path, c.bytes);
        RecentFiles store(path);
        EXPECT_FALSE(store.open());
        // After a failed open() the store can still be called: it lists nothing and refuses to
        // add.
        EXPECT_TRUE(store.newest(3).isEmpty());
        EXPECT_FALSE(store.add(QStringLiteral("/a.rtf")));
        EXPECT_FALSE(store.usable());
        EXPECT_EQ(bytesOf(path), c.bytes);
        // SQLite keeps its rollback journal under this name while it writes, so a leftover one
        // would betray an attempted change.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    }

    // An SQLite database without the table: not ours, not changed.
    const QString other = dir.filePath(QStringLiteral("other.mdb"));
    runSql(other, "CREATE TABLE notes (x TEXT); INSERT INTO notes VALUES ('keep');");
    const QByteArray before = bytesOf(other);
    RecentFiles store(other);
    EXPECT_FALSE(store.open());
    EXPECT_FALSE(store.add(QStringLiteral("/a.rtf")));
    EXPECT_EQ(bytesOf(other), before);

    // A folder in its place: nothing is created.
    const QString folder = dir.filePath(QStringLiteral("folder.mdb"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_FALSE(RecentFiles(folder).open());
}

TEST(RecentFiles, LockedStoreIsSkippedQuickly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("editor.mdb"));
    RecentFiles store(path);
    ASSERT_TRUE(store.open());
    ASSERT_TRUE(store.add(QStringLiteral("/first.rtf")));
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
    // An exclusive transaction shuts out other writers and, with a rollback journal, readers too.
    // That is why newest() below comes back empty although a row exists.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(store.add(QStringLiteral("/second.rtf")));
    EXPECT_TRUE(store.newest().isEmpty());
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // The same store object works again once the lock is gone, and the refused path was not kept
    // for later.
    EXPECT_EQ(store.newest(), QStringList{"/first.rtf"});
}

} // namespace
