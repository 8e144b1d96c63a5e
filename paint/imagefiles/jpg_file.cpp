/*
 * Saves pictures as JPEG files along two routes. The SaveJPG overloads turn their input into a DIB
 * section and end in SaveDIBJPG, which reports through JpegError and restores the dates of a
 * replaced file. WriteJpegFile hands a QImage to the encoder directly and reports plain text. Both
 * routes ask checkReplaceable before the encoder touches the path.
 */
#include "imagefiles/jpg_file.h"

#include "imagefiles/dib_section.h"

#include "forms/picture_box.h"
#include "jpeg/jpeg.h"
#include "picture/picture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace zuvov {

namespace {

orv::jpeg::Source sourceOf(const cDIBSection& dib)
{
    // The descriptor points into the DIB's own memory, so the DIB must stay alive and unchanged
    // until the save returns.
    orv::jpeg::Source s;
    s.bits = dib.DIBSectionBitsPtr();
    s.width = dib.Width();
    s.height = dib.Height();
    s.stride = dib.BytesPerScanLine();
    s.bottomUp = true;
    s.order = orv::jpeg::Source::Order::BGR;
    return s;
}

void raise(JpegError* error, const QString& description)
{
    // Callers may pass no error object; the false return value still tells them of the failure.
    if (!error)
        return;
    error->number = kJpegErrorNumber;
    error->source = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                    + QStringLiteral(".mIntelJPEGLibrary");
    error->description = description;
}

} // namespace

bool SaveDIBJPG(const cDIBSection& dib, const QString& path, int quality, JpegError* error)
{
    if (dib.isEmpty()) {
        raise(error, QStringLiteral("Failed to initialise the IJL library: %1").arg(-1));
        return false;
    }
    // A file marked read-only is not replaced; nothing is written.
    if (const auto allowed = orv::picture::checkReplaceable(path); !allowed.ok) {
        raise(error, QStringLiteral("Failed to save to JPG %1: %2").arg(EACCES).arg(allowed.error));
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    // The dates have to be read before the save, since afterwards the path names the new file.
    // Only a regular file counts as replaced.
    struct stat before {};
    const bool existed = ::stat(native.constData(), &before) == 0 && S_ISREG(before.st_mode);
    const orv::jpeg::Result r = orv::jpeg::saveJpeg(path, sourceOf(dib), quality);
    if (!r.ok) {
        raise(error, QStringLiteral("Failed to save to JPG %1: %2").arg(r.status).arg(r.error));
        return false;
    }
    if (existed) {
        // The replaced file keeps its dates; its permission bits came over
        // with the replacement.
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ::utimensat(AT_FDCWD, native.constData(), times, 0);
    }
    return true;
}

bool SaveJPG(const QImage& picture, const QString& path, int quality, JpegError* error)
{
    // The temporary DIB holds a second copy of the pixels until the file is written. A null
    // picture fails here too, with the same message as an empty DIB.
    cDIBSection dib;
    if (!dib.CreateFromPicture(picture)) {
        raise(error, QStringLiteral("Failed to initialise the IJL library: %1").arg(-1));
        return false;
    }
    return SaveDIBJPG(dib, path, quality, error);
}

bool SaveJPG(const orv::forms::PictureBox& box, const QString& path, int quality, JpegError* error)
{
    return SaveJPG(box.image(), path, quality, error);
}

bool WriteJpegFile(const QImage& picture, const QString& path, int quality, QString* error)
{
    if (picture.isNull()) {
        if (error)
            *error = QStringLiteral("There is no picture to save");
        return false;
    }
    if (const auto allowed = orv::picture::checkReplaceable(path); !allowed.ok) {
        if (error)
            *error = allowed.error;
        return false;
    }
    // The converted image is a named local because the encoder reads its pixels during the next
    // call.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const orv::jpeg::Result r = orv::jpeg::saveJpeg(path, orv::jpeg::sourceOf(rgb), quality);
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

} // namespace zuvov
