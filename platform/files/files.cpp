/*
 * Finds the programs' folders, makes temporary names, and reads, deletes and replaces single
 * files. The folder overrides are shared state behind one mutex; the file functions keep nothing
 * between calls. A replacement runs through SafeWriter: open creates a temporary beside the
 * target, the data arrives through an FdDevice or by path, and commit syncs it and renames it over
 * the target. The safeReplace functions wrap that sequence around a callback. Failures come back
 * as a result plus a text built from errno, and within one save the first text recorded is kept.
 */
#include "files/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::files {

namespace {

// One mutex guards both override strings. The accessors below return references to function
// statics, so a caller must hold the lock for as long as it uses the reference.
QMutex& overridesMutex()
{
    static QMutex m;
    return m;
}
QString& programFolderOverride()
{
    static QString s;
    return s;
}
QString& userDataRootOverride()
{
    static QString s;
    return s;
}

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QString nativeDisplay(const QString& path) { return QDir::toNativeSeparators(path); }

// An empty folder yields the bare name, which is relative to the current folder. The root keeps
// its single slash: "/" and "a" give "/a".
QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Stops at one character so that the root survives: "/tmp//" becomes "/tmp", "/" stays "/", and an
// empty text stays empty.
QString withoutTrailingSeparator(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// Creates folder/name(number) exclusively; the name maker gets a candidate
// number and returns the file name. Short numbers first (like the classic
// service), wider ones when those keep colliding.
int createExclusive(const QString& folder, const std::function<QString(quint32, int)>& nameFor,
                    mode_t mode, QString* pathOut, QString* error)
{
    auto* rng = QRandomGenerator::system();
    for (int attempt = 0; attempt < 128; ++attempt) {
        // Attempts 0 to 63 use four digits, 64 to 127 use eight. bounded(0xFFFF) gives 0 to 65534,
        // so the short numbers run from 1 to 65535 and 0 is left out.
        const int digits = attempt < 64 ? 4 : 8;
        const quint32 number = digits == 4 ? 1 + rng->bounded(0xFFFFu) : rng->generate();
        const QString path = joinPath(folder, nameFor(number, digits));
        const QByteArray native = QFile::encodeName(path);
        // O_EXCL makes the test for a free name and the creation one step, so two programs that
        // pick the same number cannot both get the file.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            *pathOut = path;
            return fd;
        }
        // Only a taken name is worth another number. Other causes, such as a missing folder or no
        // permission, would come back on each attempt, so they end the search.
        if (errno == EEXIST)
            continue;
        if (error)
            *error = QStringLiteral("Cannot create a file in %1: %2").arg(nativeDisplay(folder), systemError(errno));
        return -1;
    }
    if (error)
        *error = QStringLiteral("Cannot find a free temporary name in %1.").arg(nativeDisplay(folder));
    return -1;
}

// The digits are a minimum width filled with zeros: 0x2B with 4 digits gives "002B".
QString hexNumber(quint32 number, int digits)
{
    return QStringLiteral("%1").arg(number, digits, 16, QLatin1Char('0')).toUpper();
}

mode_t currentUmask()
{
    // Reading the mask without changing it (umask() would race other threads).
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray& line : lines) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The line reads like "Umask: 0022": mid(6) cuts the label, and base 8 turns 0022
                // into 18, which is 022.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return static_cast<mode_t>(mask & 0777);
            }
        }
    }
    // The usual default, taken when the status file cannot be read or has no usable line.
    return 022;
}

// A rename is a change to the folder, so the folder has to be synced for it to outlast a power
// failure. Errors are ignored: by then the new file is already in place.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString programFolder()
{
    {
        QMutexLocker lock(&overridesMutex());
        if (!programFolderOverride().isEmpty())
            return programFolderOverride();
    }
    // applicationDirPath needs an application object. Before one exists, the kernel's link to the
    // running executable gives the folder instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QFileInfo exe(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    return exe.absolutePath();
}

void setProgramFolder(const QString& folder)
{
    QMutexLocker lock(&overridesMutex());
    programFolderOverride() = withoutTrailingSeparator(folder);
}

