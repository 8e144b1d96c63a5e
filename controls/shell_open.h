#pragma once
// ShellOpen: a file, folder or address opened with the desktop's handler.
// SetOnTop: a window put into or out of the topmost band.

#include <QString>

#include <functional>

class QWidget;

namespace orv {

// The working folder ShellOpen uses: the text before the path's last
// separator; "/" (the system drive's root) when there is none or the path
// is an address ("http://...", "mailto:...").
QString ShellWorkingFolder(const QString& path);

// Opens `path` with the verb "open", no parameters and the working folder
// above. Nothing is reported: a missing file or an address without a handler
// leaves the caller going on.
void ShellOpen(const QString& path);

// The program's owner window for what the shell shows; asked at every
// ShellOpen (the paint program and the text editor create their About box
// hidden for it). Not set: no owner.
using ShellOwnerProvider = std::function<QWidget*()>;
void setShellOwnerProvider(ShellOwnerProvider provider);

// SetOnTop's flag, a 16-bit truth value: True (-1) puts the window into the
// topmost band, False (0) takes it out; any other value only raises it to
// the top of its own band.
constexpr qint16 kOnTopTrue = -1;
constexpr qint16 kOnTopFalse = 0;

// Shows `window` where the flag says, keeping its size and place and
// without activating it.
void SetOnTop(QWidget* window, qint16 onTop);

} // namespace orv
