// Renders the controls in each of their looks to PNG files in the build
// folder (controls-looks/), for a look by eye, and checks that the looks
// differ where they must.
#include "check.h"
#include "xpbs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTest>

using namespace orv;

namespace {

// The folder lies beside the binary folder, not in it: a value of /build/bin gives
// /build/controls-looks. Without the variable the temp folder takes its place. Missing folders are
// created on each call.
QString outDir()
{
    const QString bin = qEnvironmentVariable("ORVANE_BIN_DIR", QDir::tempPath());
    const QString dir = QDir(bin).absoluteFilePath(QStringLiteral("../controls-looks"));
    QDir().mkpath(dir);
    return QDir::cleanPath(dir);
}

// Enlarged four times so single pixels show.
bool savePng(const QImage& img, const QString& name)
{
    // The fast transformation repeats pixels without blending them, so a 13 pixel glyph becomes 52
    // wide with hard edges.
    const QImage big = img.scaled(img.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return big.save(outDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QImage arrowPicture()
{
    QImage pic(16, 16, QImage::Format_RGB32);
    pic.fill(Qt::black); // the mask colour: transparent
    QPainter g(&pic);
    // The default pen is black, the mask colour, and would draw an outline that turns transparent.
    // Antialiasing stays off for a similar reason: pixels mixed with black would no longer match
    // the mask and would show as a dark fringe.
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(30, 120, 200));
    g.drawPolygon(QPolygon({{2, 8}, {9, 2}, {9, 5}, {14, 5}, {14, 11}, {9, 11}, {9, 14}}));
    return pic;
}

} // namespace

TEST(ControlLooks, ButtonInEveryState)
{
    QWidget host;
    host.resize(200, 60);
    auto* b = new XpBs(&host, QStringLiteral("XpBs1"));
    b->setGeometry(10, 10, 90, 25);
    b->setButtonStyle(3);
    b->setBackColor(RGB(236, 233, 216));
    b->setCaption(QStringLiteral("&OK"));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // The window may have given the button the focus when it came up.
    QFocusEvent lost(QEvent::FocusOut);
    QApplication::sendEvent(b, &lost);

    // The flags are applied in a fixed order of focus, hover and press. The pressed look sets
    // hover as well, since the pointer is over the button when it is pressed.
    struct Look {
        const char* name;
        bool hover, press, focus, enabled, picture;
    } looks[] = {
        {"button-normal", false, false, false, true, false},  {"button-hover", true, false, false, true, false},
        {"button-pressed", true, true, false, true, false},   {"button-focused", false, false, true, true, false},
        {"button-disabled", false, false, false, false, false}, {"button-picture", false, false, false, true, true},
        {"button-picture-hover", true, false, false, true, true}, {"button-picture-disabled", false, false, false, false, true},
    };
    QList<QImage> seen;
    for (const Look& l : looks) {
        // Enabled state and picture are set anew for every look, so these two need no resetting at
        // the end of the loop.
        b->setEnabled(l.enabled);
        b->setPicture(l.picture ? ButtonPicture::bitmap(arrowPicture()) : ButtonPicture{});
        b->setPictureSize(0);
        if (l.focus) {
            QFocusEvent in(QEvent::FocusIn);
            QApplication::sendEvent(b, &in);
        }
        if (l.hover) {
            // Events go straight to the button, so the looks do not depend on where the real
            // pointer is.
            QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(b, &move);
        }
        if (l.press) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(b, &press);
        }
        // A deep copy, so the picture kept in seen cannot change when the button draws its next
        // state.
        const QImage shot = b->image().copy();
        EXPECT_TRUE(savePng(shot, QString::fromLatin1(l.name))) << l.name;
        // Each look is compared with all earlier ones, so a state that is not drawn, or one left
        // over from the look before, shows up as a duplicate.
        EXPECT_FALSE(seen.contains(shot)) << l.name << " looks like an earlier state";
        seen << shot;
        // Back to the plain state for the next look.
        if (l.press) {
            // Released at x = 500, far outside the 90 pixel wide button, so the press ends without
            // counting as a click.
            QMouseEvent rel(QEvent::MouseButtonRelease, QPointF(500, 5), b->mapToGlobal(QPointF(500, 5)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(b, &rel);
        }
        if (l.focus) {
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(b, &out);
        }
        if (l.hover) {
            QMouseEvent away(QEvent::MouseMove, QPointF(-50, -50), b->mapToGlobal(QPointF(-50, -50)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(b, &away);
            // One tick by hand lets the button notice that the pointer has left. Without it the
            // hover look could carry over into the next state.
            b->overTimerTick();
        }
    }
}

TEST(ControlLooks, CheckGlyphsSheet)
{
    // Each cell is 17 pixels, a 13 pixel glyph and a gap of 4, with one more gap at the edge: 4
    // columns and 3 rows give 72 by 55. Glyph 5 falls in column 1 of row 1 and is drawn at (21,
    // 21).
    QImage sheet(4 * 17 + 4, 3 * 17 + 4, QImage::Format_RGB32);
    sheet.fill(QColor(236, 233, 216));
    QPainter g(&sheet);
    for (int i = 0; i < 12; ++i)
        g.drawImage(4 + (i % 4) * 17, 4 + (i / 4) * 17, checkGlyph(static_cast<CheckPicture>(i)));
    // The painter must be finished before the sheet is scaled and saved.
    g.end();
    EXPECT_TRUE(savePng(sheet, QStringLiteral("check-glyphs")));

    // And the real control with its caption, in each value.
    QWidget host;
    host.resize(300, 30);
    // The boxes stand 95 pixels apart and are 90 wide, so they start at 5, 100 and 195 and the
    // last ends at 285, inside the 300 pixel host.
    for (int v = 0; v < 3; ++v) {
        auto* c = new Check(&host, QStringLiteral("Check%1").arg(v));
        c->setGeometry(5 + v * 95, 8, 90, 13);
        c->setBackColor(RGB(236, 233, 216));
        c->setCaption(QStringLiteral("Value %1").arg(v));
        c->setValue(v);
    }
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // grab renders the host together with its child controls, so one picture shows all three
    // values.
    EXPECT_TRUE(savePng(host.grab().toImage(), QStringLiteral("check-boxes")));
}
