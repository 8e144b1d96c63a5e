#pragma once
// Module1: ending running processes by executable name.

#include <QString>

namespace zuruv {

// The platform id: 2, the family whose process list names executables by
// file name alone.
qint16 GetPlatformId();

// Ends every process of this user whose executable name equals `name`,
// ignoring case (never pid 1, never this process); does not wait for them.
// An empty name ends nothing. No error leaves it.
void TerminateByExeName(const QString& name);
// The two variants of the Part's platforms: one walk here.
void TerminateByExeNameNT(const QString& name);
void TerminateByExeName9x(const QString& name);

} // namespace zuruv
