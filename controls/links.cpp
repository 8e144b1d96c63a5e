/*
 * Resolves file names against the program folder and passes addresses to a replaceable navigator,
 * with the shell as fallback.
 */
#include "links.h"

#include "files/files.h"
#include "shell/shell.h"
#include "sound/sound.h"

#include <QDir>

namespace orv {

namespace {
Navigator& installed()
{
    static Navigator n;
    return n;
}
} // namespace

QString programRelativePath(const QString& name)
{
    QString p = name;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An empty name stays empty instead of turning into the program folder, and playSoundFile
    // takes it as no sound.
    if (p.isEmpty() || QDir::isAbsolutePath(p))
        return p;
    return QDir::cleanPath(files::programFolder() + QLatin1Char('/') + p);
}

void playSoundFile(const QString& path)
{
    if (!path.isEmpty())
        sound::playShortSound(path);
}

void navigateTo(const QString& url)
{
    if (installed()) {
        installed()(url);
        return;
    }
    shell::openWithHandler(url, QString(), QStringLiteral("open"));
}

void setNavigator(Navigator n) { installed() = std::move(n); }

} // namespace orv
