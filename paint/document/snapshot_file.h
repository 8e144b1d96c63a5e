#pragma once
// Undo snapshots on disk: an uncompressed 32-bit Windows bitmap written into
// the (already created, 0600) temporary file and read straight back into a
// picture of any size the program can hold, and a program-wide list of the
// snapshot files that exist, so the program's end can remove them even when
// a window was never closed.

#include <QImage>
#include <QString>
#include <QStringList>

namespace zuvov {

// Writes `image` as a 32-bit BMP over the existing file at `path` (its
// permissions stay). False when the file cannot be written completely.
bool writeSnapshot(const QImage& image, const QString& path);
// The picture of a snapshot file; a null image (the reason in *error) when
// it cannot be read. Only a regular file is read, never through a link, and
// never more than the picture its header declares.
QImage readSnapshot(const QString& path, QString* error = nullptr);

void registerSnapshot(const QString& path);
void forgetSnapshot(const QString& path);
QStringList registeredSnapshots();
// Deletes every registered snapshot file that still exists.
void removeSnapshotRegistry();
// Removes the registered files when the process exits normally.
void installSnapshotCleanup();

} // namespace zuvov
