/*
 * Checks the settings store through its public functions, with real files in a temporary folder.
 * Texts are saved under a program title, a section and a key, then read back with a default that
 * stands in for whatever is missing. The tests share one piece of state, the store's root folder,
 * which the fixture sets before a test and resets after it. Some tests go round the store and
 * prepare the file themselves, by hand-written content, changed mode bits or a FIFO, to see how
 * reads and saves react.
 */
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orv::settings;

namespace {

const QString kApp = QStringLiteral("Zuvov Orvane 1.3");
const QString kSection = QStringLiteral("Settings");

// GoogleTest builds a new fixture object for each test, so each starts with an empty folder and no
// saved settings. TearDown runs before the member dir is destroyed, so the root never points at a
// folder already removed.
class Settings : public ::testing::Test {
protected:
    void SetUp() override { setRoot(dir.path()); }
    void TearDown() override { setRoot(QString()); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(Settings, ValuesRoundTripAsExactText)
{
    // Most of these have a special meaning in INI text or in QSettings' form of it: commas split
    // lists, a leading @ marks an encoded type, semicolons start comments, and outer blanks are
    // easily trimmed.
    const QString values[] = {
        QStringLiteral("True"), QStringLiteral(" 5"), QStringLiteral("a,b"), QStringLiteral("a, b "),
        QStringLiteral(""), QStringLiteral("  "), QStringLiteral("\"quoted\""), QStringLiteral("@Variant(x)"),
        QStringLiteral("@ByteArray(y)"), QStringLiteral("x=y"), QStringLiteral("line\nbreak\r\n"),
        QStringLiteral("back\\slash"), QStringLiteral(";semi"), QStringLiteral("#hash"), QStringLiteral("15360"),
        QStringLiteral("-60"), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"), QStringLiteral("[S]"),
    };
    // The index makes the key, so "a,b" is saved as "Key 2". All values are saved before the first
    // is read, so a save that damaged an earlier entry would show.
    int i = 0;
    for (const QString& v : values)
        ASSERT_TRUE(SaveSetting(kApp, kSection, QStringLiteral("Key %1").arg(i++), v));
    i = 0;
    // The odd default tells a stored empty text, "Key 4", from a key that was lost: the first must
    // give "", the second would give "<default>".
    for (const QString& v : values)
        EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("Key %1").arg(i++), QStringLiteral("<default>")), v);
}

TEST_F(Settings, KeysAndSectionsKeepTheirCharacters)
{
    // "%2F" and "%25" are here because they look like escapes. A store that escaped the slash but
    // not the percent sign would read the key "%2F" back as "/".
    const QString keys[] = {
        QStringLiteral("Main Left"), QStringLiteral(" 0"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
        QStringLiteral("100%"), QStringLiteral("%2F"), QStringLiteral("%25"), QStringLiteral("k=v"),
        QStringLiteral("General"), QStringLiteral("x,y"),
    };
    for (const QString& k : keys)
        ASSERT_TRUE(SaveSetting(kApp, QStringLiteral("Recent/Files"), k, QStringLiteral("value of ") + k));
    for (const QString& k : keys)
        EXPECT_EQ(GetSetting(kApp, QStringLiteral("Recent/Files"), k), QStringLiteral("value of ") + k) << k.toStdString();
    // Nothing leaked into a section "Recent" or a key "a".
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Recent"), QStringLiteral("Files/a"), QStringLiteral("none")),
              QStringLiteral("none"));
    // An equal count shows that no two of the ten keys fell together and that no extra entry
    // appeared.
    EXPECT_EQ(GetAllSettings(kApp, QStringLiteral("Recent/Files")).size(), std::size(keys));
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("General"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(Settings, MissingGivesTheReadersDefault)
{
    // Nothing is saved yet, so there is no entry at all. After the next save the section exists
    // and only the key is missing; both cases must give the default.
    EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("Rulers"), QStringLiteral("False")), QStringLiteral("False"));
    ASSERT_TRUE(SaveSetting(kApp, kSection, QStringLiteral("Toolbar"), QStringLiteral("True")));
    EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("Rulers"), QStringLiteral("False")), QStringLiteral("False"));
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Other"), QStringLiteral("Toolbar"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(GetSetting(QStringLiteral("Text Orvane"), kSection, QStringLiteral("Toolbar"), QStringLiteral("x")),
              QStringLiteral("x"));
    // An empty key reads as missing, but saving with an empty title or key must report failure.
    EXPECT_EQ(GetSetting(kApp, kSection, QString(), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_FALSE(SaveSetting(QString(), kSection, QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(SaveSetting(kApp, kSection, QString(), QStringLiteral("v")));
}

TEST_F(Settings, NamesCompareWithoutRegardToCase)
{
    ASSERT_TRUE(SaveSetting(kApp, kSection, QStringLiteral("MRUlist"), QStringLiteral("1")));
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("SETTINGS"), QStringLiteral("mrulist")), QStringLiteral("1"));
    ASSERT_TRUE(SaveSetting(kApp, QStringLiteral("settings"), QStringLiteral("MRULIST"), QStringLiteral("3")));
    const auto all = GetAllSettings(kApp, kSection);
    // An ASSERT, because the lines below index all[0] and must not run on an empty list.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].first, QStringLiteral("MRUlist")); // the first spelling stays
    EXPECT_EQ(all[0].second, QStringLiteral("3"));
}

TEST_F(Settings, DeletingKeysAndSections)
{
    ASSERT_TRUE(SaveSetting(kApp, kSection, QStringLiteral("A"), QStringLiteral("1")));
    ASSERT_TRUE(SaveSetting(kApp, kSection, QStringLiteral("B"), QStringLiteral("2")));
    ASSERT_TRUE(SaveSetting(kApp, QStringLiteral("Other"), QStringLiteral("A"), QStringLiteral("3")));
    // Deleting by "a" must remove "A" and leave its neighbour "B", as names ignore case here too.
    EXPECT_TRUE(DeleteSetting(kApp, kSection, QStringLiteral("a")));
    EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("A"), QStringLiteral("gone")), QStringLiteral("gone"));
    EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("B")), QStringLiteral("2"));
    // Without a key the whole section goes, while the "A" in "Other" stays.
    EXPECT_TRUE(DeleteSetting(kApp, QStringLiteral("SETTINGS")));
    EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("B"), QStringLiteral("gone")), QStringLiteral("gone"));
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("Other"), QStringLiteral("A")), QStringLiteral("3"));
    // Deleting what was never there counts as success.
    EXPECT_TRUE(DeleteSetting(kApp, QStringLiteral("Nothing"), QStringLiteral("there")));
}