QString userDataFolder(const QString& program)
{
    // The name must stay one level below the root: "." would be the root itself, ".." its parent,
    // and a slash would lead elsewhere.
    if (program.isEmpty() || program == QLatin1String(".") || program == QLatin1String("..")
        || program.contains(QLatin1Char('/')) || program.contains(QChar(0)))
        return {};
    QString root;
    {
        // Copied under the lock so that the folder lookups and mkpath below run without holding
        // it.
        QMutexLocker lock(&overridesMutex());
        root = userDataRootOverride();
    }
    if (root.isEmpty()) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (base.isEmpty())
            return {};
        // The override stands for this whole path, base and suite folder together, so only the
        // program name is added to it.
        root = joinPath(base, QStringLiteral("OrvaneStudio"));
    }
    const QString folder = joinPath(root, program);
    if (!QDir().mkpath(folder))
        return {};
    return folder;
}

void setUserDataRoot(const QString& root)
{
    QMutexLocker lock(&overridesMutex());
    userDataRootOverride() = withoutTrailingSeparator(root);
}

QString tempFolder() { return withoutTrailingSeparator(QDir::tempPath()); }

// The descriptor is closed at once; the empty file stays on disk to hold the name, and removing it
// is up to the caller.
QString createTempFile(const QString& folder, const QString& prefix, QString* error)
{
    const QString where = folder.isEmpty() ? tempFolder() : withoutTrailingSeparator(folder);
    // The prefix names a file, never a place: separators and NULs are dropped.
    QString head;
    for (QChar c : prefix) {
        if (c == QLatin1Char('/') || c.isNull())
            continue;
        head += c;
        // Counts the characters kept, not those read: "B/I1x" gives "BI1".
        if (head.size() == 3)
            break;
    }
    QString path;
    const int fd = createExclusive(
        where, [&](quint32 n, int digits) { return head + hexNumber(n, digits) + QStringLiteral(".tmp"); },
        0600, &path, error);
    if (fd < 0)
        return {};
    ::close(fd);
    return path;
}

bool removeFile(const QString& path, QString* error)
{
    auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (path.isEmpty())
        return refuse(QStringLiteral("No file name was given."));
    // Only the last part of the path is tested for wildcards. Without a slash lastIndexOf gives
    // -1, so mid(0) takes the whole text.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')))
        return refuse(QStringLiteral("%1 is a pattern, not one file.").arg(nativeDisplay(path)));
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat looks at a link itself, which matches unlink below: the link goes and its destination
    // stays, even when that is a folder.
    if (::lstat(native.constData(), &st) != 0)
        return refuse(QStringLiteral("Cannot delete %1: %2").arg(nativeDisplay(path), systemError(errno)));
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return refuse(QStringLiteral("%1 is not a file.").arg(nativeDisplay(path)));
    if (::unlink(native.constData()) != 0)
        return refuse(QStringLiteral("Cannot delete %1: %2").arg(nativeDisplay(path), systemError(errno)));
    return true;
}

QString findNoCase(const QString& folder, const QString& name)
{
    const QString exact = joinPath(folder, name);
    // exists() is false for a link whose destination is missing, so the link is asked for
    // separately and still counts as an exact match.
    if (QFileInfo::exists(exact) || QFileInfo(exact).isSymLink())
        return exact;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // Sorted by name, so when several entries differ only in case the first in that order is
    // taken. System adds dangling links and special files to the list.
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return joinPath(folder, entry);
    }
    return exact;
}

int openRegularFile(const QString& path, QString* error, bool followLinks)
{
    auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    if (path.isEmpty())
        return refuse(QStringLiteral("No file name was given."));
    const QString display = nativeDisplay(path);
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // Tested before the open as well, because merely opening a device can have an effect. With
    // lstat a link is not a regular file, so it is refused below.
    if ((followLinks ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st)) != 0)
        return refuse(QStringLiteral("Cannot open %1: %2").arg(display, systemError(errno)));
    if (!S_ISREG(st.st_mode))
        return refuse(QStringLiteral("%1 is not a file.").arg(display));
    // Non-blocking, so a FIFO put in its place since the check cannot hold
    // the open; the descriptor itself is checked again.
    const int fd = ::open(native.constData(),
                          O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return refuse(QStringLiteral("Cannot open %1: %2").arg(display, systemError(errno)));
    // The path may have changed hands between the two calls; fstat judges what was really opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(QStringLiteral("%1 is not a file.").arg(display));
    }
    // O_NONBLOCK was needed for the open only. It is cleared so that the caller, who now owns the
    // descriptor, gets ordinary blocking reads.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Reads in two stages: first up to the size fstat reported, then whatever was added since. The
