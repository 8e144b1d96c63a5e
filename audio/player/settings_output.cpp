/*
 * Works out the engine configuration for the player. playerEngineConfig starts from the
 * environment and fills in the CD image and the output from the settings file, each only when its
 * own environment variable is not set; parseOutput translates the output text.
 */
#include "settings_output.h"

#include "files/files.h"
#include "ini/ini.h"

#include <QFile>

namespace orv::player {

bool parseOutput(const QString& text, audio::EngineConfig& cfg)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("pulse"), Qt::CaseInsensitive) == 0) {
        cfg.sink = audio::EngineConfig::Sink::Pulse;
        cfg.pulseSink.clear();
    } else if (t.startsWith(QLatin1String("pulse:"), Qt::CaseInsensitive)) {
        cfg.sink = audio::EngineConfig::Sink::Pulse;
        cfg.pulseSink = t.mid(6).toStdString();
    } else if (t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
        cfg.sink = audio::EngineConfig::Sink::Null;
    } else if (t.startsWith(QLatin1String("wav:"), Qt::CaseInsensitive) && t.size() > 4) {
        // Only the prefix ignores case; the path keeps its own. A bare "wav:" has no path and is
        // refused, with cfg unchanged.
        cfg.sink = audio::EngineConfig::Sink::WavFile;
        cfg.wavPath = t.mid(4).toStdString();
    } else {
        return false;
    }
    return true;
}

audio::EngineConfig playerEngineConfig(const QString& ap)
{
    audio::EngineConfig cfg = audio::configFromEnvironment();
    QString folder = ap;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString path = files::findNoCase(folder, QStringLiteral("Settings.ini"));
    if (!qEnvironmentVariableIsSet("ORVANE_CD_IMAGE"))
        cfg.cdImage = QFile::encodeName(ini::readString(path, QStringLiteral("QVL2"), QStringLiteral("CDDrive")).trimmed())
                          .toStdString();
    if (qEnvironmentVariableIsSet("ORVANE_AUDIO_SINK"))
        return cfg;
    const QString output = ini::readString(path, QStringLiteral("QVL2"), QStringLiteral("Output"));
    // The result can be ignored because parseOutput leaves cfg untouched on text it does not know,
    // so the output from the environment stays.
    if (!output.isEmpty())
        parseOutput(output, cfg);
    return cfg;
}

} // namespace orv::player
