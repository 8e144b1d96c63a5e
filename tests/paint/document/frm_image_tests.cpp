/*
 * Runs whole picture windows through their life: opening, layout, scroll bars, rulers, refusal of
 * pictures too big for memory, and the question on closing. Timer and mouse handlers are called
 * directly, so no test waits for a clock. A window's own Width and Height are in twips, 15 to a
 * pixel, while the geo functions give pixels. The windows share toolState() and main_, and their
 * messages land in scripted_, so an answer has to be queued before the close that asks for it, and
 * loops reset these between cases.
 */
#include "window_fixture.h"

#include "document/file_helpers.h"
#include "document/view_layout.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

#include <sys/resource.h>

using namespace zuvov;
using namespace zuvov::test;
using orv::forms::MsgAnswer;

using ImageWindow = WindowTest;

TEST_F(ImageWindow, NewWindowIsCountedAndLoadsMaximisedAtOneToOne)
{
    frmImage* form = openPicture(300, 200);
    EXPECT_EQ(toolState().ImageCount, 1);
    EXPECT_EQ(main_.activeForm(), form);
    EXPECT_EQ(form->WindowState(), vbMaximized);
    EXPECT_EQ(form->factorlevel, 15);
    EXPECT_EQ(form->factor, 1);
    EXPECT_EQ(form->windowTitle(), "Zuvov Orvane 1.3");
    EXPECT_EQ(geo::Width(form->PicBG), 300);
    EXPECT_EQ(geo::Height(form->Image1), 200);
    frmImage* second = openPicture(10, 10);
    EXPECT_EQ(toolState().ImageCount, 2);
    // The window is unchanged, so it closes without a question and is taken off the count.
    EXPECT_TRUE(second->close());
    EXPECT_EQ(toolState().ImageCount, 1);
    // Restored, the window takes 20000 x 20000 twips.
    form->setWindowState(vbNormal);
    EXPECT_EQ(form->Width(), 20000);
    EXPECT_EQ(form->Height(), 20000);
}

TEST_F(ImageWindow, FitToPictureShrinksARestoredWindowOnly)
{
    frmImage* form = openPicture(300, 200);
    // A new window is maximised, and fitting must leave it at that size.
    const double maxW = form->Width(), maxH = form->Height();
    FitToPicture(*form);
    EXPECT_EQ(form->Width(), maxW);
    EXPECT_EQ(form->Height(), maxH);

    restore(*form, 10000, 10000);
    FitToPicture(*form);
    // 300 pixels are 4500 twips, and the frame adds 120. In height 200 pixels give 3000 twips plus
    // 520.
    EXPECT_EQ(form->Width(), 4620);
    EXPECT_EQ(form->Height(), 15 * 200 + 520);

    // Smaller than the 4620 x 3520 the picture would need. Fitting only shrinks, so the window
    // stays.
    restore(*form, 3000, 2000);
    FitToPicture(*form);
    EXPECT_EQ(form->Width(), 3000);
    EXPECT_EQ(form->Height(), 2000);
}

TEST_F(ImageWindow, ResizeLayoutWithAndWithoutRulers)
{
    frmImage* form = openPicture(100, 100);
    toolState().RulersOn = true;
    restore(*form, 6750, 5070);
    EXPECT_EQ(geo::Left(form->PicFrame) * 15, 495);
    EXPECT_EQ(geo::Top(form->PicFrame) * 15, 375);
    // 6750 less 120 of border less 495 of ruler is 6135. In height, 5070 - 420 - 375 = 4275.
    // Without rulers only the border is taken off.
    EXPECT_EQ(geo::Width(form->PicFrame) * 15, 6135);
    EXPECT_EQ(geo::Height(form->PicFrame) * 15, 4275);

    toolState().RulersOn = false;
    // Changing the flag moves nothing by itself, so the layout is run by hand.
    form->Form_Resize();
    EXPECT_EQ(geo::Left(form->PicFrame), 0);
    EXPECT_EQ(geo::Top(form->PicFrame), 0);
    EXPECT_EQ(geo::Width(form->PicFrame) * 15, 6630);
    EXPECT_EQ(geo::Height(form->PicFrame) * 15, 4650);
}

