// The spelling check: the keyed collection, the word list's buckets and the
// cleaning and lookup of a document's words.

#include "classes/spelling.h"

#include "files/files.h"
#include "forms/ui_services.h"
#include "richtext/rich_text_box.h"
#include "settings/settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace textorvane;

namespace {

TEST(CollStrC, StatusOfEveryOperation)
{
    // Status() tells how the latest operation ended, so it is read right after each call; a
    // success sets it back to Ok.
    CollStrC c;
    EXPECT_FALSE(c.Add(QString(), QStringLiteral("x")));
    EXPECT_EQ(c.Status(), CollStrC::EmptyKey);
    EXPECT_TRUE(c.Add(QStringLiteral("Word"), QStringLiteral("one")));
    EXPECT_EQ(c.Status(), CollStrC::Ok);
    EXPECT_TRUE(c.Add(QStringLiteral("other"), QStringLiteral("two")));
    // Keys are compared without regard to case, so "WORD" meets "Word". The refused add leaves the
    // first value "one" in place.
    EXPECT_FALSE(c.Add(QStringLiteral("WORD"), QStringLiteral("again")));
    EXPECT_EQ(c.Status(), CollStrC::KeyExists);
    EXPECT_EQ(c.Item(QStringLiteral("word")), QStringLiteral("one"));
    EXPECT_EQ(c.Status(), CollStrC::Ok);
    EXPECT_EQ(c.Item(QStringLiteral("none")), QString());
    EXPECT_EQ(c.Status(), CollStrC::NoSuchKey);
    EXPECT_EQ(c.Item(QString()), QString());
    EXPECT_EQ(c.Status(), CollStrC::EmptyKey);
    // setItem() changes an existing entry and does not add a missing one, so the count stays at 2.
    c.setItem(QStringLiteral("none"), QStringLiteral("z"));
    EXPECT_EQ(c.Status(), CollStrC::NoSuchKey);
    EXPECT_EQ(c.Count(), 2);
    c.setItem(QStringLiteral("word"), QStringLiteral("changed"));
    EXPECT_EQ(c.Status(), CollStrC::Ok);
    EXPECT_EQ(c.Item(QStringLiteral("Word")), QStringLiteral("changed"));
    EXPECT_TRUE(c.Exist(QStringLiteral("OTHER")));
    EXPECT_EQ(c.Status(), CollStrC::Ok);
    EXPECT_FALSE(c.Exist(QStringLiteral("missing")));
    EXPECT_EQ(c.Status(), CollStrC::NoSuchKey);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_FALSE(c.Exist(QStringLiteral("word")));
}

// Points the program folder and the settings root into a temporary folder, and collects message
// boxes in ui. The scope is declared after ui, so it is destroyed first.
struct ListFixture {
    QTemporaryDir dir;
    orv::forms::ScriptedUiServices ui;
    orv::forms::ScopedUiServices scope{&ui};
    ListFixture()
    {
        orv::files::setProgramFolder(dir.path());
        orv::settings::setRoot(dir.filePath(QStringLiteral("config")));
    }
    ~ListFixture()
    {
        orv::files::setProgramFolder(QString());
        orv::settings::setRoot(QString());
    }
    // Replaces the whole word list. A failed assertion here leaves this helper alone, not the
    // calling test.
    void write(const QByteArray& bytes)
    {
        QFile f(dir.filePath(QStringLiteral("word.lst")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST(WordList, LinesGoToTheirBuckets)
{
    ListFixture fx;
    // The literal is split after \xC9 because the "c" that follows would be read as another hex
    // digit. The stored count of 6 takes in every non-empty line, even ":x" and the second hello.
    fx.write("Hello\r\nworld:the earth\r\n\r\n:x\r\nhello:again\r\n\xC9" "cole\r\n9lives\r\n");
    InitDictionary();
    EXPECT_EQ(orv::settings::GetSetting(QStringLiteral("textorvane"), QStringLiteral("Words"), QStringLiteral("Count")),
              QStringLiteral("6"));
    // Buckets are numbered from the letter's place counted from zero, which gives 7 for H and 22
    // for W.
    EXPECT_EQ(WordBuckets[7]->Count(), 1); // H: "hello" again is not added
    // A line without a colon has no meaning to store and gets this filler text.
    EXPECT_EQ(WordBuckets[7]->Item(QStringLiteral("HELLO")), QStringLiteral(" N\\A"));
    EXPECT_EQ(WordBuckets[22]->Item(QStringLiteral("world")), QStringLiteral("the earth"));
    // Outside A to Z: bucket 0.
    EXPECT_TRUE(WordBuckets[0]->Exist(QString::fromUtf8("École")));
    EXPECT_TRUE(WordBuckets[0]->Exist(QStringLiteral("9lives")));
    EXPECT_EQ(WordBuckets[0]->Count(), 2);
    int all = 0;
    for (auto& b : WordBuckets)
        all += b->Count();
    // Hello, world, École and 9lives remain; ":x" has an empty key and the repeated hello is a
    // duplicate.
    EXPECT_EQ(all, 4);
}

TEST(CheckSpelling, CleansLooksUpAndReports)
{
    ListFixture fx;
    fx.write("Hello\r\nworld\r\nexample\r\n9lives\r\n");
    orv::richtext::RichTextBox box;
    box.setText(QStringLiteral("Hello, world."));
    // An empty result is announced with a message. When words are missing, the list is returned
    // and no box appears, so the count below stays at 1.
    EXPECT_TRUE(CheckSpelling(&box).isEmpty());
    ASSERT_EQ(fx.ui.messages.size(), 1u);
    EXPECT_EQ(fx.ui.messages[0].text, QStringLiteral("Spelling check completed!"));
    EXPECT_EQ(fx.ui.messages[0].icon, orv::forms::MsgIcon::Information);

    box.setText(QStringLiteral("hello 12 3,5 1E3 \"world\"? http://www.example.com HTTP://x teh\r\nteh\tnine..."));
    EXPECT_EQ(CheckSpelling(&box), (QStringList{"HTTP://x", "teh", "teh", "nine"}));
    EXPECT_EQ(fx.ui.messages.size(), 1u);
    EXPECT_EQ(spellingWords(QStringLiteral("a.b. c.d www.x.org")), (QStringList{"a.b", "c.d", "x"}));

    // Without the list every word is missing.
    QFile::remove(fx.dir.filePath(QStringLiteral("word.lst")));
    box.setText(QStringLiteral("Hello world"));
    // The list is gone from the disk and known words are now missing, so each check has to read
    // the file anew.
    EXPECT_EQ(CheckSpelling(&box), (QStringList{"Hello", "world"}));
    EXPECT_TRUE(CheckSpelling(nullptr).isEmpty());
}

} // namespace
