/*
 * Checks how paths are split, how free and temporary names are found, and how files, ini values
 * and size texts are handled. The path tests work on strings alone. The tests that need files each
 * make their own QTemporaryDir, which is removed with its contents at the end of the test, so they
 * cannot disturb one another. The size test changes the number format of the whole process and has
 * to set it again before it ends.
 */
#include "document/file_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <sys/stat.h>

using namespace zuvov;

namespace {

// Creates the file or empties an existing one. A failed ASSERT here leaves only this helper, not
// the test that called it.
void touch(const QString& path, const QByteArray& data = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST(PathHelpers, SplitAtTheLastSeparator)
{
    struct Case {
        const char* path;
        const char* name;
        const char* folder;
        const char* ext;
    };
    // A file directly under the root has an empty folder, not "/". The extension is looked for
    // only after the last separator, so the dot in "/my.folder/picture" does not count.
    const Case cases[] = {
        {"picture.bmp", "picture.bmp", "", "bmp"},
        {"/img/pic.bmp", "pic.bmp", "/img", "bmp"},
        {"/image.bmp", "image.bmp", "", "bmp"},
        {"/my.folder/picture", "picture", "/my.folder", ""},
        {"/a/b.tar.gz", "b.tar.gz", "/a", "gz"},
        {"/a/folder/", "", "/a/folder", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileNameOf(c.path), c.name);
        EXPECT_EQ(FolderOf(c.path), c.folder);
        EXPECT_EQ(ExtensionOf(c.path), c.ext);
    }
    // With true the dot is part of the result, and the capitals stay as they are.
    EXPECT_EQ(ExtensionOf("/x/pic.JPG", true), ".JPG");
}

TEST(PathHelpers, ChangeExtensionStaysInTheFilesFolder)
{
    // Only the part after the last dot is replaced, and an empty extension takes the dot away too.
    // A name without an extension gives no result.
    EXPECT_EQ(ChangeExtension("/pic.jpg", "bmp"), QString("/pic.bmp"));
    EXPECT_EQ(ChangeExtension("/pic.jpg", ""), QString("/pic"));
    EXPECT_EQ(ChangeExtension("/a/b.tar.gz", "png"), QString("/a/b.tar.png"));
    // A dot in a folder name never moves the file elsewhere.
    EXPECT_EQ(ChangeExtension("/my.folder/picture", "bmp"), std::nullopt);
    EXPECT_EQ(ChangeExtension("/pic", "bmp"), std::nullopt);
}

TEST(PathHelpers, AlphaNumOnly)
{
    EXPECT_EQ(AlphaNumOnly(" 631"), "631");
    EXPECT_EQ(AlphaNumOnly("-12"), "12");
    EXPECT_EQ(AlphaNumOnly("a-b c"), "abc");
    // Only plain ASCII letters and digits stay, so accented letters go as well as signs and
    // spaces.
    EXPECT_EQ(AlphaNumOnly(QString::fromUtf8("é1ü2")), "12");
}

TEST(FileHelpers, UniqueFileNameCountsUp)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    EXPECT_EQ(UniqueFileName(d + "/pic.bmp"), d + "/pic.bmp");
    touch(d + "/pic.bmp");
    touch(d + "/pic1.bmp");
    // A free name comes back unchanged. Here pic and pic1 are both taken, so the number goes on to
    // 2, in front of the extension.
    EXPECT_EQ(UniqueFileName(d + "/pic.bmp"), d + "/pic2.bmp");
    touch(d + "/pic");
    EXPECT_EQ(UniqueFileName(d + "/pic"), d + "/pic1");
    // A leading dot is not an extension.
    touch(d + "/.hidden");
    EXPECT_EQ(UniqueFileName(d + "/.hidden"), d + "/.hidden1");
}

TEST(FileHelpers, IsExistingFileNeverFails)
{
    QTemporaryDir dir;
    EXPECT_FALSE(IsExistingFile(""));
    EXPECT_FALSE(IsExistingFile(dir.path() + "/no/such/folder/file.bmp"));
    EXPECT_FALSE(IsExistingFile(dir.path() + "/missing.bmp"));
    touch(dir.path() + "/here.bmp");
    EXPECT_TRUE(IsExistingFile(dir.path() + "/here.bmp"));
    // A file used as a folder is an error other than "not found".
    EXPECT_FALSE(IsExistingFile(dir.path() + "/here.bmp/inner"));
}

TEST(FileHelpers, RemoveFileRemovesOneFileOnly)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    touch(d + "/a.bmp");
    touch(d + "/b.bmp");
    // The star is taken as an ordinary character, so no file matches and both stay.
    RemoveFile(d + "/*.bmp");
    EXPECT_TRUE(IsExistingFile(d + "/a.bmp"));
    EXPECT_TRUE(IsExistingFile(d + "/b.bmp"));
    QDir().mkdir(d + "/sub");
    // A folder is left alone, even an empty one.
    RemoveFile(d + "/sub");
    EXPECT_TRUE(QFileInfo(d + "/sub").isDir());
    RemoveFile(d + "/a.bmp");
    EXPECT_FALSE(IsExistingFile(d + "/a.bmp"));
    RemoveFile(d + "/a.bmp"); // gone already: silent
    EXPECT_TRUE(IsExistingFile(d + "/b.bmp"));
}