TEST_F(ImageWindow, PicsizeLaysOutBarsForALargeView)
{
    frmImage* form = openPicture(1000, 800);
    // A 400 x 300 pixel frame.
    restore(*form, 400 * 15 + 120, 300 * 15 + 420);
    // The figures below all depend on this frame size, so the test stops here if it is not met.
    ASSERT_EQ(geo::Width(form->PicFrame), 400);
    ASSERT_EQ(geo::Height(form->PicFrame), 300);
    form->Picsize();
    EXPECT_FALSE(form->HS->isHidden());
    EXPECT_FALSE(form->VS->isHidden());
    EXPECT_FALSE(form->piccorner->isHidden());
    // Each bar is 17 pixels thick and stops short of the other: 400 - 17 = 383 wide and 300 - 17 =
    // 283 high, which leaves the corner for piccorner.
    EXPECT_EQ(form->HS->geometry(), QRect(0, 281, 383, 17));
    EXPECT_EQ(form->VS->geometry(), QRect(383, 0, 17, 283));
    // The range is the part of the view that does not fit: 1000 - 383 = 617, and 800 - 283 = 517
    // for the other bar. A page is a tenth of that, rounded to 62 and 52.
    EXPECT_EQ(form->HS->maximum(), 617);
    EXPECT_EQ(form->HS->pageStep(), 62);
    EXPECT_EQ(form->VS->maximum(), 517);
    EXPECT_EQ(form->VS->pageStep(), 52);

    // Scrolling moves the view; a resize takes it to the top with its bar.
    form->VS->setValue(100);
    form->HS->setValue(50);
    EXPECT_EQ(geo::Top(form->PicBG), -100);
    EXPECT_EQ(geo::Left(form->PicBG), -50);
    restore(*form, 500 * 15 + 120, 300 * 15 + 420);
    EXPECT_EQ(geo::Top(form->PicBG), 0);
    EXPECT_EQ(form->VS->value(), 0);
    // Unlike the vertical position, the horizontal one need not return to 0, but the view and its
    // bar must agree.
    EXPECT_EQ(geo::Left(form->PicBG), -form->HS->value());

    // Shrinking the range pulls the view back in step with its bar.
    form->HS->setValue(form->HS->maximum());
    restore(*form, 900 * 15 + 120, 300 * 15 + 420);
    EXPECT_EQ(geo::Left(form->PicBG), -form->HS->value());
    EXPECT_LE(form->HS->value(), form->HS->maximum());
}

TEST_F(ImageWindow, SmallViewIsCentred)
{
    frmImage* form = openPicture(300, 200);
    restore(*form, 400 * 15 + 120, 300 * 15 + 420);
    EXPECT_TRUE(form->HS->isHidden());
    EXPECT_TRUE(form->VS->isHidden());
    // Half of the free space on each side: (400 - 300) / 2 and (300 - 200) / 2 are both 50.
    EXPECT_EQ(geo::Left(form->PicBG), 50);
    EXPECT_EQ(geo::Top(form->PicBG), 50);
}

TEST_F(ImageWindow, RulersToggleGrowsAndShrinksARestoredWindow)
{
    frmImage* form = openPicture(100, 100);
    restore(*form, 6750, 5070);
    toolState().RulersOn = true;
    // The flag is only a wish until this tick compares it with RulersShown and applies the change.
    // That comparison is why a second tick does not grow the window again.
    form->Timer2_Timer();
    EXPECT_TRUE(form->RulersShown);
    EXPECT_FALSE(form->TopRuler->isHidden());
    EXPECT_EQ(form->Width(), 6750 + 510);
    EXPECT_EQ(form->Height(), 5070 + 375);
    form->Timer2_Timer(); // nothing changed: nothing happens
    EXPECT_EQ(form->Width(), 6750 + 510);

    toolState().RulersOn = false;
    form->Timer2_Timer();
    EXPECT_FALSE(form->RulersShown);
    EXPECT_TRUE(form->TopRuler->isHidden());
    // Showing the rulers adds 510 twips to the width and hiding them takes 495 off, so the window
    // ends 15 twips wider, while the height returns exactly.
    EXPECT_EQ(form->Width(), 6750 + 510 - 495);
    EXPECT_EQ(form->Height(), 5070);

    // A maximised window keeps its size.
    form->setWindowState(vbMaximized);
    const double w = form->Width();
    toolState().RulersOn = true;
    form->Timer2_Timer();
    EXPECT_EQ(form->Width(), w);
}

