/*
 * Drives the registry store through key and value calls and through .reg text, and checks both the
 * returned codes and the bytes left in the file. Each test gets its own temporary folder with one
 * registry file, and the Store objects made on that path are tied together by that file, so a
 * second Store shows what was really written. Values go in as a name, a type number and raw bytes,
 * and queryValue or enumValue bring them back for comparison. A key must exist before a value can
 * be set in it, so tests create or import the key first.
 */
#include "registry/reg_file.h"
#include "registry/registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace orv::registry;

namespace {

// A file that cannot be opened reads as empty bytes, so the result alone does not tell a missing
// file from an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns from the function it stands in, so this helper has to be void, and a failed
// open ends the helper but not the calling test. The bytes reach the disk at the latest when f is
// closed at the end of the scope.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Builds REG_DWORD data in little-endian order whatever the host uses: byte i takes the bits from
// 8 * i up, so 10 becomes 0A 00 00 00, which the file shows as dword:0000000a.
QByteArray dword(std::uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

class RegistryStore : public ::testing::Test {
protected:
    QString file() const { return dir.filePath(QStringLiteral("registry.reg")); }
    Store store() const { return Store(file()); }
    QTemporaryDir dir;
};

const QString kKey = QStringLiteral("Software\\Orvane\\Test");

} // namespace

TEST_F(RegistryStore, EveryValueTypeRoundTripsThroughTheFile)
{
    Store s = store();
    ASSERT_EQ(s.createKey(HKEY_CURRENT_USER, kKey), ERROR_SUCCESS);
    // The quoted form stands for text with one closing NUL and no line break. NoNul lacks the NUL
    // and Lines holds a line feed, so both must fall back to hex(1) to come back unchanged. The
    // value with the empty name is the key's default and is written as @. Binary, Multi and the
    // like pass an explicit length because a QByteArray built from a plain literal stops at the
    // first NUL.
    const std::vector<Value> values = {
        {QStringLiteral("Text"), REG_SZ, textData(QString::fromUtf8("caf\xC3\xA9 \"q\" back\\slash"))},
        {QString(), REG_SZ, textData(QStringLiteral("default"))},
        {QStringLiteral("Empty"), REG_SZ, textData(QString())},
        {QStringLiteral("Lines"), REG_SZ, textData(QStringLiteral("a\nb"))},
        {QStringLiteral("NoNul"), REG_SZ, QByteArray("abc")},
        {QStringLiteral("Expand"), REG_EXPAND_SZ, textData(QStringLiteral("%HOME%/x"))},
        {QStringLiteral("Binary"), REG_BINARY, QByteArray("\x00\x0a\xff", 3)},
        {QStringLiteral("NoBytes"), REG_BINARY, QByteArray()},
        {QStringLiteral("Dword"), REG_DWORD, dword(10)},
        {QStringLiteral("Multi"), REG_MULTI_SZ, QByteArray("a\0bc\0\0", 6)},
        {QStringLiteral("Qword"), 11, QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
        {QStringLiteral("None"), 0, QByteArray("\x7f", 1)},
    };
    for (const Value& v : values)
        ASSERT_EQ(s.setValue(HKEY_CURRENT_USER, kKey, v), ERROR_SUCCESS) << v.name.toStdString();

    const QByteArray text = readAll(file());
    EXPECT_TRUE(text.startsWith("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orvane\\Test]\n"));
    // Each expected piece ends in a line feed, so a value with extra bytes behind the right ones
    // does not match.
    for (const char* line : {"\"Text\"=\"caf\xC3\xA9 \\\"q\\\" back\\\\slash\"\n", "@=\"default\"\n",
                             "\"Empty\"=\"\"\n", "\"Binary\"=hex:00,0a,ff\n", "\"NoBytes\"=hex:\n",
                             "\"Dword\"=dword:0000000a\n", "\"Multi\"=hex(7):61,00,62,63,00,00\n",
                             "\"Qword\"=hex(b):01,02,03,04,05,06,07,08\n", "\"NoNul\"=hex(1):61,62,63\n",
                             "\"Lines\"=hex(1):61,0a,62,00\n", "\"None\"=hex(0):7f\n"})
        EXPECT_TRUE(text.contains(line)) << line;

    // Merged into a second store, the text reads back as the same values.
    QTemporaryDir other;
    Store copy(other.filePath(QStringLiteral("copy.reg")));
    ASSERT_TRUE(copy.importBytes(text).ok);
    for (const Value& v : values) {
        Value got;
        ASSERT_EQ(copy.queryValue(HKEY_CURRENT_USER, kKey, v.name, &got), ERROR_SUCCESS) << v.name.toStdString();
        EXPECT_EQ(got, v) << v.name.toStdString();
    }
    // The copy got its values from text and not from setValue, yet its export must equal the first
    // store's file byte for byte; what is written does not depend on how the values came in.
    EXPECT_EQ(copy.exportText(), text);
}

TEST_F(RegistryStore, KeysAndNamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    Store s = store();
    ASSERT_EQ(s.createKey(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Mixed")), ERROR_SUCCESS);
    // Starts as true so that a createKey which leaves the flag alone is caught; opening the
    // existing key under another case must set it to false.
    bool created = true;
    ASSERT_EQ(s.createKey(HKEY_LOCAL_MACHINE, QStringLiteral("software\\MIXED"), &created), ERROR_SUCCESS);
    EXPECT_FALSE(created);
    ASSERT_EQ(s.setValue(HKEY_LOCAL_MACHINE, QStringLiteral("software\\mixed"), {QStringLiteral("Name"), REG_DWORD, dword(1)}),
              ERROR_SUCCESS);
    // The second write finds "Name" through "NAME", replaces its data and keeps the old spelling.
    // Index 1 then has no entry, which shows that no second value was added.
    ASSERT_EQ(s.setValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Mixed"), {QStringLiteral("NAME"), REG_DWORD, dword(2)}),
              ERROR_SUCCESS);
    Value v;
    ASSERT_EQ(s.enumValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\MIXED"), 0, &v), ERROR_SUCCESS);
    EXPECT_EQ(v.name, QStringLiteral("Name"));
    EXPECT_EQ(v.data, dword(2));
    EXPECT_EQ(s.enumValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\MIXED"), 1, &v), ERROR_NO_MORE_ITEMS);
    QString name;
    ASSERT_EQ(s.enumKey(HKEY_LOCAL_MACHINE, QString(), 0, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, QStringLiteral("SOFTWARE"));
    EXPECT_EQ(s.enumKey(HKEY_LOCAL_MACHINE, QString(), 1, &name), ERROR_NO_MORE_ITEMS);
    EXPECT_TRUE(readAll(file()).contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Mixed]\n\"Name\"=dword:00000002\n"));
}

TEST_F(RegistryStore, OperationsAnswerTheSystemCodes)
{
    Store s = store();
    ASSERT_EQ(s.createKey(HKEY_CURRENT_USER, QStringLiteral("A\\B")), ERROR_SUCCESS);
    EXPECT_EQ(s.openKey(HKEY_CURRENT_USER, QStringLiteral("A\\B")), ERROR_SUCCESS);
    EXPECT_EQ(s.openKey(HKEY_CURRENT_USER, QStringLiteral("A\\C")), ERROR_FILE_NOT_FOUND);
    // A lone backslash names no key and is a malformed path, which is told apart from a
    // well-formed path to a key that does not exist.
    EXPECT_EQ(s.openKey(HKEY_CURRENT_USER, QStringLiteral("\\")), ERROR_BAD_PATHNAME);
    EXPECT_EQ(s.openKey(0x12345678u, QString()), ERROR_INVALID_HANDLE);
    // setValue does not create the key on the way; a missing key is an error.
    EXPECT_EQ(s.setValue(HKEY_CURRENT_USER, QStringLiteral("A\\C"), {QStringLiteral("x"), REG_SZ, textData({})}),
              ERROR_FILE_NOT_FOUND);
    // A key that still has subkeys cannot be deleted, so further down A\B has to go before A.
    EXPECT_EQ(s.deleteKey(HKEY_CURRENT_USER, QStringLiteral("A")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(s.deleteKey(HKEY_CURRENT_USER, QStringLiteral("A\\C")), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(s.deleteValue(HKEY_CURRENT_USER, QStringLiteral("A\\B"), QStringLiteral("x")), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(s.setValue(HKEY_CURRENT_USER, QStringLiteral("A\\B"), {QStringLiteral("x"), REG_SZ, textData({})}),
              ERROR_SUCCESS);
    EXPECT_EQ(s.deleteValue(HKEY_CURRENT_USER, QStringLiteral("a\\b"), QStringLiteral("X")), ERROR_SUCCESS);
    EXPECT_EQ(s.queryValue(HKEY_CURRENT_USER, QStringLiteral("A\\B"), QStringLiteral("x"), nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(s.deleteKey(HKEY_CURRENT_USER, QStringLiteral("A\\B")), ERROR_SUCCESS);
    EXPECT_EQ(s.deleteKey(HKEY_CURRENT_USER, QStringLiteral("A")), ERROR_SUCCESS);
    EXPECT_EQ(s.enumKey(HKEY_CURRENT_USER, QString(), 0, nullptr), ERROR_NO_MORE_ITEMS);
    // An empty leaf key is kept in the file.
    ASSERT_EQ(s.createKey(HKEY_USERS, QStringLiteral("Leaf")), ERROR_SUCCESS);
    // A new Store knows nothing but the file, so finding the key here proves that it was written
    // although it holds no value and no subkey.
    EXPECT_EQ(Store(file()).openKey(HKEY_USERS, QStringLiteral("leaf")), ERROR_SUCCESS);
}

TEST_F(RegistryStore, ALongValueReadsWhole)
{
    Store s = store();
    ASSERT_EQ(s.createKey(HKEY_CURRENT_USER, kKey), ERROR_SUCCESS);
    QByteArray big(5000, '\0');
    // The product is cut to one byte, so index 37 gives 259 and is stored as 3. As 7 and 256 have
    // no common factor, the pattern repeats only after 256 bytes, and a lost or moved byte shows
    // up in the comparison.
    for (int i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    ASSERT_EQ(s.setValue(HKEY_CURRENT_USER, kKey, {QStringLiteral("Big"), REG_BINARY, big}), ERROR_SUCCESS);
    Value v;
    ASSERT_EQ(s.queryValue(HKEY_CURRENT_USER, kKey, QStringLiteral("big"), &v), ERROR_SUCCESS);
    EXPECT_EQ(v.data, big);
}

TEST_F(RegistryStore, ImportReadsBothFileVersionsAndEveryLineForm)
{
    Store s = store();
    // In the file, Path ends in two backslashes and a quote: the pair is one escaped backslash,
    // and the quote closes the text. Bin goes on after its trailing backslash, with the indent of
    // the next line skipped. The keyword is also read in capitals, and dword:1 needs no leading
    // zeros.
    const QByteArray v4 =
        "REGEDIT4\r\n\r\n"
        "; a comment\r\n"
        "[HKEY_CURRENT_USER\\Software\\Gone\\Deep]\r\n"
        "\"x\"=dword:1\r\n"
        "[HKEY_CURRENT_USER\\Software\\Kept]\r\n"
        "@=\"unnamed\"\r\n"
        "\"Path\"=\"C:\\\\Windows\\\\\"\r\n"
        "\"Bin\"=hex:01,02,\\\r\n"
        "  03,04\r\n"
        "\"Drop\"=\"soon\"\r\n"
        "\"Dw\"=DWORD:FFFFFFFF\r\n";
    ASSERT_TRUE(s.importBytes(v4).ok);
    // A minus before the key name removes the key with everything below it, here Gone and
    // Gone\Deep, where deleteKey would refuse. A minus as the data removes one value, and the
    // values of Kept that are not mentioned stay.
    const QByteArray second =
        "REGEDIT4\n"
        "[-HKEY_CURRENT_USER\\Software\\Gone]\n"
        "[HKEY_CURRENT_USER\\Software\\Kept]\n"
        "\"Drop\"=-\n";
    ASSERT_TRUE(s.importBytes(second).ok);
    EXPECT_EQ(s.openKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Gone")), ERROR_FILE_NOT_FOUND);
    Value v;
    EXPECT_EQ(s.queryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Kept"), QStringLiteral("Drop"), &v),
              ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(s.queryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Kept"), QString(), &v), ERROR_SUCCESS);
    EXPECT_EQ(v.data, textData(QStringLiteral("unnamed")));
    ASSERT_EQ(s.queryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Kept"), QStringLiteral("path"), &v), ERROR_SUCCESS);
    EXPECT_EQ(v.data, textData(QStringLiteral("C:\\Windows\\")));
    ASSERT_EQ(s.queryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Kept"), QStringLiteral("Bin"), &v), ERROR_SUCCESS);
    EXPECT_EQ(v.data, QByteArray("\x01\x02\x03\x04"));
    ASSERT_EQ(s.queryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Kept"), QStringLiteral("Dw"), &v), ERROR_SUCCESS);
    EXPECT_EQ(v.data, dword(0xFFFFFFFFu));

    // Version 5: UTF-16 LE with its BOM; text types' hex data in UTF-16.
    const QString v5 = QString::fromUtf8("Windows Registry Editor Version 5.00\r\n\r\n"
                                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\V5]\r\n"
                                         "\"T\"=\"\xC3\xA9t\xC3\xA9\"\r\n"
                                         "\"E\"=hex(2):25,00,41,00,25,00,00,00\r\n");
    QByteArray utf16("\xFF\xFE");
    // utf16() hands out the units in the host's byte order, which agrees with the FF FE mark on a
    // little-endian machine. The length is in bytes, two for each unit.
    utf16.append(reinterpret_cast<const char*>(v5.utf16()), v5.size() * 2);
    ASSERT_TRUE(s.importBytes(utf16).ok);
    ASSERT_EQ(s.queryValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\V5"), QStringLiteral("T"), &v), ERROR_SUCCESS);
    EXPECT_EQ(v.data, textData(QString::fromUtf8("\xC3\xA9t\xC3\xA9")));
    ASSERT_EQ(s.queryValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\V5"), QStringLiteral("E"), &v), ERROR_SUCCESS);
    EXPECT_EQ(v.type, REG_EXPAND_SZ);
    // The eight bytes in the file are four UTF-16 units, and they are stored as four single bytes,
    // in the same form as text from a version 4 file.
    EXPECT_EQ(v.data, QByteArray("%A%\0", 4));
}

TEST_F(RegistryStore, ABadFileNamesItsLineAndChangesNothing)
{
    Store s = store();
    ASSERT_TRUE(s.importBytes("REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=dword:1\n").ok);
    const QByteArray before = readAll(file());
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"[HKEY_CURRENT_USER\\K]\n", 1},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"b\"=dword:1\n\"c\"=dword:123456789\n", 4},
        {"REGEDIT4\n\"b\"=\"x\"\n", 2},
        {"REGEDIT4\n[HKEY_NOWHERE\\K]\n", 2},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\K\n", 2},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"b\"=hex:01,zz\n", 3},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"b\"=\"open\n", 3},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"b\"=hex:01,\\", 3},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\\\K]\n", 2},
        {"REGEDIT4\n[-HKEY_CURRENT_USER]\n", 2},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"b\"=\"x\"\n\xff\xfe\xfd\n", 4},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\K]\nb=1\n", 3},
    };
    for (const Case& c : cases) {
        const ImportResult r = s.importBytes(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("line %1: ").arg(c.line))) << c.text << " -> " << r.error.toStdString();
        EXPECT_EQ(readAll(file()), before) << c.text;
    }
    const ImportResult missing = s.importFile(dir.filePath(QStringLiteral("none.reg")));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());
}

TEST_F(RegistryStore, HandEditsSurviveAMergeAndABrokenStoreIsKept)
{
    Store s = store();
    ASSERT_TRUE(s.importBytes("REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=dword:1\n").ok);
    // A person adds a key and a value by hand.
    QByteArray edited = readAll(file());
    // The store s was made before this edit, so the next import has to read the file afresh;
    // merging into an older picture in memory would drop ByHand.
    edited += "\n[HKEY_CURRENT_USER\\ByHand]\n\"note\"=\"mine\"\n";
    writeAll(file(), edited);
    ASSERT_TRUE(s.importBytes("REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"b\"=dword:2\n").ok);
    Value v;
    ASSERT_EQ(s.queryValue(HKEY_CURRENT_USER, QStringLiteral("ByHand"), QStringLiteral("note"), &v), ERROR_SUCCESS);
    EXPECT_EQ(v.data, textData(QStringLiteral("mine")));
    EXPECT_EQ(s.queryValue(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("a"), &v), ERROR_SUCCESS);
    EXPECT_EQ(s.queryValue(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("b"), &v), ERROR_SUCCESS);

    // A broken line: every call refuses, and the file stays as it is.
    QByteArray broken = readAll(file());
    broken += "this line is not registry text\n";
    writeAll(file(), broken);
    EXPECT_EQ(s.openKey(HKEY_CURRENT_USER, QStringLiteral("K")), ERROR_BADDB);
    EXPECT_EQ(s.setValue(HKEY_CURRENT_USER, QStringLiteral("K"), {QStringLiteral("c"), REG_DWORD, dword(3)}), ERROR_BADDB);
    EXPECT_EQ(s.createKey(HKEY_CURRENT_USER, QStringLiteral("New")), ERROR_BADDB);
    const ImportResult r = s.importBytes("REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"c\"=dword:3\n");
    EXPECT_FALSE(r.ok);
    // The imported text is fine in itself, so the message has to name the store as the cause and
    // not a line of the import.
    EXPECT_TRUE(r.error.contains(QStringLiteral("damaged"))) << r.error.toStdString();
    EXPECT_EQ(readAll(file()), broken);
}

TEST_F(RegistryStore, ChangesFromManyWritersAreNotLost)
{
    ASSERT_EQ(store().createKey(HKEY_CURRENT_USER, kKey), ERROR_SUCCESS);
    std::vector<std::thread> writers;
    // Each thread has its own Store on the one file, and every setValue has to read, change and
    // write as one step. If two overlapped, the later write would drop the earlier value. The
    // number w is captured by value because the loop moves on while the thread runs.
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([this, w] {
            Store s = store();
            for (int i = 0; i < 15; ++i)
                s.setValue(HKEY_CURRENT_USER, kKey, {QStringLiteral("w%1_%2").arg(w).arg(i), REG_DWORD, dword(i)});
        });
    for (auto& t : writers)
        t.join();
    int count = 0;
    // The joins come first, so nobody writes during the count. Names differ by writer and step, so
    // 4 writers with 15 values each must leave 60.
    while (store().enumValue(HKEY_CURRENT_USER, kKey, count, nullptr) == ERROR_SUCCESS)
        ++count;
    EXPECT_EQ(count, 60);
}
