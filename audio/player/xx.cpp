/*
 * INI access and tag editing over one shared state. GetTag chooses the file and fills both the raw
 * buffer and the text fields, the setters change the text fields alone, and PutTag writes those
 * fields to the chosen file. An edit therefore runs GetTag, setters, PutTag. Nothing here locks,
 * so the calls belong on one thread.
 */
#include "xx.h"

#include "ini/ini.h"
#include "richtext/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace orv::player::xx {

namespace {

// Only GetTag and clearFields touch buffer, so HasTag answers for the last read, not for fields
// edited since.
struct State {
    QString iniFile, tagFile;
    QByteArray buffer; // the 127 bytes of the tag before its genre byte
    QString title, artist, album, year, comment;
};

State& st()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static State s;
    return s;
}

QString decode(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    // The cast matters where char is signed: bytes from 0x80 up would otherwise turn negative.
    for (char c : bytes)
        out += richtext::cp1252Char(static_cast<unsigned char>(c));
    return out;
}

// The text cut to `width` bytes and padded with spaces.
QByteArray field(const QString& text, int width)
{
    QByteArray out;
    for (QChar c : text) {
        if (out.size() >= width)
            break;
        // A character that cp1252 lacks becomes "?", so each one still takes exactly one byte and
        // the later fields keep their offsets.
        const int b = richtext::cp1252Byte(c);
        out += char(b < 0 ? '?' : b);
    }
    // "Song" in a 30-byte field gets 26 spaces; a full field gets none.
    out += QByteArray(width - out.size(), ' ');
    return out;
}

QString rtrimSpaces(QString s)
{
    int n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    s.truncate(n);
    return s;
}

// Leaves iniFile and tagFile alone, so a file without a tag remains the target for PutTag.
void clearFields()
{
    State& s = st();
    s.buffer.clear();
    s.title.clear();
    s.artist.clear();
    s.album.clear();
    s.year.clear();
    s.comment.clear();
}

bool mpegName(const QString& path)
{
    const QString ext = path.right(3).toUpper();
    return ext == QLatin1String("MP1") || ext == QLatin1String("MP2") || ext == QLatin1String("MP3");
}

} // namespace

QString& IniFile() { return st().iniFile; }

QString IniGet(const QString& section, const QString& key)
{
    if (st().iniFile.isEmpty())
        return {};
    return ini::readString(st().iniFile, section, key).left(126);
}

bool IniPut(const QString& section, const QString& key, const QString& value)
{
    if (st().iniFile.isEmpty())
        return false;
    return ini::writeString(st().iniFile, section, key, value);
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && !info.fileName().startsWith(QLatin1Char('.'));
}

QString& TagFile() { return st().tagFile; }

void GetTag(const QString& path)
{
    State& s = st();
    // Set before any check, so that a first tag can be added to a file that has none.
    s.tagFile = path;
    QFile f(path);
    if (!FileExists(path) || !f.open(QIODevice::ReadOnly) || f.size() < 128) {
        clearFields();
        return;
    }
    if (!f.seek(f.size() - 128)) {
        clearFields();
        return;
    }
    // Stops one byte short of the end: the genre is not read.
    const QByteArray tag = f.read(127);
    if (tag.size() != 127) {
        clearFields();
        return;
    }
    // Must come before HasTag, which looks at the stored buffer and not at the local one.
    s.buffer = tag;
    if (!HasTag()) {
        clearFields();
        return;
    }
    // Each offset is the previous one plus its width: 3, 33, 63, 93, then 97 after the 4-byte
    // year, ending at 127.
    s.title = decode(tag.mid(3, 30));
    s.artist = decode(tag.mid(33, 30));
    s.album = decode(tag.mid(63, 30));
    s.year = decode(tag.mid(93, 4));
    s.comment = decode(tag.mid(97, 30));
}

bool HasTag()
{
    const QByteArray& b = st().buffer;
    if (b.size() < 127 || !b.startsWith("TAG"))
        return false;
    // Only spaces count as blank, so NUL padding after "TAG" makes this true.
    for (int i = 3; i < b.size(); ++i)
        if (b[i] != ' ')
            return true;
    return false;
}

QString PutTag()
{
    const State& s = st();
    const QString path = s.tagFile;
    if (!FileExists(path))
        return QStringLiteral("The file could not be found; the tag was not saved.");
    if (!mpegName(path))
        return QString::fromLatin1(kOnlyMp3);
    // The user's own write bit decides, even for root: never change it.
    const QFileInfo info(path);
    // Both tests are needed: access() lets root through without the write bit, while the bit alone
    // says nothing of, say, a read-only mount.
    if (!(info.permissions() & QFileDevice::WriteOwner) || ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return QString::fromLatin1(kReadOnly);
    QFile f(path);
    // ReadWrite keeps the audio; WriteOnly alone would truncate the file.
    if (!f.open(QIODevice::ReadWrite))
        return QString::fromLatin1(kReadOnly);
    const qint64 len = f.size();
    // Where the tag goes. An untagged file of 1000 bytes gets 128 bytes appended at 1000; a tagged
    // one of 1128 has 127 bytes overwritten from 1000, which keeps its old genre byte.
    qint64 base = len;
    if (len >= 128 && f.seek(len - 128) && f.read(3) == "TAG")
        base = len - 128;
    QByteArray tag = "TAG";
    tag += field(s.title, 30);
    tag += field(s.artist, 30);
    tag += field(s.album, 30);
    tag += field(s.year, 4);
    tag += field(s.comment, 30);
    if (base == len)
        tag += char(0xFF); // a new tag: no genre
    // QFile buffers writes, so a full disk may show up only at the flush.
    const bool ok = f.seek(base) && f.write(tag) == tag.size() && f.flush();
    if (!ok) {
        // Taken before resize, which can replace the error text.
        const QString why = f.errorString();
        if (base == len)
            f.resize(len); // no half-appended tag stays behind
        return QStringLiteral("The tag could not be written: %1").arg(why);
    }
    return {};
}

QString TagTitle() { return rtrimSpaces(st().title); }
QString TagArtist() { return rtrimSpaces(st().artist); }
QString TagAlbum() { return rtrimSpaces(st().album); }
QString TagYear() { return rtrimSpaces(st().year); }
QString TagComment() { return rtrimSpaces(st().comment); }
// The setters take any length; the cut to the field's width happens in PutTag.
void setTagTitle(const QString& v) { st().title = v; }
void setTagArtist(const QString& v) { st().artist = v; }
void setTagAlbum(const QString& v) { st().album = v; }
void setTagYear(const QString& v) { st().year = v; }
void setTagComment(const QString& v) { st().comment = v; }

QString boxText(const QString& field)
{
    // For tags padded with NULs, which the getters keep because they trim only spaces.
    const int nul = field.indexOf(QChar(0));
    return nul < 0 ? field : field.left(nul);
}

} // namespace orv::player::xx