TEST_F(ImageWindow, RulerImageFollowsTheView)
{
    toolState().RulersOn = true;
    frmImage* form = openPicture(1000, 800);
    // The extra 495 and 375 twips make room for the rulers, so the frame is still 400 x 300
    // pixels.
    restore(*form, 400 * 15 + 120 + 495, 300 * 15 + 420 + 375);
    form->Timer2_Timer();
    form->HS->setValue(40);
    // The top ruler starts left of the frame by the side ruler's 33 pixels, which is 495 / 15.
    // Scrolling 40 to the right puts the image's start at -7. The side ruler has no such offset.
    EXPECT_EQ(form->TopRuler->imageOrigin(), 33 - 40);
    form->VS->setValue(30);
    EXPECT_EQ(form->LeftRuler->imageOrigin(), -30);
    // The drawn scale runs 10 past the picture's own length.
    EXPECT_EQ(form->TopRuler->imageLength(), 1010);
    EXPECT_EQ(form->TopRuler->pictureLength(), 1000);
}

TEST_F(ImageWindow, ReadoutOverTheFrame)
{
    frmImage* form = openPicture(100, 50);
    restore(*form, 400 * 15 + 120, 300 * 15 + 420);
    form->factorlevel = 16;
    form->factor = 2;
    // The zoom is set by hand here, so the background and the image both have to be given their
    // 2:1 size before Picsize() centres them.
    geo::resize(form->PicBG, 200, 100);
    geo::resize(form->Image1, 200, 100);
    form->Picsize();
    ASSERT_EQ(geo::Left(form->PicBG), 100);
    // The view starts at (100, 100) in the frame. (90 - 100) / 2 is -5 and (110 - 100) / 2 is 5,
    // so positions left of the picture read as negative.
    form->PicFrame_MouseMove(0, 0, 90, 110);
    EXPECT_EQ(form->lblx->text(), "-5");
    EXPECT_EQ(form->lbly->text(), "5");
    EXPECT_EQ(form->TopRuler->mark(), 33 + 90);
    EXPECT_EQ(form->LeftRuler->mark(), 110);
    // Left of or above the frame, a mark is set to 0 and not to a computed place such as 33 - 40.
    form->PicFrame_MouseMove(0, 0, -40, -2);
    EXPECT_EQ(form->TopRuler->mark(), 0);
    EXPECT_EQ(form->LeftRuler->mark(), 0);
}

TEST_F(ImageWindow, NewImageColourCarriesOverToLaterWindows)
{
    ToolState& ts = toolState();
    ts.NewImagePending = true;
    ts.NewColor = 0;
    ts.NewWidth = 40;
    ts.NewHeight = 30;
    frmImage* form = NewImageWindowFor();
    windows_.push_back(form);
    EXPECT_EQ(form->PicMerge->width(), 40);
    EXPECT_EQ(form->PicMerge->height(), 30);
    EXPECT_EQ(form->backgroundColor(), 0u);
    // Opened from a picture, not from the new-image settings, yet it still gets the black chosen
    // before.
    frmImage* opened = openPicture(10, 10);
    EXPECT_EQ(opened->backgroundColor(), 0u);
}

