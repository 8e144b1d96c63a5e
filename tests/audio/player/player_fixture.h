#pragma once
// The player window on the scripted engine, with its data folder and
// dialogs of its own, and audio files that exist on disk (the window tests
// them) and in the engine (which plays them).

#include "audio/scripted.h"
#include "files/files.h"
#include "form1.h"
#include "forms/picture_box.h"

#include <QLabel>
#include <QToolButton>
#include "forms/ui_services.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace playertest {

struct Player {
    QTemporaryDir dir;
    orv::forms::ScriptedUiServices ui;
    orv::forms::ScopedUiServices scope{&ui};
    orv::audio::ScriptedAudioEngine engine;
    std::unique_ptr<orv::player::Form1> form;
    int ended = 0;

    Player() { orv::files::setUserDataRoot(dir.path() + QStringLiteral("/data")); }
    ~Player()
    {
        form.reset();
        orv::files::setUserDataRoot(QString());
    }
    QString dataFolder() const { return dir.path() + QStringLiteral("/data/audioorvane"); }
    QString settingsFile() const { return dataFolder() + QStringLiteral("/Settings.ini"); }

    orv::player::Form1& start()
    {
        form = std::make_unique<orv::player::Form1>(engine);
        form->endProgram = [this] { ++ended; };
        return *form;
    }
    // A file of `bytes` bytes on disk that the engine plays for `seconds`.
    QString makeFile(const QString& name, double seconds, qint64 bytes = 1000,
                     std::uint32_t ctype = orv::audio::CTypeWav)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.resize(bytes);
        f.close();
        orv::audio::ScriptedAudioEngine::File af;
        af.frames = std::uint64_t(seconds * 44100);
        af.ctype = ctype;
        engine.addFile(QFile::encodeName(path).toStdString(), af);
        return path;
    }
    QString addFile(const QString& name, double seconds, qint64 bytes = 1000)
    {
        const QString path = makeFile(name, seconds, bytes);
        form->lists.append(path, QStringLiteral("0"), path, QString());
        return path;
    }
    void doubleClick(int entry)
    {
        form->lists.select(entry);
        form->playlistDoubleClick();
    }
    // Plays `ms` and lets the end-of-track timer look.
    void play(int ms)
    {
        engine.advance(ms);
        form->fileTimerTick();
    }
};

} // namespace playertest