TEST_F(Settings, OneIniFilePerProgramTitle)
{
    ASSERT_TRUE(SaveSetting(kApp, kSection, QStringLiteral("JPGsaveQuality"), QStringLiteral("50")));
    EXPECT_EQ(storeFile(kApp), dir.path() + QStringLiteral("/Zuvov Orvane 1.3.ini"));
    EXPECT_TRUE(QFileInfo(storeFile(kApp)).isFile());
    // A title is a file name, never a path.
    EXPECT_EQ(QFileInfo(storeFile(QStringLiteral("../../evil"))).absolutePath(), dir.path());
}

TEST_F(Settings, DefaultRootIsTheUsersConfigFolder)
{
    // Drops the root set by SetUp so that the default is worked out. XDG_CONFIG_HOME then points
    // into the temporary folder, which keeps the test out of the user's real settings.
    setRoot(QString());
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    const QString r = root();
    const bool saveOk = SaveSetting(QStringLiteral("Text Orvane"), kSection, QStringLiteral("k"), QStringLiteral("v"));
    // The results were taken while the variable was changed and are checked only after it is
    // restored. A null array means it was unset before, which differs from set but empty.
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
    EXPECT_EQ(r, dir.path() + QStringLiteral("/OrvaneStudio"));
    EXPECT_TRUE(saveOk);
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/OrvaneStudio/Text Orvane.ini")));
}

TEST_F(Settings, HandEditedListsReadAsTheirText)
{
    QDir().mkpath(dir.path());
    QFile f(storeFile(kApp));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The commas are unquoted, as a person would type them. QSettings would take such a value for
    // a list of three, yet the reader must get the one text "a,b,c".
    f.write("[Settings]\nRecent=a,b,c\nPlain=True\n");
    f.close();
    EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("Recent")), QStringLiteral("a,b,c"));
    EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("plain")), QStringLiteral("True"));
}

TEST_F(Settings, UnwritableStoreReportsFailure)
{
    // A plain file in the place of a parent folder stops even root, whom mere permission bits
    // would not.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    setRoot(blocker + QStringLiteral("/store")); // below a file: cannot exist
    EXPECT_FALSE(SaveSetting(kApp, kSection, QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(Settings, SavesKeepTheFilesModeAndRefuseAFileMarkedReadOnly)
{
    ASSERT_TRUE(SaveSetting(kApp, kSection, QStringLiteral("k"), QStringLiteral("1")));
    const QByteArray file = QFile::encodeName(storeFile(kApp));
    // A mode chosen by the test shows whether the next save keeps it, even if saving replaces the
    // file.
    ASSERT_EQ(::chmod(file.constData(), 0640), 0);
    ASSERT_TRUE(SaveSetting(kApp, kSection, QStringLiteral("k"), QStringLiteral("2")));
    struct stat st {};
    ASSERT_EQ(::stat(file.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("k")), QStringLiteral("2"));

    // Read-only: refused (as root too), the file and its mode stay.
    ASSERT_EQ(::chmod(file.constData(), 0444), 0);
    QFile before(storeFile(kApp));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    EXPECT_FALSE(SaveSetting(kApp, kSection, QStringLiteral("k"), QStringLiteral("3")));
    EXPECT_FALSE(DeleteSetting(kApp, kSection, QStringLiteral("k")));
    ASSERT_EQ(::stat(file.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_EQ(before.readAll(), bytes);
    EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("k")), QStringLiteral("2"));
    // Hidden files are listed too, so a temporary or lock file left by a save or a refusal would
    // fail this.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(storeFile(kApp)).fileName()});
}

TEST_F(Settings, AStoreThatIsNoFileGivesDefaultsAtOnce)
{
    // A FIFO used to block the read for ever; a folder could not be written.
    const QByteArray file = QFile::encodeName(storeFile(kApp));
    // Opening a FIFO for reading normally waits for a writer, so a regression here would hang the
    // test rather than fail it.
    ASSERT_EQ(::mkfifo(file.constData(), 0600), 0);
    EXPECT_EQ(GetSetting(kApp, kSection, QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_TRUE(GetAllSettings(kApp, kSection).empty());
    EXPECT_FALSE(SaveSetting(kApp, kSection, QStringLiteral("k"), QStringLiteral("v")));
    struct stat st {};
    // lstat looks at the entry itself, so this shows the refused save did not put a regular file
    // or a link in its place.
    ASSERT_EQ(::lstat(file.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left as it is";
}
