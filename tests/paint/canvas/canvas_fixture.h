#pragma once
// Image windows that draw through the tool canvas, with scripted tool
// settings and a scripted pointer, and helpers that play mouse gestures on
// the view and compare pictures.

#include "window_fixture.h"

#include "canvas/canvas_tool.h"
#include "canvas/floating_items.h"
#include "document/tool_settings.h"
#include "document/zoom.h"

#include "controls/pointer.h"
#include "gdi/gdi.h"

#include <QImage>
#include <QPoint>

#include <set>
#include <utility>
#include <vector>

namespace zuvov::test {

using PixelSet = std::set<std::pair<int, int>>;

class CanvasTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        installToolCanvas();
        setToolSettings(&settings_);
        orv::setPointerService(&pointer_);
        toolState().CurTool = tool::Pen;
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        orv::setPointerService(nullptr);
        setToolSettings(nullptr);
        setCanvasFactory({});
    }

    // A picture of one colour at a zoom level (15 = 1:1), its background
    // colour `back`, snapshot 0 pushed.
    frmImage* picture(int w, int h, int level = 15, orv::OleColor back = orv::RGB(255, 255, 255))
    {
        frmImage* form = openPicture(w, h, orv::toQRgb(back));
        form->PicMerge->setBackColor(back);
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(orv::toQRgb(back));
        form->PicMerge->setPicture(img);
        form->Image1->setPicture(form->PicMerge->image());
        while (form->factorlevel < level)
            ZoomStep(*form, true);
        while (form->factorlevel > level)
            ZoomStep(*form, false);
        return form;
    }

    // A picture whose every pixel differs from its neighbours.
    static void pattern(frmImage& form)
    {
        QImage& img = form.PicMerge->image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb((x * 7) & 255, (y * 11) & 255, ((x + y) * 5 + 1) & 255));
        form.Image1->setPicture(form.PicMerge->image());
    }

    static void down(frmImage& f, double x, double y, int button = 1)
    {
        f.canvas().Image1_MouseDown(button, 0, float(x), float(y));
    }
    static void move(frmImage& f, double x, double y, int button = 1)
    {
        f.canvas().Image1_MouseMove(button, 0, float(x), float(y));
    }
    static void up(frmImage& f, double x, double y, int button = 1)
    {
        f.canvas().Image1_MouseUp(button, 0, float(x), float(y));
    }
    // Press, moves through the points, release at the last one.
    static void drag(frmImage& f, const std::vector<QPointF>& pts, int button = 1)
    {
        down(f, pts.front().x(), pts.front().y(), button);
        for (size_t i = 1; i < pts.size(); ++i)
            move(f, pts[i].x(), pts[i].y(), button);
        up(f, pts.back().x(), pts.back().y(), button);
    }

    static orv::OleColor px(frmImage& f, int x, int y) { return f.PicMerge->surface().pixel(x, y); }

    static QImage snapshot(frmImage& f) { return f.PicMerge->image().copy(); }

    // Pixels where two pictures of one size differ.
    static PixelSet changed(const QImage& a, const QImage& b)
    {
        PixelSet s;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    s.insert({x, y});
        return s;
    }

    static FloatingItems& floating(frmImage& f) { return toolCanvasOf(f)->floating(); }

    // The pointer at view position (x, y) of the window's view.
    void pointAt(frmImage& f, int x, int y) { pointer_.moveTo(f.Image1, QPoint(x, y)); }

    DefaultToolSettings settings_;
    orv::ScriptedPointer pointer_;
};

} // namespace zuvov::test
