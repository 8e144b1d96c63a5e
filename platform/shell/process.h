#pragma once
// The process list and ending processes by executable name.
//
// A process's executable name is the file name of /proc/PID/exe; where that
// link cannot be read (another user's process, a kernel thread), the last
// '/' or '\' component of its argv[0]. Never the 15-character comm field.

#include <QString>

#include <sys/types.h>
#include <vector>

namespace orv::shell {

struct ProcessEntry {
    pid_t pid = 0;
    uid_t uid = 0;          // the real user id
    QString exeName;
};

// Every process, in ascending pid order (the system's list order).
std::vector<ProcessEntry> processList();

// The executable name of one process; empty when it is gone or has none.
QString processExeName(pid_t pid);

// Ends (SIGTERM, not waited for) every process of the calling user whose
// executable name equals `exeName` ignoring case, except pid 1 and the
// calling process. Each one is pinned by a pidfd and checked again through
// it before the signal, so a pid reused in between is never hit. An empty
// name ends nothing. Returns how many were signalled.
int terminateByExeName(const QString& exeName);

} // namespace orv::shell
