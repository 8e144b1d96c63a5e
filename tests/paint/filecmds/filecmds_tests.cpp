/*
 * Runs the file commands and the new-image dialog without a user, and checks the files, windows
 * and messages that result. Dialog answers are queued in the scripted services before a command
 * starts, and the command takes them while it runs; the file requests and messages it made are
 * then read back. TestHost supplies the windows and records closes instead of carrying them out.
 * The dialog hands its choice on through the shared tool state, which both fixtures therefore
 * reset before and after each test. Picture files and settings of the command tests live in a
 * temporary folder belonging to the test.
 */
#include "filecmds/file_command_host.h"
#include "filecmds/file_commands.h"
#include "filecmds/frm_new.h"

#include "document/frm_image.h"
#include "document/tool_state.h"
#include "imagefiles/png_file.h"

#include "controls/xpbs.h"
#include "forms/ui_services.h"
#include "forms/update_lock.h"
#include "picture/picture.h"
#include "picture_fixtures.h"
#include "readonly_folder.h"
#include "settings/settings.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace zuvov;
using orv::forms::MsgIcon;
using orv::forms::ScriptedUiServices;

namespace {

using picfix::encodeWithQt;
using picfix::pattern;
using picfix::readFile;
using picfix::writeFile;

// A stand-in main window: image windows from the document layer, the
// new-image dialog driven by a script, every close recorded.
class TestHost : public DocumentFileCommandHost {
public:
    // Creates the window through the base class and keeps it in creation order, so tests can find
    // it by index and TearDown can delete it.
    frmImage* newImageWindow() override
    {
        // The depth is read before the window exists, so it tells whether the command had already
        // frozen redrawing when it asked for the window. It stays -1 if no window was asked for.
        depthAtNewWindow = orv::forms::UpdateLock::depth(&lockWindow);
        frmImage* w = DocumentFileCommandHost::newImageWindow();
        windows.push_back(w);
        return w;
    }
    // Commands lock this plain widget, and tests ask UpdateLock for the depth of the same address
    // to see that the lock was released.
    QWidget* updateLockWindow() override { return &lockWindow; }
    // Takes the place of a modal loop: it records what the dialog offers, lets the script act,
    // then makes sure the dialog has ended. The cast holds only while frmNew is the one kind of
    // dialog shown through this host.
    void showModal(QDialog& dialog) override
    {
        ++dialogsShown;
        // The offered values must be read before the script runs, since the script may change the
        // boxes or the colour.
        auto& dlg = static_cast<frmNew&>(dialog);
        offered = {dlg.txtPXw->text(), dlg.txtPXh->text()};
        offeredColourIndex = dlg.Combo1->currentIndex();
        if (script)
            script(dlg);
        // A script that accepted and hid the dialog is left alone. In the other cases, including
        // no script at all, done ends it with the result it has, which is 0 (rejected) unless
        // something accepted it.
        if (dlg.isVisible() || !dlg.result())
            dlg.done(dlg.result());
    }
    orv::OleColor currentColor() override { return colour; }
    // The window is only noted and stays alive, so a test can still look at it after Close.
    void closeImageWindow(frmImage& window) override { closed.push_back(&window); }
    void closeMainWindow() override { ++exits; }

    // QPointer turns null when a window is destroyed elsewhere, so the delete in TearDown cannot
    // hit the same window twice.
    std::vector<QPointer<frmImage>> windows;
    QWidget lockWindow;
    int depthAtNewWindow = -1;
    std::function<void(frmNew&)> script;
    std::pair<QString, QString> offered;
    int offeredColourIndex = -1;
    int dialogsShown = 0;
    orv::OleColor colour = 0x123456;
    std::vector<frmImage*> closed;
    int exits = 0;
};

// Gives each test its own folder, scripted answers, host and commands. Tests must queue the
// answers before they call the command that needs them.
class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Settings go below the test's folder, so JPGsaveQuality written by one test is not seen
        // by the next and the user's settings stay untouched.
        orv::settings::setRoot(dir.filePath("settings"));
        resetToolState();
    }
    // Windows are deleted while the settings root still points into the test's folder; the root is
    // changed only after they are gone.
    void TearDown() override
    {
        removeAllSnapshotFiles();
        for (auto& w : host.windows)
            delete w.data();
        orv::settings::setRoot(QString());
        resetToolState();
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Opens `file` with the filter at `index`; the new window.
    frmImage* open(const QString& file, int index)
    {
        ui.queueFile(file, index);
        // Comparing counts tells a cancelled dialog from a failed load: cancel adds no window and
        // gives nullptr, while an unreadable file still yields a window.
        const size_t before = host.windows.size();
        commands.Open();
        return host.windows.size() > before ? host.windows.back().data() : nullptr;
    }
    // A new window holding `picture`, never saved.
    frmImage* windowWith(const QImage& picture)
    {
        frmImage* w = host.newImageWindow();
        // Auto-size comes before the picture so that PicMerge takes its dimensions. Backup comes
        // last, because the first undo state has to hold this picture and not the blank one.
        w->PicMerge->setAutoSize(true);
        w->PicMerge->setPicture(picture);
        FitToPicture(*w);
        w->Backup();
        return w;
    }
    std::vector<QString> messageTexts() const
    {
        std::vector<QString> out;
        for (const auto& m : ui.messages)
            out.push_back(m.text);
        return out;
    }

    // Declaration order matters here: scoped refers to ui and commands refers to host, so each
    // must be built after, and destroyed before, the object it uses.
    QTemporaryDir dir;
    ScriptedUiServices ui;
    orv::forms::ScopedUiServices scoped{&ui};
    TestHost host;
    FileCommands commands{host};
};

} // namespace

