#include "document/undo_history.h"

#include <gtest/gtest.h>

using namespace zuvov;

TEST(UndoHistory, WalkWithAnUndoInTheMiddle)
{
    UndoHistory h;
    EXPECT_EQ(h.ListIndex(), -1);
    EXPECT_EQ(h.undo(), "");
    h.push("s0");
    h.push("s1"); // draw A
    h.push("s2"); // draw B
    EXPECT_EQ(h.undo(), "s1");
    h.push("s3"); // draw C
    EXPECT_EQ(h.ListBUorder(), (QStringList{" 0", " 1", " 2", " 3"}));
    EXPECT_EQ(h.ListIndex(), 3);
    EXPECT_EQ(h.undo(), "s2");
    EXPECT_EQ(h.undo(), "s1");
    EXPECT_EQ(h.undo(), "s0");
    EXPECT_TRUE(h.atFirstSnapshot());
    EXPECT_FALSE(h.canUndo());
    EXPECT_EQ(h.undo(), ""); // nothing further back: no move
    EXPECT_EQ(h.ListIndex(), 0);
    EXPECT_EQ(h.redo(), "s1");
    EXPECT_EQ(h.redo(), "s2");
    EXPECT_EQ(h.redo(), "s3");
    EXPECT_FALSE(h.canRedo());
    EXPECT_EQ(h.redo(), "");
    EXPECT_EQ(h.ListIndex(), 3);
}

TEST(UndoHistory, PeekDoesNotMove)
{
    UndoHistory h;
    h.push("a");
    h.push("b");
    EXPECT_EQ(h.undoPath(), "a");
    EXPECT_EQ(h.redoPath(), "");
    EXPECT_EQ(h.ListIndex(), 1);
}

TEST(UndoHistory, StepLimitDropsOneOldEntryPerPush)
{
    UndoHistory h;
    for (int i = 0; i < 6; ++i) {
        h.push(QString("s%1").arg(i));
        EXPECT_EQ(h.applyLimit(5), std::nullopt);
    }
    h.push("s6");
    EXPECT_EQ(h.applyLimit(5), QString("s0"));
    EXPECT_EQ(h.count(), 6);
    EXPECT_EQ(h.ListIndex(), 5);
    EXPECT_EQ(h.ListBackup().size(), 7); // paths are never removed
    EXPECT_EQ(h.livePaths(), (QStringList{"s1", "s2", "s3", "s4", "s5", "s6"}));
    int back = 0;
    while (!h.undo().isEmpty())
        ++back;
    EXPECT_EQ(back, 5);
    // The oldest kept entry is not snapshot 0: the picture counts as changed.
    EXPECT_FALSE(h.atFirstSnapshot());

    // A lowered limit removes only one entry per push.
    UndoHistory g;
    for (int i = 0; i < 12; ++i)
        g.push(QString::number(i));
    EXPECT_TRUE(g.applyLimit(5).has_value());
    EXPECT_EQ(g.count(), 11);
    // Unlimited never drops.
    EXPECT_EQ(g.applyLimit(-1), std::nullopt);
}
