#pragma once
// The per-user settings store: text values addressed by program title,
// section and key, kept as one INI file per program in
// $XDG_CONFIG_HOME/OrvaneStudio/<program title>.ini (~/.config/... by default).
//
// Sections and keys compare without regard to case, as the classic store
// does; the spelling first written is kept. Any text round-trips exactly
// (blanks, commas, quotes, '/', '\', '=', line breaks, "@..."): names and
// values are stored in an escaped form of our own, never interpreted as
// lists or variants.
//
// The file is the program's own: a save writes it anew (comments and lines
// it does not understand are not kept; text is UTF-8). Saves go through safe
// replace: the file keeps its permission bits, a file marked read-only is
// not replaced (the save reports failure), and a failed write leaves the old
// file. A store that is no regular file (a pipe, a device, a folder) is
// never read: every value then reads as its default.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace orv::settings {

QString GetSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
// Returns false when the store could not be written.
bool SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value);
// Deletes one key, or the whole section when the key is omitted.
bool DeleteSetting(const QString& app, const QString& section);
bool DeleteSetting(const QString& app, const QString& section, const QString& key);
// The section's keys and values in stored order.
std::vector<std::pair<QString, QString>> GetAllSettings(const QString& app, const QString& section);

// Redirects the store to `folder` (tests); an empty text restores the default.
void setRoot(const QString& folder);
QString root();
// The file that holds a program's settings.
QString storeFile(const QString& app);

} // namespace orv::settings
