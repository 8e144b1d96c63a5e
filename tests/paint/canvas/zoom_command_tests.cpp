// The zoom commands and the magnifier's step with floating items: what
// floats keeps its place on the picture through every change of level, and
// nothing lifted from the picture is lost.

#include "canvas_fixture.h"

#include "mainwindow/zoom_commands.h"

#include <QLabel>

#include <functional>

using namespace zuvov;
using namespace zuvov::test;

using ZoomFloating = CanvasTest;

namespace {

// The colour is fixed to red because the text test searches the picture for exactly that colour.
// Size and position are as shown at the current zoom.
void showText(frmImage& f, const QString& text, double points, double left, double top)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    f.lbltext->setFont(font);
    QPalette pal = f.lbltext->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    f.lbltext->setPalette(pal);
    f.lbltext->setText(text);
    f.lbltext->adjustSize();
    geo::move(f.lbltext, left, top);
    f.lbltext->show();
}

// Stays an empty rectangle when the colour does not occur, so the caller has to check that before
// using the edges.
QRect boxOf(const QImage& img, QRgb c)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == c)
                r |= QRect(x, y, 1, 1);
    return r;
}

// The ways a level changes without dropping what floats.
struct Change {
    // Shown in failure messages, to tell which change of level went wrong.
    const char* name;
    std::function<void(frmImage&)> run;
};

// Built on the first call and then shared by reference. A test that wants more entries has to work
// on a copy.
const std::vector<Change>& keepingChanges()
{
    static const std::vector<Change> changes = {
        {"Actual size", [](frmImage& f) { zoomActualSize(f); }},
        {"step in", [](frmImage& f) { ZoomStep(f, true); }},
        {"step out", [](frmImage& f) { ZoomStep(f, false); }},
    };
    return changes;
}

} // namespace

TEST_F(ZoomFloating, RectangleOnAViewWiderThan16BitsComesBackWhereItStarted)
{
    // 2400 pixels at 16:1 is a view 38400 wide. The submenus and the
    // magnifier's steps agree on the way there and back.
    for (bool bySteps : {false, true}) {
        // Wide enough that 16:1 passes 32767, the largest signed 16-bit value, so a coordinate
        // squeezed into that type would come back wrong.
        frmImage* f = picture(2400, 40);
        pattern(*f);
        const QImage original = snapshot(*f);
        toolState().CurTool = tool::Select;
        drag(*f, {{100, 10}, {200, 30}});
        ASSERT_FALSE(f->PicSelect->isHidden());
        // Fifteen single steps and one jump must end at the same place. Rounding the box at each
        // step would let errors add up on the first way only.
        if (bySteps) {
            while (f->factorlevel < 30)
                ZoomStep(*f, true);
        } else {
            zoomInItem(*f, 15);
            // The ratio is the new scale over the old one: 16 going from 1:1 to 16:1, and 1/16 on
            // the way back.
            EXPECT_DOUBLE_EQ(toolState().ZoomRatio, 16);
        }
        EXPECT_DOUBLE_EQ(geo::Width(f->Image1), 38400);
        EXPECT_DOUBLE_EQ(geo::Left(f->PicSelect), 1600) << bySteps;
        EXPECT_DOUBLE_EQ(geo::Width(f->PicSelect), 1600) << bySteps;
        zoomInItem(*f, 0);
        EXPECT_DOUBLE_EQ(toolState().ZoomRatio, 1.0 / 16);
        EXPECT_DOUBLE_EQ(geo::Left(f->PicSelect), 100) << bySteps;
        EXPECT_DOUBLE_EQ(geo::Width(f->PicSelect), 100) << bySteps;
        EXPECT_DOUBLE_EQ(geo::Height(f->PicSelect), 20) << bySteps;
        // The next click lays it back unmoved.
        toolState().CurTool = tool::Pointer;
        // At x 1000 the press is far from the selection at 100 to 200, so it lays the box down
        // instead of picking it up.
        down(*f, 1000, 35);
        up(*f, 1000, 35);
        EXPECT_TRUE(f->PicSelect->isHidden());
        EXPECT_TRUE(changed(original, f->PicMerge->image()).empty()) << bySteps;
    }
}

