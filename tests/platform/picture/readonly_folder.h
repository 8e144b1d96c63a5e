#pragma once
// A folder in which nothing can be created or renamed, also for root: the
// permission bits for an ordinary user, the immutable flag for root (where
// the file system supports it). ok() is false when neither could be set.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : path_(QFile::encodeName(path))
    {
        if (::geteuid() != 0) {
            ok_ = ::chmod(path_.constData(), 0500) == 0;
            chmoded_ = ok_;
            return;
        }
        ok_ = setImmutable(true);
        immutable_ = ok_;
    }
    ~ReadOnlyFolder()
    {
        if (chmoded_)
            ::chmod(path_.constData(), 0700);
        if (immutable_)
            setImmutable(false);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool ok() const { return ok_; }

private:
    bool setImmutable(bool on)
    {
        const int fd = ::open(path_.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QByteArray path_;
    bool ok_ = false;
    bool chmoded_ = false;
    bool immutable_ = false;
};