TEST(FileHelpers, IniValues)
{
    QTemporaryDir dir;
    const QString f = dir.path() + "/colors.ovc";
    // A missing file reads as an empty value, just like a missing section.
    EXPECT_EQ(ReadINI(f, "Colors", " 0"), "");
    WriteINI(f, "Colors", " 0", " 255");
    WriteINI(f, "Colors", " 1", QString(300, 'v'));
    EXPECT_EQ(ReadINI(f, "Colors", " 0"), "255");
    // A value of 300 characters comes back cut to its first 254.
    EXPECT_EQ(ReadINI(f, "Colors", " 1"), QString(254, 'v'));
    EXPECT_EQ(ReadINI(f, "Other", " 0"), "");
}

TEST(FileHelpers, SizeTextIsCutNotRoundedInAnyLocale)
{
    // 1500 / 1024 is 1.4648 and shows as 1.46, while exact values such as 1.5 and 2 carry no extra
    // zeros. The unit changes only above 1024, so 1024 stays in bytes and 1048576 in Kb. A space
    // stands where a negative number has its sign.
    const struct {
        int n;
        const char* text;
    } cases[] = {
        {0, " 0 Bytes"},         {1024, " 1024 Bytes"}, {1025, " 1.00 Kb"},   {1500, " 1.46 Kb"},
        {1536, " 1.5 Kb"},       {2048, " 2 Kb"},       {1048576, " 1024 Kb"}, {1572864, " 1.5 Mb"},
        {-5, "-5 Bytes"},       {2147483647, " 2047.99 Mb"},
    };
    // Copied into a string because the next setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // Null means the locale is not installed and the old one stays in force. The Qt default below
    // is still checked.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(SizeText(c.n), c.text);
    }
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!comma)
        GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed; the German QLocale default was checked";
}

TEST(TempNames, MakeTempNameCreatesAPrivateFile)
{
    QTemporaryDir dir;
    QString name = "unchanged";
    ASSERT_TRUE(MakeTempName(dir.path(), "BI", 0, name));
    const QFileInfo info(name);
    EXPECT_EQ(info.absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_TRUE(info.fileName().startsWith("BI"));
    EXPECT_TRUE(info.fileName().endsWith(".tmp"));
    EXPECT_TRUE(info.exists());
    EXPECT_EQ(info.size(), 0);
    // Qt's file information is not used for the mode. The permission bits must be exactly 0600, so
    // only the owner can read or write.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The first file still exists, so the same prefix has to lead to another name.
    QString second;
    ASSERT_TRUE(MakeTempName(dir.path(), "BI", 0, second));
    EXPECT_NE(second, name);

    // On failure the caller's string has to keep its old value.
    QString failed = "kept";
    EXPECT_FALSE(MakeTempName(dir.path() + "/missing", "BI", 0, failed));
    EXPECT_EQ(failed, "kept");
}

TEST(TempNames, CutAtNull)
{
    EXPECT_EQ(CutAtNull("abc"), "abc");
    // A buffer filled with nulls gives an empty string, not 255 invisible characters.
    EXPECT_EQ(CutAtNull(QString(255, QChar(u'\0'))), "");
    EXPECT_EQ(CutAtNull(QString("ab") + QChar(u'\0') + "cd"), "ab");
}
