// Session end: the logind backend against python3-dbusmock's logind
// template on a private bus of our own; no real session is touched.
#include "shell/session.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

using namespace orv::shell;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

// Starts a private bus daemon, then the mock logind on it, then the test's own connection, in that
// order because the later two need the address the daemon prints. Every test gets its own set, so
// calls logged by one are not seen by another.
class Logind : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(kPython) || !QFile::exists(QStringLiteral("/usr/bin/dbus-daemon")))
            GTEST_SKIP() << "needs /usr/bin/python3 (python3-dbusmock) and dbus-daemon";
        daemon.setProgram(QStringLiteral("/usr/bin/dbus-daemon"));
        // With --nofork the daemon stays the direct child that TearDown can end. Given unix:dir=
        // it picks the socket name itself, so the address is known only from what it prints on
        // standard output.
        daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                             QStringLiteral("--address=unix:dir=") + dir.path(), QStringLiteral("--print-address=1")});
        daemon.start();
        ASSERT_TRUE(daemon.waitForStarted(10000));
        // The address comes some time after the process has started, so its arrival is waited for
        // separately.
        ASSERT_TRUE(daemon.waitForReadyRead(10000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());

        log = dir.filePath(QStringLiteral("calls.log"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // logind belongs on the system bus. Pointing that variable at the private daemon makes the
        // mock register there, and -l has it write the calls it receives to the log.
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
        mock.setProcessEnvironment(env);
        mock.start(kPython, {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                             QStringLiteral("logind"), QStringLiteral("-l"), log});
        ASSERT_TRUE(mock.waitForStarted(10000));

        // Qt keeps connections in a process-wide table by name, and connectToBus hands back an
        // existing one for a name in use. The fixture's address keeps the name apart from that of
        // other live fixtures.
        connectionName = QStringLiteral("logind-test-%1").arg(reinterpret_cast<quintptr>(this));
        bus = QDBusConnection::connectToBus(address, connectionName);
        ASSERT_TRUE(bus->isConnected());
        // A started Python process has not yet claimed its bus name. Calls sent before that would
        // fail, so the name is polled for up to 30 seconds.
        QDeadlineTimer deadline(30000);
        while (!bus->interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1")).value()) {
            ASSERT_FALSE(deadline.hasExpired()) << "the mock logind did not come up";
            // A mock that exits early fails the test at once, with its error output, instead of
            // running into the deadline.
            ASSERT_EQ(mock.state(), QProcess::Running) << mock.readAllStandardError().toStdString();
            QTest::qWait(20);
        }
    }

    void TearDown() override
    {
        // The connection closes only when its last reference is gone, so the member is cleared
        // before the name is dropped. It is still empty when SetUp skipped or failed early.
        if (bus) {
            bus.reset();
            QDBusConnection::disconnectFromBus(connectionName);
        }
        // The mock goes before the daemon it is connected to. Each gets 5 seconds to end by itself
        // before it is killed; one that never started is passed over.
        for (QProcess* p : {&mock, &daemon}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished();
                }
            }
        }
    }

    // Calls a method of the mock's own interface on the manager object.
    void mockCall(const QString& method, const QVariantList& args)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                                        QStringLiteral("/org/freedesktop/login1"),
                                                        QStringLiteral("org.freedesktop.DBus.Mock"), method);
        m.setArguments(args);
        const QDBusMessage reply = bus->call(m);
        // A failing ASSERT leaves only this helper and marks the test as failed; the calling test
        // carries on.
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }

    // Turns the backend's callback into a return value. The answer may come during end() or later
    // from the event loop, which qWait keeps running. After 20 seconds without one the result is a
    // failure reading "no answer".
    SessionResult run(SessionEnd what)
    {
        LogindSessionBackend backend(*bus);
        std::optional<SessionResult> result;
        backend.end(what, [&](const SessionResult& r) { result = r; });
        QDeadlineTimer deadline(20000);
        while (!result && !deadline.hasExpired())
            QTest::qWait(10);
        return result.value_or(SessionResult{false, QStringLiteral("no answer")});
    }

    // The log grows over the whole test and is read from the start each time, so a check has to
    // look for text that only its own call can have written.
    QString calls() const
    {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    QProcess daemon, mock;
    QString address, log, connectionName;
    std::optional<QDBusConnection> bus;
};

} // namespace

