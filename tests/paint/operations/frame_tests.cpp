// The frame styles on small pictures, pixel by pixel from the stated
// consequences; the frames wizard; the Add frames command.

#include "operations_fixture.h"

#include "operations/frame_styles.h"
#include "operations/frm_bwiz.h"

#include "controls/check.h"
#include "document/hsl.h"
#include "forms/ui_services.h"

#include <QTest>

namespace zuvov::test {
namespace {

using orv::OleColor;
using orv::RGB;

OleColor grey(int v) { return RGB(v, v, v); }

// Holds the surfaces of one call. The constructor fills target with one colour and builds work
// from target's image, so both start equal and a pixel that differs from the fill was drawn by the
// frame.
struct Framed {
    Framed(int w, int h, OleColor c) : target(w, h, c), work(target.image()) {}
    // Members are built in the order of their declaration, so target has to stay in front of work,
    // whose initialiser reads it.
    Surface target, work;
    RecordingProgressBar pb;
};

class FrameTest : public OperationsTest {
protected:
    void SetUp() override
    {
        // The outline and the inner line come from the shared tool state when a style is run
        // through runFrameStyle, so both are switched off here. Left on from elsewhere, they would
        // add black pixels and upset the exact checks.
        OperationsTest::SetUp();
        toolState().BWizOutline = false;
        toolState().BWizInnerLine = false;
    }
    // Columns (or rows) of the picture that differ from the colour c.
    static std::set<std::pair<int, int>> touched(const Surface& s, OleColor c)
    {
        // Holds (x, y) pairs. The set makes a comparison independent of the order of insertion,
        // and a pixel drawn in the fill colour itself does not count as touched.
        std::set<std::pair<int, int>> t;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                if (s.pixel(x, y) != c)
                    t.insert({x, y});
        return t;
    }
};

// The band width w is width / 8 rounded, with halves going to the even number: 28 / 8 = 3.5 gives
// 4, 20 / 8 = 2.5 gives 2 and 4 / 8 = 0.5 gives 0. From w = 1 upwards the top band has w - 1 rows
// and starts at row 1, so w = 1 draws columns but no rows.
TEST_F(FrameTest, BWBorderBandsByTheDividedWidth)
{
    const OleColor c = RGB(10, 20, 30);
    // w = 4 (width 28 or 32): rows 1, 2 outer light, row 3 inner light;
    // H - 3 inner dark, H - 2 and H - 1 outer dark.
    for (int width : {28, 32}) {
        Framed f(20, 16, c);
        FrameBWBorder(f.target, f.work, width, 0, 0, false, false, true, f.pb);
        EXPECT_EQ(f.work.pixel(8, 1), grey(255));
        EXPECT_EQ(f.work.pixel(8, 2), grey(255));
        EXPECT_EQ(f.work.pixel(8, 3), grey(192));
        // Rows 4 and 12 are the first and last rows between the bands: with H = 16, row 12 is H -
        // 4, just above the inner dark row.
        EXPECT_EQ(f.work.pixel(8, 4), c);
        EXPECT_EQ(f.work.pixel(8, 12), c);
        EXPECT_EQ(f.work.pixel(8, 13), grey(128));
        EXPECT_EQ(f.work.pixel(8, 14), grey(0));
        EXPECT_EQ(f.work.pixel(8, 15), grey(0));
        EXPECT_EQ(f.work.pixel(1, 8), grey(255));
        EXPECT_EQ(f.work.pixel(3, 8), grey(192));
        // The frame is not symmetric: column 0 keeps the fill colour, while the dark column on the
        // right reaches up to row 0.
        EXPECT_EQ(f.work.pixel(0, 8), c);
        EXPECT_EQ(f.work.pixel(19, 0), grey(0));
        // The routine leaves its result in both surfaces, and the tool state keeps the width as it
        // was passed, 28 or 32, not the 4 derived from it.
        EXPECT_EQ(f.target.image(), f.work.image());
        EXPECT_EQ(toolState().BWizWidth, width);
        EXPECT_EQ(f.pb.max, 38);
        EXPECT_EQ(f.pb.value, 0);
    }
    // w = 5 (width 40): two outer and two inner rows at the top, one inner
    // and three outer at the bottom; sunken swaps the shades.
    Framed s(20, 16, c);
    FrameBWBorder(s.target, s.work, 40, 0, 0, false, false, false, s.pb);
    // The tables begin at rows 1 and 11, hence the indexes y - 1 and y - 11. With H = 16, row 12
    // is the single inner row at the bottom and rows 13 to 15 are the outer ones.
    const OleColor top[] = {grey(0), grey(0), grey(128), grey(128), c};
    for (int y = 1; y <= 5; ++y)
        EXPECT_EQ(s.work.pixel(9, y), top[y - 1]) << y;
    const OleColor bottom[] = {c, grey(192), grey(255), grey(255), grey(255)};
    for (int y = 11; y <= 15; ++y)
        EXPECT_EQ(s.work.pixel(9, y), bottom[y - 11]) << y;
    // w = 1 (widths 5 to 11): column 1 outer light, column W - 1 outer dark, nothing else.
    for (int width : {5, 11}) {
        Framed f(12, 9, c);
        FrameBWBorder(f.target, f.work, width, 0, 0, false, false, true, f.pb);
        // The whole set of changed pixels is compared, so a stray pixel anywhere fails. The left
        // column starts at row 1 and the right one at row 0, which is why the two loops differ.
        std::set<std::pair<int, int>> want;
        for (int y = 1; y <= 8; ++y)
            want.insert({1, y});
        for (int y = 0; y <= 8; ++y)
            want.insert({11, y});
        EXPECT_EQ(touched(f.work, c), want) << width;
        EXPECT_EQ(f.work.pixel(1, 4), grey(255));
        EXPECT_EQ(f.work.pixel(11, 0), grey(0));
    }
    // w = 0 (widths up to 4): nothing in the walk.
    Framed z(12, 9, c);
    FrameBWBorder(z.target, z.work, 4, 0, 0, false, false, true, z.pb);
    EXPECT_TRUE(touched(z.work, c).empty());
    // 12 / 8 rounds up, 20 / 8 down: both are w = 2 (a band one row deep).
    for (int width : {12, 20}) {
        Framed f(12, 9, c);
        FrameBWBorder(f.target, f.work, width, 0, 0, false, false, true, f.pb);
        EXPECT_EQ(f.work.pixel(5, 1), grey(255)) << width;
        EXPECT_EQ(f.work.pixel(5, 2), c);
        EXPECT_EQ(f.work.pixel(10, 4), grey(128));
        EXPECT_EQ(f.work.pixel(11, 4), grey(0));
    }
}

TEST_F(FrameTest, FlatFrameWithANarrowBevelAndAtWidthZero)
{
    const OleColor c = RGB(10, 20, 30), band = RGB(200, 0, 0);
    // w = 0: the flat band from the edge, a grey-128 row and a grey-204
    // column of the inner bevel.
    Framed f(20, 16, c);
    // The 4 is the bevel width, which gives w = 0, and the 3 is the band depth F. In a 20 by 16
    // picture the band then takes rows 0 to 2 and 13 to 15, and columns 1, 2 and 17 to 19.
    FrameFlat(f.target, f.work, 4, 3, band, f.pb);
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(f.work.pixel(1, y), band) << y;
        EXPECT_EQ(f.work.pixel(2, y), band);
        EXPECT_EQ(f.work.pixel(17, y), band);
        EXPECT_EQ(f.work.pixel(19, y), band);
        // Column 0 stays free of the band over its full height, even in the rows where the band
        // runs across the picture.
        EXPECT_EQ(f.work.pixel(0, y), c);
    }
    for (int x = 3; x <= 16; ++x) {
        EXPECT_EQ(f.work.pixel(x, 0), band) << x;
        EXPECT_EQ(f.work.pixel(x, 2), band);
        EXPECT_EQ(f.work.pixel(x, 3), grey(128)); // row F of the bevel
        EXPECT_EQ(f.work.pixel(x, 13), band);
        EXPECT_EQ(f.work.pixel(x, 15), band);
    }
    // The column is 20 - 3 - 1 = 16. It is checked from row 4 because the corner at row 3 belongs
    // to the grey-128 row tested above.
    for (int y = 4; y <= 12; ++y) {
        EXPECT_EQ(f.work.pixel(16, y), grey(204)) << y; // column W - F - 1
        EXPECT_EQ(f.work.pixel(10, y), c);
    }
    EXPECT_EQ(toolState().BWizWidth, 4);
    // w >= 1: pixel (W - 1, 0) is grey 64 in styles 2 and 3.
    Framed g(30, 20, c);
    // Here 16 / 8 gives w = 2, enough for an outer bevel around the band, so the band itself is
    // looked for further in, at column 4.
    FrameFlat(g.target, g.work, 16, 6, band, g.pb);
    EXPECT_EQ(g.work.pixel(29, 0), grey(64));
    EXPECT_EQ(g.work.pixel(1, 5), grey(204));
    EXPECT_EQ(g.work.pixel(4, 10), band);
}

TEST_F(FrameTest, LastColumnTopPixelAndWidthZeroPerStyle)
{
    const OleColor c = RGB(90, 120, 150);
    // Pixel (W - 1, 0): unchanged in styles 0, 1 and 4 (no outline).
    for (int style : {0, 1, 4}) {
        Framed f(20, 15, c);
        // The 30 and 60 are the highlight and the shadow; the same two values are read back from
        // the tool state further down.
        FrameSettings s{style, 5, 3, 30, 60, RGB(255, 0, 0)};
        runFrameStyle(s, f.target, f.work, f.pb);
        EXPECT_EQ(f.work.pixel(19, 0), c) << style;
        // The styles draw this column in different colours, so the check only asks for a change.
        // The mid-toned fill leaves room for both lightening and darkening.
        EXPECT_NE(f.work.pixel(19, 5), c) << style;
        EXPECT_EQ(f.work.pixel(0, 5), c) << style;
    }
    // Width 0 in styles 0 and 4: only the outline and the inner line
    // (inset 0: row 0 and column 0, plus the lines at W and H, outside).
    toolState().BWizOutline = true;
    toolState().BWizInnerLine = true;
    for (int style : {0, 4}) {
        Framed f(10, 8, c);
        FrameSettings s{style, 0, 0, 30, 60, RGB(255, 0, 0)};
        runFrameStyle(s, f.target, f.work, f.pb);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                // At inset 0 the two lines share row 0 and column 0, but the inner line's other
                // sides fall at column 10 and row 8, so the black on the right and at the bottom
                // can come only from the outline.
                const bool edge = x == 0 || y == 0 || x == 9 || y == 7;
                ASSERT_EQ(f.work.pixel(x, y), edge ? RGB(0, 0, 0) : c) << style << " " << x << "," << y;
            }
    }
    EXPECT_EQ(toolState().BWizHighlight, 30);
    EXPECT_EQ(toolState().BWizShadow, 60);
    // The inner line's right and bottom lie at W - n and H - n.
    toolState().BWizOutline = false;
    Framed f(20, 15, c);
    // With n = 3 in a 20 by 15 picture the inner line lies at column 3, column 20 - 3 = 17 and row
    // 15 - 3 = 12. Column 16 is already inside it and must keep the fill colour.
    FrameColoredBorder(f.target, f.work, 3, RGB(0, 255, 0), false, true, f.pb);
    EXPECT_EQ(f.work.pixel(3, 7), RGB(0, 0, 0));
    EXPECT_EQ(f.work.pixel(17, 7), RGB(0, 0, 0));
    EXPECT_EQ(f.work.pixel(10, 12), RGB(0, 0, 0));
    EXPECT_EQ(f.work.pixel(16, 7), c);
}

