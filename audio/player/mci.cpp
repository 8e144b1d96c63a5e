/*
 * Answers MCI command strings for a CD player, from a script in RecordingMci and from a disc in
 * CdMci. CdMci splits a command into lowercase words, run() picks the verb, and the text goes back
 * through mciAnswerBuffer(). Positions are held as disc frames, 75 to the second; the time format
 * matters only when text is parsed or written. The engine is made at the first play and kept until
 * the device closes, with at most one stream at a time. No timer runs here: sync() moves on to the
 * next track when a command arrives.
 */
#include "mci.h"

#include "audio/cd.h"

#include <cdio/cdio.h>
#include <cdio/device.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <sys/stat.h>

namespace orv::player {

// Gives exactly length characters, padded with NULs like a caller's fixed C buffer; the text is
// cut to length - 1 so that one NUL always remains. "stopped" with length 5 becomes "stop" and a
// NUL.
std::string mciAnswerBuffer(const std::string& text, int length)
{
    if (length <= 0)
        return std::string();
    std::string out = text.substr(0, std::size_t(length - 1));
    out.resize(std::size_t(length), '\0');
    return out;
}

long RecordingMci::mciSendString(const std::string& command, std::string& answer, int answerLength)
{
    commands_.push_back(command);
    std::string text;
    auto it = answers_.find(command);
    if (it != answers_.end() && !it->second.empty()) {
        text = it->second.front();
        // The last queued answer stays and repeats for later calls, so a script need list only the
        // changes. A command without a script answers empty text, but it is recorded and returns
        // result_ too.
        if (it->second.size() > 1)
            it->second.pop_front();
    }
    answer = mciAnswerBuffer(text, answerLength);
    return result_;
}

namespace {

constexpr long kFramesPerSecond = 75;
constexpr long kLeadIn = 150;  // positions count from the disc's start, two seconds before track 1

// Splits at white space and lowercases, so "Play CD" and "play cd" are the same to run().
std::vector<std::string> words(const std::string& command)
{
    std::vector<std::string> out;
    std::istringstream in(command);
    for (std::string w; in >> w;) {
        std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        out.push_back(w);
    }
    return out;
}

std::string two(long v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02ld", v);
    return b;
}

// The CD audio device: a disc's table of contents from libcdio, play through
// an engine's CD stream, the MCI time formats.
class CdMci final : public MciDevice {
public:
    explicit CdMci(const audio::EngineConfig& config) : config_(config) {}
    ~CdMci() override { closeDevice(); }

    long mciSendString(const std::string& command, std::string& answer, int answerLength) override
    {
        std::string text;
        const long r = run(words(command), text);
        answer = mciAnswerBuffer(r == mcierr::ok ? text : std::string(), answerLength);
        return r;
    }

private:
    enum class Format { Msf, Tmsf, Ms };
    enum class Mode { Stopped, Playing, Paused };

    long run(std::vector<std::string> w, std::string& out)
    {
        // "wait" and "notify" change only when the caller hears back.
        w.erase(std::remove_if(w.begin(), w.end(), [](const std::string& s) { return s == "wait" || s == "notify"; }),
                w.end());
        if (w.empty())
            return mcierr::unrecognizedCommand;
        if (w[0] == "open")
            return open(w);
        if (w[0] == "close") {
            // "close all" succeeds even with nothing open; "close cd" needs the open device.
            if (w.size() == 2 && (w[1] == "all" || (open_ && w[1] == "cd"))) {
                closeDevice();
                return mcierr::ok;
            }
            return mcierr::invalidDeviceName;
        }
        if (w.size() < 2 || w[1] != "cd" || !open_)
            return w.size() < 2 ? mcierr::missingParameter : mcierr::invalidDeviceName;
        // Comes before the verbs so that they see the track now playing rather than one that has
        // ended.
        sync();
        const std::string& verb = w[0];
        if (verb == "play")
            return play(w);
        if (verb == "pause")
            return pause();
        if (verb == "stop") {
            // Read before the stream is freed, since the position comes from it; a later play goes
            // on from here.
            position_ = currentFrame();
            stopStream();
            mode_ = Mode::Stopped;
            return mcierr::ok;
        }
        if (verb == "seek")
            return seek(w);
        if (verb == "set")
            return set(w);
        if (verb == "status")
            return status(w, out);
        return mcierr::unrecognizedCommand;
    }

