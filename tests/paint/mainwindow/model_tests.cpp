// Window-free logic of the main window: the accordion, the command state,
// the hand-over file's reading rule and the label texts.

#include "mainwindow/accordion.h"
#include "mainwindow/color_panel.h"
#include "mainwindow/command_state.h"
#include "mainwindow/handoff.h"
#include "mainwindow/settings_table.h"

#include "document/tool_state.h"

#include "settings/settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zuvov {
namespace {

// ---- accordion ----------------------------------------------------------------

Accordion startAccordion(int panelHeight)
{
    // Opens section 0, then section 4, passing the tool from one click to the next. The stack ends
    // 4090 high, so in a taller panel nothing is closed to make room.
    Accordion a;
    int tool = 0;
    tool = a.click(0, panelHeight, tool);
    tool = a.click(4, panelHeight, tool);
    return a;
}

TEST(Accordion, StartsWithPenAndClipboardOpen)
{
    const Accordion a = startAccordion(9000);
    // A closed section is 300 high. Each top is the previous top plus the previous height, from
    // 310: 310 + 2100 = 2410, and so on to 3310 + 780 = 4090.
    EXPECT_EQ(a.height, (std::array<int, 5>{2100, 300, 300, 300, 780}));
    EXPECT_EQ(a.top, (std::array<int, 5>{310, 2410, 2710, 3010, 3310}));
    EXPECT_EQ(a.bottom(), 4090);
}

TEST(Accordion, SprayInAPanelOf5000TwipsClosesTheOthersButStaysCutOff)
{
    Accordion a = startAccordion(5000);
    // Opening section 3 takes it from 300 to 2500, so the stack grows from 4090 to 6290. Closing
    // section 4 gives back only 480, which leaves 5810, still over 5000.
    const int tool = a.click(3, 5000, tool::Pen);
    EXPECT_EQ(tool, tool::ColorShift);
    // Clipboard closed (5810), Spray skipped, Selection and Shapes already
    // closed: the stack stays 5810 high with Pen and Spray open.
    EXPECT_EQ(a.height, (std::array<int, 5>{2100, 300, 300, 2500, 300}));
    EXPECT_EQ(a.bottom(), 5810);
    EXPECT_TRUE(a.isOpen(0));
    EXPECT_TRUE(a.isOpen(3));
}

TEST(Accordion, ClosingStopsAsSoonAsTheStackIsStrictlyShorter)
{
    // The tall panel lets sections 0, 1 and 4 be open together before the height is cut to 6000 in
    // the next click.
    Accordion a = startAccordion(20000);
    a.click(1, 20000, 0); // Shapes open: 310 + 2100 + 2150 + 300 + 300 + 780 = 5940
    ASSERT_EQ(a.bottom(), 5940);
    // Spray adds 2200: 8140 in a 6000 panel. Clipboard closes (7660), then
    // Selection is closed already (7660), then Shapes closes (5810 < 6000).
    a.click(3, 6000, 0);
    // Sections are tried from the last to the first, passing over the one just clicked. Section 0
    // stays open because 5810 is already below 6000 when its turn would come.
    EXPECT_EQ(a.height, (std::array<int, 5>{2100, 300, 300, 2500, 300}));
    EXPECT_EQ(a.bottom(), 5810);

    // A stack whose bottom equals the panel's height is left as it is.
    Accordion b = startAccordion(20000);
    // Equality does not start the closing, so section 4 keeps its 780. Only a stack taller than
    // the panel gives up sections.
    b.click(2, 4790, 0); // 4090 + 700 = 4790
    EXPECT_EQ(b.bottom(), 4790);
    EXPECT_TRUE(b.isOpen(4));
}

TEST(Accordion, ToolsSelectedByOpeningAndClosing)
{
    // `before` is the tool in use at the click and `after` the one expected once the section has
    // opened. A tool that already belongs to the section survives, as FreeSelect does in section
    // 2, while section 4 has no tool of its own and leaves Fill alone.
    struct Case {
        int section;
        int before;
        int after;
    } cases[] = {
        {0, tool::Line, tool::Pen},
        {1, tool::Pen, tool::Shapes},
        {2, tool::Pen, tool::Select},
        {2, tool::FreeSelect, tool::FreeSelect},
        {3, tool::Pen, tool::ColorShift},
        {4, tool::Fill, tool::Fill},
    };
    for (const Case& c : cases) {
        // A fresh accordion for each case has the section closed, so the first click opens it and
        // the second closes it.
        Accordion a;
        EXPECT_EQ(a.click(c.section, 20000, c.before), c.after) << "section " << c.section;
        // Closing again keeps whatever tool is current.
        EXPECT_EQ(a.click(c.section, 20000, tool::Eraser), tool::Eraser);
        EXPECT_FALSE(a.isOpen(c.section));
    }
}

// ---- command state ----------------------------------------------------------------

TEST(CommandState, NoImageWindowDisablesImageItemsAndSelection)
{
    // With no image counted, the image commands are switched off outright. An empty optional means
    // something else: the caller leaves that command as it was.
    CommandInputs in;
    in.clipboardHasBitmap = true;
    CommandStates s = commandStates(in);
    EXPECT_EQ(s.imageMenus, false);
    EXPECT_EQ(s.selectAll, false);
    EXPECT_EQ(s.selectNone, false);
    EXPECT_EQ(s.pasteNew, true);
    EXPECT_FALSE(s.paste.has_value()); // Paste keeps its state
    EXPECT_FALSE(s.undo.has_value());

    in.clipboardHasBitmap = false;
    s = commandStates(in);
    // An empty optional does not compare equal to false, so this proves that Paste is now actively
    // disabled, not just left alone as above.
    EXPECT_EQ(s.paste, false);
    EXPECT_EQ(s.pasteNew, false);
}

TEST(CommandState, UndoAndRedoFromTheHistory)
{
    // Undo needs an entry before the current index and Redo one after it. With 3 entries and index
    // 1, entry 0 can be undone to and entry 2 redone to. Index -1 gives false for both when the
    // list is empty, but no answer at all when it holds entries.
    struct Case {
        int backups, count, index;
        std::optional<bool> undo, redo;
    } cases[] = {
        {0, 0, -1, false, false},     // empty list
        {1, 1, 0, false, false},      // first state only
        {2, 2, 0, false, true},       // after one Undo
        {2, 2, 1, true, false},       // after one drawing step
        {3, 3, 1, true, true},        // in the middle
        {2, 2, -1, std::nullopt, std::nullopt}, // no current entry
    };
    for (const Case& c : cases) {
        CommandInputs in;
        in.imageCount = 1;
        in.backupCount = c.backups;
        in.orderCount = c.count;
        in.orderIndex = c.index;
        const CommandStates s = commandStates(in);
        EXPECT_EQ(s.undo, c.undo) << c.backups << "/" << c.count << "/" << c.index;
        EXPECT_EQ(s.redo, c.redo) << c.backups << "/" << c.count << "/" << c.index;
        EXPECT_EQ(s.imageMenus, true);
        EXPECT_EQ(s.selectAll, true);
    }
}

TEST(CommandState, SelectNoneIsOnlyEverEnabledWhileAWindowIsOpen)
{
    CommandInputs in;
    in.imageCount = 2;
    in.selectionShown = true;
    EXPECT_EQ(commandStates(in).selectNone, true);
    in.selectionShown = false;
    // Hiding the selection does not disable the command while a window is open; the state is
    // merely left unset. An explicit false comes with the last window's closing, as the first test
    // of this group shows.
    EXPECT_FALSE(commandStates(in).selectNone.has_value());
    in.clipboardHasBitmap = true;
    EXPECT_EQ(commandStates(in).paste, true);
}

// ---- hand-over file text ------------------------------------------------------------

TEST(HandOff, ItemsAreJoinedAsTheReaderTakesThem)
{
    // An unquoted comma or a line end finishes an item, and items are joined with nothing between
    // them, so a,b.bmp loses its comma. Quotes protect commas and blanks, leading blanks are
    // dropped, and a missing closing quote is tolerated. Text between a closing quote and the next
    // comma is skipped: "/x" tail,/y gives /x and /y.
    const struct {
        const char* text;
        const char* joined;
    } cases[] = {
        {"\"/pics/My pictures/cat.bmp\"\r\n", "/pics/My pictures/cat.bmp"},
        {"/pics/a,b.bmp\r\n", "/pics/ab.bmp"},
        {"\"/pics/a,b.bmp\"\r\n", "/pics/a,b.bmp"},
        {"   /pics/lead.bmp\r\n", "/pics/lead.bmp"},
        {"/one\r\n/two\n", "/one/two"},
        {"\"/open quote", "/open quote"},
        {"\"/x\" tail,/y", "/x/y"},
        {"", ""},
        {"\r\n\r\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joinInputItems(QString::fromUtf8(c.text)), QString::fromUtf8(c.joined)) << c.text;
}

TEST(HandOff, LongNameOnlyForExistingFiles)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/pic one.bmp";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file stays empty; its existence is enough for the lookup.
    f.close();
    EXPECT_EQ(GetLongName(path), path);
    // The quotes count as part of the name, so no such file is found. Callers must strip them
    // first.
    EXPECT_EQ(GetLongName("\"" + path + "\""), QString());
    EXPECT_EQ(GetLongName(dir.path() + "/missing.bmp"), QString());
    EXPECT_EQ(GetLongName(QString()), QString());
}

TEST(HandOff, CommandLineIsEveryArgumentJoinedByBlanks)
{
    // Writable arrays, because argv holds non-const pointers. The program name is left out, and a
    // path that was split at its blank comes back whole.
    char prog[] = "paintorvane", a[] = "/tmp/My", b[] = "pictures/cat.bmp";
    char* argv[] = {prog, a, b};
    EXPECT_EQ(commandLineText(3, argv), QStringLiteral("/tmp/My pictures/cat.bmp"));
    EXPECT_EQ(commandLineText(1, argv), QString());
}

TEST(HandOff, OnlyOneLockHolderPerFolder)
{
    QTemporaryDir dir;
    // The folder is declared before the locks, so it is removed after both are destroyed. Two lock
    // objects exclude each other even within one process.
    InstanceLock first(dir.path()), second(dir.path());
    EXPECT_TRUE(first.tryAcquire());
    EXPECT_FALSE(second.tryAcquire());
    EXPECT_TRUE(first.tryAcquire()); // holding it already
}

// ---- settings ---------------------------------------------------------------------

class SettingsTable : public testing::Test {
protected:
    // googletest builds a new fixture for each test, so every test starts with an empty settings
    // folder.
    void SetUp() override { orv::settings::setRoot(dir_.path()); }
    void TearDown() override { orv::settings::setRoot(QString()); }
    void put(const char* key, const char* value)
    {
        orv::settings::SaveSetting("Zuvov Orvane 1.3", "Settings", key, value);
    }
    // The marker default tells a key that was never written from one stored with an empty value.
    QString get(const char* key) { return orv::settings::GetSetting("Zuvov Orvane 1.3", "Settings", key, "<none>"); }
    QTemporaryDir dir_;
};

TEST_F(SettingsTable, MissingKeysGiveTheDefaults)
{
    const ViewSettings v = readViewSettings();
    EXPECT_FALSE(v.rulers);
    EXPECT_TRUE(v.toolbar);
    EXPECT_TRUE(v.colorBox);
    EXPECT_TRUE(v.settingsBar);
}

TEST_F(SettingsTable, TruthValuesReadAsWrittenOrAsNumbers)
{
    // Rulers is off by default and ColorBox on, so these two values show that the stored text is
    // really read and not replaced by the default.
    put("Rulers", "True");
    put("ColorBox", "0");
    put("SettingsBar", "-1");
    put("Toolbar", "perhaps"); // never written by the program: the default holds
    const ViewSettings v = readViewSettings();
    EXPECT_TRUE(v.rulers);
    EXPECT_FALSE(v.colorBox);
    EXPECT_TRUE(v.settingsBar);
    EXPECT_TRUE(v.toolbar);
}

TEST_F(SettingsTable, ShutdownWritesPlacementOnlyWhenGiven)
{
    ViewSettings v;
    v.toolbar = false;
    v.colorBox = false;
    // Without a placement the four view flags are still written, but the Main keys are not
    // touched, which keeps any position stored earlier.
    writeShutdownSettings(v, std::nullopt);
    EXPECT_EQ(get("Rulers"), "False");
    EXPECT_EQ(get("Toolbar"), "False");
    EXPECT_EQ(get("ColorBox"), "False");
    EXPECT_EQ(get("SettingsBar"), "True");
    EXPECT_EQ(get("MainLeft"), "<none>");

    // Negative positions and fractions must survive; 11190.5 is exact in a float, so its text is
    // too.
    writeShutdownSettings(v, Placement{-60, -60, 15360, 11190.5f});
    EXPECT_EQ(get("MainLeft"), "-60");
    EXPECT_EQ(get("MainTop"), "-60");
    EXPECT_EQ(get("MainWidth"), "15360");
    EXPECT_EQ(get("MainHeight"), "11190.5");
}

TEST(SingleText, ShortestFormOfTheSingle)
{
    EXPECT_EQ(singleText(-60.f), "-60");
    // The nearest float to 0.1 is slightly above it, and widening it to double would show extra
    // digits. 16777216 is 2 to the power 24 and must appear in full, without an exponent.
    EXPECT_EQ(singleText(0.1f), "0.1");
    EXPECT_EQ(singleText(16777216.f), "16777216");
}

// ---- colour label ----------------------------------------------------------------------

TEST(ColorLabel, ThreeFormatsTestedInOrder)
{
    const orv::OleColor c = orv::RGB(255, 128, 0);
    EXPECT_EQ(HexText(c), "HEX:#FF8000");
    EXPECT_EQ(RGBText(c), "RGB: 255, 128, 0");
    // Red is the low byte: 255 + 128 * 256 + 0 * 65536 = 33023. The HEX text puts red first
    // instead and pads each part to two digits, so 1, 2, 3 gives 010203.
    EXPECT_EQ(LongText(c), "LONG: 33023");
    EXPECT_EQ(HexText(orv::RGB(1, 2, 3)), "HEX:#010203");
    // The flags stand for HEX, RGB and LONG in that order, and the first one set decides even when
    // a later one is set too.
    EXPECT_EQ(colorLabelText(c, true, true, false), "HEX:#FF8000");
    EXPECT_EQ(colorLabelText(c, false, true, true), "RGB: 255, 128, 0");
    EXPECT_EQ(colorLabelText(c, false, false, true), "LONG: 33023");
}

} // namespace
} // namespace zuvov
