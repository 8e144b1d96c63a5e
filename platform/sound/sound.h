#pragma once
// Short sounds (button clicks and the like): a WAV file played
// asynchronously, one at a time. A new play stops the sound before it; a
// missing or unreadable file, or no sound server, plays nothing and never
// holds the caller up.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace orv::sound {

// Decoded audio as 16-bit native-endian interleaved frames.
struct WavData {
    int sampleRate = 0;
    int channels = 0;
    QByteArray samples;
    qint64 frames() const { return channels > 0 ? samples.size() / (2 * channels) : 0; }
};

// Reads a WAV (or another file libsndfile knows) into 16-bit samples, at
// most `maxSeconds` of it. False when the file is missing, unreadable or
// holds no audio.
bool readWav(const QString& path, WavData& out, int maxSeconds = 600);

class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    // Stops the current sound, then starts `path`. True when the file was
    // read and is playing or waiting for the server's connection (a
    // connection that then fails stays silent); false for a missing or
    // unreadable file or a server known to be unreachable. An empty path
    // only stops.
    virtual bool playShort(const QString& path) = 0;
    virtual void stop() = 0;
};

// Plays through PulseAudio, connecting on first use without waiting; a
// sound that would start more than a second late is dropped.
class PulseSoundBackend : public SoundBackend {
public:
    PulseSoundBackend();
    ~PulseSoundBackend() override;
    bool playShort(const QString& path) override;
    void stop() override;
    // True while a sound is playing or waiting for the connection.
    bool busy() const;
    // The sink to play into from the next sound on (empty: the default).
    void setSink(const QByteArray& sinkName);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Records what would have played; plays nothing.
class RecordingSoundBackend : public SoundBackend {
public:
    bool playShort(const QString& path) override;
    void stop() override { ++stops; }

    QStringList played;      // every path asked for, in order
    int stops = 0;           // explicit stops
    bool answer = true;      // what playShort returns for a non-empty path
};

// The process-wide backend (a PulseSoundBackend, made on first use).
SoundBackend& backend();
// Installs `b` (not owned; nullptr goes back to the real one).
void setBackend(SoundBackend* b);

class ScopedBackend {
public:
    explicit ScopedBackend(SoundBackend* b);
    ~ScopedBackend();
    ScopedBackend(const ScopedBackend&) = delete;
    ScopedBackend& operator=(const ScopedBackend&) = delete;

private:
    SoundBackend* previous_;
};

// Through backend(): play a short sound asynchronously / stop it.
bool playShortSound(const QString& path);
void stopShortSound();

} // namespace orv::sound