TEST_F(FrameTest, SquareButtonShifts)
{
    // Style 1, highlight 20, w = 4: saturation +40, +30, +20 in rows and columns 1-3.
    const OleColor c = RGB(150, 100, 100);
    const HSLCol base = RGBtoHSL(c);
    // The expected colours go through the same HSL conversion as the base colour, so rounding
    // there is shared and the checks concern the shifts. The cast is needed because adding an int
    // gives an int, which braces do not narrow to a 16-bit field.
    auto sat = [&](int d) { return HSLtoRGB(HSLCol{base.Hue, static_cast<std::int16_t>(base.Sat + d), base.Lum}); };
    auto lum = [&](int d) { return HSLtoRGB(HSLCol{base.Hue, base.Sat, static_cast<std::int16_t>(base.Lum - d)}); };
    Framed f(30, 24, c);
    FrameSquareButton2(f.target, f.work, 4, 20, 10, false, false, f.pb);
    EXPECT_EQ(f.work.pixel(12, 1), sat(40));
    EXPECT_EQ(f.work.pixel(12, 2), sat(30));
    EXPECT_EQ(f.work.pixel(12, 3), sat(20));
    EXPECT_EQ(f.work.pixel(12, 4), c);
    EXPECT_EQ(f.work.pixel(1, 12), sat(40));
    EXPECT_EQ(f.work.pixel(2, 12), sat(30));
    EXPECT_EQ(f.work.pixel(3, 12), sat(20));
    // Shadow 10: the right band's columns get 2, 4, 6, 8; the bottom run
    // is strongest on the last row.
    EXPECT_EQ(f.work.pixel(26, 12), lum(2));
    EXPECT_EQ(f.work.pixel(27, 12), lum(4));
    EXPECT_EQ(f.work.pixel(28, 12), lum(6));
    EXPECT_EQ(f.work.pixel(29, 12), lum(8));
    EXPECT_EQ(f.work.pixel(12, 23), lum(10));
    // A band width of 0 draws nothing but the lines.
    Framed z(30, 24, c);
    FrameSquareButton2(z.target, z.work, 0, 20, 10, false, false, z.pb);
    EXPECT_TRUE(touched(z.work, c).empty());

    // Style 0 on white: bottom and right grey 160 for shadows up to 268.
    for (auto [shadow, want] : {std::pair{30, 160}, {268, 160}, {269, 159}}) {
        Framed w(20, 20, RGB(255, 255, 255));
        FrameSquareButton1(w.target, w.work, 4, 0, shadow, false, false, w.pb);
        EXPECT_EQ(w.work.pixel(10, 19), grey(want)) << shadow;
        EXPECT_EQ(w.work.pixel(19, 10), grey(want)) << shadow;
        EXPECT_EQ(w.work.pixel(10, 1), RGB(255, 255, 255));
    }
}

