#pragma once
// Registry files (".reg"): the text form of keys and typed values that the
// store keeps itself in and that tweak files are written in.
//
// Read: "REGEDIT4" and "Windows Registry Editor Version 5.00" files, UTF-8
// (a BOM is allowed) or UTF-16 LE with its BOM; "[key]", "[-key]",
// "\"name\"=" and "@=" lines with text, "dword:", "hex:" and "hex(N):" data or
// "-" (delete); a line ending in "\" goes on on the next one; ";" comments.
// A file is parsed whole; the first fault names its line and nothing is kept.
//
// Written (the canonical form): "REGEDIT4", then per key a blank line,
// "[HKEY_CURRENT_USER\Path]" and one line per value: "\"Name\"=\"text\""
// ('\' and '"' escaped, UTF-8), "dword:0000000a", "hex:00,0a,ff" or
// "hex(N):..." in lower case on one line, "@=" for the unnamed value.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace orv::registry {

using Hkey = std::uint32_t;
constexpr Hkey HKEY_CLASSES_ROOT = 0x80000000u;
constexpr Hkey HKEY_CURRENT_USER = 0x80000001u;
constexpr Hkey HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr Hkey HKEY_USERS = 0x80000003u;
constexpr Hkey HKEY_CURRENT_CONFIG = 0x80000005u;

// Value types by their registry numbers.
constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_EXPAND_SZ = 2;
constexpr std::uint32_t REG_BINARY = 3;
constexpr std::uint32_t REG_DWORD = 4;
constexpr std::uint32_t REG_MULTI_SZ = 7;

// The root's full name ("HKEY_CURRENT_USER"), empty for an unknown handle.
QString rootName(Hkey root);
// The handle of a full root name (any letter case); 0 when unknown.
Hkey rootOfName(const QString& name);

// A value as the store holds it: text types as their UTF-8 bytes with the
// terminating NUL (the ANSI form of this platform), a DWORD as 4 bytes,
// little-endian.
struct Value {
    QString name;          // empty: the unnamed (default) value
    std::uint32_t type = REG_SZ;
    QByteArray data;
    bool operator==(const Value&) const = default;
};

// One line of a file under a key: set a value, or delete it (`remove`).
struct ValueLine {
    Value value;
    bool remove = false;
};

// One "[key]" or "[-key]" section.
struct KeySection {
    Hkey root = 0;
    QString path;          // below the root, parts joined by '\'; may be empty
    bool remove = false;   // "[-key]": the key and everything below it
    std::vector<ValueLine> values;
};

struct RegDocument {
    std::vector<KeySection> sections;
};

struct ParseResult {
    bool ok = false;
    RegDocument document;
    int line = 0;          // 1-based line of the fault
    QString error;         // "line 3: ..." when !ok
};

// Parses a whole file's bytes.
ParseResult parseRegFile(const QByteArray& bytes);

// The canonical text of a document (UTF-8, LF line ends).
QByteArray writeRegFile(const RegDocument& doc);

// One value's line ("\"Name\"=dword:00000001"), without the line end.
QByteArray valueLine(const Value& v);

// A text as a string-typed value stores it: UTF-8 bytes and one NUL.
QByteArray textData(const QString& text);

} // namespace orv::registry
