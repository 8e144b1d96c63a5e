#pragma once
// The text editor's recent-files table: an SQLite file holding the table
// `filenames` with the text field `FileName`, one absolute path a row, the
// newest row last (rowid order).
//
// A missing file is created with its table. A file that is not an SQLite
// database, is damaged or locked, or lacks the table is never written: it
// lists nothing and takes no rows. Nothing stays open between calls.

#include <QString>
#include <QStringList>

namespace orv::db {

class RecentFiles {
public:
    explicit RecentFiles(QString path);

    const QString& path() const { return path_; }

    // Creates the file with its table when there is none. False when the
    // file cannot be used (then it is left as it is).
    bool open();
    // Whether the last open or call found the store usable.
    bool usable() const { return usable_; }

    // Up to `count` paths, newest first (count < 0: all).
    QStringList newest(int count = -1);
    // Appends `path` as the newest row; an earlier row of the same path goes.
    bool add(const QString& path);

private:
    QString path_;
    bool usable_ = false;
};

} // namespace orv::db
