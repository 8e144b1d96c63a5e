// The colour box's rules without a window: label texts and their cycle, the
// blow-up, the collection's grid, the colour files and the RGB/HSL entry.

#include "mainwindow/color_entry.h"
#include "mainwindow/color_model.h"

#include "document/hsl.h"
#include "ini/ini.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <ostream>

// GoogleTest looks PrintTo up in the namespace of the argument's type, so this overload stands at
// global scope beside QString. In a test namespace, a failed comparison would not find it and
// would not print the text readably.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zuvov {
namespace {

using orv::RGB;

// ---- label -----------------------------------------------------------------------

TEST(ColorLabelCycle, ThreePressesComeBackToRGB)
{
    // The caption itself carries the state of the cycle: nextLabelFormat works out the next format
    // from the text last shown. Starting at RGB, the steps are LONG, HEX and RGB again.
    const orv::OleColor black = 0;
    QString caption = RGBText(black);
    ASSERT_EQ(caption, "RGB: 0, 0, 0");
    const char* const expected[3] = {"LONG: 0", "HEX:#000000", "RGB: 0, 0, 0"};
    for (const char* want : expected) {
        const std::optional<LabelFormat> next = nextLabelFormat(caption);
        ASSERT_TRUE(next);
        caption = labelText(black, *next);
        EXPECT_EQ(caption, want);
    }
    // A caption in none of the three formats has no successor. The caller gets an empty optional
    // and must not dereference it.
    EXPECT_FALSE(nextLabelFormat(QString()));
    EXPECT_FALSE(nextLabelFormat("CURRENT"));
}

TEST(ColorLabelCycle, TextsOfTheWorkedColours)
{
    // The long value keeps red in the lowest byte, while the hex text puts red first. RGB(10, 11,
    // 12) is 10 + 11 * 256 + 12 * 65536 = 789258, yet reads #0A0B0C.
    const struct {
        orv::OleColor c;
        const char *hex, *rgb, *lng;
    } cases[] = {
        {RGB(10, 11, 12), "HEX:#0A0B0C", "RGB: 10, 11, 12", "LONG: 789258"},
        {RGB(255, 255, 255), "HEX:#FFFFFF", "RGB: 255, 255, 255", "LONG: 16777215"},
        {RGB(255, 128, 0), "HEX:#FF8000", "RGB: 255, 128, 0", "LONG: 33023"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(labelText(k.c, LabelFormat::Hex), k.hex);
        EXPECT_EQ(labelText(k.c, LabelFormat::RGB), k.rgb);
        EXPECT_EQ(labelText(k.c, LabelFormat::Long), k.lng);
    }
}

// ---- blow-up ---------------------------------------------------------------------

TEST(Blowup, RowsBrightenEverySecondRowUntilWhite)
{
    // The magenta fill makes undrawn pixels stand out, as no expected row has that colour.
    QImage img(kBlowupWidth, kBlowupHeight, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    drawBlowup(img, RGB(10, 200, 240));
    auto at = [&](int x, int y) { return orv::fromQRgb(img.pixel(x, y)); };
    // Row 0 is the picked colour less 25 per channel, stopped at 0: 10 gives 0, 200 gives 175 and
    // 240 gives 215.
    EXPECT_EQ(at(0, 0), RGB(0, 175, 215));
    EXPECT_EQ(at(307, 1), RGB(0, 175, 215));
    // Each pair of rows adds 1 to every channel. Red counts up from the clamped 0, not from 10 -
    // 25 = -15, so it is already 1 here.
    EXPECT_EQ(at(150, 2), RGB(1, 176, 216));
    EXPECT_EQ(at(0, 3), RGB(1, 176, 216));
    // Channels reach white at different rows. Blue starts at 215 and gains 79 / 2 = 39 by row 79,
    // which makes 254; row 80 gives 255 and the channel stays there.
    EXPECT_EQ(orv::blueOf(at(0, 79)), 254);
    EXPECT_EQ(orv::blueOf(at(0, 80)), 255);
    EXPECT_EQ(orv::greenOf(at(0, 159)), 254);
    EXPECT_EQ(orv::greenOf(at(0, 160)), 255);
    // Red starts at 0 and so arrives last: row 509 adds 254 and row 510 adds 255. From there to
    // the last row the picture is plain white.
    EXPECT_EQ(orv::redOf(at(0, 509)), 254);
    EXPECT_EQ(at(0, 510), RGB(255, 255, 255));
    EXPECT_EQ(at(307, 704), RGB(255, 255, 255));
}

TEST(Blowup, PlacedAtTheBoxLeftWithThePointerATenthOrNineTenthsDown)
{
    const QSize size(kBlowupWidth, kBlowupHeight);
    // Wider than the box: always at its left edge.
    EXPECT_EQ(blowupPlace({50, 60}, size, 139, BlowupAnchor::Spectrum), QPoint(0, 60 - 70)); // 70.5 rounds to even
    // Nine tenths of 705 is 634.5, and the tie goes to the even 634, just as 70.5 went to 70.
    EXPECT_EQ(blowupPlace({50, 200}, size, 139, BlowupAnchor::Swatch), QPoint(0, 200 - 634)); // 634.5
    // A narrow blow-up centres on the pointer and is kept in the box.
    EXPECT_EQ(blowupPlace({50, 100}, QSize(40, 100), 139, BlowupAnchor::Spectrum), QPoint(30, 90));
    // Centring would give 130 - 20 = 110, but a width of 40 in a box of 139 leaves 99 as the
    // largest left edge. The top is 100 - 90 = 10.
    EXPECT_EQ(blowupPlace({130, 100}, QSize(40, 100), 139, BlowupAnchor::Swatch), QPoint(99, 10));
    // Centring would give 5 - 20 = -15, so the left edge stops at 0.
    EXPECT_EQ(blowupPlace({5, 100}, QSize(40, 100), 139, BlowupAnchor::Spectrum), QPoint(0, 90));
}

// ---- collection ------------------------------------------------------------------

TEST(Collection, GridFillsRowsOfSixAndThe79thGoesBackToTheTopLeft)
{
    // The collection works on the caller's counter, not on a copy: the checks below read this
    // variable after adding and clearing. It has to outlive the collection.
    int count = 0;
    ColorCollection c(count);
    // add returns the rectangle of the swatch it has just placed. Swatches are 16 pixels square in
    // steps of 18, and the grid starts at y = 156.
    EXPECT_EQ(c.add(RGB(1, 0, 0)), QRect(0, 156, 16, 16));
    EXPECT_TRUE(c.ColorsAdded);
    for (int i = 2; i <= 6; ++i)
        c.add(RGB(i, 0, 0));
    // SwatchX and SwatchY hold the place of the last swatch, not the next one. The sixth is at 5 *
    // 18 = 90, and the seventh starts the next row at 156 + 18 = 174.
    EXPECT_EQ(c.SwatchX, 90);
    EXPECT_EQ(c.add(RGB(7, 0, 0)), QRect(0, 174, 16, 16));
    for (int i = 8; i <= 78; ++i)
        c.add(RGB(i, 0, 0));
    EXPECT_EQ(count, 78);
    // 78 swatches make 13 rows of six, so the last row is at 156 + 12 * 18 = 372.
    EXPECT_EQ(QPoint(c.SwatchX, c.SwatchY), QPoint(90, 372));
    // Slots hold the colour as decimal text with a leading blank, the form that later goes into
    // the file.
    EXPECT_EQ(c.ColorSlots[77], " 78");
    // The grid is full, so the count starts again at 1 and slot 0 is overwritten. The other slots
    // keep their old texts, as slot 1 shows, until clear empties them.
    EXPECT_EQ(c.add(RGB(0, 0, 255)), QRect(0, 156, 16, 16));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(c.ColorSlots[0], " 16711680");
    EXPECT_EQ(c.ColorSlots[1], " 2");

    c.clear();
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(c.ColorsAdded);
    for (const QString& s : c.ColorSlots)
        EXPECT_TRUE(s.isEmpty());
}

// ---- files -----------------------------------------------------------------------

TEST(ColorFiles, ValuesReadAsTheirLeadingNumberWithinTheColourRange)
{
    // Text without a number is black, whereas a number outside 0 to 16777215 gives no colour at
    // all. Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and &H marks a
    // hexadecimal number.
    const struct {
        const char* text;
        std::optional<orv::OleColor> c;
    } cases[] = {
        {" 255", 255},           {"255  ", 255},  {"abc", 0},        {"12abc", 12},
        {"-5", std::nullopt},    {"4294967296", std::nullopt},        {"16777215", 0xFFFFFF},
        {"16777216", std::nullopt}, {"2.5", 2},   {"3.5", 4},        {"&HFF", 255},
    };
    for (const auto& k : cases)
        EXPECT_EQ(colorFileValue(k.text), k.c) << k.text;
}

// Each test gets a temporary folder of its own, which QTemporaryDir removes together with the
// fixture.
class ColorFileTest : public testing::Test {
protected:
    // The file is closed when f goes out of scope, so a reader given the path finds the complete
    // bytes. The check is an EXPECT because ASSERT macros cannot be used in a function that
    // returns a value.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(ColorFileTest, KeysWithOrWithoutTheBlankAndEitherLineEndReadAlike)
{
    // Section names match in either case, and blanks around keys and values do not count.
    const QByteArray forms[] = {
        "[Colors]\r\n 5= 255\r\n 9= 65280\r\n",
        "[Colors]\n5=255\n9=65280\n",
        "[colors]\n  9 =65280  \n 5 = 255\n",
    };
    // Every round rewrites the same file, as opening it with WriteOnly drops the earlier content.
    for (const QByteArray& bytes : forms) {
        const ColorFileContents r = readColorFile(write("a.ovc", bytes));
        ASSERT_TRUE(r.ok) << bytes.constData();
        EXPECT_EQ(r.colors, (std::vector<orv::OleColor>{255, 65280})) << bytes.constData();
    }
}

TEST_F(ColorFileTest, OddValuesAreSkippedOrBlackAndLongOnesCut)
{
    // The value has 255 characters and one is lost, so the final 3 goes and the number read is 12
    // instead of 123.
    const QByteArray longValue = QByteArray(252, '0') + "123"; // cut to ...12
    const QByteArray bytes = "[Other]\n0=7\n[Colors]\n0=-5\n1=4294967296\n2=nothing\n3=\n4=" + longValue +
                             "\n78=99\n";
    const ColorFileContents r = readColorFile(write("b.ovc", bytes));
    ASSERT_TRUE(r.ok);
    // Key 2 has no number and gives the 0, key 4 gives the 12. The two values out of range, the
    // key without a value, key 78 past the last slot 77 and the other section add nothing.
    EXPECT_EQ(r.colors, (std::vector<orv::OleColor>{0, 12}));

    const ColorFileContents missing = readColorFile(dir_.path() + "/none.ovc");
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());
    EXPECT_FALSE(readColorFile(dir_.path()).ok); // a folder
}

TEST_F(ColorFileTest, WrittenFileHoldsExactlyTheFilledSlots)
{
    // The filled slots leave a gap on purpose: the file keeps each slot's own number as its key
    // and has no lines for empty slots.
    std::array<QString, ColorCollection::kSlots> slotTexts;
    slotTexts[0] = " 255";
    slotTexts[1] = " 16777215";
    slotTexts[77] = " 0";
    EXPECT_EQ(colorFileBytes(slotTexts), QByteArray("[Colors]\r\n 0= 255\r\n 1= 16777215\r\n 77= 0\r\n"));
    const QString path = dir_.path() + "/c.ovc";
    ASSERT_TRUE(writeColorFile(path, slotTexts).ok);
    EXPECT_EQ(orv::ini::readKeys(path, "Colors"), (QStringList{"0", "1", "77"}));
    EXPECT_EQ(orv::ini::readString(path, "Colors", "77"), "0");
    // Reading back closes the gap: the colour of key 77 comes third in the list.
    EXPECT_EQ(readColorFile(path).colors, (std::vector<orv::OleColor>{255, 0xFFFFFF, 0}));
}

TEST_F(ColorFileTest, AFailedWriteLeavesTheOldFile)
{
    // Root is not bound by the folder's permission bits, so the write would succeed and the checks
    // below would fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const QString folder = dir_.path() + "/ro";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray old = "[Colors]\n 0= 1\n";
    const QString path = folder + "/old.ovc";
    {
        // The inner block closes the file, and so flushes it, before the folder loses its write
        // permission.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    // The old file itself stays writable. The save fails just because it needs to create something
    // in the folder; overwriting old.ovc in place would succeed and break this test.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    std::array<QString, ColorCollection::kSlots> slotTexts;
    slotTexts[0] = " 2";
    const orv::files::WriteResult r = writeColorFile(path, slotTexts);
    // Write permission comes back before the checks, since a failed ASSERT leaves the test at once
    // and the temporary folder could then not be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
}

// ---- RGB and HSL entry -----------------------------------------------------------

class Host : public ColorEntryHost {
public:
    orv::OleColor previewColor() const override { return preview; }
    void setPreviewColor(orv::OleColor c) override { preview = c; }
    void showCurrent(orv::OleColor c) override
    {
        current = c;
        ++currentWrites;
    }
    void entryBarMoved(int, int) override { ++barMoves; }
    // The entry reads and writes these through the host interface, so tests can set them
    // beforehand and compare them afterwards.
    orv::OleColor preview = 0xFFFFFF, current = 0;
    int currentWrites = 0, barMoves = 0;
};

class EntryTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The host's colours are set after this call, so each test starts from black whatever the
        // call wrote to the host.
        e.txtRGB(0);
        host.preview = 0;
        host.current = 0;
    }
    // Imitates typing: the text changes first, then the key-up makes the entry read it, clamp it
    // and pass on the colour.
    void type(int field, const QString& text)
    {
        e.setText(field, text);
        e.keyUp(field);
    }
    std::array<QString, 6> texts() const
    {
        std::array<QString, 6> t;
        for (int f = 0; f < 6; ++f)
            t[f] = e.text(f);
        return t;
    }
    // The host must be declared before the entry, because members are built in this order and the
    // entry is constructed with it.
    Host host;
    ColorEntry e{host};
};

TEST_F(EntryTest, StartShowsZerosWithTheBarsAtTheirMaximum)
{
    // The bars run backwards: position is limit minus value, so a value of 0 puts the bar at 255
    // or 240.
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(e.text(f), "0") << f;
        EXPECT_EQ(e.position(f), ColorEntry::limit(f)) << f;
    }
    EXPECT_FALSE(e.SyncingColor());
}

TEST_F(EntryTest, NumbersAboveTheLimitShowTheLimit)
{
    type(ColorEntry::Red, "300");
    EXPECT_EQ(e.text(ColorEntry::Red), "255");
    EXPECT_EQ(host.current, RGB(255, 0, 0));
    type(ColorEntry::Hue, "250");
    EXPECT_EQ(e.text(ColorEntry::Hue), "240");
    type(ColorEntry::Green, "99999");
    EXPECT_EQ(e.text(ColorEntry::Green), "255");
    EXPECT_EQ(e.number(ColorEntry::Green), 255);
    // A number past every 16-bit limit still only clamps.
    e.setText(ColorEntry::Blue, "9999999999");
    // There was no key-up here, so number clamps by itself and does not rely on the text having
    // been corrected.
    EXPECT_EQ(e.number(ColorEntry::Blue), 255);
}

TEST_F(EntryTest, UpperArrowRaisesRedAndTheHSLFollows)
{
    // A preview that differs from the boxes shows where the new colour comes from: red changes on
    // top of the boxes' zeros and gives RGB(1, 0, 0), not RGB(10, 9, 9).
    host.preview = RGB(9, 9, 9);
    // One step towards the top lowers the position from 255 to 254, which is red 1.
    e.setPosition(ColorEntry::Red, e.position(ColorEntry::Red) - 1);
    EXPECT_EQ(e.text(ColorEntry::Red), "1");
    EXPECT_EQ(host.preview, RGB(1, 0, 0));
    EXPECT_EQ(host.current, RGB(1, 0, 0));
    const HSLCol h = RGBtoHSL(RGB(1, 0, 0));
    EXPECT_EQ(e.text(ColorEntry::Hue), QString::number(h.Hue));
    EXPECT_EQ(e.text(ColorEntry::Sat), QString::number(h.Sat));
    EXPECT_EQ(e.text(ColorEntry::Lum), QString::number(h.Lum));
    EXPECT_EQ(e.HSLInput(), h);
}

TEST_F(EntryTest, HSLEntryMakesTheConvertedColourCurrentAndKeepsTheHSLAsTyped)
{
    type(ColorEntry::Hue, "0");
    type(ColorEntry::Sat, "240");
    type(ColorEntry::Lum, "120");
    // Green is 1, not 0: that is the converter's result for these numbers, and the RGB boxes show
    // it unchanged.
    EXPECT_EQ(host.current, RGB(255, 1, 0));
    EXPECT_EQ(host.preview, RGB(255, 1, 0));
    EXPECT_EQ(e.text(ColorEntry::Red), "255");
    EXPECT_EQ(e.text(ColorEntry::Green), "1");
    EXPECT_EQ(e.text(ColorEntry::Hue), "0");
    EXPECT_EQ(e.text(ColorEntry::Sat), "240");
    EXPECT_EQ(e.text(ColorEntry::Lum), "120");

    // Saturation alone: the hue box is not rewritten from the new colour.
    type(ColorEntry::Sat, "100");
    EXPECT_EQ(e.text(ColorEntry::Hue), "0");
    EXPECT_EQ(e.text(ColorEntry::Sat), "100");
    EXPECT_EQ(host.current, HSLtoRGB({0, 100, 120}));
}

TEST_F(EntryTest, HueOfAGreyChangesNothing)
{
    // A grey whose lightness converts back to itself.
    e.txtRGB(RGB(120, 120, 120));
    host.preview = host.current = RGB(120, 120, 120);
    // With no saturation the hue has no influence on the colour, so the RGB boxes must still match
    // this copy after a new hue is typed.
    const auto before = texts();
    type(ColorEntry::Hue, "100");
    EXPECT_EQ(host.current, RGB(120, 120, 120));
    EXPECT_EQ(e.text(ColorEntry::Red), before[0]);
    EXPECT_EQ(e.text(ColorEntry::Green), before[1]);
    EXPECT_EQ(e.text(ColorEntry::Blue), before[2]);
    EXPECT_EQ(e.text(ColorEntry::Hue), "100");
}

TEST_F(EntryTest, TxtRGBWithTheShownColourMovesNothing)
{
    e.txtRGB(RGB(10, 20, 30));
    // This marker differs from the shown colour, so a second txtRGB that wrote to the preview
    // would be noticed. The counters are cleared after the first call for the same reason.
    host.preview = 0x123456;
    host.currentWrites = 0;
    host.barMoves = 0;
    e.txtRGB(RGB(10, 20, 30));
    EXPECT_EQ(host.barMoves, 0);
    EXPECT_EQ(host.currentWrites, 0);
    EXPECT_EQ(host.preview, 0x123456u);
    EXPECT_EQ(e.text(ColorEntry::Blue), "30");
}

TEST_F(EntryTest, EmptiedOrPastedTextReadsAsItsNumber)
{
    e.txtRGB(RGB(0, 77, 0));
    type(ColorEntry::Green, "");
    EXPECT_EQ(e.text(ColorEntry::Green), "0");
    EXPECT_EQ(host.current, RGB(0, 0, 0));
    // Pasted text does not pass the key filter, so the key-up has to cope with letters: the
    // leading number counts and the box is rewritten to it.
    type(ColorEntry::Blue, "12abc");
    EXPECT_EQ(e.text(ColorEntry::Blue), "12");
    EXPECT_EQ(host.current, RGB(0, 0, 12));
    EXPECT_TRUE(ColorEntry::acceptsKey('7'));
    // Character 8 is the backspace, which the filter must let through or digits could not be
    // deleted.
    EXPECT_TRUE(ColorEntry::acceptsKey(QChar(8)));
    EXPECT_FALSE(ColorEntry::acceptsKey('a'));
    EXPECT_FALSE(ColorEntry::acceptsKey('-'));
}

} // namespace
} // namespace zuvov
