#pragma once
// The spelling check's pieces: CollStrC, a keyed collection of texts with a
// status code; modMain's 26 letter buckets filled from "word.lst" in the
// program folder; and CheckSpelling, the words of a document the list lacks.

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace orv::richtext {
class RichTextBox;
}

namespace textorvane {

class CollStrC {
public:
    enum : int { Ok = -1, EmptyKey = 1, KeyExists = 2, NoSuchKey = 3 };

    CollStrC() = default;
    ~CollStrC() { Clear(); }

    int Status() const { return status_; }
    bool Add(const QString& key, const QString& item);
    QString Item(const QString& key);
    void setItem(const QString& key, const QString& item);
    bool Exist(const QString& key);
    int Count();
    void Clear();

private:
    struct Entry {
        QString key, item;
    };
    // Items in the order added; keys compare without regard to case.
    std::vector<Entry> entries_;
    QHash<QString, size_t> index_; // folded key -> position in entries_
    int status_ = Ok;

    void reindex();
};

// modMain: the buckets for the first letters A to Z.
extern std::array<std::unique_ptr<CollStrC>, 26> WordBuckets;
// The bucket of a word: its first character in upper case from A to Z;
// anything else goes to bucket 0.
int bucketOf(const QString& word);
void InitDictionary();
// Fills the buckets from "word.lst" (cp1252, one "word" or "word:meaning" a
// line); a missing file leaves them empty. Keeps the count of lines read
// as the setting "Count" under "textorvane", section "Words".
void LoadWordList();

// The words of a document's text as the check sees them: split at white
// space, cleaned of "http://", ",", "?" and quotes, numbers dropped, dots
// left out only at the end and in "www.", ".com", ".net", ".org".
QStringList spellingWords(const QString& text);

// The document's words the list lacks, in text order, each time they
// occur; when there are none, the message "Spelling check completed!". The
// list is read again each time. Nothing without a box.
QStringList CheckSpelling(orv::richtext::RichTextBox* box);

} // namespace textorvane