// bytes move into the result only at the end, so a failed read returns none of them.
ReadResult readRegularFile(const QString& path, qint64 maxBytes)
{
    ReadResult result;
    const int fd = openRegularFile(path, &result.error);
    if (fd < 0)
        return result;
    // Closes the descriptor on each way out from here on.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const QString display = nativeDisplay(path);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.error = QStringLiteral("Cannot read %1: %2").arg(display, systemError(errno));
        return result;
    }
    if (st.st_size > maxBytes) {
        result.error = QStringLiteral("%1 is too large.").arg(display);
        return result;
    }
    // The size can change under us: read to the end, but never past the limit.
    QByteArray bytes;
    bytes.resize(qsizetype(st.st_size));
    qint64 have = 0;
    // A read broken off by a signal before it moved data is started again; other results go back
    // to the caller.
    auto readSome = [&](char* to, size_t n) {
        for (;;) {
            const ssize_t r = ::read(fd, to, n);
            if (r >= 0 || errno != EINTR)
                return r;
        }
    };
    while (have < bytes.size()) {
        const ssize_t r = readSome(bytes.data() + have, size_t(bytes.size() - have));
        if (r < 0) {
            result.error = QStringLiteral("Cannot read %1: %2").arg(display, systemError(errno));
            return result;
        }
        // The file shrank. have stays below bytes.size(), so the stage for a grown file is skipped
        // and the final resize cuts the unused tail.
        if (r == 0)
            break;
        have += r;
    }
    // Also the normal way to meet the end of the file, and the only stage that reads a file
    // reporting size 0, as those in /proc do.
    if (have == bytes.size()) {
        // Grown since the size was read.
        char chunk[65536];
        for (;;) {
            const ssize_t r = readSome(chunk, sizeof chunk);
            if (r < 0) {
                result.error = QStringLiteral("Cannot read %1: %2").arg(display, systemError(errno));
                return result;
            }
            if (r == 0)
                break;
            // Tested before the append, so the array stays within the limit: with maxBytes 100 and
            // 90 bytes held, a chunk of 20 makes 110 and is refused.
            if (have + r > maxBytes) {
                result.error = QStringLiteral("%1 is too large.").arg(display);
                return result;
            }
            bytes.append(chunk, r);
            have += r;
        }
    }
    bytes.resize(qsizetype(have));
    result.bytes = std::move(bytes);
    result.ok = true;
    return result;
}

// ---------------------------------------------------------------------------

namespace {

// The temporary file as a device: buffered writes straight to the
// descriptor, so a failed write keeps its cause (QFile would report a short
// write on a full disk as "Unknown error").
class FdDevice : public QIODevice {
public:
    // Borrows the descriptor: SafeWriter closes it, and needs it for syncing after this device is
    // closed.
    FdDevice(int fd, QString display) : fd_(fd), display_(std::move(display)) {}
    // write may take only part of the data, so the loop moves on by what was accepted. After a
    // failure the buffer is left uncleared and failed_ stays set.
    bool flushBuffer()
    {
        const char* p = buffer_.constData();
        qsizetype left = buffer_.size();
        while (left > 0) {
            const ssize_t w = ::write(fd_, p, size_t(left));
            if (w < 0 && errno == EINTR)
                continue;
            // A write of 0 bytes with data left would repeat for ever, so it is treated as a full
            // disk.
            if (w <= 0) {
                fail(w < 0 ? errno : ENOSPC);
                return false;
            }
            p += w;
            left -= w;
        }
        buffer_.clear();
        return !failed_;
    }
    bool failed() const { return failed_; }
    // Written front to back through a buffer: a seek must fail, not append.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Success means the data was buffered, not written, so a disk error can surface in a later
    // write or in the flush by commit. After one failure further writes are refused, which keeps a
    // gap out of the file.
    qint64 writeData(const char* data, qint64 len) override
    {
        if (failed_)
            return -1;
        buffer_.append(data, qsizetype(len));
        // The threshold is 65536 and is tested after the append: 60000 bytes held plus 10000 new
        // make 70000, and all of them go out together.
        if (buffer_.size() >= kBuffer && !flushBuffer())
            return -1;
        return len;
    }

private:
    static constexpr qsizetype kBuffer = 1 << 16;
    void fail(int err)
    {
        failed_ = true;
        setErrorString(QStringLiteral("Cannot write %1: %2").arg(display_, systemError(err)));
    }
    int fd_;
    QString display_;
    QByteArray buffer_;
    bool failed_ = false;
};

} // namespace

