#pragma once
// Ending the desktop session: log off, shut down, restart. The process-wide
// SessionBackend carries it out: the real one asks systemd-logind on the
// system bus (polkit may ask the user); tests install a recording one, or
// the logind one on a private bus, so that no real session ever ends.

#include <QDBusConnection>
#include <QList>
#include <QString>

#include <functional>

namespace orv::shell {

enum class SessionEnd { LogOff, ShutDown, Restart };

struct SessionResult {
    bool ok = false;
    QString error;   // why it was refused or could not be asked
};

using SessionDone = std::function<void(const SessionResult&)>;

class SessionBackend {
public:
    virtual ~SessionBackend() = default;
    // Asks for the end; `done` runs on the calling thread once the answer
    // is in (at once for backends that need not wait).
    virtual void end(SessionEnd what, SessionDone done) = 0;
};

// org.freedesktop.login1: log off is TerminateSession of this session
// (XDG_SESSION_ID, else GetSessionByPID of this process), shut down is
// PowerOff(true), restart Reboot(true), true letting polkit ask.
class LogindSessionBackend : public SessionBackend {
public:
    // The system bus.
    LogindSessionBackend();
    explicit LogindSessionBackend(const QDBusConnection& bus);
    void end(SessionEnd what, SessionDone done) override;

private:
    QDBusConnection bus_;
};

// Records every request and answers `answer`.
class RecordingSessionBackend : public SessionBackend {
public:
    void end(SessionEnd what, SessionDone done) override;
    QList<SessionEnd> calls;
    SessionResult answer{true, {}};
};

// The process-wide backend (a LogindSessionBackend until one is installed).
SessionBackend& sessionBackend();
void setSessionBackend(SessionBackend* b);

class ScopedSessionBackend {
public:
    explicit ScopedSessionBackend(SessionBackend* b);
    ~ScopedSessionBackend();
    ScopedSessionBackend(const ScopedSessionBackend&) = delete;
    ScopedSessionBackend& operator=(const ScopedSessionBackend&) = delete;

private:
    SessionBackend* previous_;
};

// Through sessionBackend().
void endSession(SessionEnd what, SessionDone done);

} // namespace orv::shell
