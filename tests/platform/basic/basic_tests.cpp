/*
 * Checks the BASIC-style conversions between numbers and text, mostly from tables of inputs and
 * expected results. The recurring themes are rounding to even before a range check, clamping with
 * an optional success flag, and text that ignores the system locale. The last test instead looks
 * at the environment the program was started with.
 */
#include "basic/basic.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>

using namespace orv::basic;

TEST(Basic, RoundHalfEvenTable)
{
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2; values just off a tie round
    // normally.
    struct { double in, out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {7, 7},
    };
    for (auto c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(Basic, IntegerConversionsClampAndReport)
{
    bool ok = true;
    // Rounding comes before the range check, so 32767.4 still fits. Out of range gives the nearest
    // limit and NaN gives 0, each with the flag cleared.
    EXPECT_EQ(CInt(32767.4, &ok), 32767);
    EXPECT_TRUE(ok);
    EXPECT_EQ(CInt(32767.5, &ok), 32767); // 32768 after rounding: out of range
    EXPECT_FALSE(ok);
    EXPECT_EQ(CInt(-40000, &ok), -32768);
    EXPECT_FALSE(ok);
    EXPECT_EQ(CInt(std::nan(""), &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(CLng(2.5), 2);
    EXPECT_EQ(CLng(1e12, &ok), 2147483647);
    EXPECT_FALSE(ok);
    EXPECT_EQ(toIntClamped(5000.5, 1, 2500), 2500);
}

TEST(Basic, IntFixAndIntegerDivision)
{
    // Int goes down and Fix goes towards zero, so they differ only for negative fractions.
    EXPECT_EQ(Int(-2.5), -3);
    EXPECT_EQ(Fix(-2.5), -2);
    EXPECT_EQ(Int(2.9), 2);
    // Both operands are rounded first: 7.5 becomes 8 and gives 4, where plain 7.5 / 2 cut off
    // would give 3.
    EXPECT_EQ(IntDiv(7.5, 2), 4);   // 8 \ 2
    EXPECT_EQ(IntDiv(-7, 2), -3);
    bool ok = true;
    EXPECT_EQ(IntDiv(5, 0.4, &ok), 0); // divisor rounds to 0
    EXPECT_FALSE(ok);
}

TEST(Basic, StrAndNumTextTable)
{
    // Str keeps a leading space in place of a plus sign and drops the zero before the point;
    // NumText below does the opposite on both counts.
    struct { double v; const char* str; } cases[] = {
        {5, " 5"}, {0, " 0"}, {-3, "-3"}, {0.5, " .5"}, {-0.25, "-.25"}, {2.5, " 2.5"},
        {1234567, " 1234567"}, {1.0 / 3.0, " .333333333333333"}, {1e20, " 1E+20"},
    };
    for (auto c : cases)
        EXPECT_EQ(Str(c.v).toStdString(), c.str) << c.v;
    EXPECT_EQ(Str(42LL), QString(" 42"));
    EXPECT_EQ(Str(-42), QString("-42"));
    EXPECT_EQ(NumText(5), QString("5"));
    EXPECT_EQ(NumText(0.5), QString("0.5"));
    EXPECT_EQ(NumText(-0.25), QString("-0.25"));
    EXPECT_EQ(NumText(2.5), QString("2.5"));
}

TEST(Basic, ValTable)
{
    // Val reads as far as the text makes sense as a number and skips spaces, even inside it. Four
    // hex digits are taken as signed 16-bit, so &H8000 is negative, while &HFFFFFF is not.
    struct { const char* in; double out; } cases[] = {
        {" 255", 255}, {"  12abc", 12}, {"abc", 0}, {"", 0}, {"-3.5", -3.5}, {".5", 0.5},
        {"1.2.3", 1.2}, {"1e3", 1000}, {"2D2", 200}, {"1e", 1}, {"&HFF", 255}, {"&H8000", -32768},
        {"&HFFFFFF", 16777215}, {"&O17", 15}, {"1 2", 12}, {"+7", 7}, {"-", 0}, {"\t 9", 9},
        {"1e-400", 0}, {"-1e-400", 0}, {"1e400", 1.7976931348623157e308},
    };
    for (auto c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.in)), c.out) << c.in;
}

TEST(Basic, LocaleNeverChangesTheDecimalPoint)
{
    const char* names[] = {"de_DE.UTF-8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8"};
    // Copied into a string because later setlocale calls may overwrite the text it returns.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    // Takes the first comma locale installed; with none, the checks run in the current one.
    for (auto n : names)
        if (std::setlocale(LC_NUMERIC, n))
            break;
    EXPECT_EQ(Str(2.5), QString(" 2.5"));
    EXPECT_DOUBLE_EQ(Val(QString("2.5")), 2.5);
    EXPECT_DOUBLE_EQ(Val(QString("2,5")), 2);
    std::setlocale(LC_NUMERIC, old.c_str());
}

TEST(Basic, TruthText)
{
    EXPECT_EQ(True, -1);
    EXPECT_EQ(fromBool(true), -1);
    EXPECT_EQ(BoolText(true), QString("True"));
    // Each default is the opposite of the expected answer, so only real parsing passes. Unknown
    // text returns the default.
    EXPECT_TRUE(TextToBool(u"true", false));
    EXPECT_FALSE(TextToBool(u"False", true));
    EXPECT_TRUE(TextToBool(u"-1", false));
    EXPECT_FALSE(TextToBool(u"0", true));
    EXPECT_TRUE(TextToBool(u"garbage", true));
}

TEST(TestEnvironment, RegistrationPassesEveryVariable)
{
    // These come from the test's registration, so running the program without them fails here.
    EXPECT_EQ(qgetenv("ORVANE_PROBE_A"), QByteArray("1"));
    EXPECT_EQ(qgetenv("ORVANE_PROBE_B"), QByteArray("x y"));
    EXPECT_EQ(qgetenv("ORVANE_TWIPS_PER_PIXEL"), QByteArray("15"));
    EXPECT_FALSE(qgetenv("ORVANE_BIN_DIR").isEmpty());
}
