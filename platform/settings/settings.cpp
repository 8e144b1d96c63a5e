/*
 * Reads, saves and deletes text values in one INI file per program. Each of these calls checks its
 * names, opens a Store, finds the stored spelling of the section and then of the key, and works
 * through QSettings. Reads use the real file, while saves and deletes change a private copy that
 * reaches the real file only in finish(), so a call that returns earlier leaves the file as it
 * was. The one state kept between calls is the root folder override, guarded by a mutex.
 */
#include "settings/settings.h"

#include "files/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>

#include <sys/stat.h>

#include <optional>

namespace orv::settings {

namespace {

// Guards rootOverride(); hold it for every access, and copy the string out before letting go.
QMutex& rootMutex()
{
    static QMutex m;
    return m;
}
QString& rootOverride()
{
    static QString s;
    return s;
}

// QSettings takes '/' in a name as a group separator; keep names whole.
QString encodeName(const QString& name)
{
    QString out = name;
    // The percent sign goes first: the other way round, the "%2F" just made from "/" would become
    // "%252F" and decode to "%2F" instead of "/".
    out.replace(QLatin1Char('%'), QLatin1String("%25"));
    out.replace(QLatin1Char('/'), QLatin1String("%2F"));
    return out;
}

// Undoes encodeName in one pass from the left, so a decoded "%" is never read again: "%252F" gives
// "%2F", not "/". Only the upper-case "%2F" is recognised; a hand-written "%2f" stays as it is.
QString decodeName(const QString& stored)
{
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored.mid(i, 3) == QLatin1String("%2F")) {
            out += QLatin1Char('/');
            i += 2;
        } else if (stored.mid(i, 3) == QLatin1String("%25")) {
            out += QLatin1Char('%');
            i += 2;
        } else {
            out += stored[i];
        }
    }
    return out;
}

// The stored spelling of `name` among `stored` names, ignoring case.
std::optional<QString> findStored(const QStringList& stored, const QString& name)
{
    // The exact spelling wins, which matters when a hand-edited file holds two names that differ
    // only in case. Otherwise the first match is taken, compared in decoded form.
    const QString exact = encodeName(name);
    if (stored.contains(exact))
        return exact;
    for (const QString& s : stored) {
        if (decodeName(s).compare(name, Qt::CaseInsensitive) == 0)
            return s;
    }
    return std::nullopt;
}

// QSettings::remove with an empty name clears the whole current group, so empty names are turned
// away before a store is opened.
bool usableNames(const QString& app, const QString& section)
{
    return !app.isEmpty() && !section.isEmpty();
}

QString valueText(const QVariant& v, const QString& fallback)
{
    // A hand-edited "a,b" without quotes comes back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    if (v.canConvert<QString>())
        return v.toString();
    return fallback;
}

// Settings files are small; anything larger is no store of ours.
constexpr qint64 kMaxStoreBytes = 16 * 1024 * 1024;

// One program's store. Reading goes to the file itself once it is known to
// be a regular file of a sane size. Writing edits a private copy and puts it
// in place through safe replace, so the file keeps its permission bits, a
// file marked read-only is refused, and a failed write leaves the old file.
class Store {
public:
    enum class Mode { Read, Write };
    Store(const QString& app, Mode mode) : path_(storeFile(app))
    {
        const QByteArray native = QFile::encodeName(path_);
        struct stat st {};
        // stat looks at the file without opening it, so a pipe cannot block the caller here.
        const bool exists = ::stat(native.constData(), &st) == 0;
        if (exists && (!S_ISREG(st.st_mode) || st.st_size > kMaxStoreBytes))
            return; // a pipe, a device, a folder or a huge file: unusable
        // Only a file that does not exist counts as an empty store. After any other error, such as
        // a denied folder, its content is unknown, and a save must not replace it with a nearly
        // empty one.
        if (!exists && errno != ENOENT)
            return;
        if (mode == Mode::Read) {
            settings_.emplace(path_, QSettings::IniFormat);
            usable_ = true;
            return;
        }
        if (exists && !orv::files::checkWritable(path_).ok)
            return;
        QByteArray bytes;
        if (exists) {
            // The limit is given again because the file may have changed since stat.
            const orv::files::ReadResult old = orv::files::readRegularFile(path_, kMaxStoreBytes);
            if (!old.ok)
                return;
            bytes = old.bytes;
        }
        copy_.emplace(orv::files::tempFolder() + QStringLiteral("/settings-XXXXXX"));
        if (!copy_->isValid())
            return;
        QFile copy(copy_->filePath(QStringLiteral("store.ini")));
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
            return;
        copy.close();
        settings_.emplace(copy.fileName(), QSettings::IniFormat);
        usable_ = true;
        writing_ = true;
    }
    bool usable() const { return usable_; }
    QSettings& qs() { return *settings_; }
    // childGroups lists the groups below the current one, so call this before beginGroup.
    std::optional<QString> group(const QString& section)
    {
        return findStored(settings_->childGroups(), section);
    }
    // Flushes QSettings into the copy, then reads the copy's bytes back and puts them in place of
    // the real file. Returns false for a Store opened for reading or one that is not usable.
    bool finish()
    {
        if (!usable_ || !writing_)
            return false;
        settings_->sync();
        if (settings_->status() != QSettings::NoError)
            return false;
        QFile copy(settings_->fileName());
        if (!copy.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = copy.readAll();
        // A program's first save may find no folder yet.
        QDir().mkpath(QFileInfo(path_).absolutePath());
        return orv::files::safeReplace(path_, bytes).ok;
    }

private:
    QString path_;
    // Declared before settings_ and so destroyed after it: QSettings may still write pending
    // changes in its destructor and needs the folder to be there.
    std::optional<QTemporaryDir> copy_;
    std::optional<QSettings> settings_;
    bool usable_ = false;
    bool writing_ = false;
};

} // namespace