namespace {

// Why an existing regular file may not be replaced (0: it may).
int notWritableCause(const QByteArray& native, const struct stat& st)
{
    // The mode bit is tested by itself because access() lets root write to a file of mode 0444.
    if ((st.st_mode & S_IWUSR) == 0)
        return EACCES;
    // Returns the cause access() gives, so a read-only file system is reported as that and not as
    // a lack of permission.
    if (::geteuid() != 0 && ::access(native.constData(), W_OK) != 0)
        return errno;
    return 0;
}

} // namespace

// Uses the same test as SafeWriter::open, so an early answer and the later save give the same
// cause. stat follows links, so a link is judged by its destination.
WriteResult checkWritable(const QString& path)
{
    if (path.isEmpty())
        return {true, {}};
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // A new name, or something that is no file (the writer says why).
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {true, {}};
    if (const int why = notWritableCause(native, st))
        return {false, QStringLiteral("Cannot write %1: %2").arg(nativeDisplay(path), systemError(why))};
    return {true, {}};
}

// State of one save. fd >= 0 marks an opened writer, and a non-empty temp means a temporary file
// exists that drop() must remove.
struct SafeWriter::Impl {
    QString target;   // as given
    QString resolved; // the file actually replaced (through a symbolic link)
    QString temp;
    QByteArray tempName; // the temporary's name inside its folder
    int folderFd = -1;   // the folder, even if it is renamed during the save
    int fd = -1;
    std::unique_ptr<FdDevice> file;
    QString error;
    // Set by fail() and cleared by open(); while it is set, commit() only cleans up.
    bool failed = false;
    // Permissions of the finished file. The temporary has 0600 until commit() puts these on.
    mode_t mode = 0644;
    // uid and gid hold the old file's owner only while this is true.
    bool replacing = false;
    uid_t uid = 0;
    gid_t gid = 0;

    // Releases everything and may be called repeatedly, since each step clears what it released.
    // The device goes before the descriptor it writes to, and the folder stays open until unlinkat
    // has used it. Buffered data is discarded, and the error text is kept.
    void drop()
    {
        if (file && file->isOpen())
            file->close();
        file.reset();
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        if (!temp.isEmpty()) {
            // Through the folder: its path may lead elsewhere by now.
            if (folderFd >= 0)
                ::unlinkat(folderFd, tempName.constData(), 0);
            else
                ::unlink(QFile::encodeName(temp).constData());
            temp.clear();
        }
        if (folderFd >= 0) {
            ::close(folderFd);
            folderFd = -1;
        }
    }
    // Keeps the first cause and returns false so that callers can return the call itself. Their
    // text is built before drop() runs, whose system calls could overwrite errno.
    bool setError(const QString& text)
    {
        if (error.isEmpty())
            error = text;
        drop();
        return false;
    }
};

SafeWriter::SafeWriter(const QString& target) : d(std::make_unique<Impl>()) { d->target = target; }

SafeWriter::~SafeWriter() { d->drop(); }

