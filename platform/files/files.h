#pragma once
// Where the programs find and keep files, temporary names, single-file delete
// and safe replacement of a file (the old file survives any failed write).

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace orv::files {

// Folder of the running executable (the shipped, read-only files beside the
// program). setProgramFolder() overrides it; an empty text restores it.
QString programFolder();
void setProgramFolder(const QString& folder);

// Per-user folder for the files a program keeps "beside itself":
// $XDG_DATA_HOME/OrvaneStudio/<program> (~/.local/share/... by default),
// created on demand. setUserDataRoot() replaces "$XDG_DATA_HOME/OrvaneStudio"
// (empty text restores it). Returns "" when the folder cannot be created or
// the program name is not a plain folder name.
QString userDataFolder(const QString& program);
void setUserDataRoot(const QString& root);

// The user's temporary folder (TMPDIR or /tmp), without a trailing separator.
QString tempFolder();

// Creates a new empty file, exclusively (never opens an existing name and
// never follows a symbolic link) with mode 0600, named like the classic
// temporary-file service: the prefix's first three characters, a unique
// upper-case hexadecimal number and ".tmp" ("BI1F3A.tmp"). An empty folder
// means tempFolder(). Returns the full path, or "" with the reason in *error.
QString createTempFile(const QString& folder, const QString& prefix, QString* error = nullptr);

// Deletes one regular file (or a symbolic link itself, never what it points
// to) for good. Refuses folders, an empty path, and names with the wildcard
// characters '*' or '?', so a pattern never deletes more than one file.
bool removeFile(const QString& path, QString* error = nullptr);

// The entry of `folder` whose name equals `name` ignoring case (the exact
// spelling wins); folder + "/" + name when there is none.
QString findNoCase(const QString& folder, const QString& name);

// Readers of a user's file open it only when it is a regular file (a pipe
// never ends or blocks for ever, a device may be endless, a folder is no
// file), read at most what their format allows, and say why they failed.
// Opens `path` for reading: the descriptor (close-on-exec, blocking reads),
// or -1 with the reason in *error ("NAME is not a file.", "Cannot open NAME:
// CAUSE"). A FIFO is never waited on. Without `followLinks` a symbolic link
// is refused too (for the program's own files in shared folders).
int openRegularFile(const QString& path, QString* error = nullptr, bool followLinks = true);

struct ReadResult {
    bool ok = false;
    QByteArray bytes;
    QString error;
    explicit operator bool() const { return ok; }
};
// The whole file, refused when it is no regular file or holds more than
// `maxBytes` ("NAME is too large."), or when a read fails.
ReadResult readRegularFile(const QString& path, qint64 maxBytes);

// Outcome of a safe replace: ok, or the reason it failed.
struct WriteResult {
    bool ok = false;
    QString error;
    explicit operator bool() const { return ok; }
};

// Whether an existing file may be replaced: refused ("Cannot write NAME:
// Permission denied") when it lacks its owner's write bit (root included,
// who could otherwise replace anything) or when we may not write it. A new
// name, and what is no regular file, pass (the writer says why later).
WriteResult checkWritable(const QString& path);

// Writes a file by way of a temporary file in the target's folder: the data
// goes to the temporary file, which is flushed to disk and then renamed over
// the target. A symbolic link target is replaced through the link (its
// destination is rewritten). A replaced file keeps its permission bits; a
// new file gets 0666 less the umask. A file marked read-only is not replaced
// (checkWritable). Until commit() nothing at the target changes; destroying
// the writer without commit() removes the temporary file (through its
// folder, even when the folder was renamed meanwhile). Every failure names
// the file and the cause: "Cannot write NAME: No space left on device".
class SafeWriter {
public:
    explicit SafeWriter(const QString& target);
    ~SafeWriter();
    SafeWriter(const SafeWriter&) = delete;
    SafeWriter& operator=(const SafeWriter&) = delete;

    // Creates the temporary file; false with errorString() on failure.
    bool open();
    // The open temporary file, for writers that take a QIODevice.
    QIODevice* device();
    // The temporary file's path, for libraries that open files by name.
    // Close the device (or never use it) before writing by path.
    QString tempPath() const;
    // Flushes, syncs and renames over the target. After a failure the
    // target is unchanged and the temporary file is gone.
    bool commit();
    // Drops the temporary file; the target is unchanged.
    void cancel();
    // Records a failure of the writer itself: commit() will then refuse.
    void fail(const QString& reason);

    QString target() const;
    QString errorString() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The writer returns false (and may set the error text) to abandon the write.
using DeviceWriter = std::function<bool(QIODevice& out, QString& error)>;
using PathWriter = std::function<bool(const QString& tempPath, QString& error)>;

WriteResult safeReplace(const QString& path, const DeviceWriter& writer);
// For writers that open the temporary path themselves (fopen, libpng, libjpeg).
WriteResult safeReplaceViaPath(const QString& path, const PathWriter& writer);
WriteResult safeReplace(const QString& path, const QByteArray& contents);

} // namespace orv::files