    long open(const std::vector<std::string>& w)
    {
        // open cdaudio alias cd [shareable]
        if (w.size() < 4 || w[1] != "cdaudio" || w[2] != "alias" || w[3] != "cd")
            return w.size() >= 2 && w[1] != "cdaudio" ? mcierr::invalidDeviceName : mcierr::missingParameter;
        for (std::size_t i = 4; i < w.size(); ++i)
            if (w[i] != "shareable")
                return mcierr::unrecognizedKeyword;
        if (open_)
            return mcierr::deviceOpen;
        open_ = true;
        format_ = Format::Msf;
        mode_ = Mode::Stopped;
        // A missing disc does not fail the open: the position is then 0 and later commands try the
        // read again. With track 1 at sector 0 the position starts at 150.
        readDisc();
        position_ = disc_.tracks.empty() ? 0 : long(disc_.tracks[0].firstSector) + kLeadIn;
        return mcierr::ok;
    }

    void closeDevice()
    {
        // The stream goes before the engine that made it, and BASS_Free before the object is
        // dropped. The destructor runs this too, so it must work with nothing open.
        stopStream();
        if (engine_)
            engine_->BASS_Free();
        engine_.reset();
        open_ = false;
        mode_ = Mode::Stopped;
    }

    bool readDisc()
    {
        int error = 0;
        audio::CdDisc disc;
        hasDisc_ = audio::readCdDisc(config_.cdImage, disc, error);
        // A failed read empties disc_, so no track of the previous disc remains.
        disc_ = hasDisc_ ? disc : audio::CdDisc{};
        return hasDisc_;
    }

