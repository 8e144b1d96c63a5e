// The single-instance hand-over: a second start with a path hands it to the
// running program and ends without a window; the running one opens it on
// its next tick and deletes the hand-over file either way.

#include "main_fixture.h"

#include "forms/picture_box.h"

#include <QElapsedTimer>
#include <QMdiArea>
#include <QProcess>
#include <QTest>

namespace zuvov::test {
namespace {

class HandOffTest : public MainTest {
protected:
    QString program() const { return qEnvironmentVariable("ORVANE_BIN_DIR") + "/paintorvane"; }

    // Starts the real program with `args`; its exit code, or -1 when it did
    // not end by itself within a few seconds.
    int runSecondInstance(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(program(), args);
        if (!p.waitForStarted(5000))
            return -2;
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
    }

    // Lets the running program's timer tick until `done` or `ms` pass.
    bool tickUntil(const std::function<bool()>& done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QTest::qWait(5);
            if (done())
                return true;
        }
        return done();
    }
};

TEST_F(HandOffTest, QuotedPathOpensInTheRunningProgramOnItsNextTick)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(main_->holdsInstanceLock());
    const QString path = makeBmp("My pictures cat.bmp", 50, 40, Qt::red);
    ASSERT_TRUE(writeHandOff("\"" + path + "\""));
    ASSERT_TRUE(QFile::exists(handOffFilePath()));
    main_->Timer1_Timer();
    EXPECT_FALSE(QFile::exists(handOffFilePath()));
    ASSERT_EQ(toolState().ImageCount, 1);
    frmImage* f = main_->activeForm();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->AFCurfile, path);
    EXPECT_EQ(f->PicMerge->width(), 50);
    EXPECT_EQ(f->history().count(), 1);
}

TEST_F(HandOffTest, MissingOrOddPathIsDroppedQuietly)
{
    ASSERT_TRUE(start());
    for (const QString& text : {picsFolder() + "/missing.bmp", QString(), QString("\"\",,\"")}) {
        ASSERT_TRUE(writeHandOff(text));
        main_->Timer1_Timer();
        EXPECT_FALSE(QFile::exists(handOffFilePath()));
    }
    EXPECT_EQ(toolState().ImageCount, 0);
    EXPECT_TRUE(scripted_.messages.empty());
    EXPECT_TRUE(main_->isVisible());
}

TEST_F(HandOffTest, SecondStartInTheSameProcessHandsOverAndEnds)
{
    ASSERT_TRUE(start());
    const QString path = makeBmp("second.bmp", 10, 10);
    // A second main window: the lock is taken, so its path is handed over.
    frmMain second;
    EXPECT_FALSE(second.Load(path));
    EXPECT_FALSE(second.isVisible());
    EXPECT_FALSE(second.holdsInstanceLock());
    EXPECT_TRUE(QFile::exists(handOffFilePath()));
    EXPECT_EQ(&mainWindow(), main_.get());
}

TEST_F(HandOffTest, RealSecondStartEndsWithoutAWindowAndThePictureShowsAtOnce)
{
    if (!QFile::exists(program()))
        GTEST_SKIP() << "paintorvane not built";
    ASSERT_TRUE(start());
    const QString path = makeBmp("from B.bmp", 33, 22, Qt::blue);
    EXPECT_EQ(runSecondInstance({path}), 0);
    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(tickUntil([] { return toolState().ImageCount == 1; }, 2000));
    EXPECT_LT(shown.elapsed(), 100);
    EXPECT_EQ(main_->activeForm()->AFCurfile, path);
    EXPECT_EQ(main_->activeForm()->PicMerge->width(), 33);
    EXPECT_FALSE(QFile::exists(handOffFilePath()));

    // A missing path changes nothing.
    EXPECT_EQ(runSecondInstance({picsFolder() + "/gone.bmp"}), 0);
    EXPECT_TRUE(tickUntil([] { return !QFile::exists(handOffFilePath()); }, 2000));
    QTest::qWait(60);
    EXPECT_EQ(toolState().ImageCount, 1);
}

TEST_F(HandOffTest, RelativePathIsResolvedInTheSecondStartsFolder)
{
    if (!QFile::exists(program()))
        GTEST_SKIP() << "paintorvane not built";
    ASSERT_TRUE(start());
    QDir().mkpath(picsFolder() + "/sub, dir");
    const QString path = makeBmp("sub, dir/rel.bmp", 12, 9);
    // The running program's working folder is elsewhere.
    ASSERT_NE(QDir::currentPath(), picsFolder());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(picsFolder());
    p.start(program(), {"sub, dir/rel.bmp"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    ASSERT_TRUE(tickUntil([] { return toolState().ImageCount == 1; }, 2000));
    EXPECT_EQ(main_->activeForm()->AFCurfile, path);

    // An existing file goes quoted and absolute; texts that name no file go
    // as received.
    EXPECT_EQ(handOffText(path), "\"" + path + "\"");
    EXPECT_EQ(handOffText("\"" + path + "\""), "\"" + path + "\"");
    EXPECT_EQ(handOffText("/abs/a,b.bmp"), "/abs/a,b.bmp");
    EXPECT_EQ(handOffText("no such file.bmp"), "no such file.bmp");
    EXPECT_EQ(handOffText(QString()), QString());
}

TEST_F(HandOffTest, CrashedInstanceDoesNotBlockTheNextStart)
{
    if (!QFile::exists(program()))
        GTEST_SKIP() << "paintorvane not built";
    // A program that was killed leaves its lock file behind.
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    first.setProcessEnvironment(env);
    first.start(program(), {makeBmp("a.bmp", 5, 5)});
    ASSERT_TRUE(first.waitForStarted(5000));
    InstanceLock probe;
    ASSERT_TRUE(tickUntil([&] { return QDir(runFolder()).entryList(QDir::Files).size() > 0; }, 5000));
    QTest::qWait(200);
    EXPECT_FALSE(probe.tryAcquire());
    first.kill();
    first.waitForFinished();
    EXPECT_TRUE(probe.tryAcquire());
}

} // namespace
} // namespace zuvov::test
