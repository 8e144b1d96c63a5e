// The check box: value changes, pictures, events and its property store.
#include "check.h"
#include "control_harness.h"
#include "forms/property_bag.h"

#include <gtest/gtest.h>

#include <QTest>

#include <functional>

using namespace orv;
using namespace orv::test;

namespace {

// A shown check box with its events written to the service log. svc is declared before host, so it
// is destroyed after it: the controls and their handlers, which write to the log, are gone before
// the log is.
struct CheckHost {
    Services svc;
    QWidget host;
    Check* c = nullptr;

    CheckHost()
    {
        host.resize(200, 60);
        c = new Check(&host, QStringLiteral("Check1"));
        c->move(10, 10);
        c->resize(120, 13); // wide enough that the caption box shows
        Log& log = svc.log;
        Check* box = c;
        // The value is read while the handler runs, so "Click 1" also proves that the value had
        // already changed when the event was raised.
        QObject::connect(c, &Check::Click, [&log, box] { log.push_back("Click " + std::to_string(box->value())); });
        QObject::connect(c, &Check::DblClick, [&log] { log.push_back("DblClick"); });
        QObject::connect(c, &Check::MouseDown, [&log](qint16& b, qint16& s, float& x, float& y) {
            log.push_back("MouseDown " + std::to_string(b) + " " + std::to_string(s) + " " +
                          std::to_string(int(x)) + " " + std::to_string(int(y)));
        });
        host.show();
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    // Moves only the scripted pointer and sends no mouse event; the control notices the new place
    // at its next hover tick.
    void pointAt(QWidget* w, QPoint p) { svc.pointer.moveTo(w, p); }
};

using Step = std::function<void(CheckHost&)>;

// Builds a step that sends one mouse event to the glyph or to the caption. The widget is looked up
// when the step runs, since the tables are built before any CheckHost exists, and the arguments
// are captured by copy because the step outlives this call. The two points differ so that the log
// tells them apart: "4 5" is the glyph and "40 5" the caption.
Step on(bool glyph, QEvent::Type type, Qt::MouseButton b)
{
    return [=](CheckHost& h) {
        QWidget* w = glyph ? h.c->glyph() : h.c->captionBox();
        const QPoint p = glyph ? QPoint(4, 5) : QPoint(40, 5);
        sendMouse(w, type, b, p);
    };
}
Step press(Qt::MouseButton b = Qt::LeftButton, bool glyph = true) { return on(glyph, QEvent::MouseButtonPress, b); }
Step release(Qt::MouseButton b = Qt::LeftButton, bool glyph = true) { return on(glyph, QEvent::MouseButtonRelease, b); }
Step dbl(bool glyph = true) { return on(glyph, QEvent::MouseButtonDblClick, Qt::LeftButton); }
Step value(int v) { return [=](CheckHost& h) { h.c->setValue(v); }; }
Step enabled(bool on) { return [=](CheckHost& h) { h.c->setEnabled(on); }; }
// Places the pointer and runs one hover tick by hand, so the scenarios do not depend on the real
// timer. The far negative position lies outside every widget of the host.
Step tickOver(bool over)
{
    return [=](CheckHost& h) {
        if (over)
            h.pointAt(h.c->glyph(), {3, 3});
        else
            h.svc.pointer.position = QPoint(-9999, -9999);
        h.c->hoverTick();
    };
}
// Checks picture and value at this point of the sequence and writes nothing to the log. The
// pictures are compared by name, so a failure prints readable names and not numbers.
Step shows(CheckPicture p, int v)
{
    return [=](CheckHost& h) {
        EXPECT_STREQ(checkPictureName(h.c->shownPicture()), checkPictureName(p));
        EXPECT_EQ(h.c->value(), v);
    };
}

// Steps run in order on a fresh host; want is the complete log at the end, so an event too many
// fails just as a missing one does.
struct Scenario {
    const char* name;
    std::vector<Step> steps;
    Log want;
};

class CheckEvents : public ::testing::TestWithParam<Scenario> {};

TEST_P(CheckEvents, ProduceTheirEventsAndPictures)
{
    CheckHost h;
    for (const Step& s : GetParam().steps)
        s(h);
    EXPECT_EQ(h.svc.log, GetParam().want);
}

const Qt::MouseButton M = Qt::MiddleButton, R = Qt::RightButton;

// A press takes 0 to 1, and both 1 and 2 to 0, and raises Click at once. The pushed picture still
// belongs to the old value: after the first press the value is 1 while PushedNoValue shows, and
// release leaves it so until a hover tick picks the new picture. A double click reports DblClick
// and Click but keeps the value at 1. Setting the value from code raises no event, and a disabled
// box reports none but still follows its value with its pictures.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckEvents,
    ::testing::Values(
        Scenario{"click_unchecked",
                 {shows(CheckPicture::IdleNoValue, 0), press(), shows(CheckPicture::PushedNoValue, 1), release(),
                  shows(CheckPicture::PushedNoValue, 1), tickOver(true), shows(CheckPicture::MouseoverChecked, 1),
                  tickOver(false), shows(CheckPicture::IdleChecked, 1)},
                 {"MouseDown 1 0 4 5", "Click 1"}},
        Scenario{"click_checked_on_caption",
                 {value(1), press(Qt::LeftButton, false), shows(CheckPicture::PushedChecked, 0),
                  release(Qt::LeftButton, false)},
                 {"MouseDown 1 0 40 5", "Click 0"}},
        Scenario{"greyed_becomes_unchecked",
                 {value(2), shows(CheckPicture::IdleGreyed, 2), press(), shows(CheckPicture::PushedGreyed, 0), release()},
                 {"MouseDown 1 0 4 5", "Click 0"}},
        Scenario{"middle_button_clicks", {press(M), release(M)}, {"MouseDown 4 0 4 5", "Click 1"}},
        Scenario{"right_button_only_reports_the_press",
                 {value(1), press(R), shows(CheckPicture::IdleChecked, 1), release(R),
                  shows(CheckPicture::IdleChecked, 1)},
                 {"MouseDown 2 0 4 5"}},
        Scenario{"double_click_changes_once",
                 {press(), release(), dbl(), shows(CheckPicture::PushedNoValue, 1), release()},
                 {"MouseDown 1 0 4 5", "Click 1", "DblClick", "Click 1"}},
        Scenario{"disabled_pictures_and_no_input",
                 {value(1), enabled(false), shows(CheckPicture::CheckedDisabled, 1), press(), release(), dbl(),
                  tickOver(true), shows(CheckPicture::CheckedDisabled, 1), value(0),
                  shows(CheckPicture::DisabledNoValue, 0), value(2), shows(CheckPicture::DisabledGrey, 2),
                  enabled(true), shows(CheckPicture::IdleGreyed, 2)},
                 {}},
        Scenario{"value_set_under_the_pointer_shows_idle_until_the_tick",
                 {tickOver(true), shows(CheckPicture::MouseoverNoValue, 0), value(1),
                  shows(CheckPicture::IdleChecked, 1), tickOver(true), shows(CheckPicture::MouseoverChecked, 1)},
                 {}},
        Scenario{"odd_value_keeps_the_picture",
                 {value(1), value(7), shows(CheckPicture::IdleChecked, 7)}, {}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

TEST(CheckBox, HoverTimerRunsOnlyWhileEnabled)
{
    CheckHost h;
    EXPECT_TRUE(h.c->hoverTimerActive());
    h.c->setEnabled(false);
    EXPECT_FALSE(h.c->hoverTimerActive());
    h.c->setEnabled(true);
    EXPECT_TRUE(h.c->hoverTimerActive());
    // A press stops it until the release.
    sendMouse(h.c->glyph(), QEvent::MouseButtonPress, Qt::LeftButton, {3, 3});
    // The pushed picture has to stay while the button is held, and a hover tick would replace it.
    EXPECT_FALSE(h.c->hoverTimerActive());
    sendMouse(h.c->glyph(), QEvent::MouseButtonRelease, Qt::LeftButton, {3, 3});
    EXPECT_TRUE(h.c->hoverTimerActive());
    // The real timer finds the pointer over the glyph.
    h.pointAt(h.c->glyph(), {6, 6});
    // The press and release above took the value from 0 to 1, hence the checked picture. The wait
    // ends as soon as it shows and gives up after two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.c->shownPicture() == CheckPicture::MouseoverChecked; }, 2000));
}

TEST(CheckBox, CaptionColourFollowsEnabledAndForeColor)
{
    CheckHost h;
    h.c->setForeColor(RGB(1, 2, 3));
    h.c->setDisabledColor(RGB(9, 9, 9));
    EXPECT_EQ(h.c->captionColor(), RGB(1, 2, 3));
    h.c->setEnabled(false);
    EXPECT_EQ(h.c->captionColor(), RGB(9, 9, 9));
    // ForeColor while disabled colours the caption until the next resize.
    h.c->setForeColor(RGB(4, 5, 6));
    EXPECT_EQ(h.c->captionColor(), RGB(4, 5, 6));
    // The width has to change, here from 120 to 121, because Qt sends no resize event when the
    // size stays the same.
    h.c->resize(121, 13);
    EXPECT_EQ(h.c->captionColor(), RGB(9, 9, 9));
}

TEST(CheckBox, GlyphIsCentredAndTheCaptionBoxStartsLeftOfIt)
{
    CheckHost h;
    h.c->resize(120, 20);
    // The spare height is 20 - 13 = 7, and half of it, rounded down, puts the glyph at y = 3.
    EXPECT_EQ(h.c->glyph()->geometry(), QRect(0, 3, 13, 13));
    // The box starts 2 pixels left of the control and is 2 wider than it, 120 + 2 = 122, so its
    // right edge still meets the control's edge.
    EXPECT_EQ(h.c->captionBox()->geometry(), QRect(-2, 0, 122, 20));
    Check placed(&h.host);
    // At 15 twips to the pixel, 195 / 15 = 13, the size of the glyph alone.
    EXPECT_EQ(placed.size(), QSize(13, 13)); // 195 twips
}

TEST(CheckBox, PropertyStoreKeepsEachKeyOnce)
{
    QWidget host;
    // The controls on the stack are declared after their parent, so they are destroyed first and
    // leave its child list. In the other order the parent would delete objects it did not
    // allocate.
    Check c(&host, QStringLiteral("chkSym"));
    forms::PropertyBag bag;
    c.WriteProperties(bag);
    // A property is written only when it differs from its default, so an untouched control leaves
    // the bag empty.
    EXPECT_TRUE(bag.isEmpty()) << bag.keys().join(QLatin1Char(',')).toStdString();

    c.setValue(2);
    c.setCaption(QStringLiteral("Symmetrical"));
    c.setEnabled(false);
    c.setForeColor(RGB(10, 20, 30));
    c.setBackColor(RGB(224, 224, 224));
    c.setDisabledColor(RGB(100, 100, 100));
    c.WriteProperties(bag);
    QStringList keys = bag.keys();
    // Sorted, so that the order in which the properties are written does not matter, while a
    // missing or additional key still fails.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"BackColor", "Caption", "DisabledColor", "Enabled", "ForeColor", "Value"}));

    Check d(&host, QStringLiteral("chkSym"));
    d.ReadProperties(bag);
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(d.Caption(), QStringLiteral("Symmetrical"));
    EXPECT_FALSE(d.Enabled());
    EXPECT_EQ(d.ForeColor(), RGB(10, 20, 30));
    EXPECT_EQ(d.BackColor(), RGB(224, 224, 224));
    EXPECT_EQ(d.DisabledColor(), RGB(100, 100, 100));
    // Reading must also bring the display up to date: value 2 together with Enabled false gives
    // DisabledGrey, and the caption takes the disabled colour.
    EXPECT_EQ(d.shownPicture(), CheckPicture::DisabledGrey);
    EXPECT_EQ(d.captionColor(), RGB(100, 100, 100));

    // Nothing stored: the defaults of a new instance.
    Check e(&host, QStringLiteral("chkA"));
    e.ReadProperties(forms::PropertyBag{});
    // The default caption is the control's own name, not a fixed text.
    EXPECT_EQ(e.Caption(), QStringLiteral("chkA"));
    EXPECT_TRUE(e.Enabled());
    EXPECT_EQ(e.ForeColor(), RGB(0, 0, 0));
    EXPECT_EQ(e.DisabledColor(), 0xC0C0C0u);
    EXPECT_EQ(e.BackColor(), 0xFFFFFFu);
}

TEST(CheckBox, TwelveDistinctGlyphs)
{
    // Each pair is compared once, since b starts after a: 12 * 11 / 2 = 66 comparisons. A picture
    // added after the twelfth is covered only when both bounds are raised.
    for (int a = 0; a < 12; ++a) {
        const QImage& ga = checkGlyph(static_cast<CheckPicture>(a));
        EXPECT_EQ(ga.size(), QSize(13, 13));
        for (int b = a + 1; b < 12; ++b)
            EXPECT_NE(ga, checkGlyph(static_cast<CheckPicture>(b)))
                << checkPictureName(static_cast<CheckPicture>(a)) << " vs "
                << checkPictureName(static_cast<CheckPicture>(b));
    }
}

} // namespace
