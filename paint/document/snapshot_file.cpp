#include "document/snapshot_file.h"

#include "document/file_helpers.h"

#include "files/files.h"
#include "picture/picture.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace zuvov {

namespace {

// Writes every byte of the buffers, going on after short writes.
bool writeAllV(int fd, iovec* iov, int count)
{
    while (count > 0) {
        const ssize_t w = ::writev(fd, iov, count);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        size_t left = static_cast<size_t>(w);
        while (count > 0 && left >= iov->iov_len) {
            left -= iov->iov_len;
            ++iov;
            --count;
        }
        if (count > 0) {
            iov->iov_base = static_cast<char*>(iov->iov_base) + left;
            iov->iov_len -= left;
        }
    }
    return true;
}

// Paths as bytes: the registry must still work while static objects are
// being destroyed at the program's end, so it holds no Qt types.
std::set<std::string>& registry()
{
    static std::set<std::string> paths;
    return paths;
}

void put16(unsigned char* p, unsigned v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}

void put32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (v >> (8 * i)) & 0xFF;
}

} // namespace

bool writeSnapshot(const QImage& source, const QString& path)
{
    // A 32-bit BMP, bottom-up, written straight from the picture's rows into
    // the file that MakeTempName created (exclusive, 0600). The rows of an
    // RGB32 picture already are BMP's blue, green, red and an unused byte, so
    // a snapshot costs no more than writing its bytes: no conversion pass
    // over the picture and no picture-sized buffer.
    if (source.isNull())
        return false;
    const QImage image = source.format() == QImage::Format_RGB32 ? source
                                                                 : source.convertToFormat(QImage::Format_RGB32);
    const std::uint32_t w = image.width(), h = image.height();
    const std::uint64_t rowBytes = std::uint64_t(w) * 4;
    const std::uint64_t dataSize = rowBytes * h;
    if (dataSize + 54 > 0xFFFFFFFFull)
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;

    unsigned char header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    put32(header + 2, static_cast<std::uint32_t>(54 + dataSize));
    put32(header + 10, 54);
    put32(header + 14, 40);
    put32(header + 18, w);
    put32(header + 22, h);
    put16(header + 26, 1);
    put16(header + 28, 32);
    put32(header + 34, static_cast<std::uint32_t>(dataSize));
    put32(header + 38, 3780); // 96 dpi
    put32(header + 42, 3780);
    iovec head{header, sizeof header};
    bool ok = writeAllV(fd, &head, 1);

    // Bottom-up rows in batches of one gathered write each.
    constexpr int kBatch = 256;
    iovec iov[kBatch];
    std::uint32_t row = h;
    while (ok && row > 0) {
        int n = 0;
        while (n < kBatch && row > 0) {
            --row;
            iov[n].iov_base = const_cast<uchar*>(image.constScanLine(static_cast<int>(row)));
            iov[n].iov_len = rowBytes;
            ++n;
        }
        ok = writeAllV(fd, iov, n);
    }
    // The file was created empty just before; cutting it to the bitmap's
    // length keeps it exact without truncating on open, which would make the
    // file system flush it to disk on close.
    if (ok && ::ftruncate(fd, static_cast<off_t>(54 + dataSize)) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

namespace {

std::uint32_t get32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

bool readAll(int fd, unsigned char* to, std::uint64_t size)
{
    while (size > 0) {
        const ssize_t r = ::read(fd, to, std::min<std::uint64_t>(size, 1u << 30));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        to += r;
        size -= static_cast<std::uint64_t>(r);
    }
    return true;
}

enum class Own { Picture, NotOurs, Failed };

// A snapshot exactly as writeSnapshot lays it out, read straight into the
// picture's rows. The picture loader would refuse the big pictures the
// program can make (its limits guard files from outside).
Own readOwnSnapshot(const QString& path, QImage& out, QString* error)
{
    const int fd = orv::files::openRegularFile(path, error, false);
    if (fd < 0)
        return Own::Failed;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    unsigned char h[54];
    if (!readAll(fd, h, sizeof h))
        return Own::NotOurs;
    const std::uint32_t w = get32(h + 18), ht = get32(h + 22);
    const std::uint64_t dataSize = std::uint64_t(w) * 4 * ht;
    const bool ours = h[0] == 'B' && h[1] == 'M' && get32(h + 10) == 54 && get32(h + 14) == 40 && h[26] == 1
        && h[27] == 0 && h[28] == 32 && h[29] == 0 && get32(h + 30) == 0 && w > 0 && ht > 0 && w <= 0x7FFFFFFF
        && ht <= 0x7FFFFFFF && dataSize + 54 <= 0xFFFFFFFFull && get32(h + 2) == 54 + dataSize;
    if (!ours)
        return Own::NotOurs;
    struct stat st {};
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return Own::Failed;
    };
    if (::fstat(fd, &st) != 0 || std::uint64_t(st.st_size) != 54 + dataSize)
        return fail(QStringLiteral("The snapshot %1 is damaged.").arg(path));
    QImage image(static_cast<int>(w), static_cast<int>(ht), QImage::Format_RGB32);
    if (image.isNull())
        return fail(QStringLiteral("Not enough memory for the snapshot %1.").arg(path));
    for (std::uint32_t row = ht; row > 0; --row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(row - 1)));
        if (!readAll(fd, reinterpret_cast<unsigned char*>(line), std::uint64_t(w) * 4))
            return fail(QStringLiteral("The snapshot %1 could not be read.").arg(path));
        for (std::uint32_t x = 0; x < w; ++x)
            line[x] |= 0xFF000000u; // opaque, as every RGB32 picture must be
    }
    out = std::move(image);
    return Own::Picture;
}

} // namespace

QImage readSnapshot(const QString& path, QString* error)
{
    QImage own;
    switch (readOwnSnapshot(path, own, error)) {
    case Own::Picture: return own;
    case Own::Failed: return QImage();
    case Own::NotOurs: break;
    }
    QImage image = orv::picture::loadPicture(path, error);
    if (image.isNull())
        return image;
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

void registerSnapshot(const QString& path) { registry().insert(QFile::encodeName(path).toStdString()); }
void forgetSnapshot(const QString& path) { registry().erase(QFile::encodeName(path).toStdString()); }

QStringList registeredSnapshots()
{
    QStringList out;
    for (const std::string& p : registry())
        out.append(QFile::decodeName(QByteArray::fromStdString(p)));
    return out;
}

void installSnapshotCleanup()
{
    static const bool installed = [] {
        registry(); // constructed before the handler, so destroyed after it
        std::atexit(removeSnapshotRegistry);
        return true;
    }();
    (void)installed;
}

void removeSnapshotRegistry()
{
    for (const std::string& p : registry())
        ::unlink(p.c_str());
    registry().clear();
}

} // namespace zuvov
