// libFuzzer target for the INI reader and writer: any file parses and
// serializes back to its own bytes; a value written into it (names and
// value taken from the input) either is refused with a reason, leaving the
// file as it was, or reads back exactly, and every other key keeps its text.

#include "ini/ini.h"

#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using fuzzsupport::require;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // In memory: every accepted write syncs its file to disk.
    static QTemporaryDir dir(QStringLiteral("/dev/shm/fuzz-ini-XXXXXX"));
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first line holds section, key and value, split at '|'.
    const qsizetype nl = input.indexOf('\n');
    const QByteArray head = nl < 0 ? input : input.left(nl);
    const QByteArray file = nl < 0 ? QByteArray() : input.mid(nl + 1);
    const QList<QByteArray> parts = head.split('|');
    const QString section = QString::fromUtf8(parts.value(0));
    const QString key = QString::fromUtf8(parts.value(1));
    const QString value = QString::fromUtf8(parts.value(2));

    const orv::ini::IniDocument doc = orv::ini::IniDocument::parse(file);
    require(doc.serialize() == file, "a parsed file serializes to its own bytes");

    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile f(path);
        require(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(file) == file.size(), "write input");
    }
    QString error;
    const bool written = orv::ini::writeString(path, section, key, value, &error);
    const QByteArray after = readAll(path);
    if (!written) {
        require(!error.isEmpty(), "a refused write comes with a reason");
        require(after == file, "a refused write leaves the file");
        return 0;
    }
    const orv::ini::IniDocument back = orv::ini::IniDocument::parse(after);
    require(back.rawValue(section, key) == value, "a written value reads back exactly");
    // Every other key of the section reads as before.
    for (const QString& other : doc.keys(section)) {
        if (other.trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            continue;
        require(back.rawValue(section, other) == doc.rawValue(section, other), "other keys keep their text");
    }
    return 0;
}