TEST_F(FrameTest, NarrowAndTinyPicturesStayInside)
{
    // A frame width of 60 exceeds both sides of every picture here, so the bands overlap and reach
    // past the opposite edges.
    for (auto [w, h] : {std::pair{1, 1}, {2, 2}, {3, 40}, {40, 3}, {7, 5}}) {
        for (int style = 0; style < kFrameStyleCount; ++style) {
            Framed f(w, h, RGB(100, 150, 200));
            FrameSettings s{style, 60, 30, 40, 50, RGB(1, 2, 3)};
            runFrameStyle(s, f.target, f.work, f.pb);
            EXPECT_EQ(f.work.width(), w);
            EXPECT_EQ(f.pb.value, 0);
            // Every value sent to the bar is checked, not just the last. A NaN from a division by
            // zero would fail too, since it equals nothing.
            if (w == 1)
                for (float v : f.pb.values)
                    EXPECT_EQ(v, 0);
        }
    }
}

// ---- the wizard ---------------------------------------------------------------------

class WizardTest : public OperationsTest {
protected:
    // Prepares a wizard without going through the command: a style is selected first, then Startup
    // receives a plain picture. The dialog is not shown, and the caller owns it.
    std::unique_ptr<frmBWiz> wizard(int w = 100, int h = 80)
    {
        auto z = std::make_unique<frmBWiz>();
        z->BordList->setCurrentRow(0);
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(qRgb(90, 140, 200));
        z->Startup(img);
        return z;
    }
};