void setRoot(const QString& folder)
{
    QMutexLocker lock(&rootMutex());
    rootOverride() = folder;
}

QString root()
{
    {
        QMutexLocker lock(&rootMutex());
        if (!rootOverride().isEmpty())
            return rootOverride();
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/OrvaneStudio");
}

QString storeFile(const QString& app)
{
    QString name = app;
    // The title has to stay a single file name inside root(): "a/b" becomes "a_b.ini" and not a
    // file in a folder "a".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QChar(0), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
    return root() + QLatin1Char('/') + name + QStringLiteral(".ini");
}

QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& defaultValue)
{
    if (!usableNames(app, section) || key.isEmpty())
        return defaultValue;
    // A missing file is still a usable store for reading; it has no groups, so the default comes
    // back below.
    Store store(app, Store::Mode::Read);
    if (!store.usable())
        return defaultValue;
    const std::optional<QString> group = store.group(section);
    if (!group)
        return defaultValue;
    store.qs().beginGroup(*group);
    const std::optional<QString> stored = findStored(store.qs().childKeys(), key);
    if (!stored)
        return defaultValue;
    return valueText(store.qs().value(*stored), defaultValue);
}

bool SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value)
{
    if (!usableNames(app, section) || key.isEmpty())
        return false;
    Store store(app, Store::Mode::Write);
    if (!store.usable())
        return false;
    // Existing spellings are reused: with "Window" in the file, saving to "window" changes
    // "Window" and adds no second section. Only a new name is written as given, in encoded form.
    store.qs().beginGroup(store.group(section).value_or(encodeName(section)));
    const QString stored = findStored(store.qs().childKeys(), key).value_or(encodeName(key));
    store.qs().setValue(stored, value);
    store.qs().endGroup();
    return store.finish();
}

bool DeleteSetting(const QString& app, const QString& section)
{
    if (!usableNames(app, section))
        return false;
    Store store(app, Store::Mode::Write);
    if (!store.usable())
        return false;
    const std::optional<QString> group = store.group(section);
    // Nothing to delete counts as success, and the file is not rewritten.
    if (!group)
        return true;
    store.qs().remove(*group);
    return store.finish();
}

bool DeleteSetting(const QString& app, const QString& section, const QString& key)
{
    if (!usableNames(app, section) || key.isEmpty())
        return false;
    Store store(app, Store::Mode::Write);
    if (!store.usable())
        return false;
    const std::optional<QString> group = store.group(section);
    if (!group)
        return true;
    store.qs().beginGroup(*group);
    const std::optional<QString> stored = findStored(store.qs().childKeys(), key);
    if (!stored)
        return true;
    store.qs().remove(*stored);
    store.qs().endGroup();
    return store.finish();
}

std::vector<std::pair<QString, QString>> GetAllSettings(const QString& app, const QString& section)
{
    std::vector<std::pair<QString, QString>> out;
    if (!usableNames(app, section))
        return out;
    Store store(app, Store::Mode::Read);
    if (!store.usable())
        return out;
    const std::optional<QString> group = store.group(section);
    if (!group)
        return out;
    store.qs().beginGroup(*group);
    // A value that cannot be shown as text is listed as empty, so its key still appears.
    for (const QString& k : store.qs().childKeys())
        out.emplace_back(decodeName(k), valueText(store.qs().value(k), QString()));
    return out;
}

} // namespace orv::settings
