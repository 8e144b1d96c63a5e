#pragma once
// Private-profile INI files, read and written the way the classic
// GetPrivateProfileString / WritePrivateProfileString functions do.
//
// Matching: section and key names compare without regard to case, after
// blanks and tabs around them are trimmed, both in the file and in the name
// asked for; so the key " 0" finds a line " 0=..." as well as "0=...". The
// first matching section and, inside it, the first matching key count.
// Reading: the value is the text after the first '=', with blanks and tabs
// trimmed at both ends and one pair of enclosing quotes (" or ') removed.
// Writing: an existing key keeps its line up to and including the '=' and
// gets the new value as given; a new key is written exactly as given
// ("key=value", so (" 0", " 255") gives the line " 0= 255") after the last
// line of its section; a new section goes at the end. New lines end in CR LF;
// every other line keeps its bytes (CR LF and LF files alike).
// Lines starting with ';' are comments; lines that are neither a section
// header nor a key are kept and otherwise ignored. Text is UTF-8 when the
// whole file is valid UTF-8, otherwise one byte per character (Latin-1); a
// new file is UTF-8. A file keeps its encoding when it is rewritten: a value
// a Latin-1 file cannot hold (characters beyond U+00FF) is refused with the
// reason, and a Latin-1 file whose rewrite would read as UTF-8 (its last
// bytes that are no UTF-8 gone) is rewritten in UTF-8 with the same text.
// Only a regular file is read (never a pipe or a device), at most
// kMaxFileSize bytes of it.
//
// Names and values that would break the file's structure (line breaks or
// NULs anywhere, '=' in a key, ']' in a section name, empty names, a key
// starting with '[' or ';') are refused rather than written.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orv::ini {

class IniDocument {
public:
    IniDocument() = default;
    static IniDocument parse(const QByteArray& bytes);
    QByteArray serialize() const;

    // The value as read (trimmed, quotes removed); nullopt when absent.
    std::optional<QString> value(const QString& section, const QString& key) const;
    // The value text after '=' exactly as it stands in the file.
    std::optional<QString> rawValue(const QString& section, const QString& key) const;

    // Sets (value) or deletes (nullopt) a key; returns true when the
    // document changed. Refused names or values change nothing (see
    // validate()).
    bool setValue(const QString& section, const QString& key, const std::optional<QString>& value);
    // Deletes the first matching section with all its lines.
    bool removeSection(const QString& section);

    // Names as they stand in the file, in file order (duplicates dropped).
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Whether the file's encoding can hold the names and the value.
    bool canHold(const QString& section, const std::optional<QString>& key,
                 const std::optional<QString>& value) const;
    bool isUtf8() const { return utf8_; }

    // "" when the names and value may be written, otherwise the reason.
    static QString validate(const QString& section, const std::optional<QString>& key,
                            const std::optional<QString>& value);

private:
    enum class Kind { Other, Comment, Section, Key };
    struct Line {
        QByteArray text; // the line without its terminator
        QByteArray eol;  // "\r\n", "\n" or "" (last line)
        Kind kind = Kind::Other;
        QString name;    // section or key name, trimmed
        int valueOffset = 0; // Key: byte offset just after the '='
    };

    static Line classify(QByteArray text, QByteArray eol, bool utf8, bool first);
    QString decode(const QByteArray& bytes) const;
    QByteArray encode(const QString& text) const;
    int findSection(const QString& section) const;
    int sectionEnd(int header) const;
    int findKey(int header, const QString& key) const;
    void ensureTerminated(int index);

    std::vector<Line> lines_;
    bool utf8_ = true;
};

// The value of section/key in the file, or `defaultValue` when the file,
// section or key is missing or the file cannot be read. A damaged file is
// read as far as it makes sense.
QString readString(const QString& path, const QString& section, const QString& key,
                   const QString& defaultValue = QString());

// Writes value under section/key; a null value deletes the key, a null key
// deletes the section. Creates the file when needed, never when there is
// nothing to write. Goes through the safe replace, so a failed write leaves
// the old file. Returns false (with the reason in *error) on failure.
bool writeString(const QString& path, const QString& section, const std::optional<QString>& key,
                 const std::optional<QString>& value, QString* error = nullptr);

QStringList readSections(const QString& path);
QStringList readKeys(const QString& path, const QString& section);

// Files beyond this size are read up to it and never rewritten.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

} // namespace orv::ini
