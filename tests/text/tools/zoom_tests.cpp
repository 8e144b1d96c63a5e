// ClsAPIZoom: the levels, the zoom they give the box, and the caption text.

#include "classes/cls_api_zoom.h"

#include "forms/ui_services.h"
#include "richtext/rich_text_box.h"

#include <QComboBox>

#include <gtest/gtest.h>

using textorvane::ClsAPIZoom;

namespace {

// Turns the two output arguments of getZoom() into one pair, so that numerator and denominator are
// compared in a single expectation.
std::pair<int, int> zoomOf(const orv::richtext::RichTextBox& box)
{
    int n = 0, d = 0;
    box.getZoom(n, d);
    return {n, d};
}

TEST(ClsAPIZoom, LevelsRatiosAndCaptions)
{
    orv::richtext::RichTextBox box;
    QComboBox combo;
    ClsAPIZoom zoom;
    // Before anything is zoomed: no marks stay unchanged, old marks go.
    zoom.AssignControls(&box, &combo);
    EXPECT_EQ(zoom.ZoomSlug(QStringLiteral("Doc"), true), QStringLiteral("Doc"));
    EXPECT_EQ(zoom.ZoomSlug(QStringLiteral("Doc <80%> x"), true), QStringLiteral("Doc  x"));
    ASSERT_EQ(combo.count(), 14);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("25%"));
    EXPECT_EQ(combo.itemText(13), QStringLiteral("500%"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("100%"));
    // 100% is selected from the start, and applying it has to give the ratio 1:1.
    zoom.ZoomDo();
    EXPECT_EQ(zoomOf(box), std::make_pair(1, 1));

    struct Case { const char* entry; int num, den; const char* percent; const char* ratio; };
    // Ratios are in lowest terms: 80% is 80/100, so 4:5, and 450% is 450/100, so 9:2.
    const Case cases[] = {
        {"80%", 4, 5, "80%", "4:5"}, {"25%", 1, 4, "25%", "1:4"}, {"150%", 3, 2, "150%", "3:2"},
        {"90%", 9, 10, "90%", "9:10"}, {"450%", 9, 2, "450%", "9:2"},
    };
    for (const Case& c : cases) {
        // An entry missing from the list would give index -1, which counts as the first level and
        // would show up as 1:4 below.
        combo.setCurrentIndex(combo.findText(QLatin1String(c.entry)));
        zoom.ZoomDo();
        EXPECT_EQ(zoomOf(box), std::make_pair(c.num, c.den)) << c.entry;
        // A caption without marks gets them at its end with no space. With marks, just the part
        // between them is replaced and the text on both sides stays. The flag chooses percent or
        // ratio.
        EXPECT_EQ(zoom.ZoomSlug(QStringLiteral("Text"), true), QStringLiteral("Text<") + QLatin1String(c.percent) + '>');
        EXPECT_EQ(zoom.ZoomSlug(QStringLiteral("Text <old> end"), false),
                  QStringLiteral("Text <") + QLatin1String(c.ratio) + QStringLiteral("> end"));
    }
    // "<" without ">": the zoom in its marks, then the whole caption again.
    EXPECT_EQ(zoom.ZoomSlug(QStringLiteral("ab<cd"), false), QStringLiteral("ab<9:2>ab<cd"));
    combo.setCurrentIndex(-1); // no selection counts as the first level
    zoom.ZoomDo();
    // The first level is 25%, hence 1:4.
    EXPECT_EQ(zoomOf(box), std::make_pair(1, 4));

    // about() shows message boxes, so the scripted services must be in place before it is called.
    orv::forms::ScriptedUiServices ui;
    orv::forms::ScopedUiServices scope(&ui);
    zoom.about(true);
    zoom.about(false);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Zooming Help"));
    EXPECT_EQ(ui.messages[1].title, QStringLiteral("ClsAPIZoom"));
    EXPECT_EQ(ui.messages[1].buttons, orv::forms::MsgButtons::OK);

    // Without controls nothing happens.
    ClsAPIZoom bare;
    // This object was given neither a box nor a combo, so both calls must cope with missing
    // controls.
    bare.ZoomDo();
    EXPECT_EQ(bare.ZoomSlug(QStringLiteral("x"), true), QStringLiteral("x"));
}

} // namespace
