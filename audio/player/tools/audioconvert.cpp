// audioconvert IN OUT TARGET [KBPS] [--eq] [--reverb]: runs the converter
// without its dialog, on the real engine, with the player's log and data
// folder. IN is a path or cd:N (0-based track); TARGET is wav, mp3cbr,
// mp3vbr, mp2, ogg or wma; KBPS defaults to 160. --eq and --reverb add the
// equaliser and the reverb as the player keeps them in its settings (each
// only when switched on there). Prints the texts the title label and the
// dialog would show; exits 0 on success, 1 with the message otherwise.

#include "converter.h"
#include "files/files.h"
#include "ini/ini.h"
#include "settings_output.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

using namespace orv;

constexpr int kEqCentres[10] = {80, 120, 230, 460, 690, 919, 1838, 3675, 7350, 14700};

// The player's side as the converter sees it, without a window: the stored
// equaliser and reverb, the title label on standard output.
class ConsoleHost final : public player::PlayerHost, public player::PlayerState {
public:
    ConsoleHost(audio::AudioEngine& e, const QString& dataFolder) : engine_(e)
    {
        ap = dataFolder;
        MediaType = QStringLiteral("MP3");
        DXVerX = 9;
        settings_ = files::findNoCase(ap.chopped(1), QStringLiteral("Settings.ini"));
    }
    audio::AudioEngine& engine() override { return engine_; }
    player::PlayerState& state() override { return *this; }
    QWidget* mainWindow() override { return nullptr; }
    void StopPlay() override {}
    void EQOn_Click() override
    {
        if (setting(QStringLiteral("IsEQOn"), 0) != 1)
            return;
        for (int i = 0; i < 10; ++i) {
            eqfx[i] = engine_.BASS_ChannelSetFX(curchan, audio::FxParamEq);
            audio::ParamEqParams p;
            p.fCenter = float(kEqCentres[i]);
            p.fBandwidth = 1.0f;
            p.fGain = 15.0f - float(setting(QStringLiteral("EQ%1").arg(i + 1), 149)) / 10.0f;
            engine_.BASS_FXSetParameters(eqfx[i], p);
        }
    }
    void rvbon_Click() override
    {
        if (setting(QStringLiteral("IsReverbOn"), 0) != 1)
            return;
        fxr = engine_.BASS_ChannelSetFX(curchan, audio::FxReverb);
        audio::ReverbParams r;
        r.fInGain = 0;
        r.fReverbMix = float(8000.0 / std::max(1, setting(QStringLiteral("ReverbStrength"), 200)) * -0.12);
        r.fReverbTime = float(setting(QStringLiteral("ReverbDelay"), 2000));
        engine_.BASS_FXSetParameters(fxr, r);
    }
    void removeEffects() override
    {
        engine_.BASS_ChannelRemoveFX(curchan, fxr);
        for (audio::Handle fx : eqfx)
            engine_.BASS_ChannelRemoveFX(curchan, fx);
    }
    bool restartLibrary() override { return true; }
    void applyEffectsAndVolume() override {}
    void stopTimers() override {}
    void startTimers() override {}
    void setTitle(const QString& text) override
    {
        title = text;
        std::printf("%s\n", text.toUtf8().constData());
    }
    void setStreamLine(const QString&) override {}
    void setPosition(qint64, qint64) override {}
    void setTipToCaption() override {}
    QTreeWidget* cdplaylist() override { return nullptr; }

    QString title;

private:
    int setting(const QString& key, int fallback) const
    {
        bool ok = false;
        const int v = ini::readString(settings_, QStringLiteral("QVL2"), key).trimmed().toInt(&ok);
        return ok ? v : fallback;
    }
    audio::AudioEngine& engine_;
    QString settings_;
};

int usage()
{
    std::fprintf(stderr, "usage: audioconvert IN OUT wav|mp3cbr|mp3vbr|mp2|ogg|wma [KBPS] [--eq] [--reverb]\n"
                         "       IN is a file or cd:N (0-based track)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool eq = args.removeAll(QStringLiteral("--eq")) > 0;
    const bool reverb = args.removeAll(QStringLiteral("--reverb")) > 0;
    if (args.size() < 3 || args.size() > 4)
        return usage();
    static const char* targets[player::kConvertTargets] = {"wav", "mp3cbr", "mp3vbr", "mp2", "ogg", "wma"};
    int target = -1;
    for (int i = 0; i < player::kConvertTargets; ++i)
        if (args[2].compare(QLatin1String(targets[i]), Qt::CaseInsensitive) == 0)
            target = i;
    bool ok = true;
    const int kbps = args.size() == 4 ? args[3].toInt(&ok) : 160;
    if (target < 0 || !ok || kbps < 8 || kbps > 640)
        return usage();

    player::ConvertInput in{args[0], 0};
    if (in.inputx.startsWith(QLatin1String("cd:"))) {
        in.inputx = in.inputx.mid(3);
        in.inputtype = -1;
    }
    QString ap = files::userDataFolder(QStringLiteral("audioorvane"));
    if (!ap.isEmpty() && !ap.endsWith(QLatin1Char('/')))
        ap += QLatin1Char('/');
    // Conversion is never heard: the silent output, the player's CD drive.
    audio::EngineConfig cfg = player::playerEngineConfig(ap);
    cfg.sink = audio::EngineConfig::Sink::Null;
    auto engine = audio::createRealEngine(cfg);
    ConsoleHost host(*engine, ap);
    player::Converter conv(host);
    conv.status = [](const QString& t) { std::printf("%s\n", t.toUtf8().constData()); };
    conv.positionText = conv.status;
    conv.processText = conv.status;
    if (conv.convert(target, in, kbps, args[1], eq, reverb))
        conv.run();
    if (conv.lastOutcome() != player::Converter::Outcome::Done) {
        std::fprintf(stderr, "audioconvert: %s\n", host.title.toUtf8().constData());
        return 1;
    }
    return 0;
}