TEST_F(FileCommandsTest, SaveAsEachTypeAndOpenAgain)
{
    const QImage src = pattern(33, 17);
    // The chosen save type, not the typed extension, decides the written name: pic.bmp saved as
    // PNG becomes pic.png. BMP and PNG must come back exactly; JPEG may differ by up to 24 per
    // channel.
    struct Case {
        int saveIndex;
        const char* typed;
        const char* written;
        int openIndex;
        int tolerance;
    } cases[] = {
        {kSaveFilterBmp, "a.bmp", "a.bmp", 1, 0},
        {kSaveFilterPng, "pic.bmp", "pic.png", kOpenFilterPng, 0},
        {kSaveFilterJpg, "photo.xyz", "photo.jpg", 2, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        frmImage* w = windowWith(src);
        ui.queueFile(path(QString::fromLatin1(c.typed)), c.saveIndex);
        ASSERT_TRUE(commands.SaveAs(*w));
        EXPECT_EQ(ui.fileRequests.back().title, "Save");
        EXPECT_EQ(ui.fileRequests.back().filter, QString::fromLatin1(kSaveFilter));
        EXPECT_EQ(w->AFCurfile, path(QString::fromLatin1(c.written)));
        EXPECT_TRUE(w->alreadysaved);
        // Where the typed and written names differ, nothing may appear under the typed one.
        EXPECT_FALSE(QFile::exists(path(QString::fromLatin1(c.typed))) && QString(c.typed) != c.written);

        frmImage* back = open(path(QString::fromLatin1(c.written)), c.openIndex);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(ui.fileRequests.back().title, "Open");
        EXPECT_EQ(back->AFCurfile, path(QString::fromLatin1(c.written)));
        const QImage got = back->PicMerge->image();
        ASSERT_EQ(got.size(), src.size());
        // Holds the largest difference found in a single channel. The shifts 0, 8 and 16 pick
        // blue, green and red; alpha is not compared.
        int worst = 0;
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(int((got.pixel(x, y) >> shift) & 0xFF)
                                                     - int((src.pixel(x, y) >> shift) & 0xFF)));
        // The pattern is noise-like: JPEG at quality 100 stays close to it.
        EXPECT_LE(worst, c.tolerance);
        EXPECT_EQ(back->history().count(), 1) << "the first undo state";
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FileCommandsTest, SaveOfANeverSavedPictureAsksForANameThenWritesWithoutAsking)
{
    frmImage* w = windowWith(pattern(4, 4));
    // With no file name yet, Save turns into Save as, so cancelling the dialog makes it return
    // false and leaves the picture unsaved.
    ui.queueCancelFile();
    EXPECT_FALSE(commands.Save(*w));
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].kind, orv::forms::FileDialogRequest::Save);
    EXPECT_FALSE(w->alreadysaved);

    ui.queueFile(path("one.bmp"), kSaveFilterBmp);
    ASSERT_TRUE(commands.Save(*w));
    // Filling the image directly changes only the pixels; the Backup that follows is what marks
    // the picture as unsaved again.
    w->PicMerge->image().fill(qRgb(9, 8, 7));
    w->Backup();
    EXPECT_FALSE(w->alreadysaved);
    // Without an argument Save works on the active window, which is the only one here. The request
    // count stays at 2: the cancelled dialog and the accepted one.
    ASSERT_TRUE(commands.Save());
    EXPECT_EQ(ui.fileRequests.size(), 2u) << "no dialog the second time";
    EXPECT_TRUE(w->alreadysaved);
    EXPECT_EQ(orv::picture::loadPicture(path("one.bmp")).pixel(1, 1), qRgb(9, 8, 7));

    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FileCommandsTest, SaveAsWritesTheSelectedTypeAndAsksBeforeReplacingAnotherFile)
{
    // A typed name without a dot gets the selected type's extension (only
    // the file name's dot counts, never a folder's); a typed extension is
    // replaced by it. Replacing the file really written is asked about
    // first (the dialog asks nothing).
    QDir(dir.path()).mkdir("my.folder");
    // These files hold plain text, so a replaced one can be told from an untouched one: only a
    // real save makes it load as a 4 x 4 picture.
    writeFile(path("taken.png"), "old");
    writeFile(path("drawing.png"), "old");
    writeFile(path("same.png"), "old");
    // A null question means that no message may appear, and the answer in that row is then not
    // queued. The two drawing.jpg rows show that the question names drawing.png, the file that
    // would be replaced, and not the typed name.
    struct Case {
        const char* typed;
        int type;
        const char* written;
        const char* asked; // the question, or nullptr
        orv::forms::MsgAnswer answer;
    };
    using orv::forms::MsgAnswer;
    const Case cases[] = {
        {"noext", kSaveFilterPng, "noext.png", nullptr, MsgAnswer::OK},
        {"my.folder/picture", kSaveFilterBmp, "my.folder/picture.bmp", nullptr, MsgAnswer::OK},
        {"drawing.jpg", kSaveFilterPng, "drawing.png", "drawing.png already exists. Do you want to replace it?",
         MsgAnswer::No},
        {"drawing.jpg", kSaveFilterPng, "drawing.png", "drawing.png already exists. Do you want to replace it?",
         MsgAnswer::Yes},
        {"taken", kSaveFilterPng, "taken.png", "taken.png already exists. Do you want to replace it?", MsgAnswer::No},
        {"same.png", kSaveFilterPng, "same.png", "same.png already exists. Do you want to replace it?",
         MsgAnswer::Yes},
    };
    for (const Case& c : cases) {
        frmImage* w = windowWith(pattern(4, 4));
        // Messages and answers are emptied for each row, so the count covers this save alone and
        // an unused answer cannot reach a later question.
        ui.messages.clear();
        ui.answers.clear();
        if (c.asked)
            ui.queueAnswer(c.answer);
        ui.queueFile(path(c.typed), c.type);
        // Read before the save, so that after a No the file can be compared byte for byte. The
        // window is new, so a refusal must also leave it without a file name.
        const QByteArray before = readFile(path(c.written));
        const bool refused = c.asked && c.answer == MsgAnswer::No;
        EXPECT_EQ(commands.SaveAs(*w), !refused) << c.typed;
        if (c.asked) {
            ASSERT_EQ(ui.messages.size(), 1u) << c.typed;
            EXPECT_EQ(ui.messages[0].text, c.asked);
            EXPECT_EQ(ui.messages[0].buttons, orv::forms::MsgButtons::YesNo);
            EXPECT_EQ(ui.messages[0].title, "Zuvov Orvane 1.3");
        } else {
            EXPECT_TRUE(ui.messages.empty()) << c.typed;
        }
        if (refused) {
            EXPECT_EQ(readFile(path(c.written)), before) << c.typed;
            EXPECT_TRUE(w->AFCurfile.isEmpty());
            EXPECT_FALSE(w->alreadysaved);
        } else {
            EXPECT_EQ(w->AFCurfile, path(c.written)) << c.typed;
            EXPECT_EQ(orv::picture::loadPicture(path(c.written)).size(), QSize(4, 4)) << c.typed;
        }
        EXPECT_FALSE(QFile::exists(path(c.typed)) && QString(c.typed) != c.written) << c.typed;
    }
}

