/*
 * Lists the tracks of a CD or disc image and decodes one audio track to stereo floats through
 * libcdio. Both entry points open the disc anew with openCd and list it with readDisc; readCdDisc
 * then closes it, while openCdDecoder hands the open handle to a CdDecoder, which owns it from
 * then on. The decoder loads sectors through fill() into one buffer, which read() serves frames
 * from and seek() replaces. Drives are read through cdparanoia, images directly.
 */
#include "audio/cd.h"

#include "audio/audio.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace orv::audio {

namespace {

std::mutex cdioMutex;  // libcdio's driver set-up and logging are process-wide

// Drops libcdio's messages; failures reach the caller through the error code instead.
void quietLog(cdio_log_level_t, const char*) {}

// Opens the image or the first CD device; null with `error` set.
CdIo_t* openCd(const std::string& image, bool& isImage, int& error)
{
    std::lock_guard lock(cdioMutex);
    cdio_log_set_handler(quietLog);
    isImage = !image.empty();
    if (isImage) {
        struct stat st {};
        // stat follows links, so a link to a drive counts as the drive. Clearing isImage sends its
        // reads through cdparanoia.
        if (::stat(image.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
            // A named drive (/dev/sr1) rather than an image.
            isImage = false;
            CdIo_t* cd = cdio_open(image.c_str(), DRIVER_DEVICE);
            if (!cd)
                error = err::noCd;
            return cd;
        }
        if (::stat(image.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            error = err::noCd;
            return nullptr;
        }
        std::string lower = image;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        bool cue = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".cue") == 0;
        CdIo_t* cd = cue ? cdio_open_cue(image.c_str()) : cdio_open(image.c_str(), DRIVER_UNKNOWN);
        if (!cd)
            error = err::noCd;
        return cd;
    }
    char** devices = cdio_get_devices(DRIVER_DEVICE);
    if (!devices || !devices[0]) {
        if (devices)
            cdio_free_device_list(devices);
        error = err::device;
        return nullptr;
    }
    CdIo_t* cd = cdio_open(devices[0], DRIVER_DEVICE);
    // devices[0] belongs to the list, so the list is freed only after the open.
    cdio_free_device_list(devices);
    if (!cd)
        error = err::noCd;
    return cd;
}

bool readDisc(CdIo_t* cd, CdDisc& disc, int& error)
{
    track_t first = cdio_get_first_track_num(cd);
    track_t n = cdio_get_num_tracks(cd);
    if (first == CDIO_INVALID_TRACK || n == CDIO_INVALID_TRACK || n == 0) {
        error = err::noCd;
        return false;
    }
    disc.tracks.clear();
    for (track_t i = 0; i < n; ++i) {
        // The list is indexed from 0 while the disc numbers its tracks from `first`: on a disc
        // starting at 1, entry 0 is track 1.
        track_t t = static_cast<track_t>(first + i);
        CdTrack tr;
        tr.audio = cdio_get_track_format(cd, t) == TRACK_FORMAT_AUDIO;
        lsn_t lsn = cdio_get_track_lsn(cd, t);
        tr.firstSector = lsn < 0 ? 0 : static_cast<std::uint32_t>(lsn);
        tr.sectors = cdio_get_track_sec_count(cd, t);
        disc.tracks.push_back(tr);
    }
    return true;
}

// Owns cd_ from construction, so destroying the decoder closes the disc even when open() failed.
// open() has to succeed before the first read; buf_ holds interleaved left and right samples.
class CdDecoder final : public Decoder {
public:
    CdDecoder(CdIo_t* cd, bool image, CdTrack track) : cd_(cd), image_(image), track_(track) {}
    ~CdDecoder() override
    {
        // Torn down in reverse order of set-up: paranoia_ uses drive_, which uses cd_. The close
        // call leaves cd_ alone, so it is destroyed exactly once.
        if (paranoia_)
            cdio_paranoia_free(paranoia_);
        if (drive_)
            cdio_cddap_close_no_free_cdio(drive_);
        cdio_destroy(cd_);
    }
    bool open()
    {
        if (image_)
            return true;
        // A real drive reads through cdparanoia, which verifies and repairs jitter.
        drive_ = cdio_cddap_identify_cdio(cd_, CDDA_MESSAGE_FORGETIT, nullptr);
        if (!drive_ || cdio_cddap_open(drive_) != 0)
            return false;
        paranoia_ = cdio_paranoia_init(drive_);
        if (!paranoia_)
            return false;
        // The full mode includes the never-skip bit; the XOR clears it, so a damaged spot may be
        // skipped rather than retried without end.
        cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
        cdio_paranoia_seek(paranoia_, static_cast<int32_t>(track_.firstSector), SEEK_SET);
        return true;
    }
    int rate() const override { return 44100; }
    int channels() const override { return 2; }
    // A frame is two 16-bit samples, 4 bytes, so a 2352-byte sector holds 588 frames and 75
    // sectors make one second, 44100 frames.
    std::uint64_t lengthFrames() const override { return std::uint64_t(track_.sectors) * (cdSectorBytes / 4); }
    std::uint32_t ctype() const override { return CTypeCd; }
    std::uint32_t originalBits() const override { return 16; }
    std::size_t read(float* out, std::size_t frames) override
    {
        std::size_t got = 0;
        while (got < frames) {
            if (bufPos_ >= buf_.size() / 2) {
                if (!fill())
                    break;
            }
            std::size_t take = std::min(frames - got, buf_.size() / 2 - bufPos_);
            for (std::size_t i = 0; i < take * 2; ++i)
                out[got * 2 + i] = static_cast<float>(buf_[bufPos_ * 2 + i]) / 32768.0f;
            bufPos_ += take;
            got += take;
        }
        return got;
    }
    bool seek(std::uint64_t frame) override
    {
        const std::uint64_t perSector = cdSectorBytes / 4;
        if (frame > lengthFrames())
            return false;
        // With 588 frames to a sector, frame 1000 lies in sector 1; fill() loads from there and
        // bufPos_ becomes 1000 - 588 = 412.
        sector_ = static_cast<std::uint32_t>(frame / perSector);
        buf_.clear();
        bufPos_ = 0;
        // cdparanoia keeps its own read position, while the image path computes its address from
        // sector_.
        if (paranoia_)
            cdio_paranoia_seek(paranoia_, static_cast<int32_t>(track_.firstSector + sector_), SEEK_SET);
        // The end of the track is a valid target though nothing is left to load there; read() then
        // returns 0.
        if (!fill())
            return frame == lengthFrames();
        bufPos_ = static_cast<std::size_t>(frame % perSector);
        return true;
    }

private:
    // Reads the next few sectors into buf_ as host-order 16-bit samples.
    bool fill()
    {
        if (sector_ >= track_.sectors)
            return false;
        // cdparanoia hands out one sector per call; an image is read up to 27 at a time, fewer at
        // the track's end.
        std::uint32_t count = std::min<std::uint32_t>(track_.sectors - sector_, paranoia_ ? 1 : 27);
        buf_.assign(std::size_t(count) * cdSectorBytes / 2, 0);
        bufPos_ = 0;
        if (paranoia_) {
            // At most 10 retries; the returned buffer belongs to cdparanoia, so the samples are
            // copied out.
            int16_t* data = cdio_paranoia_read_limited(paranoia_, nullptr, 10);
            if (!data)
                return false;
            std::memcpy(buf_.data(), data, cdSectorBytes);
        } else {
            std::vector<unsigned char> raw(std::size_t(count) * cdSectorBytes);
            if (cdio_read_audio_sectors(cd_, raw.data(), static_cast<lsn_t>(track_.firstSector + sector_), count) !=
                DRIVER_OP_SUCCESS)
                return false;
            // Images hold little-endian samples.
            for (std::size_t i = 0; i < buf_.size(); ++i)
                buf_[i] = static_cast<int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
        }
        // Advanced only after a successful load: sector_ is the next sector to fetch, counted from
        // the track's start, not the disc's.
        sector_ += count;
        return true;
    }

    CdIo_t* cd_;
    bool image_;
    CdTrack track_;
    cdrom_drive_t* drive_ = nullptr;
    cdrom_paranoia_t* paranoia_ = nullptr;
    std::uint32_t sector_ = 0;
    std::vector<int16_t> buf_;
    std::size_t bufPos_ = 0;
};

}  // namespace

bool readCdDisc(const std::string& image, CdDisc& disc, int& error)
{
    bool isImage = false;
    CdIo_t* cd = openCd(image, isImage, error);
    if (!cd)
        return false;
    bool ok = readDisc(cd, disc, error);
    cdio_destroy(cd);
    return ok;
}

std::unique_ptr<Decoder> openCdDecoder(const std::string& image, std::uint32_t track, int& error)
{
    bool isImage = false;
    CdIo_t* cd = openCd(image, isImage, error);
    if (!cd)
        return nullptr;
    CdDisc disc;
    if (!readDisc(cd, disc, error)) {
        cdio_destroy(cd);
        return nullptr;
    }
    if (track >= disc.tracks.size()) {
        cdio_destroy(cd);
        error = err::cdTrack;
        return nullptr;
    }
    if (!disc.tracks[track].audio || disc.tracks[track].sectors == 0) {
        cdio_destroy(cd);
        error = err::notAudio;
        return nullptr;
    }
    // The decoder owns cd from here: the failure path below must not destroy it, since d's
    // destructor does.
    auto d = std::make_unique<CdDecoder>(cd, isImage, disc.tracks[track]);
    if (!d->open()) {
        error = err::cdTrack;
        return nullptr;
    }
    return d;
}

}  // namespace orv::audio