TEST_F(WizardTest, EachStyleShowsItsControls)
{
    auto z = wizard();
    const struct {
        int style;
        bool sl1, sl2, sl3, colorsel, c1, c2, c3;
    } rows[] = {{0, 1, 1, 1, 0, 1, 1, 0}, {1, 1, 1, 1, 0, 1, 1, 0}, {2, 1, 1, 0, 0, 0, 0, 0},
                {3, 1, 1, 0, 1, 0, 0, 1}, {4, 1, 0, 0, 1, 1, 1, 1}, {5, 1, 0, 0, 0, 1, 1, 0},
                {6, 1, 0, 0, 0, 1, 1, 0}};
    for (const auto& r : rows) {
        // Changing the row makes the dialog update itself through the list's signal. Row 0 is
        // already current on the first pass, so that pass checks the state in which the wizard
        // opened.
        z->BordList->setCurrentRow(r.style);
        // The test asks isHidden and not isVisible because the dialog is never shown here, and
        // isVisible is false for every child of a window that is not visible.
        EXPECT_EQ(!z->SL1->isHidden(), r.sl1) << r.style;
        EXPECT_EQ(!z->SL2->isHidden(), r.sl2) << r.style;
        EXPECT_EQ(!z->SL3->isHidden(), r.sl3) << r.style;
        EXPECT_TRUE(z->SL4->isHidden());
        EXPECT_EQ(!z->cmdColorsel->isHidden(), r.colorsel) << r.style;
        EXPECT_EQ(!z->Check1->isHidden(), r.c1) << r.style;
        EXPECT_EQ(!z->Check2->isHidden(), r.c2) << r.style;
        EXPECT_EQ(!z->Check3->isHidden(), r.c3) << r.style;
        for (QLabel* l : {z->Label3, z->Label4, z->Label5, z->Label6})
            EXPECT_FALSE(l->isHidden());
        EXPECT_EQ(toolState().BWizStyle, r.style);
    }
    EXPECT_EQ(z->Label6->text(), "Shadow intensity");
    EXPECT_EQ(z->hc->BackColor(), 0xE0E0E0u);
    EXPECT_TRUE(toolState().BWizOutline);
    EXPECT_FALSE(toolState().BWizInnerLine);
}

