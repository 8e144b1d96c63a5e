#pragma once
// Starting the suite's programs: a new detached process with no arguments,
// by argument list (no shell), in a given working folder. Tests install a
// recording starter.

#include <QList>
#include <QString>

namespace studio {

class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // False with the reason when the program did not start.
    virtual bool start(const QString& program, const QString& workingFolder, QString* error) = 0;
};

class DetachedStarter : public ProcessStarter {
public:
    bool start(const QString& program, const QString& workingFolder, QString* error) override;
};

class RecordingStarter : public ProcessStarter {
public:
    struct Call {
        QString program, workingFolder;
    };
    bool start(const QString& program, const QString& workingFolder, QString* error) override;
    QList<Call> calls;
    bool answer = true;
    QString reason = QStringLiteral("refused");
};

} // namespace studio
