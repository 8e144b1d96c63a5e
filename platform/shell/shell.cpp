#include "shell/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWidget>

namespace orv::shell {

namespace {

ShellBackend*& installed()
{
    static ShellBackend* b = nullptr;
    return b;
}

XdgShellBackend& realBackend()
{
    static XdgShellBackend b;
    return b;
}

} // namespace

bool isAddress(const QString& target)
{
    // A scheme of two or more letters: "C:" style drive names are not addresses.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

bool XdgShellBackend::open(const QString& target, const QString& workingFolder, const QString& verb)
{
    const QString v = verb.toLower();
    if (!v.isEmpty() && v != QLatin1String("open") && v != QLatin1String("explore"))
        return false;
    if (target.isEmpty())
        return false;
    if (!isAddress(target) && !QFileInfo::exists(target))
        return false;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty())
        return false;
    QString folder;
    if (!workingFolder.isEmpty() && QFileInfo(workingFolder).isDir())
        folder = workingFolder;
    // The target is one argument of its own: nothing in it is ever parsed
    // by a shell, whatever blanks, quotes or ';' it holds. A local path goes
    // absolute: the handler runs elsewhere, and a name starting with '-'
    // must not read as an option.
    const QString arg = isAddress(target) ? target : QFileInfo(target).absoluteFilePath();
    return QProcess::startDetached(program, QStringList{arg}, folder);
}

bool RecordingShellBackend::open(const QString& target, const QString& workingFolder, const QString& verb)
{
    calls.append({target, workingFolder, verb});
    return answer;
}

ShellBackend& backend()
{
    if (ShellBackend* b = installed())
        return *b;
    return realBackend();
}

void setBackend(ShellBackend* b) { installed() = b; }

ScopedBackend::ScopedBackend(ShellBackend* b)
    : previous_(installed())
{
    installed() = b;
}

ScopedBackend::~ScopedBackend() { installed() = previous_; }

bool openWithHandler(const QString& target, const QString& workingFolder, const QString& verb)
{
    return backend().open(target, workingFolder, verb);
}

bool isTopmost(const QWidget* window)
{
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void placeWindow(QWidget* window, ZPlace place, bool show)
{
    if (!window)
        return;
    QWidget* top = window->window();
    const bool wantTop = place == ZPlace::Topmost ? true : place == ZPlace::NotTopmost ? false : isTopmost(top);
    const bool hadAttr = top->testAttribute(Qt::WA_ShowWithoutActivating);
    top->setAttribute(Qt::WA_ShowWithoutActivating, true);
    const bool wasVisible = top->isVisible();
    if (wantTop != isTopmost(top)) {
        // Changing the flags hides the window and may drop its place.
        const QRect geometry = top->geometry();
        const bool placed = wasVisible || top->testAttribute(Qt::WA_Moved)
                            || top->testAttribute(Qt::WA_Resized);
        top->setWindowFlag(Qt::WindowStaysOnTopHint, wantTop);
        if (placed)
            top->setGeometry(geometry);
    }
    if (show || wasVisible) {
        top->show();
        top->raise();
    }
    top->setAttribute(Qt::WA_ShowWithoutActivating, hadAttr);
}

} // namespace orv::shell