TEST_F(WizardTest, SlidersSnapToAWholeShareOfTheirMaximum)
{
    auto z = wizard();
    // The expected values fit 100 divided by a whole number, which is 100 / value rounded: 100 /
    // 30 is about 3.3, so 3 and 33; 100 / 66 is about 1.52, so 2 and 50; 100 / 67 is about 1.49,
    // so 1 and 100.
    for (auto [from, to] : {std::pair{30, 33}, {40, 50}, {66, 50}, {67, 100}, {20, 20}}) {
        z->SL1->setValue(from);
        // The snap is tested after a change of style. Switching between rows 1 and 2 guarantees a
        // real change on each pass; selecting the current row again would signal nothing.
        z->BordList->setCurrentRow(z->BordList->currentRow() == 1 ? 2 : 1);
        EXPECT_EQ(z->SL1->value(), to) << from;
    }
    EXPECT_EQ(z->SL3->tickInterval(), 20);
}

TEST_F(WizardTest, SampleSizesAndScale)
{
    struct Row {
        int w, h, sw, sh;
    };
    for (const Row& r : {Row{50, 50, 1665, 1665}, Row{500, 1000, 829, 1665}, Row{1000, 1000, 1665, 1665}}) {
        auto z = wizard(r.w, r.h);
        EXPECT_EQ(z->sampleWidthTwips(), r.sw) << r.w;
        EXPECT_EQ(z->sampleHeightTwips(), r.sh) << r.w;
    }
    auto z = wizard(1000, 500);
    // 1000 pixels at 15 twips each are 15000 twips, shown in 1665, a scale of about 9. The width
    // 20 divided by that is about 2.2, recorded below as 2.
    EXPECT_NEAR(z->SampleScale, 15000.0 / 1665, 1e-9);
    // Width 20 reaches the routine as 2: a BW border of w = round(2 / 8) = 0
    // would draw nothing, so look at the width it records.
    z->BordList->setCurrentRow(5);
    z->SL1->setValue(20);
    z->Command1_Click();
    EXPECT_EQ(toolState().BWizWidth, 2);
    // Drawing the sample hides the progress bar and then shows it again.
    EXPECT_EQ(main_.progress.visibility, (std::vector<bool>{false, true}));
}

TEST_F(WizardTest, ColoursAndOptions)
{
    auto z = wizard();
    z->BordList->setCurrentRow(4);
    // The -1 stands for a cancelled colour dialog. Even then the click clears Check3, while the
    // colour stays at its opening value.
    scripted_.queueColor(-1);
    z->Check3->setValue(1);
    z->cmdColorsel_Click();
    EXPECT_EQ(z->Check3->value(), 0);
    EXPECT_EQ(toolState().BWizColor, 0xE0E0E0u);
    EXPECT_EQ(z->hc->BackColor(), 0xE0E0E0u);
    scripted_.queueColor(0x0000FF);
    z->cmdColorsel_Click();
    EXPECT_EQ(toolState().BWizColor, 0x0000FFu);
    EXPECT_EQ(z->hc->BackColor(), 0x0000FFu);
    // "Use current color" checked, then unchecked: the drawing colour stays.
    settings_.color = 0x00AA55;
    z->Check3->setValue(1);
    z->Check3_Click();
    z->Check3->setValue(0);
    z->Check3_Click();
    EXPECT_EQ(toolState().BWizColor, 0x00AA55u);
    EXPECT_EQ(z->hc->BackColor(), 0x00AA55u);
    z->Check1->setValue(0);
    z->Check1_Click();
    // A value of 2 is neither checked nor unchecked, and the inner line must stay off for it.
    z->Check2->setValue(2);
    z->Check2_Click();
    EXPECT_FALSE(toolState().BWizOutline);
    EXPECT_FALSE(toolState().BWizInnerLine);
}