bool SafeWriter::open()
{
    // A second call during a save keeps the temporary file and what was written to it.
    if (d->fd >= 0)
        return true;
    d->error.clear();
    d->failed = false;
    if (d->target.isEmpty() || d->target.endsWith(QLatin1Char('/')))
        return d->setError(QStringLiteral("No file name was given."));

    QFileInfo info(d->target);
    d->resolved = info.absoluteFilePath();
    // Renaming over the link would turn it into a plain file, so its destination becomes the
    // target. canonicalFilePath is empty when that destination does not exist yet; symLinkTarget
    // then says where to create it.
    if (info.isSymLink()) {
        const QString canonical = info.canonicalFilePath();
        d->resolved = canonical.isEmpty() ? info.symLinkTarget() : canonical;
    }
    const QString display = nativeDisplay(d->target);
    const QByteArray native = QFile::encodeName(d->resolved);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return d->setError(QStringLiteral("%1 is a folder.").arg(display));
        if (!S_ISREG(st.st_mode))
            return d->setError(QStringLiteral("%1 is not a file.").arg(display));
        // Renaming over a file marked read-only is allowed by its folder;
        // such a file is refused instead, the same for every writer.
        if (const int why = notWritableCause(native, st))
            return d->setError(QStringLiteral("Cannot write %1: %2").arg(display, systemError(why)));
        d->replacing = true;
        d->mode = st.st_mode & 07777;
        d->uid = st.st_uid;
        d->gid = st.st_gid;
    } else if (errno == ENOENT) {
        d->replacing = false;
        // fchmod in commit() is not subject to the umask, so it is taken off here: 0666 less 022
        // gives 0644.
        d->mode = 0666 & ~currentUmask();
    } else {
        return d->setError(QStringLiteral("Cannot write %1: %2").arg(display, systemError(errno)));
    }

    const QFileInfo resolvedInfo(d->resolved);
    const QString folder = resolvedInfo.absolutePath();
    const QString base = resolvedInfo.fileName();
    // O_PATH gives a handle that serves only as a location and needs no read permission on the
    // folder.
    d->folderFd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (d->folderFd < 0)
        return d->setError(QStringLiteral("Cannot write %1: %2").arg(display, systemError(errno)));
    QString createError;
    // Made in the target's own folder because a rename cannot cross file systems. For "notes.txt"
    // the name is like ".notes.txt.1F3A.tmp", and 0600 keeps unfinished data from other users.
    d->fd = createExclusive(
        folder,
        [&](quint32 n, int digits) {
            return QLatin1Char('.') + base + QLatin1Char('.') + hexNumber(n, digits) + QStringLiteral(".tmp");
        },
        0600, &d->temp, &createError);
    if (d->fd < 0) {
        // The cause without the folder's name: the file's name says where.
        const QString cause = createError.mid(createError.lastIndexOf(QLatin1String(": ")) + 2);
        return d->setError(QStringLiteral("Cannot write %1: %2").arg(display, cause));
    }
    d->tempName = QFile::encodeName(QFileInfo(d->temp).fileName());
    d->file = std::make_unique<FdDevice>(d->fd, display);
    // Unbuffered for QIODevice, since FdDevice keeps its own buffer.
    d->file->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

// Null before open(), once the device is closed, and after drop(), which also destroys the object
// behind an earlier pointer.
QIODevice* SafeWriter::device() { return d->file && d->file->isOpen() ? d->file.get() : nullptr; }

QString SafeWriter::tempPath() const { return d->temp; }

QString SafeWriter::target() const { return d->target; }

QString SafeWriter::errorString() const { return d->error; }

// Only records the failure; the temporary file stays until commit(), cancel() or the destructor
// removes it.
void SafeWriter::fail(const QString& reason)
{
    d->failed = true;
    if (!d->error.isEmpty())
        return;
    const QString display = nativeDisplay(d->target);
    // The device's own error comes first because it holds the system's cause, where a writer may
    // know only that a write failed. A reason that already names the file is kept as it is; "bad
    // data" for /tmp/a becomes "Cannot write /tmp/a: bad data".
    if (d->file && d->file->failed())
        d->error = d->file->errorString();
    else if (reason.isEmpty())
        d->error = QStringLiteral("%1 could not be written.").arg(display);
    else if (reason.contains(display))
        d->error = reason;
    else
        d->error = QStringLiteral("Cannot write %1: %2").arg(display, reason);
}

void SafeWriter::cancel() { d->drop(); }