TEST_F(FileCommandsTest, SaveOfOtherKindsWritesNumberedBmpsBesideThem)
{
    const QRgb palette[4] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 255, 255)};
    // The colour index is x % 4, so column 1 has palette entry 1, blue. That pixel is checked
    // later in the saved bitmap.
    writeFile(path("picture.gif"), picfix::gif(6, 4, palette, [](int x, int) { return x % 4; }));
    frmImage* gif = open(path("picture.gif"), 3);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(gif->PicMerge->image().size(), QSize(6, 4));
    const QByteArray gifBytes = readFile(path("picture.gif"));
    ASSERT_TRUE(commands.Save(*gif));
    EXPECT_TRUE(QFile::exists(path("picture.bmp")));
    EXPECT_EQ(gif->AFCurfile, path("picture.gif"));
    // The window still names the GIF, so a second Save starts again from picture.bmp, finds it
    // taken and goes on to picture1.bmp. Each Save of such a file therefore adds another bitmap.
    ASSERT_TRUE(commands.Save(*gif));
    EXPECT_TRUE(QFile::exists(path("picture1.bmp")));
    EXPECT_EQ(readFile(path("picture.gif")), gifBytes) << "the original stays";
    EXPECT_EQ(orv::picture::loadPicture(path("picture1.bmp")).pixel(1, 0), palette[1]);

    // An upper-case .PNG is not written as PNG either.
    writeFile(path("shot.PNG"), encodeWithQt(pattern(5, 5), "png"));
    frmImage* png = open(path("shot.PNG"), kOpenFilterPng);
    ASSERT_TRUE(commands.Save(*png));
    EXPECT_TRUE(orv::picture::detectKind(readFile(path("shot.bmp"))) == orv::picture::Kind::Bmp);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FileCommandsTest, SaveOfAJpgUsesTheConfiguredQualityAndNoTemporaryBitmap)
{
    // The channels vary across the picture, with red wrapping at 256, so that the quality setting
    // makes a clear difference in file size.
    QImage photo(120, 80, QImage::Format_RGB32);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            photo.setPixel(x, y, qRgb((x * 7) ^ (y * 3), x * 2, y * 3));
    writeFile(path("photo.JPG"), encodeWithQt(photo, "jpeg"));
    frmImage* w = open(path("photo.JPG"), 2);
    ASSERT_NE(w, nullptr);
    std::map<QString, qint64> sizes;
    // The empty entry writes no setting and so measures the default quality. It must come first,
    // because a setting stays in force for the later passes. The default has to give a size
    // between those of 10 and 95.
    for (const char* q : {"", "10", "95"}) {
        if (*q)
            orv::settings::SaveSetting("Zuvov Orvane 1.3", "Settings", "JPGsaveQuality", q);
        ASSERT_TRUE(commands.Save(*w));
        const QByteArray bytes = readFile(path("photo.JPG"));
        // These three bytes open a JPEG stream, so the file was really written as JPEG under its
        // upper-case name.
        EXPECT_TRUE(bytes.startsWith("\xff\xd8\xff"));
        sizes[q] = bytes.size();
    }
    EXPECT_LT(sizes["10"], sizes[""]);
    EXPECT_LT(sizes[""], sizes["95"]);
    // The settings folder is not listed, as only plain files are asked for. Any leftover bitmap
    // beside the photo would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"photo.JPG"});
    EXPECT_FALSE(QFile::exists(QDir(orv::files::programFolder()).filePath("kwTmpJpg.bmp")));

    // The result is kept within 1 to 100, so 0 gives 1 and 500 gives 100. Halves go to the even
    // neighbour: 72.5 gives 72 but 73.5 gives 74. Text without a number ends at 1, and a leading
    // space is ignored.
    const std::pair<const char*, int> qualities[] = {{"50", 50}, {"72.5", 72}, {"73.5", 74}, {"0", 1},
                                                     {"500", 100}, {"abc", 1}, {" 80", 80}};
    for (auto [text, want] : qualities) {
        orv::settings::SaveSetting("Zuvov Orvane 1.3", "Settings", "JPGsaveQuality", text);
        EXPECT_EQ(jpgSaveQuality(), want) << text;
    }
}