// ---- the command ---------------------------------------------------------------------

class AddFramesTest : public OperationsTest {
protected:
    // The wizard answers: style, SL1, then OK (or Cancel).
    void answerFrame(int style, int width, bool ok = true, std::function<void(frmBWiz&)> more = {})
    {
        // The lambda runs later, when the command opens its dialog, so it copies the arguments.
        // The reference cast throws if some other dialog appears.
        answer_ = [=, this](QDialog& d) {
            auto& z = dynamic_cast<frmBWiz&>(d);
            // Read before anything is changed, so seen_ tells how the wizard opened.
            seen_ = {z.BordList->currentRow(), z.SL1->value(), z.SL2->value(), z.SL3->value()};
            // The style comes before the width because a change of style snaps the sliders: set
            // the other way round, a width of 40 would become 50. For the same reason the extra
            // steps run last.
            z.BordList->setCurrentRow(style);
            z.SL1->setValue(width);
            if (more)
                more(z);
            if (ok)
                z.cmdApply_Click();
            else
                z.cmdCancel_Click();
        };
    }
    std::array<int, 4> seen_{};
};

TEST_F(AddFramesTest, FirstUseAndRefusalOfAFloatingLasso)
{
    frmImage* f = picture(40, 30);
    pattern(*f);
    toolState().CurTool = tool::FreeSelect;
    drag(*f, {{5, 5}, {25, 6}, {20, 22}});
    ASSERT_FALSE(f->PicFreeSelect->isHidden());
    const QImage before = image(*f);
    const int states = f->history().count();
    run(*f, ImageCommand::BorderWiz);
    EXPECT_EQ(dialogs_, 0);
    ASSERT_EQ(scripted_.messages.size(), 1u);
    EXPECT_EQ(scripted_.messages[0].text, "If selecting an area for this function the area must be rectangular!");
    EXPECT_EQ(scripted_.messages[0].icon, orv::forms::MsgIcon::Information);
    EXPECT_EQ(scripted_.messages[0].title, "Zuvov Orvane 1.3");
    EXPECT_EQ(image(*f), before);
    EXPECT_EQ(f->history().count(), states);
    EXPECT_FALSE(f->PicFreeSelect->isHidden());
    EXPECT_EQ(toolState().BWizWidth, 0);

    floating(*f).commitFree();
    answerFrame(0, 20, false);
    run(*f, ImageCommand::BorderWiz);
    // With no width remembered yet, the wizard opens at style 0 and width 20.
    EXPECT_EQ(seen_, (std::array<int, 4>{0, 20, 50, 100}));
    EXPECT_FALSE(toolState().BWizCancel);
}

TEST_F(AddFramesTest, WholeImageAndRectangleScopes)
{
    frmImage* f = picture(40, 30, 15, RGB(100, 150, 200));
    const int states = f->history().count();
    answerFrame(4, 3, true, [](frmBWiz& z) {
        z.Check1->setValue(0);
        z.Check1_Click();
    });
    run(*f, ImageCommand::BorderWiz);
    EXPECT_EQ(f->history().count(), states + 1);
    EXPECT_EQ(px(*f, 0, 10), RGB(100, 150, 200)); // column 0 only with the outline
    EXPECT_EQ(px(*f, 1, 10), 0xE0E0E0u);
    EXPECT_EQ(px(*f, 39, 10), 0xE0E0E0u);
    // After the whole command this flag is true following OK and false following Cancel. On a
    // wizard driven without the command it reads the other way, as the keyboard test shows.
    EXPECT_TRUE(toolState().BWizCancel);
    answerFrame(4, 3, true);
    run(*f, ImageCommand::BorderWiz);
    EXPECT_EQ(px(*f, 0, 10), RGB(0, 0, 0));

    toolState().CurTool = tool::Select;
    drag(*f, {{10, 10}, {30, 25}});
    ASSERT_FALSE(f->PicSelect->isHidden());
    answerFrame(5, 16, true);
    run(*f, ImageCommand::BorderWiz);
    EXPECT_TRUE(f->PicSelect->isHidden());
    EXPECT_TRUE(f->SelectShape->isHidden());
    EXPECT_EQ(f->history().count(), states + 3);
    // The framed selection lies at its place: the outline along its edge,
    // the raised band inside it.
    EXPECT_EQ(px(*f, 10, 12), RGB(0, 0, 0));
    // The selection is 20 wide from column 10, and 16 / 8 gives w = 2. Its column 1 is light, at
    // 11, and its column W - 2 = 18 is the inner dark one, at 28.
    EXPECT_EQ(px(*f, 11, 12), grey(255));
    EXPECT_EQ(px(*f, 28, 12), grey(128));
    EXPECT_EQ(px(*f, 9, 12), RGB(100, 150, 200));
}