namespace {

// Lowers this process's address-space limit to what it uses now plus some
// headroom, so a picture of a few gigabytes cannot be allocated.
class AddressSpaceLimit {
public:
    // Headroom is in bytes, on top of what the process has already mapped. If the current use
    // cannot be read, or a call fails, ok() is false and the limit stays as it was.
    explicit AddressSpaceLimit(rlim_t headroom)
    {
        ok_ = ::getrlimit(RLIMIT_AS, &old_) == 0;
        QFile status("/proc/self/status");
        rlim_t used = 0;
        if (ok_ && status.open(QIODevice::ReadOnly)) {
            // The kernel gives VmSize in kB, so the number after the label is multiplied by 1024.
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmSize:"))
                    used = line.mid(7).trimmed().split(' ').first().toULongLong() * 1024;
        }
        ok_ = ok_ && used > 0;
        if (ok_) {
            rlimit lowered = old_;
            // Only the soft limit is lowered, and never raised above its old value. The hard limit
            // stays, so the destructor may raise the soft one again without special rights.
            lowered.rlim_cur = std::min<rlim_t>(old_.rlim_cur, used + headroom);
            ok_ = ::setrlimit(RLIMIT_AS, &lowered) == 0;
        }
    }
    // Puts the old limits back only if they were changed.
    ~AddressSpaceLimit()
    {
        if (ok_)
            ::setrlimit(RLIMIT_AS, &old_);
    }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    bool ok_ = false;
};

} // namespace

TEST_F(ImageWindow, NewPictureTooBigToHoldIsRefused)
{
    ToolState& ts = toolState();
    ts.NewImagePending = true;
    ts.NewColor = 0xFFu;
    ts.NewWidth = 32000;
    ts.NewHeight = 32000;
    // Declared outside the block so that the limit ends before the checks. These, and the picture
    // opened later, need memory of their own.
    frmImage* form = nullptr;
    {
        // 32000 x 32000 at 4 bytes a pixel is about 4.1 GB, far beyond the 512 MB left.
        AddressSpaceLimit limit(512u << 20);
        ASSERT_TRUE(limit.ok());
        form = NewImageWindowFor();
    }
    if (form)
        windows_.push_back(form);
    EXPECT_EQ(form, nullptr);
    // A refused window leaves no trace: it is not counted and does not become active.
    EXPECT_EQ(ts.ImageCount, 0);
    EXPECT_EQ(main_.activeForm(), nullptr);
    ASSERT_EQ(scripted_.messages.size(), 1u);
    EXPECT_EQ(scripted_.messages[0].text, "There is not enough memory for a picture of 32000 x 32000 pixels.");
    EXPECT_EQ(scripted_.messages[0].title, "Zuvov Orvane 1.3");
    EXPECT_EQ(scripted_.messages[0].icon, orv::forms::MsgIcon::Critical);
    // A picture opened next is not held back by the size that failed.
    frmImage* opened = openPicture(10, 10);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->PicMerge->width(), 10);
    EXPECT_EQ(opened->history().count(), 1);
}

TEST_F(ImageWindow, NewPictureIsRefusedWhenItsCopiesDoNotFitBesideIt)
{
    // 12000 x 12000 is 576 MB a buffer: the picture alone fits, the picture
    // with Pic1BU and the view's copy does not.
    ToolState& ts = toolState();
    ts.NewImagePending = true;
    ts.NewWidth = 12000;
    ts.NewHeight = 12000;
    frmImage* form = nullptr;
    // The results are kept and checked later, once memory is no longer scarce.
    bool small = false, single = false;
    {
        AddressSpaceLimit limit(900u << 20);
        ASSERT_TRUE(limit.ok());
        // Proves that one buffer of this size does fit, so the refusal has to come from the
        // copies. The image is freed at the end of the statement and takes nothing from the
        // window's share.
        single = !QImage(12000, 12000, QImage::Format_RGB32).isNull();
        // The limit must not refuse everything: at 16 MB a buffer, a 2000 x 2000 picture still
        // fits with its copies.
        small = pictureBuffersFit(2000, 2000);
        form = NewImageWindowFor();
    }
    if (form)
        windows_.push_back(form);
    EXPECT_TRUE(single);
    EXPECT_TRUE(small);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(ts.ImageCount, 0);
    ASSERT_EQ(scripted_.messages.size(), 1u);
    EXPECT_EQ(scripted_.messages[0].text, "There is not enough memory for a picture of 12000 x 12000 pixels.");
}