TEST_F(FileCommandsTest, OpenOfBadFilesSaysSoAndKeepsAUsableWindow)
{
    const QByteArray png = encodeWithQt(pattern(40, 40), "png");
    QByteArray huge = png;
    // In a PNG the width is a big-endian number in bytes 16 to 19, so setting the top byte turns
    // 40 into 0x7F000028.
    huge[16] = 0x7F; // width 2 billion
    writeFile(path("empty.bmp"), {});
    writeFile(path("real.png"), png);
    writeFile(path("real.bmp"), orv::picture::encodeBmp24(pattern(3, 3)));
    writeFile(path("cut.png"), png.left(png.size() / 2));
    writeFile(path("huge.png"), huge);
    // The first 30 bytes are a real JPEG start, so the file looks right at first and fails only
    // when its contents are decoded.
    writeFile(path("bad.jpg"), encodeWithQt(pattern(20, 20), "jpeg").left(30) + QByteArray(100, 'x'));
    QDir(dir.path()).mkdir("folder.bmp");
    // The index selects the reader, whatever the contents are: a good PNG opened as BMP fails, and
    // so does a good BMP opened as PNG. The message depends on that index too.
    struct Case {
        const char* file;
        int index;
        const char* message;
    } cases[] = {
        {"empty.bmp", 1, kPictureLoadError},
        {"real.png", 1, kPictureLoadError},          // a PNG with the BMP file type
        {"real.bmp", kOpenFilterPng, kPngLoadError}, // a BMP with the PNG file type
        {"cut.png", kOpenFilterPng, kPngLoadError},
        {"huge.png", kOpenFilterPng, kPngLoadError},
        {"bad.jpg", 2, kPictureLoadError},
        {"missing.gif", 3, kPictureLoadError},
        {"folder.bmp", 1, kPictureLoadError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ui.messages.clear();
        frmImage* w = open(path(QString::fromLatin1(c.file)), c.index);
        // A failed load still leaves a window with one undo state, so the commands have something
        // valid to work on. The lock depth of 0 shows that redrawing is released on the error path
        // as well.
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_TRUE(ui.messages[0].text.startsWith(QString::fromLatin1(c.message))) << ui.messages[0].text.toStdString();
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Critical);
        EXPECT_EQ(ui.messages[0].title, "Zuvov Orvane 1.3");
        EXPECT_EQ(w->history().count(), 1);
        EXPECT_EQ(orv::forms::UpdateLock::depth(&host.lockWindow), 0);
        // No window names a file it could not read.
        EXPECT_TRUE(w->AFCurfile.isEmpty());
    }
    // So saving such a window asks for a name and never writes its blank
    // picture over the file it failed to read.
    const QByteArray bmpBytes = readFile(path("real.bmp"));
    frmImage* failed = open(path("real.bmp"), kOpenFilterPng);
    ASSERT_NE(failed, nullptr);
    // The count is taken after the Open request, so the one extra request must come from Save
    // asking for a name.
    const size_t asked = ui.fileRequests.size();
    ui.queueCancelFile();
    EXPECT_FALSE(commands.Save(*failed));
    ASSERT_EQ(ui.fileRequests.size(), asked + 1);
    EXPECT_EQ(ui.fileRequests.back().kind, orv::forms::FileDialogRequest::Save);
    EXPECT_EQ(readFile(path("real.bmp")), bmpBytes);
    // Cancel opens nothing.
    const size_t before = host.windows.size();
    ui.queueCancelFile();
    commands.Open();
    EXPECT_EQ(host.windows.size(), before);
}

