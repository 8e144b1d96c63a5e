#pragma once
// The desktop shell: opening a file, folder or address with the program the
// desktop associates with it, and keeping a window above the others.
// Opening goes through the process-wide ShellBackend: the real one starts
// xdg-open; tests install a recording one that starts nothing.

#include <QString>
#include <QStringList>
#include <QList>

class QWidget;

namespace orv::shell {

class ShellBackend {
public:
    virtual ~ShellBackend() = default;
    // Opens `target` (a path or an address) with its handler, the handler
    // running in `workingFolder`. True when a handler took it.
    virtual bool open(const QString& target, const QString& workingFolder, const QString& verb) = 0;
};

// Starts xdg-open (looked up on PATH) detached, with the target as its one
// argument (no shell in between) and the working folder as its current
// folder when that folder exists. False when xdg-open is missing, the verb
// is not one it can carry out ("open", "explore" or empty), a local path
// does not exist, or the process cannot be started.
class XdgShellBackend : public ShellBackend {
public:
    bool open(const QString& target, const QString& workingFolder, const QString& verb) override;
};

// Records every call and answers `answer`.
class RecordingShellBackend : public ShellBackend {
public:
    struct Call {
        QString target;
        QString workingFolder;
        QString verb;
    };
    bool open(const QString& target, const QString& workingFolder, const QString& verb) override;

    QList<Call> calls;
    bool answer = true;
};

// The process-wide backend (an XdgShellBackend until one is installed).
ShellBackend& backend();
// Installs `b` (not owned; nullptr goes back to the real one).
void setBackend(ShellBackend* b);

class ScopedBackend {
public:
    explicit ScopedBackend(ShellBackend* b);
    ~ScopedBackend();
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;

private:
    ShellBackend* previous_;
};

// Opens through backend().
bool openWithHandler(const QString& target, const QString& workingFolder = {},
                     const QString& verb = QStringLiteral("open"));

// True for "scheme:..." addresses (http:, https:, mailto:, file:, ...) as
// opposed to local paths.
bool isAddress(const QString& target);

// Where a window goes in the stacking order. Topmost: above every ordinary
// window until taken off; NotTopmost: an ordinary window again; Top: raised
// to the top of the ordinary windows, its topmost state unchanged.
enum class ZPlace { Topmost, NotTopmost, Top };

// Places `window` keeping its geometry, and shows it without activating it.
// With `show` false a hidden window stays hidden (a visible one stays shown).
void placeWindow(QWidget* window, ZPlace place, bool show = true);
bool isTopmost(const QWidget* window);

} // namespace orv::shell