// The order carries the guarantee: flush, check the temporary, sync it, set owner and mode, close,
// rename, sync the folder. The target is first touched by the rename, so a failure in an earlier
// step leaves it alone.
bool SafeWriter::commit()
{
    if (d->failed) {
        d->drop();
        return false;
    }
    // After a failed open() its error is repeated; without one, the writer was not opened or has
    // already finished.
    if (d->fd < 0)
        return d->setError(d->error.isEmpty() ? QStringLiteral("%1 was not opened for writing.").arg(nativeDisplay(d->target))
                                              : d->error);
    const QString display = nativeDisplay(d->target);
    if (d->file && d->file->isOpen()) {
        // Closing the device does not write out its buffer, so the flush has to come first.
        if (!d->file->flushBuffer())
            return d->setError(d->file->errorString());
        d->file->close();
    }
    // A writer working by path must have left a regular file there.
    struct stat st {};
    const QByteArray tempNative = QFile::encodeName(d->temp);
    if (::fstatat(d->folderFd, d->tempName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return d->setError(QStringLiteral("Cannot write %1: the temporary file has gone.").arg(display));
    // Inode and device number together identify a file. A library may have deleted and recreated
    // the temporary or renamed its own file over it; syncing the old descriptor would then miss
    // the new data.
    struct stat own {};
    if (::fstat(d->fd, &own) != 0 || own.st_ino != st.st_ino || own.st_dev != st.st_dev) {
        // Replaced by the writer: sync the file that is there now.
        ::close(d->fd);
        d->fd = ::openat(d->folderFd, d->tempName.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (d->fd < 0)
            return d->setError(QStringLiteral("Cannot write %1: %2").arg(display, systemError(errno)));
    }
    // Must come before the rename, or a crash could leave the target's name on a file whose data
    // had not reached the disk.
    if (::fsync(d->fd) != 0)
        return d->setError(QStringLiteral("Cannot write %1: %2").arg(display, systemError(errno)));
    // The owner is set before the mode, because a change of owner can clear the set-user-ID and
    // set-group-ID bits.
    if (d->replacing && ::fchown(d->fd, d->uid, d->gid) != 0) {
        // Not permitted for an ordinary user on someone else's file; the
        // file then belongs to the writer, as any newly saved file would.
    }
    ::fchmod(d->fd, d->mode);
    const int closeResult = ::close(d->fd);
    // Cleared even when close failed: Linux has released the number by then, and drop() could
    // otherwise close a descriptor that another thread has just been given.
    d->fd = -1;
    if (closeResult != 0)
        return d->setError(QStringLiteral("Cannot write %1: %2").arg(display, systemError(errno)));
    // By path: a folder moved away meanwhile fails here instead of saving
    // into wherever it went.
    if (::rename(tempNative.constData(), QFile::encodeName(d->resolved).constData()) != 0)
        return d->setError(QStringLiteral("Cannot write %1: %2").arg(display, systemError(errno)));
    // The rename used up the temporary's name. Clearing it keeps drop() from deleting a file that
    // has since taken that name.
    d->temp.clear();
    syncFolder(QFileInfo(d->resolved).absolutePath());
    d->drop();
    return true;
}

namespace {

// Runs the writer on an opened SafeWriter and commits what it wrote.
WriteResult runWriter(SafeWriter& w, const std::function<bool(QString&)>& write)
{
    QString error;
    if (!write(error)) {
        // With the failure recorded, commit() only removes the temporary and returns false; the
        // text stays for errorString().
        w.fail(error);
        w.commit();
        return {false, w.errorString()};
    }
    if (!w.commit())
        return {false, w.errorString()};
    return {true, {}};
}

} // namespace

WriteResult safeReplace(const QString& path, const DeviceWriter& writer)
{
    SafeWriter w(path);
    if (!w.open())
        return {false, w.errorString()};
    return runWriter(w, [&](QString& error) { return writer(*w.device(), error); });
}

WriteResult safeReplaceViaPath(const QString& path, const PathWriter& writer)
{
    SafeWriter w(path);
    if (!w.open())
        return {false, w.errorString()};
    // Nothing has been written yet, so commit() has no buffer to flush. The descriptor stays open
    // and lets commit() see whether the writer put another file in place.
    w.device()->close();
    return runWriter(w, [&](QString& error) { return writer(w.tempPath(), error); });
}

WriteResult safeReplace(const QString& path, const QByteArray& contents)
{
    return safeReplace(path, [&](QIODevice& out, QString& error) {
        // Contents below the buffer size are only buffered here, so a full disk then shows in
        // commit(). Empty contents give 0 on both sides and produce an empty file.
        if (out.write(contents) != contents.size()) {
            error = out.errorString();
            return false;
        }
        return true;
    });
}

} // namespace orv::files
