/*
 * Keeps a list of paths in one SQLite table, opening the database afresh in open, newest and add
 * and closing it when the local handle goes out of scope. An existing file is reached through
 * openExisting, which checks the file's first bytes and probes the table before it hands out a
 * handle; open alone may create a file. Order rests on rowid: add deletes a path's old row and
 * inserts it again, and newest reads rowids downwards.
 */
#include "recent_files.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <memory>

namespace orv::db {

namespace {

constexpr char kHeader[] = "SQLite format 3";

// sqlite3_close_v2 accepts a handle that still has statements and frees it after the last is
// finalized, so the order of destruction does no harm.
struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct Finalizer {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Db = std::unique_ptr<sqlite3, Closer>;
using Stmt = std::unique_ptr<sqlite3_stmt, Finalizer>;

// Only a regular file that begins as an SQLite database is opened: SQLite
// would take an empty or foreign file for a new database and write into it.
bool looksLikeSqlite(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The text has 15 characters and its closing NUL is byte 16. The size test comes first, so
    // at(15) stays in range for a short or empty file.
    const QByteArray head = f.read(16);
    return head.size() == 16 && head.startsWith(kHeader) && head.at(15) == '\0';
}

Db openDb(const QString& path, int flags)
{
    sqlite3* raw = nullptr;
    const QByteArray name = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(name.constData(), &raw, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
    // Taken over before rc is tested, because a failed open usually still yields a handle that has
    // to be closed.
    Db db(raw);
    if (rc != SQLITE_OK)
        return nullptr;
    // A store another program holds locked is skipped rather than waited for long.
    sqlite3_busy_timeout(db.get(), 200);
    return db;
}

Stmt prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return nullptr;
    return Stmt(raw);
}

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// An existing store with the table, opened for `flags`; null when unusable.
Db openExisting(const QString& path, int flags)
{
    if (!looksLikeSqlite(path))
        return nullptr;
    Db db = openDb(path, flags);
    if (!db)
        return nullptr;
    // Preparing fails when the table or field is missing. With LIMIT 0 a working statement has no
    // row to give and ends at once in SQLITE_DONE.
    Stmt st = prepare(db.get(), "SELECT FileName FROM filenames LIMIT 0");
    if (!st || sqlite3_step(st.get()) != SQLITE_DONE)
        return nullptr;
    return db;
}

} // namespace

RecentFiles::RecentFiles(QString path) : path_(std::move(path)) {}

bool RecentFiles::open()
{
    // exists() follows links, so a dangling link looks missing. The second test sends it to
    // openExisting, which refuses it, and nothing is created at its destination.
    if (!QFileInfo::exists(path_) && !QFileInfo(path_).isSymLink()) {
        Db db = openDb(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        usable_ = db && exec(db.get(), "CREATE TABLE IF NOT EXISTS filenames (FileName TEXT)");
        return usable_;
    }
    usable_ = openExisting(path_, SQLITE_OPEN_READONLY) != nullptr;
    return usable_;
}

QStringList RecentFiles::newest(int count)
{
    QStringList out;
    Db db = openExisting(path_, SQLITE_OPEN_READONLY);
    usable_ = db != nullptr;
    if (!db)
        return out;
    Stmt st = prepare(db.get(), "SELECT FileName FROM filenames ORDER BY rowid DESC LIMIT ?1");
    if (!st)
        return out;
    // SQLite reads a negative LIMIT as no limit; 0 gives an empty list.
    sqlite3_bind_int(st.get(), 1, count < 0 ? -1 : count);
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        out.append(text ? QString::fromUtf8(text) : QString());
    }
    return out;
}

bool RecentFiles::add(const QString& path)
{
    Db db = openExisting(path_, SQLITE_OPEN_READWRITE);
    usable_ = db != nullptr;
    // Takes the write lock up front, so a busy store fails here before any row has changed.
    if (!db || !exec(db.get(), "BEGIN IMMEDIATE"))
        return false;
    const QByteArray utf8 = path.toUtf8();
    bool ok = true;
    // The delete must run first, or it would take the new row too. With rows 1 a, 2 b, 3 c, adding
    // a removes row 1 and inserts row 4, so newest gives a, c, b.
    for (const char* sql : {"DELETE FROM filenames WHERE FileName = ?1",
                            "INSERT INTO filenames (FileName) VALUES (?1)"}) {
        Stmt st = prepare(db.get(), sql);
        ok = ok && st && sqlite3_bind_text(st.get(), 1, utf8.constData(), static_cast<int>(utf8.size()),
                                           SQLITE_TRANSIENT) == SQLITE_OK &&
             sqlite3_step(st.get()) == SQLITE_DONE;
    }
    if (!ok) {
        exec(db.get(), "ROLLBACK");
        return false;
    }
    return exec(db.get(), "COMMIT");
}

} // namespace orv::db
