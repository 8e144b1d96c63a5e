#pragma once
// RegistryRoutines: one object addresses one key (root handle, KeyRoot and
// Subkey) of the suite's registry store, with tests, creation, deletion,
// enumeration, reads and writes; modFolderBrowse names this computer.

#include "registry/registry.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

class QWidget;

namespace zuruv {

using orv::registry::Hkey;

// A keyed collection in the order items were added: (key, item).
using Collection = QList<QPair<QString, QVariant>>;

class RegistryRoutines {
public:
    explicit RegistryRoutines(orv::registry::Store store = orv::registry::Store::user());

    Hkey hkey() const { return hkey_; }
    void setHkey(Hkey h) { hkey_ = h; }
    QString KeyRoot() const { return keyRoot_; }
    void setKeyRoot(const QString& s) { keyRoot_ = s; }
    QString Subkey() const { return subkey_; }
    void setSubkey(const QString& s) { subkey_ = s; }

    // KeyRoot, a backslash and Subkey, always joined so.
    QString keyPath() const { return keyRoot_ + QLatin1Char('\\') + subkey_; }

    bool KeyExists() const;
    // "0" when KeyRoot\name (Subkey when left out) was created or opened,
    // "" otherwise.
    QString CreateKey(const std::optional<QString>& keyName = std::nullopt);
    // The store's code: 0, 2 (missing) or 5 (has subkeys).
    long DeleteKey(const QString& keyName);
    long DeleteValue(const QString& valueName);
    // Subkey names, each stored under itself; (name, data) pairs under the
    // value's name. An empty key name enumerates the root itself.
    Collection EnumRegistryKeys(Hkey root, const QString& keyName) const;
    Collection EnumRegistryValues(Hkey root, const QString& keyName) const;
    QVariant GetRegistryValue(const QString& valueName, const QVariant& defaultValue = QVariant()) const;
    // Types 1, 2, 7 (text), 3 (bytes), 4 (32-bit integer); any other type
    // stores nothing and answers false.
    bool SetRegistryValue(const QString& valueName, const QVariant& value, long type);
    // Only this computer (an empty machine name) can be reached: any other
    // name gives "Error!" (read) or false (write).
    QVariant ReadRemoteRegistryValue(const QString& machineName, Hkey root, const QString& valueName,
                                     const std::optional<QString>& keyPath = std::nullopt) const;
    bool WriteRemoteRegistryValue(const QString& machineName, Hkey root, const QString& valueName,
                                  const QVariant& value, long type,
                                  const std::optional<QString>& keyPath = std::nullopt);
    // Cuts `text` before its first NUL (in place) and returns it.
    static QString TrimNull(QString& text);

    const orv::registry::Store& store() const { return store_; }

private:
    bool storeValue(Hkey root, const QString& path, const QString& valueName, const QVariant& value, long type);

    orv::registry::Store store_;
    Hkey hkey_ = 0;
    QString keyRoot_, subkey_;
};

// How a stored value reads: `enumerator` gives binary data as hex text and
// multi-strings with ',' for every NUL; `result` is what an unreadable or
// empty value leaves.
QVariant readValue(const orv::registry::Value& v, bool enumerator, const QVariant& result);

// %NAME% replaced by the environment's value; unknown names stay as written.
QString expandEnvironment(const QString& text);

namespace modFolderBrowse {
// This computer's name for a registry connection: empty.
QString LocalMachineName(QWidget* window);
} // namespace modFolderBrowse

} // namespace zuruv
