// The tools through a stand-in for their door: no image window, only the
// pictures, rubber bands and variables that CanvasContext names.

#include "canvas/canvas_brush.h"
#include "canvas/canvas_fill.h"
#include "canvas/canvas_shapes.h"
#include "canvas/canvas_tool.h"

#include "document/geometry.h"
#include "document/shape_control.h"
#include "document/tool_settings.h"
#include "document/tool_state.h"

#include "forms/picture_box.h"
#include "forms/stretch_image.h"
#include "gdi/gdi.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

namespace zuvov::test {
namespace {

using orv::forms::PictureBox;
using orv::forms::StretchImage;

constexpr orv::OleColor kWhite = orv::RGB(255, 255, 255);
constexpr orv::OleColor kRed = orv::RGB(255, 0, 0);

// The accessors return references to members, so whatever a tool changes through the context is
// what a test reads back afterwards. Requests meant for the surrounding window are counted or
// recorded instead of carried out, or do nothing.
class StandIn : public CanvasContext {
public:
    StandIn(int w, int h, double f) : f_(f)
    {
        for (PictureBox* b : {&merge_, &backup_, &mask_, &holder_, &select_, &freeSelect_})
            b->setParent(&bg_);
        // The casts give the braced list one element type, since StretchImage and ShapeControl
        // pointers alone would not deduce to a common one.
        for (QWidget* v : {static_cast<QWidget*>(&view_), static_cast<QWidget*>(&square_),
                           static_cast<QWidget*>(&line_), static_cast<QWidget*>(&band_)})
            v->setParent(&bg_);
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(orv::toQRgb(kWhite));
        merge_.setPicture(img);
        // The view is the picture scaled by f, so a view position divided by f is an image
        // position: 40 x 30 at 4:1 gives a 160 x 120 view.
        geo::resize(&view_, w * f, h * f);
        // A child of a parent that was never shown does not count as hidden until hide() is
        // called. Without this the shapes test could not tell that the press made the square
        // appear.
        square_.hide();
        line_.hide();
    }

    PictureBox& PicMerge() override { return merge_; }
    PictureBox& Pic1BU() override { return backup_; }
    PictureBox& PicMask() override { return mask_; }
    PictureBox& SelHolder() override { return holder_; }
    StretchImage& Image1() override { return view_; }
    ShapeControl& ShSquare() override { return square_; }
    ShapeControl& Line1() override { return line_; }
    ShapeControl& SelectShape() override { return band_; }
    PictureBox& PicSelect() override { return select_; }
    StretchImage& SelectImage() override { return selectImage_; }
    ShapeControl& PicSelectShape() override { return selectBand_; }
    PictureBox& PicFreeSelect() override { return freeSelect_; }
    SelectionVars selection() override
    {
        // The values are matched by position, so their order must follow SelectionVars. Swapping
        // two of the same type would still compile and mix up the selection.
        return {selX_,  selY_,  selecting_, left_,  top_,   width_,  height_,
                lassoX_, lassoY_, lassoL_,   lassoT_, lassoR_, lassoB_, skipLasso_};
    }
    void copySelection() override {}
    void makeSelection() override {}
    double factor() const override { return f_; }
    // Only the request is stored. factor() keeps its value, so a second click in a test is still
    // measured against the same view.
    void zoomStep(bool in, double ratioV, double ratioH) override { steps.push_back({in, ratioV, ratioH}); }
    double viewWidth() const override { return geo::Width(&view_); }
    double viewHeight() const override { return geo::Height(&view_); }
    void Backup() override { ++backups; }
    int& sx() override { return sx_; }
    int& sy() override { return sy_; }
    orv::OleColor& curdrawcolor() override { return draw_; }
    bool& curpoly() override { return poly_; }
    // The mask keeps the index inside the four entries; 5 would land on entry 1.
    int& tip(int index) override { return tips_[index & 3]; }
    void showPicture() override { ++shown; }
    void releaseView() override {}
    void refresh(bool) override {}

    struct Step {
        bool in;
        double ratioV, ratioH;
    };
    std::vector<Step> steps;
    int backups = 0, shown = 0;
    orv::OleColor draw_ = kRed;

