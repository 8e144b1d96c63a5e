// The effects browser: its list and level table, the sample's size and
// samples, OK, Cancel and the close box, the keyboard.

#include "operations_fixture.h"

#include "forms/stretch_image.h"
#include "units/units.h"

#include <QTest>

namespace zuvov::test {
namespace {

// Drives the effects browser mostly by calling its handlers directly, without opening it as a
// dialog. The helper starts a window on a flat picture and selects the first entry; a test then
// moves the list row or slider and compares widgets, the two sample pictures and toolState().
// FiltIndex, FiltLevel and FiltCancel in that shared state carry the user's choice out of the
// window, so a test that raises FiltCancel may have to lower it again before its next step. The
// last test takes the full path through the Effects command, with a scripted answer in place of
// the user.
class BrowserTest : public OperationsTest {
protected:
    // A browser prepared as the command prepares it, for a w x h picture.
    std::unique_ptr<frmFiltBrow> browser(int w, int h)
    {
        auto b = std::make_unique<frmFiltBrow>();
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(qRgb(200, 100, 50));
        b->Startup(img);
        // Selecting a row after Startup puts the caption and slider in a known state: Sharpness, 1
        // to 10, at 1.
        b->FiltList->setCurrentRow(0);
        return b;
    }
};

TEST_F(BrowserTest, ListAndLevelTable)
{
    auto b = browser(100, 60);
    ASSERT_EQ(b->FiltList->count(), 10);
    EXPECT_EQ(b->FiltList->item(9)->text(), "Pixelate");
    EXPECT_EQ(b->windowTitle(), "Zuvov Orvane 1.3");
    EXPECT_EQ(b->FiltList->currentRow(), 0);
    EXPECT_EQ(b->lblFiltLevel->text(), "Sharpness");
    EXPECT_EQ(b->Slider1->value(), 1);
    EXPECT_EQ(b->Slider1->minimum(), 1);
    EXPECT_EQ(b->Slider1->maximum(), 10);

    struct Row {
        int index;
        const char* caption;
        int min, max, tick;
    };
    // Row 0 comes last because the window already stands on it: selecting the current row again
    // signals no change, while coming from row 9 does.
    const Row rows[] = {{1, "Blurriness", 1, 10, 1},   {2, "Diffusion", 1, 10, 1},   {5, "Brightness", 10, 100, 9},
                        {6, "Darkness", 10, 100, 9},   {7, "Tolerance", 50, 250, 20}, {8, "Emboss", 100, 200, 10},
                        {9, "Pixels/Pixelate", 5, 50, 5}, {0, "Sharpness", 1, 10, 1}};
    for (const Row& r : rows) {
        b->FiltList->setCurrentRow(r.index);
        EXPECT_EQ(b->lblFiltLevel->text(), r.caption);
        EXPECT_FALSE(b->lblFiltLevel->isHidden());
        EXPECT_EQ(b->Slider1->minimum(), r.min) << r.caption;
        EXPECT_EQ(b->Slider1->maximum(), r.max) << r.caption;
        // The value must be reset, not just clamped: Pixelate leaves the slider at 5, which is
        // inside Sharpness's 1 to 10, yet 1 is expected.
        EXPECT_EQ(b->Slider1->value(), r.min) << r.caption;
        EXPECT_EQ(b->Slider1->tickInterval(), r.tick);
        EXPECT_EQ(toolState().FiltIndex, r.index);
    }
    // Row 7 first moves the slider to 50, so the 1 expected on row 3 proves that a hidden slider
    // is reset too.
    b->FiltList->setCurrentRow(7);
    b->FiltList->setCurrentRow(3);
    EXPECT_TRUE(b->lblFiltLevel->isHidden());
    EXPECT_TRUE(b->Slider1->isHidden());
    EXPECT_EQ(b->Slider1->value(), 1);
    EXPECT_EQ(toolState().FiltIndex, 3);
}

TEST_F(BrowserTest, SampleSizes)
{
    struct Row {
        int w, h, sw, sh;
    };
    // Wide pictures fill 1785 twips of width and tall ones 1665 of height, while squares can land
    // on either. The other side is not always the plain ratio: 400 x 300 would give 1338, but 1330
    // is expected.
    const Row rows[] = {{100, 60, 1785, 1071}, {400, 300, 1785, 1330}, {500, 500, 1785, 1785},
                        {60, 100, 999, 1665}, {300, 400, 1240, 1665}, {20, 20, 1665, 1665}};
    for (const Row& r : rows) {
        auto b = browser(r.w, r.h);
        EXPECT_EQ(b->sampleWidthTwips(), r.sw) << r.w << "x" << r.h;
        EXPECT_EQ(b->sampleHeightTwips(), r.sh) << r.w << "x" << r.h;
        // The sample pictures lie inside a 2-pixel border.
        EXPECT_EQ(b->PicSource.width(), orv::units::twipsToPixelsX(r.sw) - 4);
        EXPECT_EQ(b->imgSample->width(), b->PicSource.width());
    }
    // The Part's Pixelate example: 400 wide, 115 inside, slider 10 gives 3.
    auto b = browser(400, 300);
    // 1785 twips are 119 pixels at 15 twips each, and 2 pixels of border on both sides leave 115.
    EXPECT_EQ(b->PicSource.width(), 115);
    // The block size shrinks with the sample: 10 * 115 / 400 is 2.875, so 3. Level 1 would shrink
    // to 0.29 and stays at 1.
    EXPECT_EQ(b->pixelateSampleLevel(10), 3);
    EXPECT_EQ(b->pixelateSampleLevel(1), 1);
    // A hair-thin picture still gets a sample of at least one pixel.
    auto thin = browser(3000, 1);
    EXPECT_GE(thin->PicSource.height(), 1);
}

TEST_F(BrowserTest, SampleShowsTheEffectAndRestoresTheUnfilteredSample)
{
    auto b = browser(100, 60);
    // A deep copy, so nothing drawn into PicSource later can change the reference.
    const QImage unfiltered = b->PicSource.image().copy();
    b->FiltList->setCurrentRow(FiltInvertIndex);
    main_.progress.clear();
    b->Command1_Click();
    EXPECT_EQ(b->imgSample->picture().pixel(3, 3) & 0xFFFFFFu, qRgb(55, 155, 205) & 0xFFFFFFu);
    // Both pictures must be back to unfiltered after the click, or a second click would filter an
    // already filtered sample.
    EXPECT_EQ(b->PicSource.image(), unfiltered);
    EXPECT_EQ(b->PicDest.image(), unfiltered);
    EXPECT_EQ(main_.progress.visibility, (std::vector<bool>{false, true}));
    // Clicking an entry shows the unfiltered sample again.
    b->FiltList->setCurrentRow(FiltBlurIndex);
    EXPECT_EQ(b->imgSample->picture(), unfiltered);
    // Nothing selected: only the bar is hidden and shown.
    b->FiltList->clearSelection();
    main_.progress.clear();
    b->Command1_Click();
    EXPECT_EQ(main_.progress.visibility, (std::vector<bool>{false, true}));
    EXPECT_EQ(b->imgSample->picture(), unfiltered);
}

TEST_F(BrowserTest, OkCancelAndCloseBox)
{
    {
        auto b = browser(50, 50);
        b->FiltList->setCurrentRow(FiltOutlineIndex);
        b->Slider1->setValue(70);
        b->cmdApply_Click();
        EXPECT_TRUE(b->OkPressed);
        EXPECT_FALSE(toolState().FiltCancel);
        EXPECT_EQ(toolState().FiltLevel, 70);
        EXPECT_EQ(toolState().FiltIndex, FiltOutlineIndex);
    }
    {
        auto b = browser(50, 50);
        b->show();
        b->close();
        EXPECT_TRUE(toolState().FiltCancel);
        // The flag is shared by the whole program; lowered here, the next block can see it raised
        // only by its own Cancel.
        toolState().FiltCancel = false;
    }
    {
        auto b = browser(50, 50);
        b->cmdCancel_Click();
        EXPECT_TRUE(toolState().FiltCancel);
        toolState().FiltCancel = false;
    }
}

TEST_F(BrowserTest, KeyboardArrowsPickEntriesEnterIsOkEscapeIsTheCloseBox)
{
    auto b = browser(50, 50);
    b->show();
    b->activateWindow();
    b->FiltList->setFocus();
    QTest::keyClick(b->FiltList, Qt::Key_Down);
    EXPECT_EQ(toolState().FiltIndex, 1);
    EXPECT_EQ(b->lblFiltLevel->text(), "Blurriness");
    // The key goes to the dialog and not to the list, so that the default button receives it.
    QTest::keyClick(b.get(), Qt::Key_Return);
    EXPECT_TRUE(b->OkPressed);
    EXPECT_FALSE(b->isVisible());

    auto c = browser(50, 50);
    c->show();
    QTest::keyClick(c.get(), Qt::Key_Escape);
    EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(toolState().FiltCancel);
}

TEST_F(BrowserTest, EffectsCommandAppliesTheChoiceWithItsLevel)
{
    frmImage* f = picture(30, 20, 15, orv::RGB(20, 100, 240));
    answerEffect(FiltDarkerIndex, 50);
    run(*f, ImageCommand::FiltBrow);
    EXPECT_EQ(dialogs_, 1);
    // Darkening takes the distance from the level: 20 and 50 give 30, 100 gives 50, 240 gives 190.
    EXPECT_EQ(px(*f, 5, 5), orv::RGB(30, 50, 190));
    EXPECT_EQ(main_.progress.value, 0);
    // Two passes over the columns, 2 * (30 - 1).
    EXPECT_EQ(main_.progress.max, 58);
    // A later Effects opens on the first entry again.
    answer_ = [](QDialog& d) {
        // The cast to a reference throws if the command opens some other dialog.
        auto& b = dynamic_cast<frmFiltBrow&>(d);
        EXPECT_EQ(b.FiltList->currentRow(), 0);
        EXPECT_EQ(b.lblFiltLevel->text(), "Sharpness");
        b.cmdCancel_Click();
    };
    run(*f, ImageCommand::FiltBrow);
    EXPECT_EQ(dialogs_, 2);
}

} // namespace
} // namespace zuvov::test
