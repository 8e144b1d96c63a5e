/*
 * Ends processes by executable name; the platform id is fixed at 2, so the NT variant runs, though
 * both variants make the same shell call.
 */
#include "tweaks/module1.h"

#include "shell/process.h"

namespace zuruv {

qint16 GetPlatformId() { return 2; }

void TerminateByExeName(const QString& name)
{
    switch (GetPlatformId()) {
    case 1:
        TerminateByExeName9x(name);
        break;
    case 2:
        TerminateByExeNameNT(name);
        break;
    default:
        break;
    }
}

void TerminateByExeNameNT(const QString& name) { orv::shell::terminateByExeName(name); }

void TerminateByExeName9x(const QString& name) { orv::shell::terminateByExeName(name); }

} // namespace zuruv
