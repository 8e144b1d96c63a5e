#pragma once
// Small stateless helpers for file names, existence, deletion, INI values and
// display texts. Paths use '/' and are split at the last separator; the
// extension routines look at the file-name part only, so a dot in a folder
// name never changes where a file goes.

#include <QString>

#include <cstdint>
#include <optional>

namespace zuvov {

// True when the path names an existing file system entry. Never ends the
// program and never asks anything: an empty path, a missing file or folder
// and any unexpected error all mean "does not exist".
bool IsExistingFile(const QString& path);

// The first free name: the path itself, then base1.ext, base2.ext, ...
// Returns "" when every numbered name up to 32767 is taken.
QString UniqueFileName(const QString& path);

// Deletes one file for good, silently. Never a folder, never a pattern.
void RemoveFile(const QString& path);

QString FileNameOf(const QString& path);   // after the last '/'; whole path when none
QString FolderOf(const QString& path);     // before the last '/'; "" when none
// Text after the last dot of the file name; "" when the file name has none.
QString ExtensionOf(const QString& path, bool withDot = false);
// The path with the file name's extension replaced (or removed when
// `extension` is empty); nullopt when the file name has no dot, which the
// callers treat as an invalid argument.
std::optional<QString> ChangeExtension(const QString& path, const QString& extension);

// ASCII letters and digits of the text, in order.
QString AlphaNumOnly(const QString& text);

// Private-profile INI access. ReadINI gives "" when absent and at most 254
// characters of a value.
void WriteINI(const QString& file, const QString& section, const QString& key, const QString& value);
QString ReadINI(const QString& file, const QString& section, const QString& key);

// " 1024 Bytes", " 1.46 Kb", " 1.5 Mb": two decimals at most, cut, never
// rounded; always '.' whatever the locale.
QString SizeText(std::int32_t bytes);

// Temporary files. MakeTempName creates a new empty file exclusively with
// mode 0600 in `folder` (the user's temporary folder when empty), named from
// the prefix's first three characters, a unique number and ".tmp", and puts
// its full path into `name`. `unique` other than 0 names the number instead
// (the file is then not created, as the classic service does). False when no
// name could be made; `name` is then unchanged.
bool MakeTempName(const QString& folder, const QString& prefix, std::int32_t unique, QString& name);
// The text up to its first NUL character.
QString CutAtNull(const QString& text);

} // namespace zuvov
