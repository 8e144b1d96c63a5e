/*
 * Exercises snapshot files and the undo and redo steps that read them back, using real files on
 * disk. The first two tests pass images straight through writeSnapshot and readSnapshot under a
 * name from MakeTempName. The others open a picture window through the fixture: opening stores
 * entry 0, each change appends another, and a step loads the neighbouring entry's file and moves
 * the list index. History and temp folder must therefore agree, which several tests check from
 * both sides, along with the main window's menu state and the scripted messages.
 */
#include "window_fixture.h"

#include "document/file_helpers.h"
#include "document/snapshot_file.h"

#include <QFileInfo>

#include <sys/stat.h>

using namespace zuvov;
using namespace zuvov::test;

using Snapshots = WindowTest;

TEST_F(Snapshots, BitmapRoundTripKeepsEveryPixel)
{
    for (QSize size : {QSize(1, 1), QSize(3, 2), QSize(17, 5), QSize(64, 33)}) {
        QImage img(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                img.setPixel(x, y, qRgb(x * 7 & 255, y * 13 & 255, (x + y) & 255));
        QString path;
        ASSERT_TRUE(MakeTempName(QString(), "BI", 0, path));
        ASSERT_TRUE(writeSnapshot(img, path));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask drops the file-type bits that stat also returns, leaving read and write for the
        // owner and nothing for anyone else.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // 54 header bytes, then four bytes per pixel with no row padding: 3 x 2 gives 54 + 24 =
        // 78.
        EXPECT_EQ(QFileInfo(path).size(), 54 + 4 * size.width() * size.height());
        const QImage back = readSnapshot(path);
        ASSERT_EQ(back.size(), size);
        // The top byte of an RGB32 pixel carries no colour, so it is set to 255 on both sides
        // before comparing.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                ASSERT_EQ(back.pixel(x, y) | 0xFF000000u, img.pixel(x, y) | 0xFF000000u) << x << "," << y;
        RemoveFile(path);
    }
    EXPECT_TRUE(readSnapshot(tempFolder() + "/missing.tmp").isNull());
}

TEST_F(Snapshots, PicturesBeyondTheFileReadersLimitsComeBack)
{
    // The program can hold pictures that the loader of outside files
    // refuses (wider than 32767, or above its pixel or file-size limits);
    // their snapshots must still load.
    QImage wide(40000, 2, QImage::Format_RGB32);
    // Red holds the low byte of x and green the high byte, so no two columns match even past 255:
    // x = 39999 gives red 63, green 156. A shifted or wrapped row would show.
    for (int y = 0; y < wide.height(); ++y)
        for (int x = 0; x < wide.width(); ++x)
            wide.setPixel(x, y, qRgb(x & 255, (x >> 8) & 255, y * 200));
    QString path;
    ASSERT_TRUE(MakeTempName(QString(), "BI", 0, path));
    ASSERT_TRUE(writeSnapshot(wide, path));
    const QImage back = readSnapshot(path);
    ASSERT_EQ(back.size(), wide.size());
    EXPECT_EQ(back.format(), QImage::Format_RGB32);
    EXPECT_TRUE(back == wide);

    // A snapshot cut short is unreadable, never a half picture.
    ASSERT_TRUE(QFile::resize(path, QFileInfo(path).size() - 4));
    EXPECT_TRUE(readSnapshot(path).isNull());
    RemoveFile(path);
}

TEST_F(Snapshots, UndoWalkOnTheWindow)
{
    frmImage* form = openPicture(8, 8, qRgb(0, 0, 0)); // snapshot 0
    EXPECT_FALSE(main_.undoEnabled);
    change(*form, qRgb(1, 0, 0)); // A
    EXPECT_TRUE(main_.undoEnabled);
    EXPECT_FALSE(main_.redoEnabled);
    change(*form, qRgb(2, 0, 0)); // B
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(pixel(*form), qRgb(1, 0, 0));
    EXPECT_TRUE(main_.redoEnabled);
    change(*form, qRgb(3, 0, 0)); // C
    // A change made after an undo is appended and discards nothing: the list is 0, A, B, C. That
    // is why the next undo lands on B, the step undone earlier.
    EXPECT_EQ(form->history().ListIndex(), 3);
    EXPECT_EQ(form->sfilename, form->history().ListBackup().last());

    const QRgb back[] = {qRgb(2, 0, 0), qRgb(1, 0, 0), qRgb(0, 0, 0)};
    for (QRgb c : back) {
        ASSERT_TRUE(form->UndoStep());
        EXPECT_EQ(pixel(*form), c);
    }
    EXPECT_EQ(form->history().ListIndex(), 0);
    EXPECT_FALSE(main_.undoEnabled);
    EXPECT_TRUE(main_.redoEnabled);
    EXPECT_FALSE(main_.imageMenusEnabled); // never saved, back at the start
    EXPECT_FALSE(form->UndoStep());
    EXPECT_EQ(form->history().ListIndex(), 0);

    const QRgb forward[] = {qRgb(1, 0, 0), qRgb(2, 0, 0), qRgb(3, 0, 0)};
    for (QRgb c : forward) {
        ASSERT_TRUE(form->RedoStep());
        EXPECT_EQ(pixel(*form), c);
    }
    EXPECT_TRUE(main_.imageMenusEnabled);
    EXPECT_FALSE(main_.redoEnabled);
    EXPECT_FALSE(form->RedoStep());
}

TEST_F(Snapshots, UndoRestoresTheFormerSizeAtOneToOne)
{
    frmImage* form = openPicture(30, 20);
    restore(*form, 10000, 10000);
    QImage bigger(60, 40, QImage::Format_RGB32);
    bigger.fill(qRgb(5, 5, 5));
    form->PicMerge->setPicture(bigger);
    FitToPicture(*form);
    // Stores the 60 x 40 picture as entry 1, so the undo has to bring back both the content and
    // the 30 x 20 size of entry 0.
    form->Backup();
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(form->PicMerge->width(), 30);
    EXPECT_EQ(geo::Width(form->PicBG), 30);
    EXPECT_EQ(form->Width(), 30 * 15 + 120);
}

TEST_F(Snapshots, MissingSnapshotIsReportedAndNothingMoves)
{
    frmImage* form = openPicture(8, 8, qRgb(0, 0, 0));
    change(*form, qRgb(7, 0, 0));
    // Entry 0 is what the next undo needs. With its file gone, the index must stay at 1 and the
    // picture must stay as it is, so the two still match.
    RemoveFile(form->history().pathAt(0));
    EXPECT_FALSE(form->UndoStep());
    EXPECT_EQ(form->history().ListIndex(), 1);
    EXPECT_EQ(pixel(*form), qRgb(7, 0, 0));
    ASSERT_EQ(scripted_.messages.size(), 1u);
    EXPECT_EQ(scripted_.messages[0].icon, orv::forms::MsgIcon::Critical);

    // A damaged snapshot as well.
    change(*form, qRgb(8, 0, 0));
    // The current entry is now 2, so entry 1 is the undo target. Its file exists but cannot be
    // decoded.
    QFile f(form->history().pathAt(1));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a bitmap");
    f.close();
    EXPECT_FALSE(form->UndoStep());
    EXPECT_EQ(form->history().ListIndex(), 2);
    EXPECT_EQ(scripted_.messages.size(), 2u);
}

TEST_F(Snapshots, StepLimitRemovesTheOldestFile)
{
    // These settings give five undo steps, which means six entries, because the current picture
    // takes one too.
    setSetting("Undoredo", "0");
    setSetting("UndoSteps", "0");
    frmImage* form = openPicture(4, 4);
    for (int i = 1; i <= 5; ++i)
        change(*form, qRgb(i, 0, 0));
    const QString first = form->history().ListBackup().first();
    EXPECT_TRUE(IsExistingFile(first));
    EXPECT_EQ(form->history().count(), 6);
    change(*form, qRgb(6, 0, 0)); // the seventh snapshot
    EXPECT_FALSE(IsExistingFile(first));
    EXPECT_EQ(form->history().count(), 6);
    EXPECT_EQ(form->history().ListIndex(), 5);
    int back = 0;
    while (form->UndoStep())
        ++back;
    EXPECT_EQ(back, 5);

    // Back at the oldest kept entry the picture still counts as changed.
    scripted_.queueAnswer(orv::forms::MsgAnswer::No);
    // The single message also shows that the refused undo ending the loop above raised none.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(scripted_.messages.size(), 1u);

    setSetting("UndoSteps", "5");
    frmImage* big = openPicture(2, 2);
    // Opening plus 31 changes makes 32 snapshots; one is dropped, leaving 31 entries, or 30 undo
    // steps.
    for (int i = 1; i <= 31; ++i)
        change(*big, qRgb(i, 0, 0));
    EXPECT_EQ(big->history().count(), 31);
}

TEST_F(Snapshots, TempFolderHoldsExactlyTheLiveSnapshots)
{
    setSetting("Undoredo", "0");
    setSetting("UndoSteps", "0");
    frmImage* a = openPicture(4, 4);
    frmImage* b = openPicture(4, 4);
    // Ten snapshots with the opening one, of which four are dropped and six stay. Together with
    // the two of the other window, eight files should remain.
    for (int i = 0; i < 9; ++i)
        change(*a, qRgb(i, 0, 0));
    change(*b, qRgb(1, 1, 1));
    QStringList live = a->history().livePaths() + b->history().livePaths();
    live.sort();
    QStringList files = tempFiles();
    files.sort();
    EXPECT_EQ(files, live);
    EXPECT_EQ(a->history().count(), 6);

    EXPECT_TRUE(a->close());
    files = tempFiles();
    files.sort();
    live = b->history().livePaths();
    live.sort();
    EXPECT_EQ(files, live);
    scripted_.queueAnswer(orv::forms::MsgAnswer::No);
    EXPECT_TRUE(b->close());
    EXPECT_TRUE(tempFiles().isEmpty());
    EXPECT_EQ(toolState().ImageCount, 0);
}

TEST_F(Snapshots, ProgramEndRemovesSnapshotsOfOpenWindows)
{
    frmImage* form = openPicture(4, 4);
    change(*form, qRgb(1, 1, 1));
    EXPECT_EQ(tempFiles().size(), 2);
    // The window is still open here, so its files go without any close, and the register must be
    // emptied with them.
    removeAllSnapshotFiles();
    EXPECT_TRUE(tempFiles().isEmpty());
    EXPECT_TRUE(registeredSnapshots().isEmpty());
}

TEST_F(Snapshots, BlankmeClearsAndFits)
{
    frmImage* form = openPicture(30, 20, qRgb(9, 9, 9));
    restore(*form, 10000, 10000);
    // Clearing keeps the 30 x 20 size and shrinks the window around it: 30 * 15 + 120 = 570 wide
    // and 20 * 15 + 420 = 720 high.
    form->Blankme();
    EXPECT_EQ(pixel(*form), qRgb(255, 255, 255));
    EXPECT_EQ(form->PicMerge->width(), 30);
    EXPECT_EQ(form->Width(), 30 * 15 + 120);
    EXPECT_EQ(form->Height(), 20 * 15 + 420);
}
