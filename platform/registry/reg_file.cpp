/*
 * Reads registry export text into a RegDocument and writes one back. parseRegFile decodes the
 * bytes into lines and walks them once: the header decides how hex text data is encoded, a
 * bracketed line opens a section, and a value line joins the section opened last. Helpers throw
 * Fault, which parseRegFile turns into an error with a line number and an emptied document, so a
 * caller never gets half a file. writeRegFile produces the REGEDIT4 form, and valueLine picks for
 * each value a notation that keeps its bytes when parsed again.
 */
#include "registry/reg_file.h"

#include <QList>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <array>

namespace orv::registry {

namespace {

struct RootName {
    Hkey handle;
    const char* name;
};
// Searched in both directions, by rootName and rootOfName. No handle here may be 0, since
// rootOfName returns 0 for an unknown name.
constexpr std::array<RootName, 5> kRoots{{
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, "HKEY_USERS"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
}};

const QString kV5Header = QStringLiteral("Windows Registry Editor Version 5.00");

// Carries only the reason; the catch in parseRegFile adds the line number, so helpers need not
// know where they are in the file.
struct Fault {
    QString text;
};

// ASCII digits only. Callers test with this before converting, because Qt's number parsing would
// also take forms such as a sign.
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Reads a quoted text starting at s[pos] == '"'; moves pos past the closing
// quote. Only "\\" and "\"" are escapes; any other backslash stands for itself.
QString readQuoted(const QString& s, qsizetype& pos)
{
    QString out;
    ++pos;
    while (pos < s.size()) {
        const QChar c = s[pos];
        if (c == QLatin1Char('"')) {
            ++pos;
            return out;
        }
        // In "a\\b\c" the doubled backslash becomes one and the single one before c is kept,
        // giving a\b\c.
        if (c == QLatin1Char('\\') && pos + 1 < s.size()
            && (s[pos + 1] == QLatin1Char('\\') || s[pos + 1] == QLatin1Char('"'))) {
            out += s[pos + 1];
            pos += 2;
            continue;
        }
        out += c;
        ++pos;
    }
    // Also reached when the last quote is escaped, as in "abc\", where the quote is taken as text
    // and the line runs out.
    throw Fault{QStringLiteral("a quoted text has no closing quote")};
}

// Bytes may have one or two digits and spaces around them: "1, ff," gives 01 FF. An empty list
// gives no bytes, while "01,,02" is refused.
QByteArray readHexList(const QString& list)
{
    QByteArray out;
    const QStringList parts = list.split(QLatin1Char(','));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString t = parts[i].trimmed();
        if (t.isEmpty()) {
            // "hex:" with no bytes, or one trailing comma.
            if (i == parts.size() - 1)
                continue;
            throw Fault{QStringLiteral("an empty byte in the hex data")};
        }
        if (t.size() > 2 || !isHexDigit(t[0]) || (t.size() == 2 && !isHexDigit(t[1])))
            throw Fault{QStringLiteral("\"%1\" is not a hex byte").arg(t)};
        out.append(static_cast<char>(t.toInt(nullptr, 16)));
    }
    return out;
}

// Version 5 files hold text types' hex data as UTF-16 LE; the store keeps UTF-8.
QByteArray utf16ToStore(const QByteArray& bytes)
{
    if (bytes.size() % 2 != 0)
        throw Fault{QStringLiteral("UTF-16 text data of an odd length")};
    // The explicit length keeps embedded NULs, which separate the strings of a REG_MULTI_SZ, and
    // the closing one: 41 00 00 00 becomes 41 00.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    return text.toUtf8();
}

bool isTextType(std::uint32_t type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The inverse of readQuoted: C:\a"b is written as C:\\a\"b. Without the added backslashes, a quote
// in the text would end it early on reading.
QString escaped(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// True when a string value's bytes can stand as "text" and read back the same.
bool writableAsText(const QByteArray& data)
{
    // The quoted form has no way to show the closing NUL; textData adds exactly one on reading, so
    // data without it must go out as hex.
    if (data.isEmpty() || data.back() != '\0')
        return false;
    const QByteArray body = data.left(data.size() - 1);
    for (char c : body)
        if (static_cast<unsigned char>(c) < 0x20)
            return false; // NULs, line ends and other controls
    // Stateless makes a character cut off at the end count as an error instead of being held back
    // for a next call.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = dec.decode(body);
    // Comparing the re-encoded text catches bytes the decoder changes without reporting an error.
    return !dec.hasError() && text.toUtf8() == body;
}

QByteArray hexList(const QByteArray& data)
{
    QByteArray out;
    out.reserve(data.size() * 3);
    static const char digits[] = "0123456789abcdef";
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (i)
            out += ',';
        // char may be signed; without the cast a byte from 80 up would give a negative index into
        // digits.
        const auto b = static_cast<unsigned char>(data[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

} // namespace

QString rootName(Hkey root)
{
    for (const RootName& r : kRoots)
        if (r.handle == root)
            return QString::fromLatin1(r.name);
    return {};
}

// Case does not matter, but the name must be complete: a short form such as HKLM yields 0.
Hkey rootOfName(const QString& name)
{
    for (const RootName& r : kRoots)
        if (name.compare(QLatin1String(r.name), Qt::CaseInsensitive) == 0)
            return r.handle;
    return 0;
}

// The stored form of a string: UTF-8 with one closing NUL, so empty text is one byte, not none.
QByteArray textData(const QString& text)
{
    QByteArray b = text.toUtf8();
    b.append('\0');
    return b;
}

ParseResult parseRegFile(const QByteArray& bytes)
{
    ParseResult result;
    // Lines first, each decoded on its own so that a fault names its line.
    QStringList lines;
    if (bytes.startsWith("\xFF\xFE")) {
        if (bytes.size() % 2 != 0) {
            result.line = 1;
            result.error = QStringLiteral("line 1: the UTF-16 text ends in half a character");
            return result;
        }
        // UTF-16 is decoded before splitting, because a 0A byte can be half of another character,
        // such as U+010A.
        QStringDecoder dec(QStringDecoder::Utf16LE);
        const QString text = dec.decode(bytes.mid(2));
        lines = text.split(QLatin1Char('\n'));
    } else {
        const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
        // Splitting the raw bytes is sound here: in UTF-8 a 0A byte is always a line end, never
        // part of a longer character.
        const QList<QByteArray> raw = body.split('\n');
        for (qsizetype i = 0; i < raw.size(); ++i) {
            QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString line = dec.decode(raw[i]);
            if (dec.hasError()) {
                result.line = static_cast<int>(i + 1);
                result.error = QStringLiteral("line %1: the text is neither UTF-8 nor UTF-16").arg(i + 1);
                return result;
            }
            lines.append(line);
        }
    }
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);

    bool haveHeader = false;
    // Set by the header and read only for hex data of text types; quoted text is handled alike in
    // both versions.
    bool v5 = false;
    KeySection* current = nullptr;
    RegDocument& doc = result.document;
    // Declared outside the try so that the catch can tell which line failed.
    qsizetype i = 0;
    try {
        for (; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            // The header must be the first line that is neither blank nor a comment, and must
            // match exactly, case included.
            if (!haveHeader) {
                if (line == QLatin1String("REGEDIT4"))
                    v5 = false;
                else if (line == kV5Header)
                    v5 = true;
                else
                    throw Fault{QStringLiteral("not a registry file (it does not start with REGEDIT4)")};
                haveHeader = true;
                continue;
            }
            if (line.startsWith(QLatin1Char('['))) {
                if (!line.endsWith(QLatin1Char(']')))
                    throw Fault{QStringLiteral("a key line without its closing ]")};
                QString name = line.mid(1, line.size() - 2);
                KeySection section;
                if (name.startsWith(QLatin1Char('-'))) {
                    section.remove = true;
                    name.remove(0, 1);
                }
                // The first backslash parts root from path: [-HKEY_CURRENT_USER\Software\X] gives
                // remove, that root and the path Software\X.
                const qsizetype cut = name.indexOf(QLatin1Char('\\'));
                const QString rootText = cut < 0 ? name : name.left(cut);
                section.root = rootOfName(rootText);
                if (!section.root)
                    throw Fault{QStringLiteral("\"%1\" is not a registry root").arg(rootText)};
                section.path = cut < 0 ? QString() : name.mid(cut + 1);
                if (section.remove && cut < 0)
                    throw Fault{QStringLiteral("a registry root cannot be deleted")};
                if (cut >= 0) {
                    for (const QString& part : section.path.split(QLatin1Char('\\')))
                        if (part.isEmpty())
                            throw Fault{QStringLiteral("the key name \"%1\" has an empty part").arg(name)};
                }
                doc.sections.push_back(std::move(section));
                // Taken afresh after every push_back, since growing the list may move the sections
                // and leave an older pointer dangling.
                current = &doc.sections.back();
                continue;
            }
            if (!line.startsWith(QLatin1Char('"')) && !line.startsWith(QLatin1Char('@')))
                throw Fault{QStringLiteral("unreadable line")};
            if (!current)
                throw Fault{QStringLiteral("a value before the first key")};
            if (current->remove)
                throw Fault{QStringLiteral("a value under a key that is being deleted")};
            // For @ the name stays empty, which is how the default value is represented; valueLine
            // turns an empty name back into @.
            ValueLine vl;
            qsizetype pos = 0;
            if (line[0] == QLatin1Char('@'))
                pos = 1;
            else
                vl.value.name = readQuoted(line, pos);
            while (pos < line.size() && line[pos].isSpace())
                ++pos;
            if (pos >= line.size() || line[pos] != QLatin1Char('='))
                throw Fault{QStringLiteral("a value name without \"=\"")};
            ++pos;
            QString data = line.mid(pos).trimmed();
            // Only a bare - deletes the value; "-" in quotes is ordinary text and takes the next
            // branch.
            if (data == QLatin1String("-")) {
                vl.remove = true;
            } else if (data.startsWith(QLatin1Char('"'))) {
                qsizetype q = 0;
                const QString text = readQuoted(data, q);
                if (!data.mid(q).trimmed().isEmpty())
                    throw Fault{QStringLiteral("text after the closing quote")};
                vl.value.type = REG_SZ;
                vl.value.data = textData(text);
            } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
                const QString digits = data.mid(6).trimmed();
                // The limit of 8 digits keeps the number within 32 bits, so the conversion below
                // cannot overflow.
                if (digits.isEmpty() || digits.size() > 8
                    || !std::all_of(digits.begin(), digits.end(), isHexDigit))
                    throw Fault{QStringLiteral("\"%1\" is not a DWORD (1 to 8 hex digits)").arg(digits)};
                const std::uint32_t v = digits.toUInt(nullptr, 16);
                vl.value.type = REG_DWORD;
                vl.value.data = QByteArray(4, '\0');
                // Stored lowest byte first whatever the machine's byte order: dword:00000102
                // becomes 02 01 00 00.
                for (int b = 0; b < 4; ++b)
                    vl.value.data[b] = static_cast<char>((v >> (8 * b)) & 0xFF);
            } else if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
                // The hex list may go on over lines ending in '\'.
                while (data.endsWith(QLatin1Char('\\'))) {
                    data.chop(1);
                    if (i + 1 >= lines.size())
                        throw Fault{QStringLiteral("the file ends inside a continued line")};
                    // Advancing i here consumes the continuation, so the outer loop resumes after
                    // it, and a later fault in the data names the last line joined. "hex:01,\"
                    // followed by "02" becomes "hex:01,02".
                    data += lines[++i].trimmed();
                }
                std::uint32_t type = REG_BINARY;
                qsizetype colon = data.indexOf(QLatin1Char(':'));
                if (colon < 0)
                    throw Fault{QStringLiteral("hex data without \":\"")};
                const QString kind = data.left(colon);
                if (kind.compare(QLatin1String("hex"), Qt::CaseInsensitive) != 0) {
                    // hex(N), N in hex digits.
                    if (!kind.startsWith(QLatin1String("hex("), Qt::CaseInsensitive)
                        || !kind.endsWith(QLatin1Char(')')))
                        throw Fault{QStringLiteral("\"%1\" is not a value type").arg(kind)};
                    // Skips the four characters of "hex(" and leaves out the closing bracket:
                    // hex(2) has 6 characters, so one is taken. The digits are hexadecimal, so
                    // hex(b) is type 11.
                    const QString n = kind.mid(4, kind.size() - 5);
                    bool ok = false;
                    type = n.toUInt(&ok, 16);
                    if (!ok || n.isEmpty() || n.size() > 8)
                        throw Fault{QStringLiteral("\"%1\" is not a value type").arg(kind)};
                }
                vl.value.type = type;
                vl.value.data = readHexList(data.mid(colon + 1));
                // Under REGEDIT4 the bytes are stored as they stand. Binary and other types are
                // never converted, even in version 5.
                if (v5 && isTextType(type))
                    vl.value.data = utf16ToStore(vl.value.data);
            } else {
                throw Fault{QStringLiteral("unreadable value data")};
            }
            current->values.push_back(std::move(vl));
        }
        if (!haveHeader) {
            i = 0;
            throw Fault{QStringLiteral("not a registry file (it does not start with REGEDIT4)")};
        }
    } catch (const Fault& f) {
        // Drops the sections read before the fault, so a bad line near the end cannot lead to a
        // partial import.
        result.document = {};
        result.line = static_cast<int>(i + 1);
        result.error = QStringLiteral("line %1: %2").arg(result.line).arg(f.text);
        return result;
    }
    result.ok = true;
    return result;
}

// Gives one line without its line end. Values that do not fit their short notation fall back to
// hex with the type number: a REG_SZ lacking its closing NUL becomes hex(1):, and a REG_DWORD that
// is not 4 bytes long becomes hex(4):.
QByteArray valueLine(const Value& v)
{
    QByteArray out = v.name.isEmpty() ? QByteArray("@") : '"' + escaped(v.name).toUtf8() + '"';
    out += '=';
    if (v.type == REG_SZ && writableAsText(v.data)) {
        out += '"' + escaped(QString::fromUtf8(v.data.left(v.data.size() - 1))).toUtf8() + '"';
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        std::uint32_t d = 0;
        // Mirrors the byte order used in parsing: 02 01 00 00 gives 0x102, padded to
        // dword:00000102.
        for (int b = 0; b < 4; ++b)
            d |= static_cast<std::uint32_t>(static_cast<unsigned char>(v.data[b])) << (8 * b);
        out += "dword:" + QByteArray::number(d, 16).rightJustified(8, '0');
    } else if (v.type == REG_BINARY) {
        out += "hex:" + hexList(v.data);
    } else {
        out += "hex(" + QByteArray::number(v.type, 16) + "):" + hexList(v.data);
    }
    return out;
}

QByteArray writeRegFile(const RegDocument& doc)
{
    // This header must match the data: hex text goes out as the stored UTF-8 bytes, which a
    // version 5 header would make parseRegFile read as UTF-16.
    QByteArray out("REGEDIT4\n");
    for (const KeySection& s : doc.sections) {
        out += "\n[";
        if (s.remove)
            out += '-';
        // Each root must be one from kRoots; another handle gives an empty name, which
        // parseRegFile refuses.
        out += rootName(s.root).toUtf8();
        if (!s.path.isEmpty())
            out += '\\' + s.path.toUtf8();
        out += "]\n";
        for (const ValueLine& vl : s.values) {
            if (vl.remove) {
                out += (vl.value.name.isEmpty() ? QByteArray("@") : '"' + escaped(vl.value.name).toUtf8() + '"');
                out += "=-\n";
            } else {
                out += valueLine(vl.value) + '\n';
            }
        }
    }
    return out;
}

} // namespace orv::registry
