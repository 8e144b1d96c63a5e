/*
 * Ends the desktop session by asking the login manager over D-Bus, or passes the request to a
 * backend installed in its place. endSession looks up the backend anew at each call, and the
 * logind one sends one asynchronous call whose answer reaches `done` later. Log off first needs
 * this session's id, and finding it can block the calling thread. A request that fails before it
 * is sent reports from inside end(), so callers must expect `done` to run before end() returns.
 */
#include "shell/session.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>

#include <unistd.h>

namespace orv::shell {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

// Looking up this session answers at once; only the end itself may wait
// for a person (polkit), so it alone has no short limit.
constexpr int kLookupTimeoutMs = 10000;
constexpr int kEndTimeoutMs = 10 * 60 * 1000;

// Falls back from the message to the error name and then to a fixed text, so the reason is never
// empty.
QString describe(const QDBusError& e)
{
    if (!e.message().isEmpty())
        return e.message();
    return e.name().isEmpty() ? QStringLiteral("no answer from the login manager") : e.name();
}

SessionBackend*& installed()
{
    static SessionBackend* b = nullptr;
    return b;
}

// This session's id, or an empty text with the reason.
QString sessionId(QDBusConnection& bus, QString* error)
{
    const QString fromEnv = qEnvironmentVariable("XDG_SESSION_ID");
    if (!fromEnv.isEmpty())
        return fromEnv;
    QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("GetSessionByPID"));
    // The method expects an unsigned 32-bit pid; a plain int would be sent with a different D-Bus
    // signature.
    ask << static_cast<quint32>(::getpid());
    const QDBusReply<QDBusObjectPath> path = bus.call(ask, QDBus::Block, kLookupTimeoutMs);
    if (!path.isValid()) {
        *error = describe(path.error());
        return {};
    }
    // GetSessionByPID answers with an object path, but TerminateSession takes the id, so a second
    // call reads it. Each lookup has its own limit of 10 seconds, so the two can block for 20.
    QDBusMessage get = QDBusMessage::createMethodCall(kService, path.value().path(),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.login1.Session") << QStringLiteral("Id");
    const QDBusReply<QDBusVariant> id = bus.call(get, QDBus::Block, kLookupTimeoutMs);
    if (!id.isValid()) {
        *error = describe(id.error());
        return {};
    }
    const QString text = id.value().variant().toString();
    if (text.isEmpty())
        *error = QStringLiteral("this program runs in no login session");
    return text;
}

} // namespace

LogindSessionBackend::LogindSessionBackend()
    : bus_(QDBusConnection::systemBus())
{
}

LogindSessionBackend::LogindSessionBackend(const QDBusConnection& bus)
    : bus_(bus)
{
}

void LogindSessionBackend::end(SessionEnd what, SessionDone done)
{
    if (!bus_.isConnected()) {
        const QString why = describe(bus_.lastError());
        done({false, QStringLiteral("the system bus cannot be reached (%1)").arg(why)});
        return;
    }
    QDBusMessage call;
    switch (what) {
    case SessionEnd::LogOff: {
        QString error;
        const QString id = sessionId(bus_, &error);
        if (id.isEmpty()) {
            done({false, error});
            return;
        }
        call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("TerminateSession"));
        call << id;
        break;
    }
    case SessionEnd::ShutDown:
        call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("PowerOff"));
        call << true;
        break;
    case SessionEnd::Restart:
        call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Reboot"));
        call << true;
        break;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kEndTimeoutMs));
    // `done` is moved only here because the failure paths above still call it. The watcher has no
    // parent, so it must delete itself, and deleteLater() waits until its own signal has returned.
    // The answer needs a running event loop on this thread.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* w) {
                         const QDBusPendingReply<> reply = *w;
                         w->deleteLater();
                         if (reply.isError())
                             done({false, describe(reply.error())});
                         else
                             done({true, {}});
                     });
}

void RecordingSessionBackend::end(SessionEnd what, SessionDone done)
{
    calls.append(what);
    done(answer);
}

SessionBackend& sessionBackend()
{
    if (SessionBackend* b = installed())
        return *b;
    // Built on first use with nothing installed, so a test that installs its backend beforehand
    // never opens the system bus.
    static LogindSessionBackend real;
    return real;
}

void setSessionBackend(SessionBackend* b) { installed() = b; }

ScopedSessionBackend::ScopedSessionBackend(SessionBackend* b)
    : previous_(installed())
{
    // The initialiser has already saved the old pointer; nested scopes must end in reverse order
    // to restore it.
    installed() = b;
}

ScopedSessionBackend::~ScopedSessionBackend() { installed() = previous_; }

void endSession(SessionEnd what, SessionDone done) { sessionBackend().end(what, std::move(done)); }

} // namespace orv::shell
