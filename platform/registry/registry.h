#pragma once
// The suite's registry: five roots of keys and typed values, kept as one
// registry file (reg_file.h) in the settings folder, "registry.reg".
//
// Key paths and value names compare without regard to case; the spelling
// first stored is kept. Every call reads the file afresh, so hand edits and
// other processes' changes are seen; every change is made under a lock file
// ("registry.reg.lock") on a fresh read and written by safe replace, so no
// change is lost and a failed write leaves the old file. A file that does
// not parse is never overwritten: every call then answers ERROR_BADDB.
//
// Results are the system's codes: 0 success, 2 no such key or value,
// 5 refused (a key with subkeys, an unreadable store), 161 a bad key path,
// 259 no more items, 1009 a store that does not parse.

#include "registry/reg_file.h"

#include <QString>

namespace orv::registry {

constexpr long ERROR_SUCCESS = 0;
constexpr long ERROR_FILE_NOT_FOUND = 2;
constexpr long ERROR_ACCESS_DENIED = 5;
constexpr long ERROR_INVALID_HANDLE = 6;
constexpr long ERROR_BAD_NETPATH = 53;
constexpr long ERROR_INVALID_PARAMETER = 87;
constexpr long ERROR_BAD_PATHNAME = 161;
constexpr long ERROR_MORE_DATA = 234;
constexpr long ERROR_NO_MORE_ITEMS = 259;
constexpr long ERROR_BADDB = 1009;
constexpr long ERROR_CANTWRITE = 1013;

struct ImportResult {
    bool ok = false;
    QString error;   // the reason, for a message ("line 4: ...")
};

class Store {
public:
    // The store kept in `file`.
    explicit Store(QString file);
    // The user's store: settings::root() + "/registry.reg".
    static Store user();
    static QString userFile();

    const QString& file() const { return file_; }

    // `path` is below `root`, parts separated by '\'; empty is the root.
    long openKey(Hkey root, const QString& path) const;
    // Creates the key and any missing parents; *created tells which.
    long createKey(Hkey root, const QString& path, bool* created = nullptr);
    // Deletes a key without subkeys (5 when it has some, 2 when missing).
    long deleteKey(Hkey root, const QString& path);
    long deleteValue(Hkey root, const QString& path, const QString& name);
    // The index-th subkey's name or value, in stored order; 259 past the end.
    long enumKey(Hkey root, const QString& path, int index, QString* name) const;
    long enumValue(Hkey root, const QString& path, int index, Value* value) const;
    long queryValue(Hkey root, const QString& path, const QString& name, Value* value) const;
    // Stores the value in an existing key (2 when the key is missing).
    long setValue(Hkey root, const QString& path, const Value& value);

    // Merges a registry file: parsed whole first, so a bad file changes
    // nothing; the reason names the file's line.
    ImportResult importFile(const QString& regFile);
    ImportResult importBytes(const QByteArray& bytes);
    // The whole store in the canonical form; empty with *error on failure.
    QByteArray exportText(QString* error = nullptr) const;
    // Writes an empty store when there is no file yet (for opening it).
    bool ensureExists(QString* error = nullptr);

private:
    QString file_;
};

} // namespace orv::registry
