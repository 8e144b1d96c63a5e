/*
 * Tests how widgets are cut to shape by a key colour, and the drawing helpers used for skins.
 * Scanning an image gives runs of key-coloured pixels, row by row; these are taken out of a
 * rectangle, and the resulting region becomes the widget's mask. The same region can be saved to a
 * file and loaded again, and damaged files must be refused with the old mask left in place. The
 * rest checks dragging, the colour tables, pen lines, edges, hatches and patterns pixel by pixel.
 */
#include "transform.h"
#include "forms/picture_box.h"
#include "gdi/edges.h"
#include "mod_api.h"
#include "window_mover.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::skin;

namespace {
// Red and blue are equal here, so the value reads the same in OleColor and QRgb byte order, and
// qRgb(255, 0, 255) below matches it.
constexpr OleColor kKey = RGB(255, 0, 255);

// A white box of 10 x 3 with three key pixels in its middle row. The host owns it.
forms::PictureBox* keyBox(QWidget* host)
{
    auto* box = new forms::PictureBox(host);
    box->setSizePixels(10, 3);
    box->image().fill(Qt::white);
    for (int x = 2; x <= 4; ++x)
        box->surface().setPixel(x, 1, kKey);
    return box;
}

// The shape expected from that box. The hole splits the middle row, so the region consists of 4
// rectangles.
QRegion tenByThree()
{
    return QRegion(0, 0, 10, 3) - QRegion(2, 1, 3, 1);
}
} // namespace

TEST(TransForm, PictureBoxRunsAndRegion)
{
    QWidget host;
    auto* box = keyBox(&host);
    clsTransForm t;
    t.ShapeMe(box, kKey, true, QString()); // Load with no file name scans
    // A run holds its row, then its first and last column, both included.
    EXPECT_EQ(t.runs(), (std::vector<skin::Run>{{1, 2, 4}}));
    EXPECT_EQ(t.region(), tenByThree());
    EXPECT_EQ(box->mask(), tenByThree());
}

TEST(TransForm, RunsEndWithTheirRowAndOnePassMatchesSubtraction)
{
    QImage img(6, 3, QImage::Format_RGB32);
    img.fill(Qt::white);
    // This run touches the right edge and the next one starts at column 0 of the following row.
    // They must stay two runs, even though the pixels may be neighbours in memory.
    for (int x = 3; x < 6; ++x)
        img.setPixel(x, 0, qRgb(255, 0, 255));
    img.setPixel(0, 1, qRgb(255, 0, 255));
    img.setPixel(5, 2, qRgb(255, 0, 255));
    const auto runs = scanRuns(img, kKey);
    EXPECT_EQ(runs, (std::vector<skin::Run>{{0, 3, 5}, {1, 0, 0}, {2, 5, 5}}));
    // This smaller rectangle covers only columns 1 to 4 of row 1, so the runs lie outside it and
    // must take nothing away. The full image is compared further down.
    QRegion slow(1, 1, 4, 1);
    for (const skin::Run& r : runs)
        slow -= QRegion(r.first, r.row, r.last - r.first + 1, 1);
    EXPECT_EQ(regionLessRuns(QRect(1, 1, 4, 1), runs), slow);
    QRegion full(0, 0, 6, 3);
    for (const skin::Run& r : runs)
        full -= QRegion(r.first, r.row, r.last - r.first + 1, 1);
    EXPECT_EQ(regionLessRuns(QRect(0, 0, 6, 3), runs), full);
}

TEST(TransForm, FormKeepsTheInsetAndOtherKindsAreLeftAlone)
{
    QWidget form;
    form.resize(20, 10);
    form.setAutoFillBackground(true);
    clsTransForm t;
    t.ShapeMe(&form, kKey, false, QString());
    EXPECT_TRUE(t.runs().empty());
    // No pixel has the key colour, but the outermost pixel on each side is still cut off: 20 x 10
    // becomes 18 x 8.
    EXPECT_EQ(form.mask(), QRegion(1, 1, 18, 8));

    QLabel label(QStringLiteral("x"), &form);
    t.ShapeMe(&label, kKey, false, QString());
    EXPECT_TRUE(label.mask().isEmpty());
}

TEST(TransForm, ButtonLosesItsBorderAndCaption)
{
    QWidget host;
    auto* b = new QPushButton(QStringLiteral("Go"), &host);
    b->resize(30, 20);
    clsTransForm t;
    t.ShapeMe(b, kKey, false, QString());
    EXPECT_TRUE(b->text().isEmpty());
    // Two pixels are lost on each side. Only the outer bounds are tested, as the exact shape may
    // depend on the style that draws the button.
    EXPECT_TRUE(QRect(2, 2, 26, 16).contains(b->mask().boundingRect()));
}