    orv::OleColor px(int x, int y) { return merge_.surface().pixel(x, y); }

private:
    double f_;
    // Declared before the widgets parented to it, so it is destroyed after them. The other way
    // round it would delete its children, which are members and not heap objects.
    QWidget bg_;
    PictureBox merge_, backup_, mask_, holder_, select_, freeSelect_;
    StretchImage view_, selectImage_;
    ShapeControl square_{ShapeControl::Rectangle}, line_{ShapeControl::Line}, band_{ShapeControl::Rectangle},
        selectBand_{ShapeControl::Rectangle};
    std::int32_t selX_ = 0, selY_ = 0;
    bool selecting_ = false, poly_ = false, skipLasso_ = false;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int lassoX_ = 0, lassoY_ = 0, lassoL_ = 0, lassoT_ = 0, lassoR_ = 0, lassoB_ = 0;
    int sx_ = 0, sy_ = 0;
    int tips_[4] = {};
};

class StandInTest : public testing::Test {
protected:
    void SetUp() override
    {
        settings_.color = kRed;
        setToolSettings(&settings_);
    }
    // The registered pointer refers to a member of this fixture, so it is cleared before the
    // fixture goes away.
    void TearDown() override { setToolSettings(nullptr); }
    DefaultToolSettings settings_;
};

TEST_F(StandInTest, ShapesDrawThroughTheDoorAlone)
{
    // A square from view (10, 10) to (40, 25) at 1:1 spans (10, 10)-(40, 40).
    StandIn c(60, 60, 1);
    std::unique_ptr<CanvasTool> shapes = makeShapesTool();
    toolState().ShapeKind = 0;
    ASSERT_TRUE(shapes->press(c, 10, 10));
    EXPECT_FALSE(c.ShSquare().isHidden());
    ASSERT_TRUE(shapes->move(c, 40, 25));
    // The drag is 30 wide but only 15 high; the square takes the longer side for both.
    EXPECT_DOUBLE_EQ(geo::Height(&c.ShSquare()), 30);
    shapes->release(c, 40, 25);
    EXPECT_TRUE(c.ShSquare().isHidden());
    EXPECT_EQ(c.px(10, 10), kRed);
    EXPECT_EQ(c.px(40, 40), kRed);
    // The middle stays white because only the outline is drawn, and (41, 41) shows that the far
    // corner is the last pixel painted.
    EXPECT_EQ(c.px(25, 25), kWhite);
    EXPECT_EQ(c.px(41, 41), kWhite);
    EXPECT_TRUE(c.touchedArea().contains(QRect(QPoint(10, 10), QPoint(40, 40))));
    // The history is the frame's: the tool pushes nothing.
    EXPECT_EQ(c.backups, 0);
}

TEST_F(StandInTest, FillSeedsAtTheTipAndTheMagnifierAsksForOneStep)
{
    // At 4:1 the pointer at view (100, 50) seeds image pixel (21, 16).
    StandIn c(40, 30, 4);
    orv::gdi::DC& dc = c.PicMerge().dc();
    // A black 3 x 3 block with one white pixel in its middle. Only a seed on exactly that pixel
    // turns it red, and the ring keeps the colour from reaching (0, 0). The pointer itself is over
    // column 25, row 12, so the seed lies four columns left and four rows down.
    dc.Line(20, 15, 22, 17, orv::RGB(0, 0, 0), orv::gdi::LineKind::BoxFilled);
    c.PicMerge().surface().setPixel(21, 16, kWhite);
    EXPECT_TRUE(makeFillTool()->press(c, 100, 50));
    EXPECT_EQ(c.px(21, 16), kRed);
    EXPECT_EQ(c.px(0, 0), kWhite);

    // A press at the top-left corner of a 100 x 100 view: both ratios 101.
    StandIn v(100, 100, 1);
    std::unique_ptr<CanvasTool> glass = makeMagnifierTool();
    glass->press(v, 0, 0);
    // The expected ratios fit (size + 1) / (position + 1), with y giving ratioV and x giving
    // ratioH: 101 / 100 and 101 / 50 here. The added one keeps the divisor above zero at position
    // 0.
    EXPECT_TRUE(glass->rightPress(v, 49, 99));
    ASSERT_EQ(v.steps.size(), 2u);
    EXPECT_TRUE(v.steps[0].in);
    EXPECT_DOUBLE_EQ(v.steps[0].ratioV, 101);
    EXPECT_DOUBLE_EQ(v.steps[0].ratioH, 101);
    EXPECT_FALSE(v.steps[1].in);
    EXPECT_DOUBLE_EQ(v.steps[1].ratioV, 1.01);
    EXPECT_DOUBLE_EQ(v.steps[1].ratioH, 101.0 / 50);
}

TEST_F(StandInTest, TheBrushStampsWhereThePointerIsAndReportsItsBox)
{
    // At 2:1 a press at view (41, 9.5) centres on image pixel (20, 4).
    StandIn c(40, 20, 2);
    // Mid grey leaves room for red to rise and for the other channels to fall; on white, red could
    // not go up.
    QImage grey(40, 20, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    c.PicMerge().setPicture(grey);
    settings_.mode = 2; // Red
    settings_.intensity = 10;
    settings_.radius = 1;
    settings_.steps = 10;
    EXPECT_TRUE(makeColorShiftTool()->press(c, 41, 9.5));
    // Red gains 90 at the centre while green and blue lose 9; one pixel to the side the changes
    // are 40 and 4. The diagonal neighbour is about 1.41 away, outside the radius of 1, and keeps
    // its grey.
    EXPECT_EQ(c.px(20, 4), orv::RGB(218, 119, 119));
    EXPECT_EQ(c.px(21, 4), orv::RGB(168, 124, 124));
    EXPECT_EQ(c.px(21, 5), orv::RGB(128, 128, 128));
    // The reported box is the full 3 x 3 square around the centre, including corners that did not
    // change.
    EXPECT_EQ(c.touchedArea(), QRect(19, 3, 3, 3));
}

} // namespace
} // namespace zuvov::test
