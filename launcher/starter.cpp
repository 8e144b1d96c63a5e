/*
 * Checks that a path names an existing executable file before launching it detached, or merely
 * records the request and gives a preset answer. On failure the reason is written through error,
 * which must not be null; on success it is left alone.
 */
#include "launcher/starter.h"

#include <QFileInfo>
#include <QProcess>

namespace studio {

bool DetachedStarter::start(const QString& program, const QString& workingFolder, QString* error)
{
    const QFileInfo info(program);
    if (!info.exists()) {
        *error = QStringLiteral("the file does not exist");
        return false;
    }
    if (!info.isFile() || !info.isExecutable()) {
        *error = QStringLiteral("the file is not a program");
        return false;
    }
    QProcess p;
    // Made absolute so that a relative path does not depend on the child's working folder.
    p.setProgram(info.absoluteFilePath());
    p.setArguments({});
    p.setWorkingDirectory(workingFolder);
    if (!p.startDetached()) {
        *error = p.errorString();
        return false;
    }
    return true;
}

bool RecordingStarter::start(const QString& program, const QString& workingFolder, QString* error)
{
    calls.append({program, workingFolder});
    if (!answer)
        *error = reason;
    return answer;
}

} // namespace studio
