// The process list and the terminator, against real child processes.
#include "shell/process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

using namespace orv::shell;

namespace {

// A copy of sleep under another file name, so the process's executable
// carries that name.
QString sleeperNamed(const QTemporaryDir& dir, const QString& name)
{
    // The terminator test asks for explorer.exe twice. The second request gets the copy that is
    // already there, since QFile::copy does not overwrite.
    const QString path = dir.filePath(name);
    if (!QFile::exists(path))
        QFile::copy(QStringLiteral("/bin/sleep"), path);
    // The program is also started as another user in the terminator test, so others need to read
    // and execute it.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOther | QFile::ReadOther | QFile::ExeGroup);
    return path;
}

// Gives null when the program does not start within 10 seconds. The caller owns the process, and
// QProcess kills a child still running when it is destroyed, so a test left early by an ASSERT
// leaves no sleeper behind.
std::unique_ptr<QProcess> start(const QString& program, const QStringList& args)
{
    auto p = std::make_unique<QProcess>();
    p->start(program, args);
    if (!p->waitForStarted(10000))
        return nullptr;
    return p;
}

// Waits until the process's executable is the one started (setpriv has
// exec'd it) so the walk sees its real name.
bool waitForExe(const QProcess& p, const QString& name)
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // An exec keeps the pid, so asking about the same pid again shows setpriv give way to the
        // program it runs.
        if (processExeName(static_cast<pid_t>(p.processId())) == name)
            return true;
        QThread::msleep(5);
    }
    return false;
}

} // namespace

TEST(Processes, TheListNamesExecutablesNotTheirShortCommandName)
{
    QTemporaryDir dir;
    // At 33 characters the name is longer than the 15 Linux keeps as a process's command name. A
    // list built from that would show "a-rather-long-e".
    const QString longName = QStringLiteral("a-rather-long-executable-name.exe");
    auto p = start(sleeperNamed(dir, longName), {QStringLiteral("30")});
    ASSERT_TRUE(p);
    ASSERT_TRUE(waitForExe(*p, longName));
    bool found = false;
    pid_t last = 0;
    for (const ProcessEntry& e : processList()) {
        // Strictly greater means that pids are positive, ascending and without duplicates.
        EXPECT_GT(e.pid, last);
        last = e.pid;
        if (e.pid == static_cast<pid_t>(p->processId())) {
            found = true;
            EXPECT_EQ(e.exeName, longName);
            EXPECT_EQ(e.uid, ::getuid());
        }
    }
    EXPECT_TRUE(found);
    p->kill();
    p->waitForFinished();
}

TEST(Processes, TheTerminatorEndsExactlyTheUsersProcessesOfThatName)
{
    QTemporaryDir dir;
    // QTemporaryDir makes a folder only its owner can enter; the process run as nobody has to
    // reach its executable inside.
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther | QFile::ReadOther);
    struct Child {
        const char* name;
        bool ends;
        std::unique_ptr<QProcess> process;
    };
    std::vector<Child> children;
    // The match ignores case but takes the whole name: myexplorer.exe only ends in it, and
    // iexplore.exe only resembles it.
    for (auto [name, ends] : {std::pair{"explorer.exe", true}, std::pair{"EXPLORER.EXE", true},
                              std::pair{"myexplorer.exe", false}, std::pair{"iexplore.exe", false}}) {
        auto p = start(sleeperNamed(dir, QString::fromLatin1(name)), {QStringLiteral("30")});
        ASSERT_TRUE(p) << name;
        ASSERT_TRUE(waitForExe(*p, QString::fromLatin1(name))) << name;
        children.push_back({name, ends, std::move(p)});
    }
    // Another user's process of the same name is spared.
    std::unique_ptr<QProcess> others;
    // Changing to another user takes root. Otherwise this part is left out and others stays null.
    if (::getuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
        others = start(QStringLiteral("setpriv"),
                       {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                        QStringLiteral("--clear-groups"), QStringLiteral("--"),
                        sleeperNamed(dir, QStringLiteral("explorer.exe")), QStringLiteral("30")});
        ASSERT_TRUE(others);
        ASSERT_TRUE(waitForExe(*others, QStringLiteral("explorer.exe")));
    }

    // An empty name must match nothing. It is tried while every child still runs, so a wrong match
    // would show up in the checks on the survivors below.
    EXPECT_EQ(terminateByExeName(QString()), 0);
    EXPECT_LE(terminateByExeName(QStringLiteral("explorer.exe")), 2 + 0); // others' runs may have ended ours first
    for (Child& c : children) {
        if (c.ends) {
            EXPECT_TRUE(c.process->waitForFinished(10000)) << c.name;
        } else {
            // waitForFinished also returns false for a process that is no longer running, so the
            // state is checked as well.
            EXPECT_FALSE(c.process->waitForFinished(300)) << c.name;
            EXPECT_EQ(c.process->state(), QProcess::Running) << c.name;
        }
    }
    if (others) {
        EXPECT_EQ(others->state(), QProcess::Running);
        others->kill();
        others->waitForFinished();
    }
    for (Child& c : children) {
        c.process->kill();
        c.process->waitForFinished();
    }
}