TEST_F(ZoomFloating, FreeFormKeptThroughAChangeCommitsWhereItWasTaken)
{
    for (const Change& c : keepingChanges()) {
        for (bool cut : {false, true}) {
            // At 2:1 a lasso over image x 10-20.
            frmImage* f = picture(60, 40, 16);
            pattern(*f);
            const QImage original = snapshot(*f);
            settings_.cut = cut;
            toolState().CurTool = tool::FreeSelect;
            drag(*f, {{20, 20}, {40, 20}, {40, 40}, {20, 40}});
            ASSERT_FALSE(f->PicFreeSelect->isHidden());
            // Dividing by the factor gives picture coordinates, the ones that must survive a zoom.
            // At 2:1 the box's view left of about 20 is about 10 on the picture.
            const double left = geo::Left(f->PicFreeSelect) / f->factor;
            const double width = geo::Width(f->PicFreeSelect) / f->factor;
            c.run(*f);
            EXPECT_FALSE(f->PicFreeSelect->isHidden()) << c.name;
            EXPECT_DOUBLE_EQ(geo::Left(f->PicFreeSelect) / f->factor, left) << c.name;
            // Exact equality is meant: the width is scaled without being rounded to whole view
            // pixels.
            EXPECT_DOUBLE_EQ(geo::Width(f->PicFreeSelect) / f->factor, width) << c.name;
            // Its window region follows the new size.
            EXPECT_EQ(f->PicFreeSelect->mask().boundingRect().right(), geo::pixel(geo::Width(f->PicFreeSelect)) - 1)
                << c.name;
            toolState().CurTool = tool::Pen;
            // This press commits the lasso, but the pen may also leave a dot.
            down(*f, 1, 1);
            up(*f, 1, 1);
            PixelSet diff = changed(original, f->PicMerge->image());
            // Takes the pen's possible dot out of the comparison. View pixel 1 is image pixel 1 at
            // 1:1 and image pixel 0 when enlarged, so both are dropped.
            diff.erase({int(1 / f->factor), int(1 / f->factor)});
            diff.erase({0, 0});
            EXPECT_TRUE(diff.empty()) << c.name << " cut " << cut << ": " << diff.size() << " pixels moved";
        }
    }
}

TEST_F(ZoomFloating, FloatingTextKeepsItsPlaceAndSizeOnThePicture)
{
    auto withLevelChange = [](frmImage& f) { zoomOutItem(f, 0); };
    // A copy, because the shared list must not gain the submenu entry. Text survives a submenu
    // change, while a free-form selection is laid down or dropped by one.
    std::vector<Change> changes = keepingChanges();
    changes.push_back({"Zoom out 1:1", withLevelChange});
    for (const Change& c : changes) {
        // Chosen at 12 points, shown at 24 at 2:1 from view (40, 20).
        frmImage* f = picture(120, 60, 16);
        showText(*f, "HH", 24, 40, 20);
        const double f0 = f->factor;
        c.run(*f);
        // How much the view grew. Going from 2:1 to actual size gives 0.5, so the label moves from
        // (40, 20) to (20, 10) and its font goes from 24 to 12 points.
        const double k = f->factor / f0;
        EXPECT_DOUBLE_EQ(geo::Left(f->lbltext), 40 * k) << c.name;
        EXPECT_DOUBLE_EQ(geo::Top(f->lbltext), 20 * k) << c.name;
        EXPECT_DOUBLE_EQ(f->lbltext->font().pointSizeF(), 24 * k) << c.name;
        down(*f, 1, 1);
        up(*f, 1, 1);
        // The zoom cancels out when the text is laid down: 24 points at 2:1 and 12 points at 1:1
        // both print at 12.
        EXPECT_DOUBLE_EQ(f->PicMerge->dc().font().pointSizeF(), 12) << c.name;
        const QRect text = boxOf(f->PicMerge->image(), qRgb(255, 0, 0));
        ASSERT_FALSE(text.isEmpty()) << c.name;
        EXPECT_GE(text.left(), 20) << c.name;
        EXPECT_LE(text.left(), 22) << c.name;
        EXPECT_GE(text.top(), 10) << c.name;
        EXPECT_LE(text.top(), 15) << c.name;
    }
}

TEST_F(ZoomFloating, SubmenusLayDownACutSelectionAndDropACopiedOne)
{
    for (bool cut : {true, false}) {
        frmImage* f = picture(60, 60, 15, orv::RGB(0, 0, 0));
        // Blue pixels over a black back colour, so a hole shows up as black.
        f->PicMerge->image().fill(qRgb(0, 0, 255));
        settings_.cut = cut;
        toolState().CurTool = tool::FreeSelect;
        drag(*f, {{5, 5}, {25, 5}, {25, 25}, {5, 25}});
        ASSERT_FALSE(f->PicFreeSelect->isHidden());
        pointAt(*f, 15, 15);
        floating(*f).PicFreeSelect_MouseDown();
        // Moves the lasso 30 pixels right, so what was at (15, 15) now floats at (45, 15).
        pointAt(*f, 45, 15);
        floating(*f).TimerFS_Timer();
        floating(*f).PicFreeSelect_MouseUp();
        // Counted after the drag, so only a state added by the zoom command makes a difference.
        const int states = f->history().count();
        zoomInItem(*f, 1);
        EXPECT_TRUE(f->PicFreeSelect->isHidden()) << cut;
        // No mouse press took part in this commit, so no release would come to clear the flag.
        EXPECT_FALSE(f->SkipLasso);
        if (cut) {
            // Laid down where it floated, the hole stays, and Undo can go back.
            EXPECT_EQ(f->history().count() - states, 1);
            EXPECT_EQ(px(*f, 45, 15), orv::RGB(0, 0, 255));
            EXPECT_EQ(px(*f, 15, 15), 0u);
        } else {
            // The copy is dropped as the command says; the picture is whole.
            EXPECT_EQ(f->history().count(), states);
            EXPECT_EQ(px(*f, 15, 15), orv::RGB(0, 0, 255));
        }
        EXPECT_EQ(px(*f, 5, 5), orv::RGB(0, 0, 255)) << "no outline left";
    }
}
