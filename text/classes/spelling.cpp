/*
 * Loads a word list into 26 shared collections and reports the words of a document that they lack.
 * CheckSpelling rebuilds the collections, cuts the document into cleaned words and looks each one
 * up. Filling and looking up both choose the collection through bucketOf, so a change there
 * affects the two sides together. The collections ignore case and record the outcome of their last
 * operation in a status code.
 */
#include "spelling.h"

#include "files/files.h"
#include "forms/ui_services.h"
#include "richtext/codepage.h"
#include "richtext/rich_text_box.h"
#include "settings/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace textorvane {

// The pointers are null until InitDictionary or LoadWordList has run, so neither may be skipped
// before a lookup.
std::array<std::unique_ptr<CollStrC>, 26> WordBuckets;

namespace {

QString fold(const QString& key) { return key.toCaseFolded(); }

} // namespace

// The first entry for a key wins: after "word", adding "Word" is refused with KeyExists and the
// stored item stays as it was.
bool CollStrC::Add(const QString& key, const QString& item)
{
    if (key.isEmpty()) {
        status_ = EmptyKey;
        return false;
    }
    if (index_.contains(fold(key))) {
        status_ = KeyExists;
        return false;
    }
    // The size is read before the push, so it is the position the new entry is about to take.
    index_.insert(fold(key), entries_.size());
    entries_.push_back({key, item});
    status_ = Ok;
    return true;
}

// An empty result may be a stored empty item or a failed lookup; only Status() tells them apart.
QString CollStrC::Item(const QString& key)
{
    if (key.isEmpty()) {
        status_ = EmptyKey;
        return {};
    }
    const auto it = index_.constFind(fold(key));
    if (it == index_.constEnd()) {
        status_ = NoSuchKey;
        return {};
    }
    status_ = Ok;
    return entries_[*it].item;
}

void CollStrC::setItem(const QString& key, const QString& item)
{
    if (key.isEmpty()) {
        status_ = EmptyKey;
        return;
    }
    const auto it = index_.constFind(fold(key));
    if (it == index_.constEnd()) {
        status_ = NoSuchKey;
        return;
    }
    // Removed, then added again at the end under the same key.
    Entry e = entries_[*it];
    e.item = item;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*it));
    entries_.push_back(e);
    // Erasing moved the later entries down by one, so their indexed positions are stale until this
    // runs. Setting the first of a, b, c leaves the order b, c, a.
    reindex();
    status_ = Ok;
}

// An empty key reports NoSuchKey here, where Add, Item and setItem report EmptyKey.
bool CollStrC::Exist(const QString& key)
{
    const bool found = !key.isEmpty() && index_.contains(fold(key));
    status_ = found ? Ok : NoSuchKey;
    return found;
}

// Counting resets the status to Ok, so read Status() first if an earlier result still matters.
int CollStrC::Count()
{
    status_ = Ok;
    return static_cast<int>(entries_.size());
}

void CollStrC::Clear()
{
    entries_.clear();
    index_.clear();
    status_ = Ok;
}

void CollStrC::reindex()
{
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i)
        index_.insert(fold(entries_[i].key), i);
}

int bucketOf(const QString& word)
{
    if (word.isEmpty())
        return 0;
    const QChar c = word.at(0).toUpper();
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? c.unicode() - 'A' : 0;
}

void InitDictionary()
{
    // New collections drop the old words; otherwise a second load would be refused as duplicates
    // and words deleted from the file would live on.
    for (auto& bucket : WordBuckets)
        bucket = std::make_unique<CollStrC>();
    LoadWordList();
}

void LoadWordList()
{
    for (auto& bucket : WordBuckets)
        if (!bucket)
            bucket = std::make_unique<CollStrC>();
    const QString path = orv::files::programFolder() + QStringLiteral("/word.lst");
    QFile f(path);
    // A missing or unreadable list leaves the buckets empty.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return;
    const QString text = orv::richtext::decodeCodePage(f.readAll(), 1252);
    int count = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Only the first colon separates: "a:b:c" gives the word "a" with the meaning "b:c".
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QString word = colon >= 0 ? line.left(colon) : line;
        const QString meaning = colon >= 0 ? line.mid(colon + 1) : QStringLiteral(" N\\A");
        WordBuckets[bucketOf(word)]->Add(word, meaning);
        // Counts each line that is not blank, including those Add refuses as duplicates.
        ++count;
    }
    // Not reached when the list can't be opened, so the setting then keeps its earlier value.
    orv::settings::SaveSetting(QStringLiteral("textorvane"), QStringLiteral("Words"), QStringLiteral("Count"),
                               QString::number(count));
}

QStringList spellingWords(const QString& text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    static const QRegularExpression endDots(QStringLiteral("\\.+$"));
    QStringList out;
    for (QString w : text.split(space, Qt::SkipEmptyParts)) {
        w.remove(QStringLiteral("http://"));
        w.remove(QLatin1Char(','));
        w.remove(QLatin1Char('?'));
        w.remove(QLatin1Char('"'));
        bool number = false;
        QLocale().toDouble(w, &number);
        // The second try reads the number in C notation, which catches "1.5" where the locale
        // writes decimals differently. Commas are already gone, so "1,000" is tested as "1000" and
        // dropped.
        if (!number)
            w.toDouble(&number);
        if (number)
            continue;
        w = w.trimmed();
        for (const char* part : {"www.", ".com", ".net", ".org"})
            w.remove(QLatin1String(part));
        // Runs after the parts are cut out, so dots they leave at the end go too; a word of dots
        // alone becomes empty and is skipped.
        w.remove(endDots);
        if (!w.isEmpty())
            out << w;
    }
    return out;
}

// Without a readable list the collections are empty and every word comes back as lacking; a
// document without words brings the message.
QStringList CheckSpelling(orv::richtext::RichTextBox* box)
{
    if (!box)
        return {};
    InitDictionary();
    QStringList wrong;
    for (const QString& word : spellingWords(box->Text()))
        if (!WordBuckets[bucketOf(word)]->Exist(word))
            wrong << word;
    if (wrong.isEmpty())
        orv::forms::msgBox(QStringLiteral("Spelling check completed!"), orv::forms::MsgButtons::OK,
                           orv::forms::MsgIcon::Information, QStringLiteral("Text Orvane 1.3"));
    return wrong;
}

} // namespace textorvane