TEST_F(Logind, EachButtonSendsItsCall)
{
    // Without this variable the backend has to ask logind which session the process belongs to.
    qunsetenv("XDG_SESSION_ID");
    // The cast gives the uid the D-Bus type u that the mock's method expects; a plain int would be
    // sent as i.
    mockCall(QStringLiteral("AddSession"), {QStringLiteral("c7"), QStringLiteral("seat0"),
                                            static_cast<quint32>(::getuid()), QStringLiteral("someone"), true});
    // The arguments are interface, method, input types, output types and the Python body, whose
    // ret is the reply. The path returned is that of session c7 added above.
    mockCall(QStringLiteral("AddMethod"),
             {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"), QStringLiteral("u"),
              QStringLiteral("o"), QStringLiteral("ret = '/org/freedesktop/login1/session/c7'")});

    SessionResult r = run(SessionEnd::LogOff);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    r = run(SessionEnd::ShutDown);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    r = run(SessionEnd::Restart);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    const QString log = calls();
    // The look-up goes by this process's own pid, and the id it leads to is the one that
    // TerminateSession gets.
    EXPECT_TRUE(log.contains(QStringLiteral("GetSessionByPID %1").arg(::getpid()))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("TerminateSession \"c7\""))) << log.toStdString();
    // True is logind's interactive flag, which allows the user to be asked for authorization.
    EXPECT_TRUE(log.contains(QStringLiteral("PowerOff True"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Reboot True"))) << log.toStdString();

    // The session named by the environment needs no look-up.
    qputenv("XDG_SESSION_ID", "42");
    r = run(SessionEnd::LogOff);
    // Cleared straight after the run, so that later tests do not inherit the session.
    qunsetenv("XDG_SESSION_ID");
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    // Session 42 was never added to the mock, so the id can only have come from the environment.
    EXPECT_TRUE(calls().contains(QStringLiteral("TerminateSession \"42\"")));
}

TEST_F(Logind, ARefusedCallIsReportedWithItsReason)
{
    // Puts a PowerOff that raises in place of the template's. The exception's text travels as the
    // D-Bus error message, and that text, not the error name, has to reach the result.
    mockCall(QStringLiteral("AddMethod"),
             {QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"), QStringLiteral("b"),
              QStringLiteral(""),
              QStringLiteral("raise dbus.exceptions.DBusException('Interactive authentication required.', "
                             "name='org.freedesktop.DBus.Error.InteractiveAuthorizationRequired')")});
    const SessionResult r = run(SessionEnd::ShutDown);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Interactive authentication required."));

    // No session to end: the look-up's refusal is the reason.
    qunsetenv("XDG_SESSION_ID");
    const SessionResult logOff = run(SessionEnd::LogOff);
    EXPECT_FALSE(logOff.ok);
    // Only the presence of a reason is checked, since its wording is not set by this test.
    EXPECT_FALSE(logOff.error.isEmpty());
}

TEST(SessionBackends, NoBusIsAFailureWithAReason)
{
    // Nothing listens at that path, so the connection handed to the backend is not connected.
    LogindSessionBackend backend(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                               QStringLiteral("no-bus")));
    std::optional<SessionResult> result;
    backend.end(SessionEnd::Restart, [&](const SessionResult& r) { result = r; });
    // No event loop has run since end(), so the callback must have been called before end()
    // returned.
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_FALSE(result->error.isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));

    // Declared before the scope object that points to it, so it is destroyed after that object.
    RecordingSessionBackend rec;
    ScopedSessionBackend use(&rec);
    rec.answer = {false, QStringLiteral("refused")};
    endSession(SessionEnd::LogOff, [&](const SessionResult& r) { result = r; });
    ASSERT_EQ(rec.calls.size(), 1);
    EXPECT_EQ(rec.calls[0], SessionEnd::LogOff);
    // result still held the failure from the bus above; the new text shows that the recorder's
    // answer came through the callback.
    EXPECT_EQ(result->error, QStringLiteral("refused"));
}
