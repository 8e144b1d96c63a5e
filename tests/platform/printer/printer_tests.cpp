// The printer object: paper and printable area in twips by orientation,
// copies, no printer, and the choice by ORVANE_PRINTER.

#include "printer/printer.h"

#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using orv::printer::Printer;

namespace {

TEST(Printer, PaperAndPrintableAreaInTwips)
{
    QTemporaryDir dir;
    struct Case { QPageSize::PageSizeId paper; int orientation; int width, height; };
    const Case cases[] = {
        {QPageSize::A4, 1, 11906, 16838},
        {QPageSize::A4, 2, 16838, 11906},
        {QPageSize::Letter, 1, 12240, 15840},
        {QPageSize::Letter, 2, 15840, 12240},
    };
    for (const Case& c : cases) {
        // Half an inch unprintable at the sides, a quarter at top and bottom.
        auto p = Printer::scripted(QPageSize(c.paper), c.orientation, QMarginsF(36, 18, 36, 18), dir.filePath("x.pdf"));
        ASSERT_TRUE(p->installed());
        EXPECT_EQ(p->Orientation(), c.orientation);
        EXPECT_EQ(p->Width(), c.width);
        EXPECT_EQ(p->Height(), c.height);
        // The margins are in points, so 36 at each side is 720 twips and takes 1440 off the width,
        // while 18 at top and bottom takes 720 off the height. The same sums hold in landscape,
        // since the margins belong to the sides of the page as turned.
        EXPECT_EQ(p->ScaleWidth(), c.width - 1440);
        EXPECT_EQ(p->ScaleHeight(), c.height - 720);
        EXPECT_EQ(p->ScaleMode(), 1);
    }
    auto p = Printer::scripted(QPageSize(QPageSize::A4), 1, QMarginsF(), dir.filePath("x.pdf"));
    p->setOrientation(2);
    EXPECT_EQ(p->Orientation(), 2);
    EXPECT_EQ(p->Width(), 16838);
    p->setOrientation(7); // no such orientation: nothing changes
    EXPECT_EQ(p->Orientation(), 2);
    p->setCopies(3);
    EXPECT_EQ(p->Copies(), 3);
    // Zero copies is refused, and the earlier count of 3 stays.
    p->setCopies(0);
    EXPECT_EQ(p->Copies(), 3);
    p->KillDoc(); // no job: nothing to do
    p->EndDoc();
}

TEST(Printer, NoneAndTheRunsChoice)
{
    auto none = Printer::none();
    EXPECT_FALSE(none->installed());
    EXPECT_EQ(none->device(), nullptr);
    EXPECT_EQ(none->Orientation(), 0);
    EXPECT_EQ(none->Width(), 0);
    // Nothing is read back after these two calls; without a device they only have to return.
    none->setOrientation(2);
    none->KillDoc();

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    qputenv("ORVANE_PRINTER", ("pdf:" + pdf).toUtf8());
    auto p = Printer::fromEnvironment();
    ASSERT_TRUE(p->installed());
    EXPECT_EQ(p->device()->outputFileName(), pdf);
    EXPECT_EQ(p->Width(), 11906);
    EXPECT_EQ(p->ScaleWidth(), 11906); // no unprintable margin
    EXPECT_EQ(p->Orientation(), 1);
    // A bare "pdf:" with no path and an unknown word both mean no printer, not some default output
    // file.
    for (const char* value : {"none", "pdf:", "something else"}) {
        qputenv("ORVANE_PRINTER", value);
        EXPECT_FALSE(Printer::fromEnvironment()->installed()) << value;
    }
    // The environment belongs to the whole process, so a value left here would reach later tests.
    qunsetenv("ORVANE_PRINTER");

    orv::printer::setCurrent(none.get());
    EXPECT_EQ(&orv::printer::current(), none.get());
    // setCurrent was given a raw pointer and none dies with this scope, so the global is reset
    // first.
    orv::printer::setCurrent(nullptr);
}

} // namespace
