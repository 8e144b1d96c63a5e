#include "settings/settings.h"

#include <QDir>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

namespace orv::settings {

namespace {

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
    out.replace(QLatin1Char('%'), QLatin1String("%25"));
    out.replace(QLatin1Char('/'), QLatin1String("%2F"));
    return out;
}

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
    const QString exact = encodeName(name);
    if (stored.contains(exact))
        return exact;
    for (const QString& s : stored) {
        if (decodeName(s).compare(name, Qt::CaseInsensitive) == 0)
            return s;
    }
    return std::nullopt;
}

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

class Store {
public:
    explicit Store(const QString& app) : settings_(storeFile(app), QSettings::IniFormat) {}
    QSettings& qs() { return settings_; }
    std::optional<QString> group(const QString& section)
    {
        return findStored(settings_.childGroups(), section);
    }
    bool finish()
    {
        settings_.sync();
        return settings_.status() == QSettings::NoError;
    }

private:
    QSettings settings_;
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
    Store store(app);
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
    QDir().mkpath(root());
    Store store(app);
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
    Store store(app);
    const std::optional<QString> group = store.group(section);
    if (!group)
        return true;
    store.qs().remove(*group);
    return store.finish();
}

bool DeleteSetting(const QString& app, const QString& section, const QString& key)
{
    if (!usableNames(app, section) || key.isEmpty())
        return false;
    Store store(app);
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
    Store store(app);
    const std::optional<QString> group = store.group(section);
    if (!group)
        return out;
    store.qs().beginGroup(*group);
    for (const QString& k : store.qs().childKeys())
        out.emplace_back(decodeName(k), valueText(store.qs().value(k), QString()));
    return out;
}

} // namespace orv::settings
