/*
 * Checks how PropertyBag stores, converts, reports and serialises named values. Each test builds
 * its own bags, so nothing passes from one test to the next. A write may carry a default that
 * decides whether the value is kept, and a read brings its own fallback for a key that is absent
 * or cannot be converted. The text and map forms are checked by loading them into a second bag and
 * comparing the two. Change handlers are driven by calling propertyChanged directly.
 */
#include "forms/property_bag.h"

#include <QImage>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

using orv::forms::PropertyBag;

TEST(PropertyBag, ValueEqualToItsDefaultIsNotStored)
{
    // One write: stored is what contains() must say after writing value against def, and what
    // names the row when it fails.
    struct Case {
        const char* what;
        QVariant value;
        QVariant def;
        bool stored;
    };
    // Numbers compare by value across integer types: 0x8000000F is 2147483663 both as quint32 and
    // as qint64, so it counts as the default. A truth of -1 equals true. Text compares
    // case-sensitively, and the text "32" does not equal the number 32. An invalid QVariant as
    // default matches nothing here, so the 5 is stored.
    const Case cases[] = {
        {"int equal", 32, 32, false},
        {"int differs", 16, 32, true},
        {"colour as unsigned vs wide default", QVariant::fromValue<quint32>(0x8000000Fu),
         QVariant::fromValue<qint64>(0x8000000FLL), false},
        {"truth -1 vs bool true", QVariant::fromValue<qint64>(-1), true, false},
        {"truth 0 vs bool true", 0, true, true},
        {"text equal", QStringLiteral(".\\resources\\click.wav"), QStringLiteral(".\\resources\\click.wav"), false},
        {"text differs in case", QStringLiteral("OK"), QStringLiteral("ok"), true},
        {"empty text vs empty default", QString(), QString(), false},
        {"no default", 5, QVariant(), true},
        {"text number vs number default", QStringLiteral("32"), 32, true},
    };
    for (const Case& c : cases) {
        // A fresh bag for each row, or a key stored by one row would satisfy contains() in the
        // next.
        PropertyBag bag;
        bag.write(QStringLiteral("K"), c.value, c.def);
        EXPECT_EQ(bag.contains(QStringLiteral("K")), c.stored) << c.what;
    }
}

TEST(PropertyBag, WritingTheDefaultRemovesAnEarlierValue)
{
    PropertyBag bag;
    bag.write(QStringLiteral("ButtonStyle"), 3, 2);
    ASSERT_TRUE(bag.contains(QStringLiteral("ButtonStyle")));
    // Skipping the write would not be enough: the 3 stored above has to be erased, or it would be
    // read back in place of the default.
    bag.write(QStringLiteral("ButtonStyle"), 2, 2);
    EXPECT_FALSE(bag.contains(QStringLiteral("ButtonStyle")));
    // The key is gone, so this 2 comes from the reader's fallback and not from the bag.
    EXPECT_EQ(bag.readInt(QStringLiteral("ButtonStyle"), 2), 2);

    QFont f(QStringLiteral("DejaVu Sans"), 9);
    bag.write(QStringLiteral("Font"), f, f);
    EXPECT_FALSE(bag.contains(QStringLiteral("Font")));
}