TEST_F(ImageWindow, UnwritableSnapshotsWarnOncePerWindowAndKeepTheCloseQuestionRight)
{
    // The temporary folder is a file: no snapshot can be made.
    const QString blocked = tempFolder() + "/blocked";
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Qt takes its temporary folder from TMPDIR. A path below a plain file can never be created,
    // even by a user whom permissions do not stop.
    qputenv("TMPDIR", QFile::encodeName(blocked));
    const QString warning = "Undo is not available: the temporary folder cannot be written.";

    frmImage* unchanged = openPicture(20, 20);
    EXPECT_EQ(unchanged->history().count(), 0);
    ASSERT_EQ(scripted_.messages.size(), 1u);
    EXPECT_EQ(scripted_.messages[0].text, warning);
    EXPECT_EQ(scripted_.messages[0].title, "Zuvov Orvane 1.3");
    EXPECT_EQ(scripted_.messages[0].icon, orv::forms::MsgIcon::Exclamation);
    // No snapshot and no change: it closes without a question.
    EXPECT_TRUE(unchanged->close());
    EXPECT_EQ(scripted_.messages.size(), 1u);

    // Each window warns once, however many states fail.
    scripted_.messages.clear();
    // Three states fail here, the opening one and two changes, but only one warning may come.
    frmImage* changed = openPicture(20, 20);
    change(*changed, qRgb(1, 2, 3));
    change(*changed, qRgb(3, 2, 1));
    ASSERT_EQ(scripted_.messages.size(), 1u);
    EXPECT_EQ(scripted_.messages[0].text, warning);
    // A change whose state was lost still asks before closing.
    scripted_.queueAnswer(MsgAnswer::Cancel);
    // With no snapshot there is nothing to compare, so the window has to know of the change in
    // another way. Cancel keeps it open.
    EXPECT_FALSE(changed->close());
    ASSERT_EQ(scripted_.messages.size(), 2u);
    EXPECT_EQ(scripted_.messages[1].text, "Do you want to save the changes to Zuvov Orvane 1.3?");

    // The first state written, a later one lost: the question still comes.
    qputenv("TMPDIR", QFile::encodeName(tempFolder()));
    scripted_.messages.clear();
    frmImage* later = openPicture(20, 20);
    EXPECT_EQ(later->history().count(), 1);
    qputenv("TMPDIR", QFile::encodeName(blocked));
    change(*later, qRgb(5, 5, 5));
    // The first state was written, so this is the window's first failure and the warning comes
    // now.
    EXPECT_EQ(scripted_.messages.size(), 1u);
    scripted_.queueAnswer(MsgAnswer::Cancel);
    EXPECT_FALSE(later->close());
    EXPECT_EQ(scripted_.messages.size(), 2u);
    // The environment belongs to the whole process, so a working folder is set again for whatever
    // runs next.
    qputenv("TMPDIR", QFile::encodeName(tempFolder()));
}

// ---- closing -----------------------------------------------------------

namespace {

struct CloseCase {
    const char* name;
    // Anything but 0 turns the question off, and a changed window then closes without saving.
    int savePrompt;
    bool changed;
    bool saved;
    // Queued in every case, even where no question is expected.
    MsgAnswer answer;
    // What the main window's save reports back. False means the picture was not saved, so the
    // window must stay open.
    bool saveResult;
    bool closes;
    bool asks;
    bool saves;
};

// Where no question should come although the picture changed, the queued answer is Cancel. A
// question asked by mistake would then keep the window open and fail the case twice.
const CloseCase kClose[] = {
    {"unchanged", 0, false, false, MsgAnswer::No, true, true, false, false},
    {"changed, no", 0, true, false, MsgAnswer::No, true, true, true, false},
    {"changed, yes, saved", 0, true, false, MsgAnswer::Yes, true, true, true, true},
    {"changed, yes, save fails", 0, true, false, MsgAnswer::Yes, false, false, true, true},
    {"changed, cancel", 0, true, false, MsgAnswer::Cancel, true, false, true, false},
    {"changed, just saved", 0, true, true, MsgAnswer::Cancel, true, true, false, false},
    {"no prompt", 1, true, false, MsgAnswer::Cancel, true, true, false, false},
};

} // namespace

