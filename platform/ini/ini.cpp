/*
 * Edits INI text line by line so that a rewrite leaves untouched lines byte for byte as they were.
 * parse() picks one encoding for the whole input, cuts it into lines and has classify() record
 * each line's kind, name and value offset; lookups then work on that list and serialize() joins it
 * again. Edits change, insert or erase entries in the list, and new lines go back through
 * classify() so that their recorded data stays right. The free functions at the end load a file
 * and parse it on each call, and keep no state between calls. Writing goes in a fixed order:
 * validate, load whole, check the encoding, edit, serialize, replace the file.
 */
#include "ini/ini.h"

#include "files/files.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace orv::ini {

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Strips blanks and tabs only, so a stray carriage return or other white space stays part of the
// name or value. Text made only of blanks comes out empty, because b runs up to e and the second
// loop then has nothing to do.
QString trimBlanks(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool validUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the input count as an error too. Plain
    // ASCII and empty input pass, so both are treated as UTF-8.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    [[maybe_unused]] const QString s = decoder(bytes);
    return !decoder.hasError();
}

// A '\r' is refused as well as '\n' because parse() would take one at the end of a line for part
// of the terminator.
bool hasBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) || s.contains(QChar(0));
}

const QByteArray kCrLf("\r\n");

} // namespace

QString IniDocument::decode(const QByteArray& bytes) const
{
    return utf8_ ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

// Belongs before setValue(), which does not ask it: encode() would otherwise put UTF-8 bytes into
// a Latin-1 document. UTF-8 documents accept everything here.
bool IniDocument::canHold(const QString& section, const std::optional<QString>& key,
                          const std::optional<QString>& value) const
{
    if (utf8_)
        return true;
    auto fits = [](const QString& t) {
        for (QChar c : t)
            if (c.unicode() > 0xFF)
                return false;
        return true;
    };
    return fits(section) && (!key || fits(*key)) && (!value || fits(*value));
}

QByteArray IniDocument::encode(const QString& text) const
{
    if (!utf8_) {
        bool fits = true;
        for (QChar c : text)
            fits = fits && c.unicode() <= 0xFF;
        if (fits)
            return text.toLatin1();
    }
    return text.toUtf8();
}

// Keeps the text with its bytes unchanged and only records what was found in it. Lines that match
// no form, such as "[abc" without a closing bracket, stay Kind::Other and are still written back.
IniDocument::Line IniDocument::classify(QByteArray text, QByteArray eol, bool utf8, bool first)
{
    Line line;
    line.text = std::move(text);
    line.eol = std::move(eol);
    QByteArray content = line.text;
    int skipped = 0;
    // A byte order mark is hidden from the matching only, since it would otherwise become part of
    // the first name. It stays in line.text, so offsets must count its three bytes.
    if (first && content.startsWith("\xEF\xBB\xBF")) {
        content.remove(0, 3);
        skipped = 3;
    }
    const QString s = utf8 ? QString::fromUtf8(content) : QString::fromLatin1(content);
    const QString t = trimBlanks(s);
    if (t.isEmpty())
        return line;
    if (t.startsWith(QLatin1Char(';'))) {
        line.kind = Kind::Comment;
    } else if (t.startsWith(QLatin1Char('['))) {
        // The first ']' ends the name and anything after it is ignored, so "[ a ] x" is section
        // "a". That is why validate() refuses a ']' in section names.
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = trimBlanks(t.mid(1, close - 1));
        }
    } else {
        // The search runs on bytes, not on decoded text, because valueOffset indexes line.text. A
        // '=' byte cannot occur inside a multi-byte UTF-8 sequence. For " 0= 255" eq is 2 and
        // valueOffset 3; for a byte order mark followed by "a=1" it is 3 + 1 + 1 = 5, the place of
        // the "1".
        const int eq = content.indexOf('=');
        if (eq >= 0) {
            const QByteArray keyBytes = content.left(eq);
            line.kind = Kind::Key;
            line.name = trimBlanks(utf8 ? QString::fromUtf8(keyBytes) : QString::fromLatin1(keyBytes));
            line.valueOffset = skipped + eq + 1;
        }
    }
    return line;
}

IniDocument IniDocument::parse(const QByteArray& bytes)
{
    IniDocument doc;
    // Decided once over all bytes, before any line is cut: a single invalid sequence makes every
    // line Latin-1.
    doc.utf8_ = validUtf8(bytes);
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        // Only '\n' ends a line. "a\r\nb" gives "a" with CR LF and then "b" with an empty
        // terminator; a final newline adds no extra empty line, because pos has then reached the
        // end.
        const qsizetype nl = bytes.indexOf('\n', pos);
        QByteArray text;
        QByteArray eol;
        if (nl < 0) {
            text = bytes.mid(pos);
            pos = bytes.size();
        } else {
            text = bytes.mid(pos, nl - pos);
            eol = "\n";
            if (text.endsWith('\r')) {
                text.chop(1);
                eol = kCrLf;
            }
            pos = nl + 1;
        }
        doc.lines_.push_back(classify(std::move(text), std::move(eol), doc.utf8_, doc.lines_.empty()));
    }
    return doc;
}

