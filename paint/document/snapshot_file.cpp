#include "document/snapshot_file.h"

#include "document/file_helpers.h"

#include <QFile>
#include <QImageReader>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace zuvov {

namespace {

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

bool writeAll(int fd, const unsigned char* data, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += w;
        n -= static_cast<size_t>(w);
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

} // namespace

bool writeSnapshot(const QImage& source, const QString& path)
{
    if (source.isNull())
        return false;
    const QImage image = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    const std::uint32_t w = image.width(), h = image.height();
    const std::uint32_t stride = (w * 3 + 3) & ~3u;
    const std::uint64_t dataSize = std::uint64_t(stride) * h;
    if (dataSize + 54 > 0xFFFFFFFFull)
        return false;

    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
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
    put16(header + 28, 24);
    put32(header + 34, static_cast<std::uint32_t>(dataSize));
    put32(header + 38, 3780); // 96 dpi
    put32(header + 42, 3780);
    bool ok = writeAll(fd, header, sizeof header);

    // Rows go out bottom-up in chunks of about a megabyte.
    const std::uint32_t rowsPerChunk = std::max<std::uint32_t>(1, (1u << 20) / std::max<std::uint32_t>(stride, 1));
    std::vector<unsigned char> buf(size_t(stride) * rowsPerChunk);
    std::uint32_t row = h;
    while (ok && row > 0) {
        const std::uint32_t n = std::min(rowsPerChunk, row);
        unsigned char* out = buf.data();
        for (std::uint32_t k = 0; k < n; ++k) {
            --row;
            const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(row)));
            unsigned char* o = out;
            for (std::uint32_t x = 0; x < w; ++x) {
                const QRgb px = in[x];
                o[0] = qBlue(px);
                o[1] = qGreen(px);
                o[2] = qRed(px);
                o += 3;
            }
            std::memset(o, 0, stride - w * 3);
            out += stride;
        }
        ok = writeAll(fd, buf.data(), size_t(stride) * n);
    }
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

QImage readSnapshot(const QString& path)
{
    QImageReader reader(path, "bmp");
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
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