TEST(TransForm, RegionFilesRoundTripAndBadOnesAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shape.rgn"));
    QWidget host;
    auto* box = keyBox(&host);
    clsTransForm t;
    // An older, larger file is replaced whole.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    t.ShapeMe(box, kKey, false, path);
    const int n = tenByThree().rectCount();
    // A header of 32 bytes plus 16 for each rectangle: 32 + 16 * 4 = 96. Leftovers of the 4096
    // bytes would show up in the size.
    EXPECT_EQ(QFileInfo(path).size(), 32 + 16 * n);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    // The header is laid out like the Windows RGNDATAHEADER: its own size, the type, the rectangle
    // count, the byte size of the rectangles, then the bounds.
    EXPECT_EQ(qFromLittleEndian<qint32>(data.constData()), 32);
    EXPECT_EQ(qFromLittleEndian<qint32>(data.constData() + 4), 1);
    EXPECT_EQ(qFromLittleEndian<qint32>(data.constData() + 8), n);
    EXPECT_EQ(qFromLittleEndian<qint32>(data.constData() + 12), 16 * n);
    EXPECT_EQ(qFromLittleEndian<qint32>(data.constData() + 24), 10); // bounding right, exclusive

    QWidget other;
    // This box has no key pixels, so its mask can only come from the file.
    auto* plain = new forms::PictureBox(&other);
    plain->setSizePixels(10, 3);
    clsTransForm loader;
    loader.ShapeMe(plain, kKey, true, path);
    EXPECT_EQ(plain->mask(), tenByThree());

    // Writes the bytes to a file and tries to load it. True means that the error came from the
    // expected source and that the mask loaded before is still in place; a load without an error
    // counts as a failure.
    auto refused = [&](const QByteArray& bytes) {
        const QString bad = dir.filePath(QStringLiteral("bad.rgn"));
        QFile b(bad);
        b.open(QIODevice::WriteOnly | QIODevice::Truncate);
        b.write(bytes);
        // Closed before loading, so that the bytes have reached the file.
        b.close();
        try {
            loader.ShapeMe(plain, kKey, true, bad);
        } catch (const SkinError& e) {
            return e.source.endsWith(QStringLiteral(".cDIBSectionRegion")) && plain->mask() == tenByThree();
        }
        return false;
    };
    QByteArray wrongType = data;
    qToLittleEndian<qint32>(2, wrongType.data() + 4);
    QByteArray wrongCount = data;
    qToLittleEndian<qint32>(n + 1, wrongCount.data() + 8);
    QByteArray emptyRect = data;
    // Copies the left edge of the first rectangle, at offset 32, over its right edge at offset 40,
    // which makes it zero wide.
    qToLittleEndian<qint32>(qFromLittleEndian<qint32>(data.constData() + 32), emptyRect.data() + 40);
    EXPECT_TRUE(refused(data.left(20)));
    // The first cut ends inside the header, this one halfway through the last rectangle.
    EXPECT_TRUE(refused(data.left(data.size() - 8)));
    EXPECT_TRUE(refused(wrongType));
    EXPECT_TRUE(refused(wrongCount));
    EXPECT_TRUE(refused(emptyRect));
    EXPECT_TRUE(refused(QByteArray()));
    try {
        loader.ShapeMe(plain, kKey, true, dir.filePath(QStringLiteral("missing.rgn")));
        // Reached only if the load did not throw.
        ADD_FAILURE();
    } catch (const SkinError& e) {
        EXPECT_TRUE(e.source.endsWith(QStringLiteral(".cDIBSectionRegion")));
        EXPECT_EQ(e.number, 53);
    }
}

TEST(TransForm, DragFormMovesOnlyForTheLeftButton)
{
    RecordingWindowMover mover;
    setWindowMover(&mover);
    QWidget w;
    clsTransForm t;
    t.DragForm(&w, 2);
    t.DragForm(&w, 4);
    // Not an ASSERT, which would leave the test early and keep the global pointer set to a mover
    // that no longer exists.
    EXPECT_TRUE(mover.moves.empty());
    t.DragForm(&w, 1);
    EXPECT_EQ(mover.moves.size(), 1u);
    setWindowMover(nullptr);
}