QByteArray IniDocument::serialize() const
{
    QByteArray out;
    for (const Line& line : lines_) {
        out += line.text;
        out += line.eol;
    }
    return out;
}

int IniDocument::findSection(const QString& section) const
{
    const QString want = trimBlanks(section);
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::Section && sameName(lines_[i].name, want))
            return static_cast<int>(i);
    }
    return -1;
}

// Returns the index one past the section's last line, which is the next header or the size of the
// list. The header must be a valid index, as found by findSection().
int IniDocument::sectionEnd(int header) const
{
    size_t i = static_cast<size_t>(header) + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section)
        ++i;
    return static_cast<int>(i);
}

// Looks only between the header and the next one, so keys above the first section are never found,
// nor are those in a later section of the same name.
int IniDocument::findKey(int header, const QString& key) const
{
    const QString want = trimBlanks(key);
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Key && sameName(lines_[i].name, want))
            return i;
    }
    return -1;
}

std::optional<QString> IniDocument::rawValue(const QString& section, const QString& key) const
{
    const int header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const int k = findKey(header, key);
    if (k < 0)
        return std::nullopt;
    return decode(lines_[k].text.mid(lines_[k].valueOffset));
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const
{
    std::optional<QString> raw = rawValue(section, key);
    if (!raw)
        return raw;
    QString v = trimBlanks(*raw);
    // The size test keeps a lone quote from serving as both ends. Blanks inside the quotes survive
    // because trimming came first, and a mismatched pair such as 'x" is left as it is.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

// The rules mirror classify(): each refused name would be read back as something else. The first
// characters are tested on the trimmed key, since classify() also looks past leading blanks.
QString IniDocument::validate(const QString& section, const std::optional<QString>& key,
                              const std::optional<QString>& value)
{
    if (trimBlanks(section).isEmpty())
        return QStringLiteral("The section name is empty.");
    if (hasBreak(section) || section.contains(QLatin1Char(']')))
        return QStringLiteral("The section name \"%1\" cannot be stored in an INI file.").arg(section);
    if (key) {
        const QString k = trimBlanks(*key);
        if (k.isEmpty())
            return QStringLiteral("The key name is empty.");
        if (hasBreak(*key) || key->contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('['))
            || k.startsWith(QLatin1Char(';')))
            return QStringLiteral("The key name \"%1\" cannot be stored in an INI file.").arg(*key);
    }
    if (value && hasBreak(*value))
        return QStringLiteral("A value with line breaks cannot be stored in an INI file.");
    return {};
}

// Must run before a line is added after this one, or the two would join into one. An index of -1,
// from an empty document, is ignored.
void IniDocument::ensureTerminated(int index)
{
    if (index >= 0 && index < static_cast<int>(lines_.size()) && lines_[index].eol.isEmpty())
        lines_[index].eol = kCrLf;
}

bool IniDocument::setValue(const QString& section, const QString& key, const std::optional<QString>& value)
{
    if (!validate(section, key, value).isEmpty())
        return false;
    const int header = findSection(section);
    const int k = header < 0 ? -1 : findKey(header, key);
    if (!value) {
        if (k < 0)
            return false;
        // Only the first match goes; a duplicate key further down the section then becomes the one
        // that is found.
        lines_.erase(lines_.begin() + k);
        return true;
    }
    if (k >= 0) {
        Line& line = lines_[k];
        // Everything up to and including '=' is kept, so the recorded name and offset stay valid:
        // " 0= 255" set to "7" becomes " 0=7". Identical text reports no change, which spares
        // writeString() a rewrite.
        const QByteArray text = line.text.left(line.valueOffset) + encode(*value);
        if (text == line.text)
            return false;
        line.text = text;
        return true;
    }
    const QByteArray keyText = encode(key) + '=' + encode(*value);
    if (header < 0) {
        ensureTerminated(static_cast<int>(lines_.size()) - 1);
        lines_.push_back(classify(QByteArray("[") + encode(section) + ']', kCrLf, utf8_, lines_.empty()));
        lines_.push_back(classify(keyText, kCrLf, utf8_, false));
        return true;
    }
    // After the section's last non-blank line, so blank separators stay below.
    int at = sectionEnd(header) - 1;
    // With a header at 0, a key at 1, a blank line at 2 and the next header at 3, at goes from 2
    // to 1 and the new key lands at 2. In a section without content it stops at the header.
    while (at > header && trimBlanks(decode(lines_[at].text)).isEmpty())
        --at;
    ensureTerminated(at);
    lines_.insert(lines_.begin() + at + 1, classify(keyText, kCrLf, utf8_, false));
    return true;
}

bool IniDocument::removeSection(const QString& section)
{
    const int header = findSection(section);
    if (header < 0)
        return false;
    // Comments and blank lines up to the next header go too. A second section of the same name
    // stays and is found from then on.
    lines_.erase(lines_.begin() + header, lines_.begin() + sectionEnd(header));
    return true;
}

QStringList IniDocument::sections() const
{
    QStringList out;
    for (const Line& line : lines_) {
        if (line.kind == Kind::Section && !out.contains(line.name, Qt::CaseInsensitive))
            out << line.name;
    }
    return out;
}

QStringList IniDocument::keys(const QString& section) const
{
    QStringList out;
    const int header = findSection(section);
    if (header < 0)
        return out;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Key && !out.contains(lines_[i].name, Qt::CaseInsensitive))
            out << lines_[i].name;
    }
    return out;
}

