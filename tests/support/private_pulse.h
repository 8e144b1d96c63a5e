#pragma once
// A PulseAudio server of the test's own (scripts/test-services in a
// temporary folder), for tests that change the server's devices or levels
// and must not meet other tests doing the same on the shared server.
// PULSE_SERVER points at it while it lives.

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

class PrivatePulse {
public:
    PrivatePulse()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() || !dir_.isValid())
            return;
        QProcess p;
        p.start(QStringLiteral("bash"), {script(), QStringLiteral("start"), dir_.path()});
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            return;
        server_ = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        previous_ = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", server_.toUtf8());
    }
    ~PrivatePulse()
    {
        if (server_.isEmpty())
            return;
        qputenv("PULSE_SERVER", previous_);
        QProcess p;
        p.start(QStringLiteral("bash"), {script(), QStringLiteral("stop"), dir_.path()});
        p.waitForFinished(10000);
    }
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

    bool running() const { return !server_.isEmpty(); }
    QString server() const { return server_; }

    // pactl against this server: true when it succeeded; its output in `out`.
    bool run(const QStringList& args, QString* out = nullptr) const
    {
        QProcess p;
        p.start(QStringLiteral("pactl"), QStringList{QStringLiteral("--server=") + server_} + args);
        if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return false;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return true;
    }
    QString pactl(const QStringList& args) const
    {
        QString out;
        run(args, &out);
        return out;
    }
    // The raw volume of each channel of a sink ("get-sink-volume").
    QList<long> sinkVolume(const QString& sink) const
    {
        QList<long> out;
        const QStringList parts = pactl({QStringLiteral("get-sink-volume"), sink}).split(QLatin1Char(','));
        for (const QString& part : parts) {
            // "Volume: front-left: 40000 /  61% / -12.96 dB"
            const int colon = part.lastIndexOf(QLatin1Char(':'), part.indexOf(QLatin1Char('/')));
            if (colon < 0)
                continue;
            bool ok = false;
            const long v = part.mid(colon + 1, part.indexOf(QLatin1Char('/')) - colon - 1).trimmed().toLong(&ok);
            if (ok)
                out << v;
        }
        return out;
    }

private:
    static QString script()
    {
        return QString::fromLocal8Bit(qgetenv("ORVANE_SOURCE_DIR")) + QStringLiteral("/scripts/test-services");
    }
    QTemporaryDir dir_;
    QString server_;
    QByteArray previous_;
};

} // namespace testsupport
