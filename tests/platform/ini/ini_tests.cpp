/*
 * Exercises INI lookup and editing against real files in a temporary folder, comparing whole files
 * byte for byte where an edit must leave the rest alone. A typical test puts known bytes on disk
 * with writeAll, looks up or changes a key through readString or writeString, then inspects the
 * result with readAll. Tests of parsing alone hand bytes straight to IniDocument::parse and need
 * no disk. Within a test the file carries the state from one call to the next, so the steps must
 * stay in order. Tests that use the disk make their own Folder and so share no files.
 */
#include "ini/ini.h"

#include "basic/basic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../files/file_helpers.h"

using namespace orv::ini;
using orv::basic::Str;

namespace {

using orv::testing::readAll;
using orv::testing::writeAll;

// A colour collection file as the classic writer leaves it: keys " 0" to
// " 77" with values in Str form, CR LF line ends; `line` makes one line.
QByteArray colourFile(const std::function<QByteArray(int)>& line)
{
    QByteArray bytes = "[Colors]\r\n";
    for (int i = 0; i <= 77; ++i)
        bytes += line(i);
    return bytes;
}

// Str puts a blank before a number that is not negative, so colourLine(5, 260) gives " 5= 260"
// plus CR LF, with a blank on both sides of the equals sign.
QByteArray colourLine(int i, int value)
{
    return Str(i).toLatin1() + '=' + Str(value).toLatin1() + "\r\n";
}

// A std::string lets gtest print a mismatch as readable text, and it keeps NUL bytes because the
// length is carried over.
std::string show(const QByteArray& b) { return b.toStdString(); }

// The temporary directory is deleted with its contents when the Folder is destroyed, so paths from
// file() are of use only while it lives. file() only builds a path and creates nothing.
struct Folder {
    QTemporaryDir dir;
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST(IniRead, ColourFileKeysWithLeadingBlanks)
{
    Folder f;
    const QString p = f.file("colors.ovc");
    // Slot i holds 255 + i, so slot 0 is 255, slot 5 is 260 and slot 77 is 332.
    writeAll(p, colourFile([](int i) { return colourLine(i, 255 + i); }));
    // The key as written, the key without its blank, and any case all match;
    // the value's blanks are trimmed as the classic reader trims them.
    EXPECT_EQ(readString(p, QStringLiteral("Colors"), QStringLiteral(" 0")), QStringLiteral("255"));
    EXPECT_EQ(readString(p, QStringLiteral("Colors"), QStringLiteral("0")), QStringLiteral("255"));
    EXPECT_EQ(readString(p, QStringLiteral("COLORS"), QStringLiteral(" 77")), QStringLiteral("332"));
    // Slot 78 is one past the last key, so the caller's default comes back.
    EXPECT_EQ(readString(p, QStringLiteral("colors"), QStringLiteral(" 78"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_EQ(orv::basic::Val(readString(p, QStringLiteral("Colors"), QStringLiteral(" 5"))), 260.0);
    // rawValue keeps the blank after the equals sign that readString drops; the two must stay
    // different.
    EXPECT_EQ(IniDocument::parse(readAll(p)).rawValue(QStringLiteral("Colors"), QStringLiteral(" 5")),
              QStringLiteral(" 260"));
    // Slots 0 to 77 make 78 keys. They are listed in file order with their blanks trimmed, hence
    // "0" and not " 0" at the front.
    EXPECT_EQ(readKeys(p, QStringLiteral("Colors")).size(), 78);
    EXPECT_EQ(readKeys(p, QStringLiteral("Colors")).front(), QStringLiteral("0"));
}

TEST(IniWrite, RewritingOneKeyKeepsEveryOtherByte)
{
    Folder f;
    const QString p = f.file("colors.ovc");
    // Nearly every slot gets its own value, so an edit that hit the wrong line would show in the
    // comparison below.
    const QByteArray before = colourFile([](int i) { return colourLine(i, 1000 * i); });
    writeAll(p, before);
    // The value is stored exactly as passed, with its leading blank, giving " 5= 16777215".
    ASSERT_TRUE(writeString(p, QStringLiteral("Colors"), QStringLiteral(" 5"), QStringLiteral(" 16777215")));
    const QByteArray expected = colourFile([](int i) { return colourLine(i, i == 5 ? 16777215 : 1000 * i); });
    EXPECT_EQ(show(readAll(p)), show(expected));
    // Found through another spelling, the line keeps the file's own key.
    ASSERT_TRUE(writeString(p, QStringLiteral("colors"), QStringLiteral("5"), QStringLiteral(" 7")));
    // Checking the line for slot 6 as well shows that the shorter value did not eat into its
    // neighbour.
    EXPECT_TRUE(readAll(p).contains("\r\n 5= 7\r\n 6= 6000\r\n"));
    // Writing the same value again leaves the file alone.
    const QByteArray now = readAll(p);
    ASSERT_TRUE(writeString(p, QStringLiteral("Colors"), QStringLiteral(" 5"), QStringLiteral(" 7")));
    EXPECT_EQ(readAll(p), now);
}

TEST(IniWrite, ColourCollectionRoundTrip)
{
    // Save deletes the old file and writes slots 0..77 (empty slots delete
    // their key); Open reads them back by the same keys.
    Folder f;
    const QString p = f.file("new.ovc");
    for (int i = 0; i <= 77; ++i) {
        // An unset optional asks writeString to delete the key, which differs from an empty
        // string: that would be stored as a key with nothing after the equals sign.
        std::optional<QString> value;
        if (i < 10)
            value = Str(i * 65793);
        // The first call, for slot 0, has to create both the file and the section header. From
        // slot 10 on, each call deletes a key that was never there and must still report success.
        ASSERT_TRUE(writeString(p, QStringLiteral("Colors"), Str(i), value));
    }
    // Only ten lines are expected, the last being slot 9 with 592137; the 68 deletions leave no
    // trace.
    QByteArray expected = "[Colors]\r\n";
    for (int i = 0; i < 10; ++i)
        expected += colourLine(i, i * 65793);
    EXPECT_EQ(show(readAll(p)), show(expected));
    for (int i = 0; i <= 77; ++i) {
        const QString v = readString(p, QStringLiteral("Colors"), Str(i));
        // NumText is compared rather than Str because readString has trimmed the leading blank.
        // For slots 10 to 77 the missing key gives the empty default.
        EXPECT_EQ(v, i < 10 ? orv::basic::NumText(i * 65793) : QString()) << i;
    }
}

TEST(IniWrite, LfFilesKeepTheirLinesAndNewLinesGetCrLf)
{
    Folder f;
    const QString p = f.file("Settings.ini");
    writeAll(p, "[QVL2]\nVolume=75\nEQ1=149\n\n[Other]\nx=1\n");
    // Both names match without regard to case, and only the value changes: the line keeps the
    // spelling EQ1 and its bare LF.
    ASSERT_TRUE(writeString(p, QStringLiteral("qvl2"), QStringLiteral("eq1"), QStringLiteral("20")));
    ASSERT_TRUE(writeString(p, QStringLiteral("QVL2"), QStringLiteral("IsEQOn"), QStringLiteral("1")));
    // There is no such section yet, so its header and key are added at the end of the file, both
    // with CR LF although the lines above use LF.
    ASSERT_TRUE(writeString(p, QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("v")));
    // The new key follows the section's last key, above its blank separator.
    EXPECT_EQ(show(readAll(p)), show("[QVL2]\nVolume=75\nEQ1=20\nIsEQOn=1\r\n\n[Other]\nx=1\n[New]\r\nk=v\r\n"));
    EXPECT_EQ(readString(p, QStringLiteral("QVL2"), QStringLiteral("iseqon")), QStringLiteral("1"));
}

TEST(IniWrite, DeletingKeysAndSections)
{
    Folder f;
    const QString p = f.file("a.ini");
    const QByteArray original = "; top\r\n[A]\r\nk1=1\r\nk2=2\r\n[B]\r\nk1=b\r\n";
    writeAll(p, original);
    // k1 stands in both sections, so this also shows that a deletion stays inside the section that
    // was named.
    ASSERT_TRUE(writeString(p, QStringLiteral("a"), QStringLiteral("K1"), std::nullopt));
    EXPECT_EQ(show(readAll(p)), show("; top\r\n[A]\r\nk2=2\r\n[B]\r\nk1=b\r\n"));
    // With no key given, the whole section goes, header included, up to the next header. The
    // comment above it belongs to no section and stays.
    ASSERT_TRUE(writeString(p, QStringLiteral("A"), std::nullopt, std::nullopt));
    EXPECT_EQ(show(readAll(p)), show("; top\r\n[B]\r\nk1=b\r\n"));
    // Deleting what is not there succeeds and writes nothing.
    const QByteArray now = readAll(p);
    EXPECT_TRUE(writeString(p, QStringLiteral("A"), QStringLiteral("k1"), std::nullopt));
    EXPECT_TRUE(writeString(p, QStringLiteral("Z"), std::nullopt, std::nullopt));
    EXPECT_EQ(readAll(p), now);
    const QString missing = f.file("missing.ini");
    // Deleting from a file that does not exist must not create it as a side effect.
    EXPECT_TRUE(writeString(missing, QStringLiteral("A"), QStringLiteral("k"), std::nullopt));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(IniRead, MissingFileSectionOrKeyGivesTheDefault)
{
    Folder f;
    const QString missing = f.file("none.ini");
    EXPECT_EQ(readString(missing, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    // Without a default argument a failed lookup gives an empty string.
    EXPECT_EQ(readString(missing, QStringLiteral("S"), QStringLiteral("k")), QString());
    // An empty path and, next, a folder's path are treated like a missing file rather than as
    // errors.
    EXPECT_EQ(readString(QString(), QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(readString(f.dir.path(), QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    // A device is not a file: read as missing, never read for ever.
    EXPECT_EQ(readString(QStringLiteral("/dev/zero"), QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_TRUE(readSections(missing).isEmpty());

    // QString() here is a value that is present but empty, unlike std::nullopt, so the key is
    // written and the missing file is created.
    ASSERT_TRUE(writeString(missing, QStringLiteral("S"), QStringLiteral("k"), QString()));
    EXPECT_EQ(show(readAll(missing)), show("[S]\r\nk=\r\n"));
    // An empty value is a value: the default does not apply.
    EXPECT_EQ(readString(missing, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QString());
}

TEST(IniRead, ValueTrimmingQuotesAndDuplicates)
{
    // The blanks inside the brackets and around key names are dropped. A matching pair of quotes
    // is removed but the blank inside it survives, so q gives "quoted " with its last blank; odd
    // has no closing quote and keeps the one it has. Of the two k lines the first wins.
    const IniDocument doc = IniDocument::parse("[ S ]\n  key  =  some value \t\nq=\"quoted \"\nh='x'\nodd=\"x\n"
                                               "k=first\nk=second\n[s]\nother=1\n");
    struct { const char* key; const char* value; } cases[] = {
        {"key", "some value"}, {"q", "quoted "}, {"h", "x"}, {"odd", "\"x"}, {"k", "first"},
    };
    for (auto c : cases)
        EXPECT_EQ(doc.value(QStringLiteral("S"), QString::fromLatin1(c.key)), QString::fromLatin1(c.value)) << c.key;
    // Only the first of two sections of one name counts.
    EXPECT_EQ(doc.value(QStringLiteral("s"), QStringLiteral("other")), std::nullopt);
    // The second header, [s], differs only in case and is not listed again; the name is reported
    // as the first header spells it, without its blanks.
    EXPECT_EQ(doc.sections(), QStringList{QStringLiteral("S")});
}

TEST(IniRead, CommentsAndStrayLinesAreNotKeys)
{
    // The first k stands before any header and so belongs to no section. "[broken" lacks its
    // closing bracket and does not start a new section, which leaves the k after it in S.
    const IniDocument doc = IniDocument::parse("k=outside\n[S]\n;k=comment\nno equals sign\n[broken\nk=inside\n");
    EXPECT_EQ(doc.value(QStringLiteral("S"), QStringLiteral(";k")), std::nullopt);
    EXPECT_EQ(doc.value(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("inside"));
    EXPECT_EQ(doc.keys(QStringLiteral("S")), QStringList{QStringLiteral("k")});
}

TEST(IniRead, GarbledAndBinaryFilesNeverCrash)
{
    Folder f;
    const QString p = f.file("junk.ini");
    QRandomGenerator generator(20240613); // fixed, so a failure can be replayed
    auto* rng = &generator;
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 1999, so an empty file is a possible input too.
        QByteArray junk(static_cast<int>(rng->bounded(2000)), '\0');
        for (char& c : junk) {
            // Mostly structure characters, so headers and keys do occur.
            static const char alphabet[] = "[]=;\r\n \tab\0\xFF\xC3\xEF\xBB\xBF";
            // One byte in three is drawn from all 256 values, the rest from the alphabet. Its size
            // less one leaves out the closing terminator, while the NUL inside the alphabet can
            // still be picked.
            c = rng->bounded(3) == 0 ? static_cast<char>(rng->bounded(256))
                                     : alphabet[rng->bounded(static_cast<quint32>(sizeof alphabet - 1))];
        }
        const IniDocument doc = IniDocument::parse(junk);
        ASSERT_EQ(doc.serialize(), junk); // parsing alone changes no byte
        // Every section and key that the parser reports is looked up again; the values are
        // dropped, since only getting through without a crash matters.
        for (const QString& s : doc.sections())
            for (const QString& k : doc.keys(s))
                (void)doc.value(s, k);
        writeAll(p, junk);
        (void)readString(p, QStringLiteral("a"), QStringLiteral("b"));
        // The names and value are plain ASCII, so the write must succeed whichever encoding the
        // junk is taken for.
        ASSERT_TRUE(writeString(p, QStringLiteral("Colors"), QStringLiteral(" 1"), QStringLiteral(" 2")));
        EXPECT_EQ(readString(p, QStringLiteral("Colors"), QStringLiteral("1")), QStringLiteral("2"));
        const QByteArray after = readAll(p);
        // Either the junk up to its last line break still opens the file, or a [Colors] header is
        // present. Junk without a line break gives lastIndexOf -1, hence an empty prefix, which
        // always matches.
        ASSERT_TRUE(after.startsWith(junk.left(junk.lastIndexOf('\n') + 1)) || after.contains("[Colors]"));
    }
}

TEST(IniWrite, JunkBeforeTheSectionStaysByteForByte)
{
    Folder f;
    const QString p = f.file("bin.ini");
    static const char raw[] = "\x00\x01\xFF\xFE garbage \r\r\n\x89PNG\x1A\n[Colors]\r\n 1= 5\r\n";
    // The length comes from sizeof because the data starts with a NUL, where a string length would
    // stop at once; the one taken off is the literal's terminator.
    const QByteArray junk(raw, sizeof raw - 1);
    writeAll(p, junk);
    ASSERT_TRUE(writeString(p, QStringLiteral("Colors"), QStringLiteral(" 2"), QStringLiteral(" 6")));
    // The new line lands after the section's last key, with the blanks of key and value as passed.
    EXPECT_EQ(readAll(p), junk + " 2= 6\r\n");
    EXPECT_EQ(readString(p, QStringLiteral("Colors"), QStringLiteral(" 1")), QStringLiteral("5"));
}

TEST(IniWrite, NoTrailingLineBreakAndEmptyFiles)
{
    Folder f;
    const QString p = f.file("a.ini");
    writeAll(p, "[S]\r\na=1");
    ASSERT_TRUE(writeString(p, QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("2")));
    // The old last line had no line end, so it must get one first; otherwise the new key would run
    // on as "a=1b=2".
    EXPECT_EQ(show(readAll(p)), show("[S]\r\na=1\r\nb=2\r\n"));
    // An empty file must start directly with the header, with no blank line before it.
    writeAll(p, "");
    ASSERT_TRUE(writeString(p, QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("2")));
    EXPECT_EQ(show(readAll(p)), show("[S]\r\nb=2\r\n"));
}

TEST(IniWrite, OneByteCharactersStayOneByte)
{
    Folder f;
    const QString p = f.file("ansi.ini");
    // A lone E9 byte followed by CR is not valid UTF-8, so the file is read as Latin-1, where E9
    // is "é". The "ü" added below must then be the single byte FC.
    writeAll(p, "[S]\r\nname=caf\xE9\r\n");
    EXPECT_EQ(readString(p, QStringLiteral("S"), QStringLiteral("name")), QString::fromUtf8("caf\xC3\xA9"));
    ASSERT_TRUE(writeString(p, QStringLiteral("S"), QStringLiteral("other"), QString::fromUtf8("\xC3\xBC")));
    EXPECT_EQ(show(readAll(p)), show("[S]\r\nname=caf\xE9\r\nother=\xFC\r\n"));
    // A UTF-8 file gets UTF-8.
    writeAll(p, "[S]\r\nname=caf\xC3\xA9\r\n");
    // Here C3 A9 is valid UTF-8, so the same "ü" goes out as the two bytes C3 BC.
    ASSERT_TRUE(writeString(p, QStringLiteral("S"), QStringLiteral("other"), QString::fromUtf8("\xC3\xBC")));
    EXPECT_EQ(show(readAll(p)), show("[S]\r\nname=caf\xC3\xA9\r\nother=\xC3\xBC\r\n"));
}

TEST(IniWrite, NamesAndValuesThatWouldBreakTheFileAreRefused)
{
    Folder f;
    const QString p = f.file("safe.ini");
    writeAll(p, "[S]\r\nk=v\r\n");
    // Each row holds something that would read back differently: a line break would start a new
    // line, "=" in a key would move the split, "]" would end the header early, a key starting with
    // "[" or ";" would look like a header or comment, and a blank name could not be found again.
    struct { const char* section; const char* key; const char* value; } cases[] = {
        {"S", "k", "x\r\n[Evil]\r\nk=v"}, {"S", "a=b", "v"}, {"S", "k\nx", "v"}, {"a]b", "k", "v"},
        {"S\r\n", "k", "v"}, {"", "k", "v"}, {"S", "", "v"}, {"S", "  ", "v"}, {"S", "[T]", "v"}, {"S", ";c", "v"},
    };
    for (auto c : cases) {
        QString error;
        EXPECT_FALSE(writeString(p, QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                                 QString::fromLatin1(c.value), &error))
            << c.section << "/" << c.key;
        EXPECT_FALSE(error.isEmpty());
    }
    // This string has length one and holds a NUL, so it is refused for its content and not for
    // being empty.
    EXPECT_FALSE(writeString(p, QStringLiteral("S"), QStringLiteral("k"), QString(QChar(0))));
    // After all eleven refusals the file must still hold its first bytes.
    EXPECT_EQ(show(readAll(p)), show("[S]\r\nk=v\r\n"));
}

TEST(IniWrite, FailuresLeaveTheOldFile)
{
    Folder f;
    // Target folder missing: nothing to keep, the write reports failure.
    QString error;
    EXPECT_FALSE(writeString(f.file("no/such/folder.ini"), QStringLiteral("S"), QStringLiteral("k"),
                             QStringLiteral("v"), &error));
    EXPECT_FALSE(error.isEmpty());
    // The target is a folder.
    EXPECT_FALSE(writeString(f.dir.path(), QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_TRUE(QFileInfo(f.dir.path()).isDir());
    // A file too large to read whole is never rewritten from a part.
    const QString big = f.file("big.ini");
    {
        QFile out(big);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // resize gives the file its length without writing the data, one byte over the limit. The
        // enclosing block closes the file before writeString opens it.
        ASSERT_TRUE(out.resize(kMaxFileSize + 1));
    }
    EXPECT_FALSE(writeString(big, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), &error));
    EXPECT_EQ(QFileInfo(big).size(), kMaxFileSize + 1);
    // Only big.ini may remain; Hidden is included so that a leftover temporary file with a dot
    // name would be counted.
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(IniWrite, EachFileKeepsItsEncoding)
{
    Folder f;
    // A Latin-1 file ("Ã©" are two Latin-1 letters, and also one UTF-8 "é").
    const QString latin = f.file("latin.ini");
    // The lone E9 in the last line decides the encoding for the whole file, which is why pair
    // reads as two letters although its bytes alone would also pass as UTF-8.
    writeAll(latin, "[S]\r\npair=\xC3\xA9\r\nonly=caf\xE9\r\n");
    EXPECT_EQ(readString(latin, "S", "pair"), QString::fromLatin1("\xC3\xA9"));
    // A character Latin-1 cannot hold is refused, the file stays as it was.
    QString error;
    EXPECT_FALSE(writeString(latin, "S", QStringLiteral("euro"), QString::fromUtf8("5 \xE2\x82\xAC"), &error));
    // The message has to name both the file and the encoding that could not hold the character.
    EXPECT_TRUE(error.contains(latin) && error.contains("Latin-1")) << error.toStdString();
    EXPECT_EQ(readAll(latin), QByteArray("[S]\r\npair=\xC3\xA9\r\nonly=caf\xE9\r\n"));
    // Latin-1 letters are written as single bytes.
    ASSERT_TRUE(writeString(latin, "S", QStringLiteral("more"), QString::fromLatin1("d\xE9j\xE0")));
    EXPECT_TRUE(readAll(latin).contains("more=d\xE9j\xE0\r\n"));
    EXPECT_EQ(readString(latin, "S", "more"), QString::fromLatin1("d\xE9j\xE0"));
    // Removing the last bytes that are no UTF-8 keeps every other line's text.
    ASSERT_TRUE(writeString(latin, "S", QStringLiteral("only"), std::nullopt));
    // This second deletion is the critical one: until now the bytes of "more" still marked the
    // file as Latin-1. What remains could pass as UTF-8, yet pair must still read as two letters
    // and not as "é".
    ASSERT_TRUE(writeString(latin, "S", QStringLiteral("more"), std::nullopt));
    EXPECT_EQ(readString(latin, "S", "pair"), QString::fromLatin1("\xC3\xA9"));

    // A new file, and a UTF-8 one, take any character.
    const QString fresh = f.file("new.ini");
    ASSERT_TRUE(writeString(fresh, "S", QStringLiteral("euro"), QString::fromUtf8("5 \xE2\x82\xAC")));
    EXPECT_EQ(readAll(fresh), QByteArray("[S]\r\neuro=5 \xE2\x82\xAC\r\n"));
    // The file now holds valid UTF-8, so "é" joins the euro sign in that encoding and both must
    // read back.
    ASSERT_TRUE(writeString(fresh, "S", QStringLiteral("e"), QString::fromLatin1("\xE9")));
    EXPECT_EQ(readString(fresh, "S", "e"), QString::fromLatin1("\xE9"));
    EXPECT_EQ(readString(fresh, "S", "euro"), QString::fromUtf8("5 \xE2\x82\xAC"));
}