TEST(PropertyBag, ReadsGiveTheReadersDefaultAndConvert)
{
    PropertyBag bag;
    EXPECT_EQ(bag.readString(QStringLiteral("Caption"), QStringLiteral("XpBs1")), QStringLiteral("XpBs1"));
    EXPECT_TRUE(bag.readBool(QStringLiteral("Enabled"), true));
    EXPECT_EQ(bag.readInt(QStringLiteral("BEVELDEPTH"), 8), 8);

    // False differs from the default true, so it is stored, as the number 0. True is stored as -1,
    // which is what an integer read of DefCurHand sees below.
    bag.writeBool(QStringLiteral("Enabled"), false, true);
    EXPECT_EQ(bag.read(QStringLiteral("Enabled")).toLongLong(), 0) << "stored as the truth number";
    EXPECT_FALSE(bag.readBool(QStringLiteral("Enabled"), true));
    bag.writeBool(QStringLiteral("DefCurHand"), true, false);
    EXPECT_EQ(bag.readInt(QStringLiteral("DefCurHand"), 0), -1);
    EXPECT_TRUE(bag.readBool(QStringLiteral("DefCurHand"), false));

    // Without a default argument the value is kept.
    bag.write(QStringLiteral("N"), 7);
    EXPECT_EQ(bag.read(QStringLiteral("N"), QStringLiteral("x")).toString(), QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(bag.readDouble(QStringLiteral("N"), 0.0), 7.0);
    // A value that cannot become the default's type reads as the default.
    bag.write(QStringLiteral("Img"), QImage(2, 2, QImage::Format_RGB32));
    EXPECT_EQ(bag.readInt(QStringLiteral("Img"), 42), 42);
}

TEST(PropertyBag, FractionalValuesReadAsIntegersRoundHalfToEven)
{
    PropertyBag bag;
    // Ties go to the even neighbour: 2.5 gives 2 but 3.5 gives 4. 2.6 is no tie and gives 3. 1e300
    // does not fit in 64 bits and must saturate at INT64_MAX - 1023, which is the largest double
    // below 2^63.
    struct { double stored; qint64 read; } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.6, 3}, {1e300, INT64_MAX - 1023}};
    for (auto c : cases) {
        bag.write(QStringLiteral("V"), c.stored);
        EXPECT_EQ(bag.readInt(QStringLiteral("V"), 0), c.read) << c.stored;
    }
    // NaN has no integer value, so the read falls back to 9.
    bag.write(QStringLiteral("V"), std::nan(""));
    EXPECT_EQ(bag.readInt(QStringLiteral("V"), 9), 9);
}

TEST(PropertyBag, ChangeReportsReachEveryHandlerWithTheName)
{
    PropertyBag bag;
    QStringList a, b;
    // The returned id is kept because removal needs it; the second handler stays registered and
    // its id is dropped.
    const int ida = bag.addChangeHandler([&](const QString& n) { a << n; });
    bag.addChangeHandler([&](const QString& n) { b << n; });
    bag.propertyChanged(QStringLiteral("TransparentBG"));
    bag.propertyChanged(QStringLiteral("ButtonStyle"));
    bag.removeChangeHandler(ida);
    bag.propertyChanged(QStringLiteral("Caption"));
    EXPECT_EQ(a, (QStringList{"TransparentBG", "ButtonStyle"}));
    EXPECT_EQ(b, (QStringList{"TransparentBG", "ButtonStyle", "Caption"}));
}

TEST(PropertyBag, HandlerMayRemoveItselfWhileReporting)
{
    PropertyBag bag;
    // Declared before the lambda, which captures id by reference; the real value is assigned
    // before the first report runs.
    int calls = 0, id = 0;
    id = bag.addChangeHandler([&](const QString&) {
        ++calls;
        // Changes the handler list while propertyChanged is still working through it, so the
        // reporting loop must tolerate that. "A" is counted and "B" finds no handler.
        bag.removeChangeHandler(id);
    });
    bag.propertyChanged(QStringLiteral("A"));
    bag.propertyChanged(QStringLiteral("B"));
    EXPECT_EQ(calls, 1);
}

