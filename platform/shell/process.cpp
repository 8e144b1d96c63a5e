/*
 * Lists processes and ends them by executable name, using /proc. A walk collects the pids first
 * and then visits them in ascending order, reading each one's name and real user relative to a
 * single open /proc descriptor. Processes may vanish at any moment between these steps, so a
 * failed read means skipping that process or giving an empty name, not an error for the caller.
 */
#include "shell/process.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orv::shell {

namespace {

// Opens /proc once per walk; every read below goes relative to it.
class ProcDir {
public:
    ProcDir() { fd_ = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }
    ~ProcDir()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Accepts names made of digits only, which picks the process folders out of /proc. The limit is
// tested after each digit, so a long name stops early and the value fits pid_t. Zero is refused.
bool parsePid(const char* name, pid_t* pid)
{
    if (!*name)
        return false;
    long v = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p - '0');
        if (v > 0x3FFFFFFF)
            return false;
    }
    *pid = static_cast<pid_t>(v);
    return v > 0;
}

// Reads at most `max` bytes of a small /proc file.
QByteArray readSmall(int dirfd, const char* path, size_t max)
{
    const int fd = ::openat(dirfd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray out(static_cast<qsizetype>(max), Qt::Uninitialized);
    size_t have = 0;
    // One read may return less than the whole file, so this goes on until the end, an error or
    // max; what was read before an error is kept.
    while (have < max) {
        const ssize_t n = ::read(fd, out.data() + have, max - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    out.truncate(static_cast<qsizetype>(have));
    return out;
}

// Both slashes separate, so "C:\apps\tool.exe" gives "tool.exe"; a name without either comes back
// whole.
QString lastComponent(const QByteArray& path)
{
    qsizetype cut = -1;
    for (qsizetype i = 0; i < path.size(); ++i)
        if (path[i] == '/' || path[i] == '\\')
            cut = i;
    return QString::fromLocal8Bit(path.mid(cut + 1));
}

QString exeNameAt(int procfd, pid_t pid)
{
    char path[48];
    std::snprintf(path, sizeof path, "%d/exe", static_cast<int>(pid));
    char target[4096];
    const ssize_t n = ::readlinkat(procfd, path, target, sizeof target - 1);
    if (n > 0) {
        QByteArray t(target, n);
        // The kernel marks an executable removed since it started.
        if (t.endsWith(" (deleted)"))
            t.chop(10);
        return lastComponent(t);
    }
    // The link can be unreadable, for instance for another user's process. The command line's
    // first argument, up to the first NUL, then stands in; a kernel thread has none and gets an
    // empty name.
    std::snprintf(path, sizeof path, "%d/cmdline", static_cast<int>(pid));
    QByteArray cmd = readSmall(procfd, path, 4096);
    const qsizetype nul = cmd.indexOf('\0');
    if (nul >= 0)
        cmd.truncate(nul);
    return lastComponent(cmd);
}

bool realUidAt(int procfd, pid_t pid, uid_t* uid)
{
    char path[48];
    std::snprintf(path, sizeof path, "%d/status", static_cast<int>(pid));
    const QByteArray status = readSmall(procfd, path, 8192);
    // The leading newline ties the match to the start of a line. The first number after "Uid:" is
    // the real user id; the ones behind it are not read.
    const qsizetype at = status.indexOf("\nUid:");
    if (at < 0)
        return false;
    const char* p = status.constData() + at + 5;
    while (*p == '\t' || *p == ' ')
        ++p;
    char* end = nullptr;
    const unsigned long v = std::strtoul(p, &end, 10);
    if (end == p)
        return false;
    *uid = static_cast<uid_t>(v);
    return true;
}

// Both calls give -1 on failure, for instance on a kernel without them; terminateByExeName then
// leaves that process alone and does not count it.
int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

int pidfdSignal(int pidfd, int sig) { return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0)); }

template <class F>
void forEachPid(int procfd, F&& f)
{
    // closedir closes the descriptor it was given, and f still needs procfd, so the walk gets a
    // duplicate. The duplicate shares the read position: use one ProcDir for one walk only.
    const int dupfd = ::dup(procfd);
    if (dupfd < 0)
        return;
    DIR* dir = ::fdopendir(dupfd);
    if (!dir) {
        ::close(dupfd);
        return;
    }
    std::vector<pid_t> pids;
    while (dirent* e = ::readdir(dir)) {
        pid_t pid = 0;
        if (parsePid(e->d_name, &pid))
            pids.push_back(pid);
    }
    ::closedir(dir);
    std::sort(pids.begin(), pids.end());
    for (pid_t pid : pids)
        f(pid);
}

} // namespace

std::vector<ProcessEntry> processList()
{
    std::vector<ProcessEntry> out;
    ProcDir proc;
    if (proc.fd() < 0)
        return out;
    forEachPid(proc.fd(), [&](pid_t pid) {
        ProcessEntry e;
        e.pid = pid;
        if (!realUidAt(proc.fd(), pid, &e.uid))
            return; // gone
        e.exeName = exeNameAt(proc.fd(), pid);
        out.push_back(std::move(e));
    });
    return out;
}

QString processExeName(pid_t pid)
{
    ProcDir proc;
    return proc.fd() < 0 ? QString() : exeNameAt(proc.fd(), pid);
}

// Sends SIGTERM to the caller's own processes with this name, ignoring case, and returns how many
// signals were delivered. A process may handle or ignore the signal, so those counted can still be
// running.
int terminateByExeName(const QString& exeName)
{
    // Processes without a readable name have an empty one and would all match an empty request.
    if (exeName.isEmpty())
        return 0;
    ProcDir proc;
    if (proc.fd() < 0)
        return 0;
    const uid_t me = ::getuid();
    const pid_t self = ::getpid();
    int ended = 0;
    auto matches = [&](pid_t pid) {
        uid_t uid = 0;
        return exeNameAt(proc.fd(), pid).compare(exeName, Qt::CaseInsensitive) == 0 && realUidAt(proc.fd(), pid, &uid)
               && uid == me;
    };
    forEachPid(proc.fd(), [&](pid_t pid) {
        if (pid == 1 || pid == self || !matches(pid))
            return;
        // Pinned first, then checked again: what the pidfd holds is what
        // passed the check (a reused pid fails it, or the signal finds the
        // pinned process gone).
        const int pidfd = pidfdOpen(pid);
        if (pidfd < 0)
            return;
        if (matches(pid) && pidfdSignal(pidfd, SIGTERM) == 0)
            ++ended;
        ::close(pidfd);
    });
    return ended;
}

} // namespace orv::shell
