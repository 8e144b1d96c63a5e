#include "shell_open.h"

#include "shell/shell.h"

namespace orv {

namespace {
ShellOwnerProvider& ownerProvider()
{
    static ShellOwnerProvider p;
    return p;
}
} // namespace

QString ShellWorkingFolder(const QString& path)
{
    if (shell::isAddress(path))
        return QStringLiteral("/");
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (cut < 0)
        return QStringLiteral("/");
    return path.left(cut);
}

void ShellOpen(const QString& path)
{
    // The owner only has to exist (the shell of this platform shows nothing
    // on its behalf); asking for it creates the hidden About box where the
    // program wants that.
    if (ownerProvider())
        ownerProvider()();
    shell::openWithHandler(path, ShellWorkingFolder(path), QStringLiteral("open"));
}

void setShellOwnerProvider(ShellOwnerProvider provider) { ownerProvider() = std::move(provider); }

void SetOnTop(QWidget* window, qint16 onTop)
{
    if (!window)
        return;
    const shell::ZPlace place = onTop == kOnTopTrue    ? shell::ZPlace::Topmost
                                : onTop == kOnTopFalse ? shell::ZPlace::NotTopmost
                                                       : shell::ZPlace::Top;
    shell::placeWindow(window, place);
}

} // namespace orv