TEST_F(FileCommandsTest, OpenReadsEveryPictureKindAtItsSize)
{
    QByteArray cur = encodeWithQt(pattern(16, 16), "ico");
    // The type field at byte 2 of an icon file is 1 for icons and 2 for cursors; the rest of the
    // layout is shared, so this turns the icon into a cursor file.
    cur[2] = 2;
    writeFile(path("a.bmp"), orv::picture::encodeBmp24(pattern(7, 3)));
    writeFile(path("a.jpg"), encodeWithQt(pattern(9, 5), "jpeg"));
    writeFile(path("a.ico"), encodeWithQt(pattern(16, 16), "ico"));
    writeFile(path("a.cur"), cur);
    writeFile(path("a.wmf"), picfix::wmf(60, 30));
    writeFile(path("a.emf"), picfix::emf(60, 30));
    writeFile(path("a.png"), encodeWithQt(pattern(11, 2), "png"));
    const std::tuple<const char*, int, QSize> cases[] = {
        {"a.bmp", 1, {7, 3}}, {"a.jpg", 2, {9, 5}}, {"a.ico", 4, {16, 16}}, {"a.cur", 4, {16, 16}},
        {"a.wmf", 5, {60, 30}}, {"a.emf", 6, {60, 30}}, {"a.png", 7, {11, 2}},
    };
    for (auto [file, index, size] : cases) {
        SCOPED_TRACE(file);
        frmImage* w = open(path(QString::fromLatin1(file)), index);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->PicMerge->size(), size);
        EXPECT_EQ(w->PicMerge->image().size(), size);
        EXPECT_EQ(host.depthAtNewWindow, 1) << "redrawing frozen while the picture loads";
        EXPECT_EQ(orv::forms::UpdateLock::depth(&host.lockWindow), 0);
    }
    EXPECT_TRUE(messageTexts().empty());
    // A metafile's undrawn part shows the picture's background colour.
    frmImage* wmf = host.windows[4];
    EXPECT_EQ(wmf->PicMerge->image().pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(wmf->PicMerge->image().pixel(50, 10), qRgb(255, 255, 255));
    EXPECT_EQ(ui.fileRequests[0].filter, QString::fromLatin1(kOpenFilter));
}