TEST(ModApi, ColourSchemesAndPenLine)
{
    ColorTable c{};
    FillColorScheme(1, c);
    EXPECT_EQ(c[2][8], 0x7CAC99u);
    EXPECT_EQ(c[0][15], 0x77938Bu);
    EXPECT_EQ(c[0][1], 0x71A28Du);
    FillColorScheme(0, c);
    EXPECT_EQ(c[0][1], 0xF5CAB7u);
    // The low byte is red, so 0xF5CAB7 has red 0xB7 and blue 0xF5.
    EXPECT_EQ(redOf(c[0][1]), 0xB7);
    // 2, 7 and -1 give the same sampled colours: numbers outside the known schemes fall back to
    // one table. The table starts zeroed, so the values come from the call.
    for (long s : {2L, 7L, -1L}) {
        ColorTable d{};
        FillColorScheme(s, d);
        EXPECT_EQ(d[0][0], 0xA29594u);
        EXPECT_EQ(d[2][13], 0xFFFFFFu);
        EXPECT_EQ(d[1][15], 0x65665Bu);
    }

    gdi::Surface s(16, 8, RGB(255, 255, 255));
    gdi::DC dc(&s);
    const gdi::Pen before = dc.pen();
    DrawPenLine(dc, 3, 5, 10, 5, RGB(255, 0, 0), 1);
    // The end point is not drawn, as in GDI: from 3 to 10 colours columns 3 to 9. Afterwards the
    // pen the DC had before must be back.
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(s.pixel(x, 5), x >= 3 && x <= 9 ? RGB(255, 0, 0) : RGB(255, 255, 255)) << x;
    EXPECT_EQ(dc.pen().color, before.color);
    EXPECT_EQ(dc.pen().width, before.width);
}

TEST(GdiEdges, EtchedBumpAndHatches)
{
    gdi::Surface s(6, 6, RGB(1, 2, 3));
    gdi::DrawEdge(s, QRect(0, 0, 6, 6), gdi::EDGE_ETCHED, gdi::BF_RECT);
    const OleColor shadow = translateColor(systemColor(syscolor::ButtonShadow)),
                   high = translateColor(systemColor(syscolor::ButtonHighlight));
    EXPECT_EQ(s.pixel(0, 0), shadow);
    EXPECT_EQ(s.pixel(5, 5), high);
    EXPECT_EQ(s.pixel(1, 1), high);   // raised inner: highlight top-left
    EXPECT_EQ(s.pixel(4, 4), shadow); // and shadow bottom-right
    // The edge is two pixels thick, so the third pixel in keeps the fill colour.
    EXPECT_EQ(s.pixel(2, 2), RGB(1, 2, 3));

    for (int style = 0; style <= 5; ++style) {
        gdi::Surface h(16, 16, RGB(0, 0, 0));
        ASSERT_TRUE(gdi::fillHatch(h, QRect(0, 0, 16, 16), style, RGB(255, 0, 0), RGB(0, 255, 0), true));
        int lines = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                EXPECT_EQ(h.pixel(x, y), gdi::hatchCovers(style, x, y) ? RGB(255, 0, 0) : RGB(0, 255, 0));
                lines += gdi::hatchCovers(style, x, y);
                // The hatch repeats after 8 pixels; this tests a shift in both directions at once.
                EXPECT_EQ(gdi::hatchCovers(style, x, y), gdi::hatchCovers(style, x + 8, y + 8));
            }
        // Without this, a hatch that covers nothing would pass the comparisons above.
        EXPECT_GT(lines, 0);
    }
    gdi::Surface h(4, 4, RGB(9, 9, 9));
    // Style 6 is past the last hatch: the fill reports false and leaves the surface untouched.
    EXPECT_FALSE(gdi::fillHatch(h, QRect(0, 0, 4, 4), 6, 0, 0, true));
    EXPECT_EQ(h.pixel(0, 0), RGB(9, 9, 9));
    QImage pat(2, 1, QImage::Format_RGB32);
    pat.setPixel(0, 0, qRgb(255, 0, 0));
    pat.setPixel(1, 0, qRgb(0, 0, 255));
    ASSERT_TRUE(gdi::fillPattern(h, QRect(1, 1, 3, 2), pat));
    // Column 1 takes pattern column 1, blue; a tile starting at the rectangle's corner would give
    // red here.
    EXPECT_EQ(h.pixel(1, 1), RGB(0, 0, 255)); // tiled from the surface origin
    EXPECT_EQ(h.pixel(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(h.pixel(0, 0), RGB(9, 9, 9));
}
