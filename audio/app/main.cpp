// audioorvane: the audio program. Its window is Form1; it takes no command line.

#include "cd_tracks.h"
#include "files/files.h"
#include "form1.h"
#include "form3.h"
#include "forms/ui_services.h"
#include "recorder/form_sound_rec.h"
#include "settings_output.h"
#include "tovu_mixer.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("audioorvane"));
    orv::forms::setProgramTitle(QStringLiteral("Audio Orvane 1.3"));
    const QString ap = orv::files::userDataFolder(QStringLiteral("audioorvane"));
    auto engine = orv::audio::createRealEngine(orv::player::playerEngineConfig(ap));
    orv::player::Form1 form(*engine);
    // The converter, the CD player, the mixer and the recorder register in
    // form.plugins here.
    orv::player::registerCdTracks(form.plugins);
    orv::player::registerMixer(form.plugins);
    orv::player::registerConverter(form, form.plugins);
    form.plugins.soundRecorder = [](orv::player::PlayerHost&) { orv::recorder::showSoundRecorder(); };
    form.show();
    return app.exec();
}