TEST_F(FileCommandsTest, FailedSavesAreReportedLeaveTheFileAndTheSavedFlag)
{
    frmImage* w = windowWith(pattern(6, 6));
    // Missing folder, each type with its message; the window keeps its file.
    const std::pair<int, const char*> cases[] = {
        {kSaveFilterBmp, kBmpSaveError}, {kSaveFilterPng, kPngSaveError}, {kSaveFilterJpg, kJpgSaveError}};
    for (auto [index, message] : cases) {
        ui.messages.clear();
        // The folder gone does not exist, so the write itself fails. There is no file to replace,
        // which is why the error is the only message; the window takes a new name only after a
        // successful save.
        ui.queueFile(path("gone/x.bmp"), index);
        EXPECT_FALSE(commands.SaveAs(*w));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, QString::fromLatin1(message));
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Critical);
        EXPECT_TRUE(w->AFCurfile.isEmpty());
        EXPECT_FALSE(w->alreadysaved);
    }

    // A read-only destination: Save of an existing .bmp and of a .jpg.
    QDir(dir.path()).mkdir("locked");
    const QString bmp = path("locked/p.bmp"), jpg = path("locked/p.jpg");
    // Both files must be written before the folder is locked. Their old contents are compared at
    // the end, since a failed save must not empty or shorten the file.
    writeFile(bmp, "old bmp");
    writeFile(jpg, "old jpg");
    ReadOnlyFolder lock(path("locked"));
    // Where the folder cannot be made read-only the failure cannot be provoked, so the test stops
    // here as skipped; the missing-folder checks have already run.
    if (!lock.ok())
        GTEST_SKIP() << "cannot make a read-only folder here";
    for (const QString& file : {bmp, jpg}) {
        ui.messages.clear();
        w->AFCurfile = file;
        w->alreadysaved = false;
        EXPECT_FALSE(commands.Save(*w));
        EXPECT_FALSE(w->alreadysaved);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text,
                  QString::fromLatin1(file.endsWith("jpg") ? kJpgSaveError : kBmpSaveError));
    }
    EXPECT_EQ(readFile(bmp), QByteArray("old bmp"));
    EXPECT_EQ(readFile(jpg), QByteArray("old jpg"));
}

// Only the file is read-only here, while its folder stays writable. On POSIX systems a rename over
// such a file would succeed, so the commands have to respect the file's own permission for the old
// contents to survive.
TEST_F(FileCommandsTest, SavingOverAFileMarkedReadOnlyFailsAndSaysSo)
{
    frmImage* w = windowWith(pattern(6, 6));
    const auto lockedFile = [&](const char* name) {
        const QString file = path(QString::fromLatin1(name));
        writeFile(file, "old file");
        EXPECT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
        return file;
    };
    // File > Save of an existing .bmp and .jpg.
    for (const char* name : {"p.bmp", "p.jpg"}) {
        SCOPED_TRACE(name);
        ui.messages.clear();
        w->AFCurfile = lockedFile(name);
        w->alreadysaved = false;
        EXPECT_FALSE(commands.Save(*w));
        EXPECT_FALSE(w->alreadysaved);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, QString::fromLatin1(QString(name).endsWith("jpg") ? kJpgSaveError : kBmpSaveError));
        EXPECT_EQ(readFile(w->AFCurfile), QByteArray("old file"));
    }
    // Save as onto each type.
    const std::pair<int, const char*> cases[] = {
        {kSaveFilterBmp, kBmpSaveError}, {kSaveFilterJpg, kJpgSaveError}, {kSaveFilterPng, kPngSaveError}};
    // Ordered by save filter index, which starts at 1, so index - 1 finds the name whose extension
    // fits the type. Keep this order in step with the kSaveFilter constants.
    const char* const names[] = {"q.bmp", "q.jpg", "q.png"};
    for (auto [index, message] : cases) {
        const QString target = lockedFile(names[index - 1]);
        ui.messages.clear();
        w->AFCurfile = path("p.bmp");
        ui.queueFile(target, index);
        ui.queueAnswer(orv::forms::MsgAnswer::Yes); // replace it
        EXPECT_FALSE(commands.SaveAs(*w));
        // The first message is the replace question, answered Yes, and the second is the error.
        // The window must go on naming p.bmp and not the target that could not be written.
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[1].text, QString::fromLatin1(message));
        EXPECT_EQ(w->AFCurfile, path("p.bmp"));
        EXPECT_FALSE(w->alreadysaved);
        EXPECT_EQ(readFile(target), QByteArray("old file"));
    }
}

