/*
 * Keeps the playlist's two tree widgets in step and moves their content to and from playlist
 * files. ReadList decodes a file into lines, turns them into entries and inserts each into both
 * lists at once; WriteList goes the other way, through the 1-based accessors. Lengths are held as
 * text in seconds and formatted by FormatTime for display. Code that changes the order or number
 * of entries must go through PlaylistLists, since a row is matched to its path by index alone.
 */
#include "playlist.h"

#include "basic/basic.h"
#include "files/files.h"
#include "richtext/codepage.h"
#include "xx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTreeWidget>

namespace orv::player {

// Splits off minutes, then hours, and shows hours only when there are any: 3725 becomes 62 min 5
// s, then 1 h 2 min, giving "01:02:05". A negative count skips both steps and stays whole in the
// seconds.
QString FormatTime(long seconds)
{
    long m = 0, h = 0;
    if (seconds >= 60) {
        m = seconds / 60;
        seconds -= 60 * m;
    }
    if (m >= 60) {
        h = m / 60;
        m -= 60 * h;
    }
    auto two = [](long v) {
        if (v < 0)
            return QStringLiteral("-") + QString::number(-v).rightJustified(2, QLatin1Char('0'));
        return QString::number(v).rightJustified(2, QLatin1Char('0'));
    };
    QString out;
    if (h > 0)
        out = two(h) + QLatin1Char(':');
    return out + two(m) + QLatin1Char(':') + two(seconds);
}

// With several files the folder comes first and a NUL precedes each name, so the NULs count the
// names: folder, a, b has two. A single path has none and counts as one.
int CountFilesInList(const QString& FileList)
{
    const int n = int(FileList.count(QChar(0)));
    return n == 0 ? 1 : n;
}

QString GetFileFromList(const QString& FileList, long FileNumber)
{
    if (!FileList.contains(QChar(0)))
        return FileList;
    // Part 0 is the folder, which makes FileNumber 1-based for the names. A number past the end
    // yields an empty part, so the folder alone comes back.
    const QStringList parts = (FileList + QChar(0)).split(QChar(0));
    QString folder = parts.value(0);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + parts.value(int(FileNumber));
}

// ---- the two lists

int PlaylistLists::count() const { return paths_->topLevelItemCount(); }

// topLevelItem returns null for an index out of range, so a bad i gives an empty string here and
// in the other getters.
QString PlaylistLists::path(int i) const
{
    auto* it = paths_->topLevelItem(i - 1);
    return it ? it->text(0) : QString();
}

QString PlaylistLists::seconds(int i) const
{
    auto* it = paths_->topLevelItem(i - 1);
    return it ? it->text(1) : QString();
}

QString PlaylistLists::title(int i) const
{
    auto* it = shown_->topLevelItem(i - 1);
    return it ? it->text(0) : QString();
}

QString PlaylistLists::shownLength(int i) const
{
    auto* it = shown_->topLevelItem(i - 1);
    return it ? it->text(1) : QString();
}

void PlaylistLists::setTitle(int i, const QString& t)
{
    if (auto* it = shown_->topLevelItem(i - 1))
        it->setText(0, t);
}

void PlaylistLists::setLengths(int i, const QString& shown, const QString& seconds)
{
    if (auto* it = shown_->topLevelItem(i - 1))
        it->setText(1, shown);
    if (auto* it = paths_->topLevelItem(i - 1))
        it->setText(1, seconds);
}

void PlaylistLists::insert(int i, const QString& path, const QString& seconds, const QString& title,
                           const QString& shown)
{
    // Clamped once, before either insertion, so both lists use the same place: 0 goes to the
    // front, anything past the end is appended.
    i = std::clamp(i, 1, count() + 1);
    paths_->insertTopLevelItem(i - 1, new QTreeWidgetItem(QStringList{path, seconds}));
    shown_->insertTopLevelItem(i - 1, new QTreeWidgetItem(QStringList{title, shown}));
}

void PlaylistLists::remove(int i)
{
    // takeTopLevelItem hands the item over to the caller, hence the delete; out of range it gives
    // null, which delete accepts.
    delete paths_->takeTopLevelItem(i - 1);
    delete shown_->takeTopLevelItem(i - 1);
}

void PlaylistLists::swap(int i, int j)
{
    if (i == j)
        return;
    // Exchanges the texts of both columns in both lists and leaves the items where they are, so
    // the selection stays with the position, not with the entry.
    for (QTreeWidget* w : {shown_, paths_}) {
        QTreeWidgetItem* a = w->topLevelItem(i - 1);
        QTreeWidgetItem* b = w->topLevelItem(j - 1);
        if (!a || !b)
            return;
        for (int c = 0; c < 2; ++c) {
            const QString t = a->text(c);
            a->setText(c, b->text(c));
            b->setText(c, t);
        }
    }
}

void PlaylistLists::clear()
{
    paths_->clear();
    shown_->clear();
}

int PlaylistLists::selected() const
{
    QTreeWidgetItem* it = shown_->currentItem();
    // A tree can have a current item that is not selected; that counts as no selection. select
    // sets both states so that this finds the entry.
    if (!it || !it->isSelected())
        return 0;
    return shown_->indexOfTopLevelItem(it) + 1;
}

void PlaylistLists::select(int i)
{
    if (auto* it = shown_->topLevelItem(i - 1)) {
        shown_->setCurrentItem(it);
        it->setSelected(true);
    }
}

// ---- files

namespace {

QString decodeText(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error instead of a state kept
    // for a next call. Any error discards the whole UTF-8 result and the bytes are decoded again
    // as cp1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    text.clear();
    for (char c : bytes)
        text += richtext::cp1252Char(static_cast<unsigned char>(c));
    return text;
}

// Lines without their CR LF / LF; a last line without an end counts.
QStringList readLines(const QString& path, bool* ok)
{
    QFile f(path);
    *ok = false;
    // ok stays false for a file that is missing, cannot be opened or is larger than 64 MiB, which
    // tells these cases from an empty file.
    if (!xx::FileExists(path) || !f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024 * 1024)
        return {};
    *ok = true;
    QStringList lines = decodeText(f.readAll()).split(QLatin1Char('\n'));
    // A final line end leaves one empty piece after the split; only that one is dropped, and blank
    // lines before it stay.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

QString numberText(double v)
{
    // Decimal text without a leading blank, as the lists keep it.
    return basic::Str(v).trimmed();
}

} // namespace

int ReadList(PlaylistLists& lists, const QString& pathname, int Noclearentries)
{
    if (Noclearentries != 1)
        lists.clear();
    const QString kind = pathname.right(3).toUpper();
    int k = 0;
    bool ok = false;
    if (kind == QLatin1String("QVL")) {
        const QStringList lines = readLines(pathname, &ok);
        if (!ok || lines.isEmpty())
            return 0;
        const long n = long(basic::roundHalfEven(basic::Val(lines[0])));
        for (long e = 0; e < n; ++e) {
            const int at = 1 + 3 * int(e);
            if (at + 1 >= lines.size())
                break; // fewer lines than the count: stop with what was read
            const QString path = lines[at], title = lines[at + 1];
            const QString secsLine = lines.value(at + 2);
            const double secs = secsLine.isEmpty() ? 0 : basic::Val(secsLine);
            ++k;
            lists.insert(k, path, numberText(secs), title, FormatTime(long(basic::roundHalfEven(secs))));
        }
    } else if (kind == QLatin1String("M3U")) {
        const QStringList lines = readLines(pathname, &ok);
        if (!ok)
            return 0;
        const QDir folder = QFileInfo(pathname).absoluteDir();
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("#EXTINF:")) || line == QLatin1String("#EXTM3U"))
                continue;
            QString path = line;
            // Qt regards a URL as a relative path, so without the "://" test it would be joined to
            // the folder. An empty line would likewise turn into the folder itself.
            if (!path.isEmpty() && QDir::isRelativePath(path) && !path.contains(QLatin1String("://")))
                path = QDir::cleanPath(folder.absoluteFilePath(path));
            ++k;
            lists.insert(k, path, QStringLiteral("0"), path, QStringLiteral("0"));
        }
    }
    return k;
}

