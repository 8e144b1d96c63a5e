// Insert picture and the sticky note.

#include "mainwindow/frame_harness.h"

#include "tools/picture_windows.h"
#include "tools/text_tools.h"

#include "xpbs.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace texttest;

namespace {

TEST(InsertPicture, ChosenPictureGoesInWholeAtTheCaret)
{
    Harness h;
    registerTextTools(h.frame->toolWindows());
    h.box()->setText(QStringLiteral("abXYcd"));
    // Put on the clipboard beforehand so that the end of the test can prove that inserting a
    // picture leaves the user's clipboard alone.
    h.clipboard.setText(QStringLiteral("kept text"));
    h.frame->pic_Click();
    auto* w = qobject_cast<frmImageOpen*>(h.frame->toolWindows().window(ToolWindow::Picture));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->size(), QSize(349, 246));
    EXPECT_FALSE(w->Command2->isEnabled());

    // No file has been queued, which stands for a cancelled dialog. The request is still recorded,
    // so its title and filter can be checked.
    w->Command1_Click(); // cancelled
    ASSERT_EQ(h.ui.fileRequests.size(), 1u);
    EXPECT_EQ(h.ui.fileRequests[0].title, QStringLiteral("Select"));
    EXPECT_EQ(h.ui.fileRequests[0].filter, QStringLiteral("JPEG, JPG, GIF, BMP, WMF|*.jpeg;*.jpg;*.gif;*.bmp;*.wmf;"));
    EXPECT_TRUE(w->Text1->text().isEmpty());

    const QString bad = h.path(QStringLiteral("bad.jpg"));
    // The extension passes the filter but the bytes are no image, so the loading has to detect it.
    // A failure must leave the path empty and Command2 disabled.
    ASSERT_TRUE(writeFile(bad, "not a picture"));
    h.ui.queueFile(bad);
    w->Command1_Click();
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_EQ(h.ui.messages[0].text, QStringLiteral("The picture could not be loaded."));
    EXPECT_TRUE(w->Text1->text().isEmpty());
    EXPECT_FALSE(w->Command2->isEnabled());

    // Much larger than the 349 x 246 window, so a picture cut down to the visible part would be
    // noticed in the preview and in the saved file.
    QImage big(1000, 1000, QImage::Format_RGB32);
    big.fill(qRgb(10, 120, 200));
    const QString jpeg = h.path(QStringLiteral("big.jpg"));
    ASSERT_TRUE(big.save(jpeg, "JPEG"));
    h.ui.queueFile(jpeg);
    w->Command1_Click();
    EXPECT_EQ(w->Text1->text(), jpeg);
    EXPECT_TRUE(w->Command2->isEnabled());
    EXPECT_EQ(w->Picture1->pixmap().size(), QSize(1000, 1000));
    EXPECT_LT(w->Picture1->width(), 1000); // shown clipped
    // Selects two characters from position 2, the "XY" of "abXYcd". The picture replaces them,
    // which leaves "abcd" as the text.
    select(*h.box(), 2, 2);
    QPointer<frmImageOpen> guard(w);
    w->Command2_Click();
    // A deleteLater() takes effect when its event is delivered. No event loop runs here, so the
    // events are sent by hand before the guard is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    EXPECT_EQ(h.box()->Text(), QStringLiteral("abcd"));
    EXPECT_EQ(pictureCount(*h.box()), 1);
    EXPECT_EQ(h.clipboard.text(), QStringLiteral("kept text"));
    EXPECT_FALSE(h.clipboard.hasImage());

    // Saved and opened again: one picture of 1000 x 1000.
    const QString doc = h.path(QStringLiteral("pic.rtf"));
    ASSERT_TRUE(h.box()->SaveFile(doc).ok);
    const QByteArray rtf = readFile(doc);
    EXPECT_EQ(rtf.count("{\\pict"), 1);
    EXPECT_TRUE(rtf.contains("\\picw1000\\pich1000"));
    RichTextBox again;
    ASSERT_TRUE(again.LoadFile(doc));
    EXPECT_EQ(pictureCount(again), 1);
}

TEST(StickyNote, OnePlacedNoteOnTop)
{
    const QSize size(187, 117);
    // The place is fixed unless the note would leave the area. On 800 x 600 it is pulled back to
    // 800 - 187 = 613 and 600 - 117 = 483. The third area starts at 30 but still ends at 1024, so
    // nothing moves.
    EXPECT_EQ(stickyNotePlace(QRect(0, 0, 1280, 1024), size), QPoint(836, 621));
    EXPECT_EQ(stickyNotePlace(QRect(0, 0, 800, 600), size), QPoint(613, 483));
    EXPECT_EQ(stickyNotePlace(QRect(0, 30, 1280, 994), size), QPoint(836, 621));

    Harness h;
    registerTextTools(h.frame->toolWindows());
    h.frame->mnuFileClose_Click(); // the note needs no document
    h.frame->ssn_Click();
    auto* note = qobject_cast<Form195*>(h.frame->toolWindows().window(ToolWindow::StickyNote));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->size(), size);
    EXPECT_TRUE(note->windowFlags() & Qt::FramelessWindowHint);
    // Qt::Tool shares bits with the other window types, so the type has to be masked out and
    // compared as a whole.
    EXPECT_EQ(note->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(note->parentWidget());
    EXPECT_EQ(note->Label1->text(), QStringLiteral("Text Orvane 1.3"));
    note->RichTextBox1->setText(QStringLiteral("remember"));
    // A second click while the note is open must bring back the same window with its text, not a
    // second note.
    h.frame->ssn_Click();
    EXPECT_EQ(h.frame->toolWindows().window(ToolWindow::StickyNote), note);
    EXPECT_EQ(note->RichTextBox1->Text(), QStringLiteral("remember"));
    // The guard becomes null on deletion, which is surer than comparing addresses, as a new note
    // could get the old one's.
    QPointer<Form195> guard(note);
    QTest::mouseClick(note->Picture1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    h.frame->ssn_Click(); // a new, empty note
    auto* fresh = qobject_cast<Form195*>(h.frame->toolWindows().window(ToolWindow::StickyNote));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->RichTextBox1->Text(), QString());
}

} // namespace