    bool isImage() const
    {
        struct stat st {};
        return !config_.cdImage.empty() && ::stat(config_.cdImage.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    // Disc frames (1/75 s) from the disc's start.
    long trackStart(std::size_t t) const { return long(disc_.tracks[t].firstSector) + kLeadIn; }
    long trackFrames(std::size_t t) const { return long(disc_.tracks[t].sectors); }
    long discEnd() const
    {
        // The end is exclusive: a last track starting at 20150 with 1000 sectors ends at 21150,
        // and startAt() refuses that frame.
        return disc_.tracks.empty() ? 0 : trackStart(disc_.tracks.size() - 1) + trackFrames(disc_.tracks.size() - 1);
    }
    long discStart() const { return disc_.tracks.empty() ? 0 : trackStart(0); }
    std::size_t trackAt(long frame) const
    {
        // Finds the last track starting at or before the frame. Frames before track 1 give 0 and
        // frames past the end give the last track; an empty disc gives 0 too, so indexing with the
        // result needs a check first.
        std::size_t t = 0;
        while (t + 1 < disc_.tracks.size() && frame >= trackStart(t + 1))
            ++t;
        return t;
    }

    long currentFrame()
    {
        if (mode_ == Mode::Stopped || !stream_)
            return position_;
        const std::int64_t bytes = engine_->BASS_ChannelGetPosition(stream_);
        const double seconds = bytes < 0 ? 0 : engine_->BASS_ChannelBytes2Seconds(stream_, bytes);
        // 2.5 seconds into a track starting at 20150 gives 20150 + 187 = 20337, the half frame
        // being dropped.
        return trackStart(streamTrack_) + long(std::max(0.0, seconds) * kFramesPerSecond);
    }

    // A played track that has ended hands over to the next audio track.
    void sync()
    {
        if (mode_ != Mode::Playing || !stream_ ||
            engine_->BASS_ChannelIsActive(stream_) != audio::ActiveStopped)
            return;
        // Data tracks are skipped. When no audio track is left or the next one will not start, the
        // device stops at the disc's end, from where a plain play is out of range.
        std::size_t next = streamTrack_ + 1;
        while (next < disc_.tracks.size() && !disc_.tracks[next].audio)
            ++next;
        if (next >= disc_.tracks.size() || startAt(trackStart(next)) != mcierr::ok) {
            stopStream();
            mode_ = Mode::Stopped;
            position_ = discEnd();
        }
    }

    void stopStream()
    {
        if (stream_ && engine_)
            engine_->BASS_StreamFree(stream_);
        stream_ = 0;
    }

    long startAt(long frame)
    {
        stopStream();
        if (!hasDisc_ && !readDisc())
            return mcierr::deviceNotReady;
        if (frame < discStart() || frame >= discEnd())
            return mcierr::outOfRange;
        // A frame inside a data track moves forward to the next audio track: with data in track 1
        // and audio in track 2 at 20150, frame 500 starts at 20150.
        std::size_t t = trackAt(frame);
        while (t < disc_.tracks.size() && !disc_.tracks[t].audio)
            ++t;
        if (t >= disc_.tracks.size())
            return mcierr::hardware;
        frame = std::max(frame, trackStart(t));
        // Made at the first play and reused; a failed BASS_Init drops it so that the next play
        // tries afresh.
        if (!engine_) {
            engine_ = audio::createRealEngine(config_);
            if (!engine_->BASS_Init(1, 44100, 0)) {
                engine_.reset();
                return mcierr::hardware;
            }
        }
        stream_ = engine_->BASS_CD_StreamCreate(0, std::uint32_t(t), 0);
        if (!stream_)
            return mcierr::hardware;
        // The stream covers one track, so the seek is relative to it: frame 20300 in a track at
        // 20150 is 2 seconds in.
        const double offset = double(frame - trackStart(t)) / kFramesPerSecond;
        const std::int64_t bytes = engine_->BASS_ChannelSeconds2Bytes(stream_, offset);
        if (bytes > 0)
            engine_->BASS_ChannelSetPosition(stream_, std::uint64_t(bytes));
        streamTrack_ = t;
        if (!engine_->BASS_StreamPlay(stream_, false, 0)) {
            stopStream();
            return mcierr::hardware;
        }
        mode_ = Mode::Playing;
        return mcierr::ok;
    }

    long play(const std::vector<std::string>& w)
    {
        // Without "from", play starts at the current place. A paused stream is resumed below
        // instead of being rebuilt, unless "from" asks for another place.
        long from = mode_ == Mode::Stopped ? position_ : currentFrame();
        if (w.size() == 4 && w[2] == "from") {
            const long r = parsePosition(w[3], from);
            if (r != mcierr::ok)
                return r;
        } else if (w.size() != 2) {
            return mcierr::unrecognizedKeyword;
        }
        if (mode_ == Mode::Paused && w.size() == 2 && stream_) {
            engine_->BASS_ChannelResume(stream_);
            mode_ = Mode::Playing;
            return mcierr::ok;
        }
        const long r = startAt(from);
        if (r == mcierr::ok)
            position_ = from;
        return r;
    }

    long pause()
    {
        if (mode_ == Mode::Playing && stream_) {
            engine_->BASS_ChannelPause(stream_);
            mode_ = Mode::Paused;
        }
        return mcierr::ok;
    }

    long seek(const std::vector<std::string>& w)
    {
        if (w.size() != 4 || w[2] != "to")
            return w.size() < 4 ? mcierr::missingParameter : mcierr::unrecognizedKeyword;
        if (!hasDisc_ && !readDisc())
            return mcierr::deviceNotReady;
        long frame = 0;
        if (w[3] == "start")
            frame = discStart();
        else if (w[3] == "end")
            frame = discEnd();
        else if (const long r = parsePosition(w[3], frame); r != mcierr::ok)
            return r;
        // The position is parsed before this, so a bad one leaves the playing track alone. Seeking
        // ends in the stopped mode, and a play must follow to hear anything.
        stopStream();
        mode_ = Mode::Stopped;
        position_ = frame;
        return mcierr::ok;
    }

    long set(const std::vector<std::string>& w)
    {
        if (w.size() == 4 && w[2] == "door") {
            if (w[3] != "open" && w[3] != "closed")
                return mcierr::unrecognizedKeyword;
            // A disc image has no tray.
            if (isImage())
                return mcierr::unsupportedFunction;
            const std::string device = config_.cdImage.empty() ? firstDevice() : config_.cdImage;
            if (device.empty())
                return mcierr::hardware;
            // Playback ends before the tray moves but after the checks, so a refused command does
            // not interrupt it.
            stopStream();
            mode_ = Mode::Stopped;
            if (w[3] == "open") {
                hasDisc_ = false;
                return cdio_eject_media_drive(device.c_str()) == DRIVER_OP_SUCCESS ? mcierr::ok : mcierr::hardware;
            }
            driver_id_t driver = DRIVER_DEVICE;
            const bool ok = cdio_close_tray(device.c_str(), &driver) == DRIVER_OP_SUCCESS;
            // Read even if closing reported an error, so that disc_ matches what is in the drive.
            readDisc();
            return ok ? mcierr::ok : mcierr::hardware;
        }
        if (w.size() == 5 && w[2] == "time" && w[3] == "format") {
            if (w[4] == "tmsf")
                format_ = Format::Tmsf;
            else if (w[4] == "msf")
                format_ = Format::Msf;
            else if (w[4] == "milliseconds" || w[4] == "ms")
                format_ = Format::Ms;
            else
                return mcierr::unrecognizedKeyword;
            return mcierr::ok;
        }
        return mcierr::unrecognizedKeyword;
    }

    static std::string firstDevice()
    {
        char* d = cdio_get_default_device(nullptr);
        std::string s = d ? d : "";
        cdio_free(d);
        return s;
    }

    long status(const std::vector<std::string>& w, std::string& out)
    {
        // Mode, media, ready and time format are answered even without a disc; the items after
        // them return deviceNotReady.
        const std::string item = w.size() > 2 ? w[2] : std::string();
        if (item == "mode" && w.size() == 3) {
            out = !hasDisc_ && !readDisc() ? "not ready"
                  : mode_ == Mode::Playing ? "playing"
                  : mode_ == Mode::Paused  ? "paused"
                                           : "stopped";
            return mcierr::ok;
        }
        if (item == "media" && w.size() == 4 && w[3] == "present") {
            // Reads the disc each time, so a removed or changed disc is noticed; "ready" is
            // content with one already read.
            out = readDisc() ? "true" : "false";
            return mcierr::ok;
        }
        if (item == "ready" && w.size() == 3) {
            out = hasDisc_ || readDisc() ? "true" : "false";
            return mcierr::ok;
        }
        if (item == "time" && w.size() == 4 && w[3] == "format") {
            out = format_ == Format::Tmsf ? "tmsf" : format_ == Format::Msf ? "msf" : "milliseconds";
            return mcierr::ok;
        }
        if (!hasDisc_ && !readDisc())
            return mcierr::deviceNotReady;
        if (item == "number" && w.size() == 5 && w[3] == "of" && w[4] == "tracks") {
            out = std::to_string(disc_.tracks.size());
            return mcierr::ok;
        }
        if (item == "current" && w.size() == 4 && w[3] == "track") {
            out = std::to_string(trackAt(currentFrame()) + 1);
            return mcierr::ok;
        }
        if (item == "length" || item == "position") {
            long track = -1;
            if (w.size() == 5 && w[3] == "track") {
                const CdTrackNumber n = trackNumber(w[4]);
                if (n.error)
                    return n.error;
                track = n.track;
            } else if (w.size() != 3) {
                return mcierr::unrecognizedKeyword;
            }
            if (item == "length") {
                // The whole length leaves out the lead-in: a start of 150 and an end of 21150 give
                // 21000 frames, answered as "04:40:00" or 280000 ms.
                const long frames = track < 0 ? discEnd() - discStart() : trackFrames(std::size_t(track));
                // A length has no track part: tmsf answers in msf.
                out = format_ == Format::Ms ? std::to_string(frames * 1000 / kFramesPerSecond) : msf(frames);
            } else {
                out = track < 0 ? positionText(currentFrame()) : positionText(trackStart(std::size_t(track)));
            }
            return mcierr::ok;
        }
        return mcierr::unrecognizedKeyword;
    }

    struct CdTrackNumber {
        long track = 0;
        long error = 0;
    };
    CdTrackNumber trackNumber(const std::string& text) const
    {
        // Digits only, so "-1" is a bad integer while "0" is out of range; a valid number comes
        // back as an index from 0.
        if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
            return {0, mcierr::badInteger};
        const long n = std::atol(text.c_str());
        if (n < 1 || n > long(disc_.tracks.size()))
            return {0, mcierr::outOfRange};
        return {n - 1, 0};
    }

    static std::string msf(long frames)
    {
        // Frame 20150 gives 20150 / 4500 = 4 minutes, 268 mod 60 = 28 seconds and 50 frames:
        // "04:28:50".
        return two(frames / (60 * kFramesPerSecond)) + ":" + two(frames / kFramesPerSecond % 60) + ":" +
               two(frames % kFramesPerSecond);
    }

    std::string positionText(long frame) const
    {
        switch (format_) {
        case Format::Ms: return std::to_string(frame * 1000 / kFramesPerSecond);
        case Format::Msf: return msf(frame);
        case Format::Tmsf:
        default: {
            if (disc_.tracks.empty())
                return "01:00:00:00";
            const std::size_t t = trackAt(frame);
            // Time counts from the track's start: frame 20300 with track 2 at 20150 gives
            // "02:00:02:00". A frame before track 1 is shown as that track's start.
            return two(long(t) + 1) + ":" + msf(std::max(0L, frame - trackStart(t)));
        }
        }
    }

    // A position in the current time format; negative or past the disc is out of range.
    long parsePosition(const std::string& text, long& frame) const
    {
        std::vector<long> parts;
        std::string cur;
        bool negative = false;
        // Runs one step past the text so that its end closes the last part as a colon does. An
        // empty part, as in "4::5" or "4:", is a bad integer, and the limit of nine digits a part
        // keeps atol() in range.
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == ':') {
                if (cur.empty())
                    return mcierr::badInteger;
                parts.push_back(std::atol(cur.c_str()));
                cur.clear();
            } else if (text[i] == '-' && i == 0) {
                negative = true;
            } else if (std::isdigit(static_cast<unsigned char>(text[i])) && cur.size() < 9) {
                cur += text[i];
            } else {
                return mcierr::badInteger;
            }
        }
        if (negative)
            return mcierr::outOfRange;
        long f = 0;
        switch (format_) {
        case Format::Ms:
            if (parts.size() != 1)
                return mcierr::badInteger;
            f = parts[0] * kFramesPerSecond / 1000;
            break;
        case Format::Msf:
            if (parts.size() > 3)
                return mcierr::badInteger;
            // Parts left out at the right count as 0: "4:28" is (4 * 60 + 28) * 75 = 20100.
            parts.resize(3, 0);
            f = (parts[0] * 60 + parts[1]) * kFramesPerSecond + parts[2];
            break;
        case Format::Tmsf: {
            if (parts.size() > 4)
                return mcierr::badInteger;
            parts.resize(4, 0);
            if (parts[0] < 1 || parts[0] > long(disc_.tracks.size()))
                return mcierr::outOfRange;
            // The time is relative to the track: "2:0:2:0" with track 2 at 20150 gives 20300. It
            // may run past the track's end, as only the disc's end is checked.
            f = trackStart(std::size_t(parts[0] - 1)) + (parts[1] * 60 + parts[2]) * kFramesPerSecond + parts[3];
            break;
        }
        }
        // The end itself passes, so a seek may go there, though startAt() refuses to play from it.
        // The caller's frame is written only on success.
        if (f > discEnd())
            return mcierr::outOfRange;
        frame = f;
        return mcierr::ok;
    }

    audio::EngineConfig config_;
    std::unique_ptr<audio::AudioEngine> engine_;
    audio::CdDisc disc_;
    bool open_ = false, hasDisc_ = false;
    Format format_ = Format::Msf;
    Mode mode_ = Mode::Stopped;
    long position_ = 0;  // disc frames while not playing
    audio::Handle stream_ = 0;
    std::size_t streamTrack_ = 0;
};

} // namespace

// Copies the settings and touches no drive; that waits for "open".
std::unique_ptr<MciDevice> createCdMci(const audio::EngineConfig& config) { return std::make_unique<CdMci>(config); }

} // namespace orv::player