// The second window is made last and is therefore active. The sizes 5 x 5 and 8 x 8 show which
// picture reached first.bmp. Close, in contrast, takes the active window.
TEST_F(FileCommandsTest, MySaveAsSavesTheWindowThatAsksNotTheActiveOne)
{
    frmImage* first = windowWith(pattern(5, 5));
    first->AFCurfile = path("first.bmp");
    writeFile(first->AFCurfile, "x");
    frmImage* second = windowWith(QImage(8, 8, QImage::Format_RGB32));
    ASSERT_EQ(host.activeImage(), second);
    EXPECT_TRUE(commands.MySaveAs(*first));
    EXPECT_EQ(orv::picture::loadPicture(path("first.bmp")).size(), QSize(5, 5));
    EXPECT_TRUE(first->alreadysaved);
    EXPECT_FALSE(second->alreadysaved);

    commands.Close();
    ASSERT_EQ(host.closed.size(), 1u);
    EXPECT_EQ(host.closed[0], second);
    commands.Exit();
    EXPECT_EQ(host.exits, 1);
}

// Runs New three times: cancelled, accepted through a preset, and closed. The later runs show what
// the tool state carries over: the colour index is remembered, while the offered size returns to
// 694 x 631 even after a 500 x 300 picture was made.
TEST_F(FileCommandsTest, NewOffersTheDefaultSizeAndTheLastColour)
{
    ToolState& ts = toolState();
    host.script = [](frmNew& d) { d.cmdCancel_Click(); };
    commands.New();
    EXPECT_TRUE(ts.NewCancel);
    EXPECT_FALSE(ts.NewImagePending);
    EXPECT_TRUE(host.windows.empty());
    EXPECT_EQ(host.offered, (std::pair<QString, QString>{"694", "631"}));
    EXPECT_EQ(host.offeredColourIndex, 0);

    host.script = [](frmNew& d) {
        d.Combo1->setCurrentIndex(1);
        emit d.XpBs4->Click();
    };
    commands.New();
    ASSERT_EQ(host.windows.size(), 1u);
    frmImage* w = host.windows[0];
    EXPECT_TRUE(ts.NewImagePending);
    EXPECT_EQ(w->PicMerge->size(), QSize(500, 300));
    EXPECT_EQ(w->PicMerge->image().pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_TRUE(w->AFCurfile.isEmpty());
    EXPECT_EQ(w->history().count(), 1);

    host.script = [](frmNew& d) { d.close(); };
    commands.New();
    EXPECT_EQ(host.offered, (std::pair<QString, QString>{"694", "631"}));
    EXPECT_EQ(host.offeredColourIndex, 1);
    EXPECT_TRUE(ts.NewCancel);
    EXPECT_TRUE(ts.NewImagePending) << "never cleared";
    EXPECT_EQ(host.windows.size(), 1u);
}

// Works on the dialog alone, without host or commands. The dialog gets a function for the current
// colour that reads the colour member on each call, so a test can change it while the dialog
// exists.
class NewImageDialogTest : public ::testing::Test {
protected:
    void SetUp() override { resetToolState(); }
    void TearDown() override { resetToolState(); }
    ScriptedUiServices ui;
    orv::forms::ScopedUiServices scoped{&ui};
    orv::OleColor colour = 0x00AA55;
    frmNew dlg{[this] { return colour; }};
};

TEST_F(NewImageDialogTest, PresetsCloseAtOnceWithTheirSizeAndTheListedColour)
{
    // Pointers to members let one loop click each button. Every preset is paired with a different
    // list colour, so button i is tried with colour i.
    const std::tuple<orv::XpBs* frmNew::*, int, int> presets[] = {
        {&frmNew::XpBs1, 16, 16}, {&frmNew::XpBs2, 32, 32}, {&frmNew::XpBs3, 200, 200},
        {&frmNew::XpBs4, 500, 300}, {&frmNew::XpBs5, 2500, 2500}};
    // OLE colours keep red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
    const orv::OleColor colours[] = {0xFFFFFF, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
    int i = 0;
    for (auto [member, w, h] : presets) {
        frmNew d([] { return orv::OleColor(0); });
        d.Combo1->setCurrentIndex(i);
        emit (d.*member)->Click();
        EXPECT_TRUE(d.SizeAccepted);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        const ToolState& ts = toolState();
        EXPECT_FALSE(ts.NewCancel);
        EXPECT_EQ(ts.NewWidth, w);
        EXPECT_EQ(ts.NewHeight, h);
        EXPECT_EQ(ts.NewColor, colours[i]);
        EXPECT_EQ(ts.NewColorIndex, i);
        ++i;
    }
    EXPECT_EQ((dlg.XpBs4->Caption()), "500x300");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(NewImageDialogTest, BoxesFollowTheInvertedBarsAndTakeOnlyDigits)
{
    dlg.presetSize(694, 631);
    EXPECT_EQ(dlg.txtPXw->text(), "694");
    // The bars run backwards: bar value = 2500 - size, so 694 puts the bar at 1806 and a bar value
    // of 2400 gives size 100.
    EXPECT_EQ(dlg.VSPXw->value(), 2500 - 694);
    dlg.VSPXh->setValue(2400);
    EXPECT_EQ(dlg.txtPXh->text(), "100");

    dlg.txtPXw->clear();
    // Only the digits 3, 0, 0, 0 get through. They make 3000, which is cut to the limit of 2500
    // and puts the bar at 0.
    QTest::keyClicks(dlg.txtPXw, "3a0-0 0");
    EXPECT_EQ(dlg.txtPXw->text(), "2500") << "3000 becomes 2500";
    EXPECT_EQ(dlg.VSPXw->value(), 0);

    dlg.txtPXw->selectAll();
    QTest::keyClick(dlg.txtPXw, Qt::Key_Backspace);
    EXPECT_EQ(dlg.txtPXw->text(), "0") << "an emptied box shows 0";
    EXPECT_EQ(dlg.VSPXw->value(), 2500);

    dlg.txtPXh->selectAll();
    QTest::keyClicks(dlg.txtPXh, "42");
    EXPECT_EQ(dlg.txtPXh->text(), "42");
    EXPECT_EQ(dlg.VSPXh->value(), 2458);
    // Keyboard paste is a character too, and does not get in.
    QTest::keyClick(dlg.txtPXh, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dlg.txtPXh->text(), "42");

    // The leading digits count and reading stops at the first other character, so 12ab gives 12
    // and -5 gives 0. Numbers too large for 32 bits stop at 0x7FFFFFFF.
    const std::pair<const char*, qint64> values[] = {{"", 0}, {"12ab", 12}, {"-5", 0}, {"007", 7},
                                                     {"99999999999", 0x7FFFFFFF}};
    for (auto [text, v] : values)
        EXPECT_EQ(frmNew::boxValue(QString::fromLatin1(text)), v) << text;
}

// Text set by setText skips the key handling that limits typed input, so OK has to check the size
// itself. Zero, empty and negative texts are refused, as is 32001, while 32000 is the largest size
// taken.
TEST_F(NewImageDialogTest, OkRefusesZeroAndHugeSizesAndTakesTheColourAtOk)
{
    dlg.txtPXw->setText("0");
    dlg.txtPXh->setText("10");
    dlg.cmdOK_Click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Incorrecte grootte. Voer een grootte in van tussen de 1 en 2500.");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(ui.messages[0].title, "Zuvov Orvane 1.3");
    dlg.txtPXw->setText("");
    dlg.cmdOK_Click();
    EXPECT_EQ(ui.messages.size(), 2u);

    dlg.txtPXw->setText("32001"); // pasted: no key release
    dlg.cmdOK_Click();
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2].text, "Deze grootte is niet acceptabel.");
    EXPECT_FALSE(dlg.SizeAccepted);

    dlg.txtPXw->setText("-20"); // pasted: refused as no number
    dlg.cmdOK_Click();
    EXPECT_EQ(ui.messages.size(), 4u);

    dlg.txtPXw->setText("32000");
    // Entry 5 stands for the current colour. The colour changes after the entry is picked, and the
    // new value must arrive in NewColor, so it is read when OK is handled.
    dlg.Combo1->setCurrentIndex(5);
    colour = 0x0F0E0D; // changed after the item was picked
    dlg.cmdOK_Click();
    EXPECT_EQ(ui.messages.size(), 4u);
    EXPECT_TRUE(dlg.SizeAccepted);
    EXPECT_EQ(toolState().NewWidth, 32000);
    EXPECT_EQ(toolState().NewHeight, 10);
    EXPECT_EQ(toolState().NewColor, 0x0F0E0Du);
    EXPECT_EQ(toolState().NewColorIndex, 5);
    EXPECT_FALSE(toolState().NewCancel);
}

// A refused OK leaves the dialog unaccepted, so closing it afterwards must count as a cancel. The
// list has six entries: the five fixed colours and the current colour.
TEST_F(NewImageDialogTest, ClosingAfterARefusalReportsCancel)
{
    dlg.txtPXw->setText("40000");
    dlg.cmdOK_Click();
    EXPECT_EQ(ui.messages.size(), 1u);
    dlg.show();
    dlg.close();
    EXPECT_TRUE(toolState().NewCancel);
    EXPECT_EQ(dlg.windowTitle(), "Zuvov Orvane 1.3");
    EXPECT_EQ(dlg.Combo1->count(), 6);
    EXPECT_EQ(dlg.Combo1->itemText(5), "Huidige kleur");
}