TEST_F(ImageWindow, CloseQuestion)
{
    for (const CloseCase& c : kClose) {
        SCOPED_TRACE(c.name);
        setSetting("SavePrompt", c.savePrompt ? "1" : "0");
        scripted_.messages.clear();
        // An answer the last case did not use would otherwise be given to this one.
        scripted_.answers.clear();
        scripted_.queueAnswer(c.answer);
        main_.saveResult = c.saveResult;
        main_.saveCalls = 0;
        frmImage* form = openPicture(20, 20);
        if (c.changed)
            change(*form, qRgb(1, 2, 3));
        // Set after the change, because changing the picture clears this flag.
        form->alreadysaved = c.saved;
        // Listed before closing, since the window and its history may be gone afterwards.
        const QStringList files = form->history().ListBackup();
        const int before = toolState().ImageCount;

        const bool closed = form->close();
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(scripted_.messages.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(scripted_.messages[0].text, "Do you want to save the changes to Zuvov Orvane 1.3?");
            EXPECT_EQ(scripted_.messages[0].title, "Zuvov Orvane 1.3");
            EXPECT_EQ(scripted_.messages[0].buttons, orv::forms::MsgButtons::YesNoCancel);
            EXPECT_EQ(scripted_.messages[0].icon, orv::forms::MsgIcon::None);
        }
        EXPECT_EQ(main_.saveCalls, c.saves ? 1 : 0);
        if (c.saves)
            EXPECT_EQ(main_.lastSaved, form); // the window that asks, not the active one
        EXPECT_FALSE(toolState().CancelClose);
        // Compared with the count before, because windows that refused to close stay open through
        // the later cases.
        EXPECT_EQ(toolState().ImageCount, before - (c.closes ? 1 : 0));
        // Snapshot files go with a window that closes, and stay for one that remains, since its
        // undo still needs them.
        for (const QString& f : files)
            EXPECT_EQ(IsExistingFile(f), !c.closes) << f.toStdString();
        // The window may be touched only if it is still open.
        if (!c.closes)
            EXPECT_EQ(pixel(*form), c.changed ? qRgb(1, 2, 3) : qRgb(255, 255, 255));
    }
}

TEST_F(ImageWindow, UndoneToTheFirstSnapshotAsksNothing)
{
    frmImage* form = openPicture(20, 20);
    change(*form, qRgb(9, 9, 9));
    // Back at the first snapshot the picture equals what was opened, so there is nothing to save.
    ASSERT_TRUE(form->UndoStep());
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(scripted_.messages.empty());
}

TEST_F(ImageWindow, SavedThenChangedAsksAgain)
{
    frmImage* form = openPicture(20, 20);
    change(*form, qRgb(9, 9, 9));
    form->alreadysaved = true;
    // A new change after saving makes the saved mark invalid.
    change(*form, qRgb(8, 8, 8));
    EXPECT_FALSE(form->alreadysaved);
    scripted_.queueAnswer(MsgAnswer::No);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(scripted_.messages.size(), 1u);
}

TEST_F(ImageWindow, HostedInAnMdiArea)
{
    QMdiArea area;
    MdiHostedMainWindow mdi(&area);
    area.resize(800, 600);
    area.show();
    setMainWindowServices(&mdi);
    frmImage* form = NewImageWindowFor();
    // Gives the window its first snapshot, so that the list read below has a file to look for.
    form->Backup();
    EXPECT_EQ(mdi.activeForm(), form);
    EXPECT_EQ(form->WindowState(), vbMaximized);
    form->setWindowState(vbNormal);
    form->setWidth(4620);
    // Twips of the outer width become pixels of the inner one: 4620 - 120 is 4500, or 300 pixels.
    EXPECT_EQ(form->width(), (4620 - 120) / 15);
    EXPECT_EQ(form->Width(), 4620);
    const QStringList files = form->history().ListBackup();
    // A guarded pointer, which turns null if closing deletes the subwindow.
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_TRUE(sub);
    // Closing the frame around the window must do the same as closing the window: lower the count
    // and delete the snapshots.
    EXPECT_TRUE(sub->close());
    EXPECT_EQ(toolState().ImageCount, 0);
    EXPECT_FALSE(IsExistingFile(files.first()));
    // mdi lives only in this test, so the shared pointer is turned away from it before it goes.
    setMainWindowServices(&main_);
}
