/*
 * Splits and rebuilds file paths as plain text, finds unused file names, formats sizes and wraps
 * the INI and temp-file calls. Path pieces are cut at the last '/', and a dot starts an extension
 * only behind it. UniqueFileName looks at the disk through IsExistingFile, while the splitting
 * functions work on the text alone. Failure shows as an empty string, nullopt or false, depending
 * on the function.
 */
#include "document/file_helpers.h"

#include "basic/basic.h"
#include "files/files.h"
#include "ini/ini.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <sys/stat.h>

namespace zuvov {

namespace {
int lastSeparator(const QString& path) { return path.lastIndexOf(QLatin1Char('/')); }

// Index of the file name's last dot, or -1.
int extensionDot(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name doesn't count: in "/a.b/c" the dot is at 2 and the separator at 4, so
    // the result is -1.
    return dot > lastSeparator(path) ? dot : -1;
}
} // namespace

bool IsExistingFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat st {};
    // lstat: a dangling link is still an entry the user can see.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString UniqueFileName(const QString& path)
{
    const int sep = lastSeparator(path);
    const QString folder = path.left(sep + 1);
    const QString name = path.mid(sep + 1);
    // A name without a dot, or whose only dot leads it (".bmp"), has no
    // extension: the numbers go at its end.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    QString candidate = folder + base + ext;
    // The plain name is tried first, then numbers from 1: with "/p/a.bmp" taken, "/p/a1.bmp" is
    // next. When all 32768 candidates exist the result is empty, so callers must test for that.
    for (int counter = 0; counter <= 32767; ++counter) {
        if (counter > 0)
            candidate = folder + base + QString::number(counter) + ext;
        if (!IsExistingFile(candidate))
            return candidate;
    }
    return QString();
}

void RemoveFile(const QString& path)
{
    orv::files::removeFile(path);
}

QString FileNameOf(const QString& path) { return path.mid(lastSeparator(path) + 1); }

QString FolderOf(const QString& path)
{
    const int sep = lastSeparator(path);
    return sep < 0 ? QString() : path.left(sep);
}

QString ExtensionOf(const QString& path, bool withDot)
{
    const int dot = extensionDot(path);
    if (dot < 0)
        return QString();
    const QString ext = path.mid(dot + 1);
    return withDot ? QLatin1Char('.') + ext : ext;
}

std::optional<QString> ChangeExtension(const QString& path, const QString& extension)
{
    const int dot = extensionDot(path);
    if (dot < 0)
        return std::nullopt;
    const QString head = path.left(dot);
    // An empty extension takes the dot away too: "a.bmp" becomes "a", not "a.".
    return extension.isEmpty() ? head : head + QLatin1Char('.') + extension;
}

QString AlphaNumOnly(const QString& text)
{
    QString out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            out += c;
    }
    return out;
}

void WriteINI(const QString& file, const QString& section, const QString& key, const QString& value)
{
    orv::ini::writeString(file, section, key, value);
}

QString ReadINI(const QString& file, const QString& section, const QString& key)
{
    return orv::ini::readString(file, section, key, QString()).left(254);
}

QString SizeText(std::int32_t n)
{
    if (n <= 1024)
        return orv::basic::Str(static_cast<long long>(n)) + QStringLiteral(" Bytes");
    double v = n / 1024.0;
    QString unit = QStringLiteral(" Kb");
    // The test is strict, so 1048576 bytes stay " 1024 Kb" and one byte more reads " 1.00 Mb".
    if (v > 1024) {
        v /= 1024;
        unit = QStringLiteral(" Mb");
    }
    // 'g' with 15 digits is the shortest general form up to that precision;
    // QString::number never uses the locale.
    QString t = QLatin1Char(' ') + QString::number(v, 'g', 15);
    // Keeps the dot and two digits, cut rather than rounded: 1300 bytes are 1.26953125 and read "
    // 1.26 Kb". Whole values have no dot and stay as they are.
    const int dot = t.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        t = t.left(dot + 3);
    return t + unit;
}

bool MakeTempName(const QString& folder, const QString& prefix, std::int32_t unique, QString& name)
{
    QString dir = folder.isEmpty() ? orv::files::tempFolder() : folder;
    if (dir.isEmpty())
        return false;
    // A nonzero number only forms a name and creates no file. Its low 16 bits count, so 0x1ABCD
    // with prefix "wxyz" gives "wxyABCD.tmp".
    if (unique != 0) {
        const QString made = QDir(dir).filePath(prefix.left(3) + QString::number(unique & 0xFFFF, 16).toUpper()
                                                + QStringLiteral(".tmp"));
        name = made;
        return true;
    }
    const QString made = orv::files::createTempFile(dir, prefix);
    if (made.isEmpty())
        return false;
    name = CutAtNull(made);
    return true;
}

QString CutAtNull(const QString& text)
{
    const int nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

} // namespace zuvov
