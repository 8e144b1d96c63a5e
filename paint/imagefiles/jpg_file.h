#pragma once
// JPEG files of the paint program: Save as writes a DIB section with a
// quality (a replaced file keeps its old access and modification times and
// its permission bits); File > Save of a .jpg writes the picture straight
// as a JPEG of the configured quality. Both go through safe replace, so a
// failed write leaves an existing file as it was, and neither replaces a
// file marked read-only.

#include <QImage>
#include <QString>

namespace orv::forms {
class PictureBox;
}

namespace zuvov {

class cDIBSection;

// The error a failed JPEG save raises: number 26001, the source
// "<program>.mIntelJPEGLibrary" and a description with the status code.
struct JpegError {
    int number = 0;
    QString source;
    QString description;
};
inline constexpr int kJpegErrorNumber = 26001;

bool SaveDIBJPG(const cDIBSection& dib, const QString& path, int quality, JpegError* error = nullptr);
bool SaveJPG(const QImage& picture, const QString& path, int quality, JpegError* error = nullptr);
bool SaveJPG(const orv::forms::PictureBox& box, const QString& path, int quality, JpegError* error = nullptr);

// The picture as a JPEG of `quality`, replacing a file of that name; the
// reason in *error on failure.
bool WriteJpegFile(const QImage& picture, const QString& path, int quality, QString* error = nullptr);

} // namespace zuvov