TEST_F(AddFramesTest, CancelTwiceThenOkAndTheRememberedValues)
{
    frmImage* f = picture(40, 30, 15, RGB(100, 150, 200));
    const int states = f->history().count();
    for (int i = 0; i < 2; ++i) {
        answerFrame(4, 3, false);
        run(*f, ImageCommand::BorderWiz);
        EXPECT_FALSE(toolState().BWizCancel);
    }
    EXPECT_EQ(f->history().count(), states);
    EXPECT_EQ(px(*f, 1, 10), RGB(100, 150, 200));
    answerFrame(2, 40, true, [](frmBWiz& z) { z.SL2->setValue(6); });
    run(*f, ImageCommand::BorderWiz);
    EXPECT_EQ(f->history().count(), states + 1);
    EXPECT_EQ(px(*f, 10, 5), 0xC0C0C0u); // "Frame (BW)" draws grey 192
    EXPECT_EQ(toolState().BWizColor, 0xE0E0E0u);
    // The next showing opens on that style with SL2 at the last highlight.
    answerFrame(2, 40, false);
    run(*f, ImageCommand::BorderWiz);
    // The 40 is not a value the snap would produce, so opening the wizard on a remembered style
    // must leave the remembered width alone. SL2 opens at 50 although it was last set to 6.
    EXPECT_EQ(seen_, (std::array<int, 4>{2, 40, 50, 100}));
    // A second showing after red and "Add inner line": the colour and the
    // options start afresh.
    scripted_.queueColor(0x0000FF);
    answerFrame(4, 5, true, [](frmBWiz& z) {
        z.cmdColorsel_Click();
        z.Check2->setValue(1);
        z.Check2_Click();
    });
    run(*f, ImageCommand::BorderWiz);
    EXPECT_EQ(px(*f, 2, 10), RGB(255, 0, 0));
    answer_ = [](QDialog& d) {
        auto& z = dynamic_cast<frmBWiz&>(d);
        EXPECT_EQ(z.hc->BackColor(), 0xE0E0E0u);
        EXPECT_EQ(z.Check1->value(), 1);
        EXPECT_EQ(z.Check2->value(), 0);
        EXPECT_EQ(z.BordList->currentRow(), 4);
        EXPECT_EQ(z.SL1->value(), 5);
        z.close();
    };
    run(*f, ImageCommand::BorderWiz);
    EXPECT_FALSE(toolState().BWizCancel);
}

} // namespace
} // namespace zuvov::test

namespace zuvov::test {
namespace {

TEST_F(WizardTest, KeyboardArrowsPickStylesEnterIsOkEscapeIsTheCloseBox)
{
    auto z = wizard();
    // The dialog is shown so that the list can take the focus and the keys reach it as they would
    // in use.
    z->show();
    z->BordList->setFocus();
    QTest::keyClick(z->BordList, Qt::Key_Down);
    EXPECT_EQ(toolState().BWizStyle, 1);
    QTest::keyClick(z.get(), Qt::Key_Return);
    EXPECT_TRUE(z->applied);
    EXPECT_FALSE(toolState().BWizCancel);
    auto c = wizard();
    // Shown first, so that isVisible turning false proves that Escape closed it.
    c->show();
    QTest::keyClick(c.get(), Qt::Key_Escape);
    EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(toolState().BWizCancel);
}

} // namespace
} // namespace zuvov::test