bool WriteList(PlaylistLists& lists, const QString& ListFile, long ListType, QString* error)
{
    const int n = std::min(lists.count(), 32767);
    QByteArray out;
    switch (ListType) {
    case 1:
        // Returns before anything is written, so a QVL file already there is left alone. The M3U
        // case has no such test and writes its header line even for an empty list.
        if (n == 0)
            return true;
        out = (QStringLiteral(" %1 \r\n").arg(n)).toUtf8();
        for (int i = 1; i <= n; ++i)
            out += (lists.path(i) + QStringLiteral("\r\n") + lists.title(i) + QStringLiteral("\r\n") +
                    lists.seconds(i) + QStringLiteral("\r\n"))
                       .toUtf8();
        break;
    case 2:
        out = "#EXTM3U\r\n";
        for (int i = 1; i <= n; ++i)
            out += (lists.path(i) + QStringLiteral("\r\n")).toUtf8();
        break;
    case 3: {
        // PLS entries go out key by key through IniPut and never reach safeReplace below. The loop
        // stops at the first failure, and keys put before it are not taken back.
        xx::IniFile() = ListFile;
        bool ok = xx::IniPut(QStringLiteral("Playlist"), QStringLiteral("NumberOfEntries"), QString::number(n));
        for (int i = 1; i <= n && ok; ++i)
            ok = xx::IniPut(QStringLiteral("Playlist"), QStringLiteral("FILE%1").arg(i), lists.path(i));
        if (!ok && error)
            *error = QStringLiteral("The playlist could not be written.");
        return ok;
    }
    default:
        return true;
    }
    const files::WriteResult r = files::safeReplace(ListFile, out);
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

void RandList(PlaylistLists& lists, std::mt19937& random)
{
    // The distribution needs a lower bound no greater than the upper one, so an empty list must
    // leave before it is built.
    const int n = lists.count();
    if (n < 2)
        return;
    std::uniform_int_distribution<int> pick(1, n);
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 1; i <= n; ++i)
            lists.swap(i, pick(random));
}

QString GetListLenText(const PlaylistLists& lists)
{
    if (lists.count() == 0)
        return {};
    double total = 0;
    // Only the sum is rounded: two entries of 1.4 s make 2.8 and show as 00:03, although each
    // alone shows 00:01.
    for (int i = 1; i <= lists.count(); ++i)
        total += basic::Val(lists.seconds(i));
    return QStringLiteral("Playlist time: ") + FormatTime(long(basic::roundHalfEven(total)));
}

} // namespace orv::player
