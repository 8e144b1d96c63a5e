// The image converter on temporary folders, with scripted dialogs.

#include "operations_fixture.h"

#include "operations/form2.h"

#include "forms/stretch_image.h"
#include "forms/ui_services.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QListWidget>

namespace zuvov::test {
namespace {

// Runs the image converter on a temporary folder holding a bitmap, a JPEG, an icon and a text
// file. Tests pick a file in the list, queue the answers for the file dialog and message boxes,
// call the convert handler, and then compare the written bytes and recorded requests. Answers have
// to be queued before the click that uses them, and recorded messages pile up until a test clears
// them. The last test also covers the sequence list and the single modeless window that the
// Convert command opens.
class ConverterTest : public OperationsTest {
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        dir_ = tempFolder() + "/pics";
        QDir().mkpath(dir_);
        QImage img(12, 9, QImage::Format_RGB32);
        img.fill(qRgb(200, 30, 40));
        // A failed assertion in SetUp skips the test body, so no test runs on a half-filled
        // folder.
        ASSERT_TRUE(img.save(dir_ + "/a.bmp", "BMP"));
        ASSERT_TRUE(img.save(dir_ + "/b.jpg", "JPG"));
        ASSERT_TRUE(img.save(dir_ + "/c.ico", "ICO"));
        // Listed like the pictures but impossible to load, which gives the tests a failing pick.
        // The file is flushed and closed when t goes out of scope.
        QFile t(dir_ + "/notes.txt");
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("just words\n");
    }
    std::unique_ptr<Form2> form()
    {
        auto f = std::make_unique<Form2>();
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(f->showFolder(dir_));
        return f;
    }
    static void pick(Form2& f, const QString& name)
    {
        const auto items = f.File1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        f.File1->setCurrentItem(items[0]);
        // Setting the current item from code sends no click, so the handler is called by hand.
        f.File1_Click();
    }
    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        // An unreadable file yields empty bytes, so comparing a missing result with an existing
        // source fails as it should.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString dir_;
};

TEST_F(ConverterTest, NothingToConvertBeforeAPictureOrAfterAFailedOne)
{
    auto f = form();
    EXPECT_EQ(f->File1->count(), 4); // every file is listed
    f->Command1_Click();
    EXPECT_TRUE(scripted_.fileRequests.empty());
    pick(*f, "a.bmp");
    EXPECT_EQ(f->loaded, 1);
    const QImage shown = f->Image1->picture();
    pick(*f, "notes.txt");
    EXPECT_EQ(f->loaded, 0);
    // The old picture stays on show after a failed load, so loaded, not the visible picture,
    // decides whether there is something to convert.
    EXPECT_EQ(f->Image1->picture(), shown);
    f->Command1_Click();
    EXPECT_TRUE(scripted_.fileRequests.empty());
    EXPECT_TRUE(scripted_.messages.empty());
}

TEST_F(ConverterTest, WritesTheFormatItReadUnderAnHonestName)
{
    auto f = form();
    pick(*f, "a.bmp");
    scripted_.queueFile(dir_ + "/x.gif", 1);
    f->Command1_Click();
    ASSERT_EQ(scripted_.fileRequests.size(), 1u);
    EXPECT_EQ(scripted_.fileRequests[0].title, "Save");
    EXPECT_EQ(scripted_.fileRequests[0].kind, orv::forms::FileDialogRequest::Save);
    EXPECT_EQ(scripted_.fileRequests[0].filter, "GIF|*.gif|DIB|*.dib|ICO|*.ico|CUR|*.cur|WMF|*.wmf|EMF|*.emf|RLE|*.rle");
    // The chosen .gif would misname bitmap data, so the extension is replaced and the bytes go to
    // x.bmp unchanged.
    EXPECT_FALSE(QFile::exists(dir_ + "/x.gif"));
    EXPECT_EQ(bytes(dir_ + "/x.bmp"), bytes(dir_ + "/a.bmp"));
    ASSERT_EQ(scripted_.messages.size(), 1u);
    EXPECT_TRUE(scripted_.messages[0].text.startsWith("File succesfully converted!\n"));
    EXPECT_EQ(scripted_.messages[0].icon, orv::forms::MsgIcon::Information);
    // A name without an extension stays as typed; .dib names a bitmap too.
    scripted_.queueFile(dir_ + "/plain", 1);
    f->Command1_Click();
    EXPECT_EQ(bytes(dir_ + "/plain"), bytes(dir_ + "/a.bmp"));
    scripted_.queueFile(dir_ + "/y.dib", 1);
    f->Command1_Click();
    EXPECT_TRUE(QFile::exists(dir_ + "/y.dib"));
    // ICO byte for byte; JPEG as a 24-bit bitmap.
    pick(*f, "c.ico");
    scripted_.queueFile(dir_ + "/z.ico", 1);
    f->Command1_Click();
    EXPECT_EQ(bytes(dir_ + "/z.ico"), bytes(dir_ + "/c.ico"));
    pick(*f, "b.jpg");
    scripted_.queueFile(dir_ + "/j.gif", 1);
    f->Command1_Click();
    const QByteArray j = bytes(dir_ + "/j.bmp");
    // 54 bytes are the two headers of a plain bitmap, 14 for the file and 40 for the picture;
    // anything shorter has no pixels.
    ASSERT_GE(j.size(), 54);
    EXPECT_TRUE(j.startsWith("BM"));
    EXPECT_EQ(QImage::fromData(j).size(), QSize(12, 9));
}

TEST_F(ConverterTest, CancelExistingTargetsAndUnwritableFolders)
{
    auto f = form();
    pick(*f, "a.bmp");
    scripted_.queueCancelFile();
    f->Command1_Click();
    EXPECT_TRUE(scripted_.messages.empty());
    QFile old(dir_ + "/keep.bmp");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    // Closed now so that the old contents are on disk before the converter looks at the file.
    old.close();
    scripted_.queueFile(dir_ + "/keep.bmp", 1);
    scripted_.queueAnswer(orv::forms::MsgAnswer::No);
    f->Command1_Click();
    // One message means that only the question appeared: after No there is neither a success
    // report nor a write.
    ASSERT_EQ(scripted_.messages.size(), 1u);
    EXPECT_EQ(scripted_.messages[0].text, "keep.bmp already exists. Do you want to replace it?");
    EXPECT_EQ(bytes(dir_ + "/keep.bmp"), "old contents");
    scripted_.queueFile(dir_ + "/keep.bmp", 1);
    scripted_.queueAnswer(orv::forms::MsgAnswer::Yes);
    f->Command1_Click();
    EXPECT_EQ(bytes(dir_ + "/keep.bmp"), bytes(dir_ + "/a.bmp"));
    // Drops the earlier questions and reports, so the count below covers the failed write alone.
    scripted_.messages.clear();
    scripted_.queueFile(tempFolder() + "/no/such/folder/q.bmp", 1);
    f->Command1_Click();
    ASSERT_EQ(scripted_.messages.size(), 1u);
    // Only the absence of the success text is tested, leaving the wording of the failure open.
    EXPECT_FALSE(scripted_.messages[0].text.startsWith("File succesfully"));
    EXPECT_EQ(scripted_.messages[0].title, "Zuvov Orvane 1.3");
}

TEST_F(ConverterTest, SequenceRootFolderAndTheCommand)
{
    auto f = form();
    pick(*f, "a.bmp");
    f->File1_DblClick();
    pick(*f, "c.ico");
    f->File1_DblClick();
    ASSERT_EQ(f->List1->count(), 2);
    EXPECT_EQ(f->List1->item(0)->text(), "Image loaded... " + dir_ + "/a.bmp");
    EXPECT_EQ(f->sequenceCount, 2);
    ASSERT_TRUE(f->showFolder("/"));
    // The root already ends in a slash, so joining must not add a second one and give //x.
    EXPECT_EQ(f->fullPath("x"), "/x");
    // A folder that cannot be read keeps the place, with a message.
    EXPECT_FALSE(f->showFolder(tempFolder() + "/missing"));
    EXPECT_EQ(f->folder(), "/");
    EXPECT_EQ(scripted_.messages.size(), 1u);

    // File > Convert: modeless, one window, closed with the main window.
    ops_.run(ImageCommand::Convert, nullptr);
    // A QPointer turns null when its window is destroyed, which the end of the test relies on.
    QPointer<Form2> shown = ops_.converter();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->isModal());
    ops_.run(ImageCommand::Convert, nullptr);
    EXPECT_EQ(ops_.converter(), shown.data());
    ops_.closeWindow(OperationWindow::Form2);
    // Closing only schedules the deletion, and no event loop runs here, so the pending deletion is
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown);
}

} // namespace
} // namespace zuvov::test
