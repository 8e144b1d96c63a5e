// The push button's properties: defaults, setter side effects, change
// reports and the property store.
#include "xpbs.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace orv;

namespace {

// Returns the reported property names in order and empties the spy, so each call covers just the
// changes since the last one.
QStringList reports(QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toString();
    spy.clear();
    return out;
}

QImage solid(int w, int h, Qt::GlobalColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace

TEST(XpBsProperties, NewInstanceDefaults)
{
    QWidget host;
    // The button is declared after its parent and so is destroyed first. The other way round, the
    // host would delete a child that lives on the stack.
    XpBs b(&host, QStringLiteral("cmdOK"));
    // Without a caption of its own, a new button shows its name.
    EXPECT_EQ(b.Caption(), QStringLiteral("cmdOK"));
    EXPECT_EQ(b.ButtonStyle(), 2);
    EXPECT_EQ(b.PicturePosition(), 1);
    EXPECT_EQ(b.PictureWidth(), 32);
    EXPECT_EQ(b.PictureHeight(), 32);
    // Size 1 stands for the 32 by 32 checked above.
    EXPECT_EQ(b.PictureSize(), 1);
    EXPECT_EQ(b.BackColor(), 0x8000000Fu);
    EXPECT_EQ(b.ForeColor(), 0x80000012u);
    EXPECT_EQ(b.XPColor_Pressed(), 0x80000014u);
    EXPECT_EQ(b.XPColor_Hover(), 0x80000016u);
    EXPECT_TRUE(b.XPDefaultColors());
    EXPECT_TRUE(b.ShowFocusRect());
    EXPECT_TRUE(b.Enabled());
    EXPECT_EQ(b.MousePointer(), 0);
    EXPECT_EQ(b.SoundClick(), QStringLiteral(".\\resources\\click.wav"));
    EXPECT_EQ(b.SoundOver(), QStringLiteral(".\\resources\\over.wav"));
    EXPECT_EQ(b.BEVEL(), 1);
    EXPECT_EQ(b.BEVELDEPTH(), 8);
    // The font is taken over from the parent window.
    EXPECT_EQ(b.font(), host.font());
    EXPECT_EQ(b.version(), QStringLiteral("030102-155"));
    // The setter accepts a value but changes nothing; the next line reads the built-in version.
    b.setVersion(QStringLiteral("1.0"));
    EXPECT_EQ(b.version(), QStringLiteral("030102-155"));
}

TEST(XpBsProperties, SetterSideEffectsAndReports)
{
    QWidget host;
    XpBs b(&host);
    b.resize(75, 25);
    QSignalSpy spy(&b, &XpBs::PropertyChanged);

    // Turned on first so that switching to style 3 has something to turn off. The side effect is
    // reported after the style itself.
    b.setTransparentBG(true);
    spy.clear();
    b.setButtonStyle(3);
    EXPECT_EQ(reports(spy), (QStringList{"ButtonStyle", "TransparentBG"}));
    EXPECT_FALSE(b.TransparentBG());
    EXPECT_EQ(b.mask(), ctl::MakeXPRegion(75, 25));

    // Picture sizes.
    b.setPictureSize(2);
    // Size 2 follows the picture's own 20 by 12; with the picture removed, the size falls back to
    // 32 by 32.
    b.setPicture(ButtonPicture::bitmap(solid(20, 12, Qt::red)));
    EXPECT_EQ(b.PictureWidth(), 20);
    EXPECT_EQ(b.PictureHeight(), 12);
    EXPECT_EQ(b.OriginalPicSizeW(), 20);
    b.setPicture({});
    EXPECT_EQ(b.PictureWidth(), 32);
    EXPECT_EQ(b.PictureHeight(), 32);
    b.setPictureSize(0);
    EXPECT_EQ(b.PictureWidth(), 16);
    b.setPictureWidth(40);
    // Size 5 leaves the width of 40 alone, unlike 0, which just forced 16.
    b.setPictureSize(5);
    EXPECT_EQ(b.PictureWidth(), 40);
    EXPECT_EQ(b.PictureSize(), 5);
    spy.clear();

    // Caption: the access key follows.
    b.setCaption(QStringLiteral("Save && &Exit"));
    EXPECT_EQ(b.accessKey(), QChar('e'));
    EXPECT_EQ(reports(spy), QStringList{"Caption"});

    // Settings that only show at the next redraw.
    b.setCaption(QStringLiteral("Go"));
    // A deep copy, so a later redraw cannot alter the picture being compared with.
    const QImage before = b.image().copy();
    b.setXPColor_Hover(RGB(1, 2, 3));
    b.setXPColor_Pressed(RGB(3, 2, 1));
    b.setXPDefaultColors(false);
    b.setXPShowBorderAlways(true);
    b.setURL(QStringLiteral("http://example.org/"));
    b.setPictureHover(ButtonPicture::bitmap(solid(4, 4, Qt::blue)));
    EXPECT_EQ(b.image(), before);
    spy.clear();
    // This setter redraws at once, which also proves that the comparison above can detect a
    // change.
    b.setBackColor(RGB(10, 200, 10));
    EXPECT_EQ(reports(spy), QStringList{"BackColor"});
    EXPECT_NE(b.image(), before);

    // The setter takes a variant and stores its text, so the number 42 reads back as a string.
    b.setSoundOver(QVariant(42));
    EXPECT_EQ(b.SoundOver(), QStringLiteral("42"));
    spy.clear();
    b.setEnabled(false);
    b.setFont(QFont(QStringLiteral("DejaVu Sans"), 13));
    EXPECT_EQ(reports(spy), (QStringList{"Enabled", "Font"}));
}

TEST(XpBsProperties, StoreRoundTripAndDefaultElision)
{
    QWidget host;
    XpBs a(&host, QStringLiteral("XpBs1"));
    forms::PropertyBag bag;
    // Only values that differ from their defaults are written. The caption equals the button's
    // name, so even that is left out.
    a.WriteProperties(bag);
    EXPECT_TRUE(bag.isEmpty()) << bag.keys().join(QLatin1Char(',')).toStdString();

    a.setCaption(QStringLiteral("&Cancel"));
    a.setButtonStyle(3);
    a.setBackColor(RGB(236, 233, 216));
    a.setMousePointer(99);
    a.setPicture(ButtonPicture::bitmap(solid(8, 8, Qt::green)));
    // The size is set after the picture, so width and height shrink from 32 to 8 and therefore get
    // stored.
    a.setPictureSize(2);
    a.setURL(QStringLiteral("mailto:x@example.org"));
    a.setEnabled(false);
    a.setBEVEL(3);
    a.WriteProperties(bag);
    QStringList keys = bag.keys();
    // Sorted by character code, which puts BEVEL before BackColor; the order in the bag itself is
    // not tested.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"BEVEL", "BackColor", "ButtonStyle", "Caption", "Enabled", "MousePointer",
                                 "OriginalPicSizeH", "OriginalPicSizeW", "Picture", "PictureHeight", "PictureSize",
                                 "PictureWidth", "URL"}));

    XpBs b(&host, QStringLiteral("XpBs1"));
    QSignalSpy spy(&b, &XpBs::PropertyChanged);
    // Sized before loading, so the mask built for the loaded style can be compared at 75 by 25.
    b.resize(75, 25);
    b.ReadProperties(bag);
    // Loading reports nothing but the mouse icon (set through its setter).
    EXPECT_EQ(reports(spy), QStringList{"MouseIcon"});
    EXPECT_EQ(b.Caption(), QStringLiteral("&Cancel"));
    EXPECT_EQ(b.accessKey(), QChar('c'));
    EXPECT_EQ(b.ButtonStyle(), 3);
    EXPECT_EQ(b.BackColor(), RGB(236, 233, 216));
    EXPECT_EQ(b.MousePointer(), 99);
    EXPECT_EQ(b.PictureWidth(), 8);
    EXPECT_EQ(b.OriginalPicSizeW(), 8);
    EXPECT_EQ(b.Picture().type, ButtonPicture::Type::Bitmap);
    EXPECT_EQ(b.URL(), QStringLiteral("mailto:x@example.org"));
    EXPECT_FALSE(b.Enabled());
    EXPECT_EQ(b.BEVEL(), 3);
    EXPECT_EQ(b.mask(), ctl::MakeXPRegion(75, 25));
    // Disabled XP face after loading.
    EXPECT_EQ(fromQRgb(b.image().pixel(2, 12)), RGB(231, 231, 224));

    // A store with nothing in it: the new-instance values, enabled.
    XpBs c(&host, QStringLiteral("XpBs7"));
    // Disabled beforehand, so the check below shows that an absent entry sets the default and does
    // not just leave the old value.
    c.setEnabled(false);
    c.ReadProperties(forms::PropertyBag{});
    EXPECT_TRUE(c.Enabled());
    // With no stored caption, the button falls back to its own name.
    EXPECT_EQ(c.Caption(), QStringLiteral("XpBs7"));
    EXPECT_EQ(c.ButtonStyle(), 2);
}
