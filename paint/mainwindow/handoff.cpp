#include "mainwindow/handoff.h"

#include "files/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringList>

namespace zuvov {

QString handOffFilePath()
{
    const QString folder = orv::files::userDataFolder(QString::fromLatin1(kProgramFolderName));
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + QString::fromLatin1(HandOffFile);
}

bool writeHandOff(const QString& text)
{
    const QString path = handOffFilePath();
    if (path.isEmpty())
        return false;
    return orv::files::safeReplace(path, (text + QStringLiteral("\r\n")).toUtf8()).ok;
}

QString handOffText(const QString& commandLine)
{
    // The shell has taken the quotes off already: a text that names a file
    // as it stands goes quoted, so that the reader keeps its commas; a
    // relative one is made absolute, as the running program's working
    // folder is not this one's.
    for (const QString& candidate : {commandLine, joinInputItems(commandLine)}) {
        const QFileInfo info(candidate);
        if (!candidate.isEmpty() && !candidate.contains(QLatin1Char('"')) && info.exists())
            return QLatin1Char('"') + info.absoluteFilePath() + QLatin1Char('"');
    }
    return commandLine;
}

QString joinInputItems(const QString& text)
{
    QString out;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    auto isLineEnd = [](QChar c) { return c == u'\r' || c == u'\n'; };
    auto skipSeparator = [&] {
        if (pos >= n)
            return;
        if (text[pos] == u',') {
            ++pos;
        } else if (text[pos] == u'\r') {
            ++pos;
            if (pos < n && text[pos] == u'\n')
                ++pos;
        } else if (text[pos] == u'\n') {
            ++pos;
        }
    };
    while (pos < n) {
        while (pos < n && (text[pos] == u' ' || text[pos] == u'\t'))
            ++pos;
        if (pos >= n)
            break;
        if (text[pos] == u'"') {
            const qsizetype close = text.indexOf(u'"', pos + 1);
            const qsizetype end = close < 0 ? n : close;
            out += text.mid(pos + 1, end - pos - 1);
            pos = close < 0 ? n : close + 1;
            // Whatever follows the closing quote up to the separator is dropped.
            while (pos < n && text[pos] != u',' && !isLineEnd(text[pos]))
                ++pos;
        } else {
            const qsizetype start = pos;
            while (pos < n && text[pos] != u',' && !isLineEnd(text[pos]))
                ++pos;
            out += text.mid(start, pos - start);
        }
        skipSeparator();
    }
    return out;
}

QString ReadTextFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Nothing sensible is ever longer: a path is at most a few thousand bytes.
    return joinInputItems(QString::fromUtf8(f.read(1 << 16)));
}

QString GetLongName(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return info.absoluteFilePath();
}

QString commandLineText(int argc, char** argv)
{
    QStringList parts;
    for (int i = 1; i < argc; ++i)
        parts.append(QString::fromLocal8Bit(argv[i]));
    return parts.join(QLatin1Char(' '));
}

InstanceLock::InstanceLock(const QString& folder)
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = orv::files::userDataFolder(QString::fromLatin1(kProgramFolderName));
    if (dir.isEmpty())
        dir = QDir::tempPath();
    path_ = dir + QStringLiteral("/paintorvane-instance.lock");
    lock_ = std::make_unique<QLockFile>(path_);
    // Only a lock whose process is gone counts as stale; never by age.
    lock_->setStaleLockTime(0);
}

InstanceLock::~InstanceLock()
{
    if (held_)
        lock_->unlock();
}

bool InstanceLock::tryAcquire()
{
    if (!held_)
        held_ = lock_->tryLock(0);
    return held_;
}

} // namespace zuvov