// ---------------------------------------------------------------------------

namespace {

// Missing is kept apart from Failed because writeString() may start a new file in the first case
// but must stop in the second.
enum class Load { Ok, Missing, Failed };

Load loadFile(const QString& path, QByteArray& bytes, QString* error, bool whole)
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("No INI file name was given.");
        return Load::Failed;
    }
    struct stat st {};
    // Only ENOENT means missing. Other failures, such as a directory that may not be searched, go
    // on to the open below, which supplies the reason.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT)
        return Load::Missing;
    // Only regular files: a pipe or device could block or never end.
    QString why;
    const int fd = orv::files::openRegularFile(path, &why);
    if (fd < 0) {
        if (error)
            *error = why;
        return Load::Failed;
    }
    QFile file;
    // After a successful open the QFile closes the descriptor; after a failed one it is closed by
    // hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return Load::Failed;
    }
    // Without whole, anything past the limit is silently left out, which is enough for reading. A
    // writer must pass true, since saving the shortened text would lose the rest.
    bytes = file.read(kMaxFileSize);
    if (whole && !file.atEnd()) {
        if (error)
            *error = QStringLiteral("%1 is too large to be an INI file.").arg(path);
        return Load::Failed;
    }
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return Load::Failed;
    }
    return Load::Ok;
}

IniDocument readDocument(const QString& path)
{
    QByteArray bytes;
    if (loadFile(path, bytes, nullptr, false) != Load::Ok)
        return {};
    return IniDocument::parse(bytes);
}

} // namespace

// The default stands in only for an absent key; a key with nothing after its '=' gives an empty
// string.
QString readString(const QString& path, const QString& section, const QString& key, const QString& defaultValue)
{
    return readDocument(path).value(section, key).value_or(defaultValue);
}

QStringList readSections(const QString& path) { return readDocument(path).sections(); }

QStringList readKeys(const QString& path, const QString& section) { return readDocument(path).keys(section); }

bool writeString(const QString& path, const QString& section, const std::optional<QString>& key,
                 const std::optional<QString>& value, QString* error)
{
    const QString invalid = IniDocument::validate(section, key, value);
    if (!invalid.isEmpty()) {
        if (error)
            *error = invalid;
        return false;
    }
    QByteArray bytes;
    const Load load = loadFile(path, bytes, error, true);
    if (load == Load::Failed)
        return false; // never overwrite a file we could not read whole
    IniDocument doc = IniDocument::parse(bytes);
    if (!doc.canHold(section, key, value)) {
        if (error)
            *error = QStringLiteral("Cannot write %1: its text is one byte per character (Latin-1), which cannot "
                                    "hold every character given.")
                         .arg(path);
        return false;
    }
    const bool changed = key ? doc.setValue(section, *key, value) : doc.removeSection(section);
    // Nothing to change counts as success and leaves the disk alone, so deleting a key from a
    // missing file does not create it.
    if (!changed)
        return true;
    QByteArray out = doc.serialize();
    // Without its last bytes that are no UTF-8, a Latin-1 file would read
    // as UTF-8 from now on and its other letters would change: it becomes
    // UTF-8 with the same text instead.
    if (!doc.isUtf8() && validUtf8(out)) {
        // Pure ASCII is the same in both encodings and needs no conversion. Otherwise the bytes C3
        // A9, two letters in Latin-1, would be read as one letter; converted they become C3 83 C2
        // A9 and keep both.
        bool high = false;
        for (char c : out)
            high = high || (static_cast<unsigned char>(c) >= 0x80);
        if (high)
            out = QString::fromLatin1(out).toUtf8();
    }
    const orv::files::WriteResult result = orv::files::safeReplace(path, out);
    if (!result && error)
        *error = result.error;
    return result.ok;
}

} // namespace orv::ini