TEST(PropertyBag, TextFormKeepsEveryKindOfValue)
{
    QImage pic(3, 2, QImage::Format_RGB32);
    pic.fill(qRgb(10, 20, 30));
    // One odd pixel in the bottom right corner of a 3 by 2 picture shows up swapped rows, columns
    // or colour channels.
    pic.setPixel(2, 1, qRgb(200, 100, 0));
    QFont font(QStringLiteral("DejaVu Sans"), 11);
    font.setBold(true);
    font.setStrikeOut(true);

    PropertyBag bag;
    // Holds the characters that could break a line-based key=kind:value form: the equals sign,
    // backslash and both line ends. The next key has an equals sign too, so keys need escaping as
    // well as values.
    bag.write(QStringLiteral("Caption"), QStringLiteral("a=b\\c\nline two\r;\"q\""));
    bag.write(QStringLiteral("Odd=Key"), 1);
    bag.write(QStringLiteral("BackColor"), QVariant::fromValue<qint64>(0x8000000FLL));
    bag.write(QStringLiteral("Ratio"), 0.1);
    bag.write(QStringLiteral("Flag"), true);
    bag.write(QStringLiteral("Font"), font);
    bag.write(QStringLiteral("Picture"), pic);
    // Differs from its default "x", so it is stored. It must come back present but empty; if it
    // were lost, the read would give "x".
    bag.write(QStringLiteral("Empty"), QString(QStringLiteral("")), QStringLiteral("x"));

    PropertyBag back;
    ASSERT_TRUE(back.fromText(bag.toText()));
    EXPECT_EQ(back.keys(), bag.keys());
    EXPECT_EQ(back.readString(QStringLiteral("Caption"), {}), bag.readString(QStringLiteral("Caption"), {}));
    EXPECT_EQ(back.readInt(QStringLiteral("Odd=Key"), 0), 1);
    // Too large for a signed 32-bit integer: narrowing on the way would turn it negative.
    EXPECT_EQ(back.readInt(QStringLiteral("BackColor"), 0), 0x8000000FLL);
    // An exact comparison, so the text must carry enough digits to rebuild the same double.
    EXPECT_EQ(back.readDouble(QStringLiteral("Ratio"), 0), 0.1);
    EXPECT_TRUE(back.readBool(QStringLiteral("Flag"), false));
    const QFont f2 = back.read(QStringLiteral("Font")).value<QFont>();
    EXPECT_EQ(f2.family(), font.family());
    EXPECT_TRUE(f2.bold());
    EXPECT_TRUE(f2.strikeOut());
    // QImage equality also compares the pixel format, which loading may change, hence the
    // conversion first.
    EXPECT_EQ(back.read(QStringLiteral("Picture")).value<QImage>().convertToFormat(QImage::Format_RGB32), pic);
    EXPECT_TRUE(back.contains(QStringLiteral("Empty")));
    EXPECT_EQ(back.readString(QStringLiteral("Empty"), QStringLiteral("x")), QString());

    // And the map form.
    PropertyBag viaMap;
    viaMap.fromVariantMap(bag.toVariantMap());
    EXPECT_EQ(viaMap.readString(QStringLiteral("Caption"), {}), bag.readString(QStringLiteral("Caption"), {}));
}

TEST(PropertyBag, MalformedTextIsRefusedAndLeavesTheBagEmpty)
{
    // In order: no equals sign, empty key, unknown kind, characters after the number, unknown
    // escape, a b value other than 0 or 1, and no colon after the kind.
    const char* bad[] = {"NoEquals\n", "=i:1\n", "K=z:1\n", "K=i:12x\n", "K=s:bad\\q\n", "K=b:2\n", "K=i\n"};
    for (const char* text : bad) {
        PropertyBag bag;
        // Gives the bag earlier contents, so that isEmpty() proves a failed load drops these too.
        bag.write(QStringLiteral("Old"), 1);
        EXPECT_FALSE(bag.fromText(QString::fromLatin1(text))) << text;
        EXPECT_TRUE(bag.isEmpty()) << text;
    }
    PropertyBag ok;
    // CRLF line ends and blank lines are accepted, and the carriage return must not end up in the
    // value: B is "x", not "x\r".
    EXPECT_TRUE(ok.fromText(QStringLiteral("A=i:-1\r\n\r\nB=s:x\r\n")));
    EXPECT_EQ(ok.readInt(QStringLiteral("A"), 0), -1);
    EXPECT_EQ(ok.readString(QStringLiteral("B"), {}), QStringLiteral("x"));
}
