#include "audio/decoder.h"

#include "audio/audio.h"
#include "audio/modules.h"
#include "audio/wma_encoder.h"

#include <mpg123.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace orv::audio {

namespace {

// Counts the frames a decoder gives from where it stands to its end, for
// files whose stated length cannot be trusted.
std::uint64_t countToEnd(Decoder& d)
{
    std::vector<float> scratch(4096 * std::size_t(d.channels()));
    std::uint64_t n = 0;
    while (std::size_t got = d.read(scratch.data(), 4096))
        n += got;
    return n;
}

// ---- MPEG audio (layers 1-3) through mpg123 ----

bool isMpegHeader(const unsigned char* p);
std::size_t mpegFrameBytes(const unsigned char* p);

class MpegDecoder final : public DecoderBase {
public:
    explicit MpegDecoder(mpg123_handle* h) : h_(h) {}
    ~MpegDecoder() override
    {
        mpg123_close(h_);
        mpg123_delete(h_);
        if (io_.fd >= 0)
            ::close(io_.fd);
    }
    // `start`: where the first frame (or the ID3 tag) begins; what lies before
    // it is junk the decoder never sees.
    bool open(const std::string& path, std::uint64_t start, int& error)
    {
        mpg123_param(h_, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_FORCE_FLOAT, 0.0);
        // Only well-formed streams: no searching far through junk for a frame.
        mpg123_param(h_, MPG123_RESYNC_LIMIT, 2048, 0.0);
        mpg123_format_none(h_);
        for (long r : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
            mpg123_format(h_, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        io_.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        io_.base = off_t(start);
        if (io_.fd < 0 || mpg123_replace_reader_handle(h_, &MpegDecoder::readIo, &MpegDecoder::seekIo, nullptr) !=
                              MPG123_OK ||
            mpg123_open_handle(h_, &io_) != MPG123_OK) {
            error = err::fileOpen;
            return false;
        }
        long rate = 0;
        int chans = 0, enc = 0;
        if (mpg123_getformat(h_, &rate, &chans, &enc) != MPG123_OK || rate <= 0 || chans <= 0) {
            error = err::format;
            return false;
        }
        // One output format for the whole stream: a later part in another rate
        // or channel count goes through mpg123's resampler and channel copy
        // instead of being read as the first part's samples.
        mpg123_format_none(h_);
        mpg123_format(h_, rate, chans == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32);
        mpg123_param(h_, MPG123_FORCE_RATE, rate, 0.0);
        mpg123_param(h_, MPG123_ADD_FLAGS, chans == 1 ? MPG123_MONO_MIX : MPG123_FORCE_STEREO, 0.0);
        // The whole file is scanned once so the length is exact (gapless,
        // encoder delay and padding removed when the LAME header tells them).
        if (mpg123_scan(h_) != MPG123_OK) {
            error = err::format;
            return false;
        }
        off_t len = mpg123_length(h_);
        if (len <= 0) {
            error = err::format;
            return false;
        }
        mpg123_frameinfo fi{};
        mpg123_info(h_, &fi);
        ctype_ = fi.layer == 1 ? CTypeMp1 : fi.layer == 2 ? CTypeMp2 : CTypeMp3;
        rate_ = static_cast<int>(rate);
        chans_ = chans;
        length_ = static_cast<std::uint64_t>(len);
        if (mpg123_seek(h_, 0, SEEK_SET) < 0) {
            error = err::format;
            return false;
        }
        // The library counts a resampled part in its own samples: such a
        // stream is counted as it decodes.
        if (formatChanges(path, start)) {
            std::uint64_t n = countToEnd(*this);
            if (n == 0 || mpg123_seek(h_, 0, SEEK_SET) < 0) {
                error = err::format;
                return false;
            }
            length_ = n;
        }
        return true;
    }
    std::size_t read(float* out, std::size_t frames) override
    {
        std::size_t got = 0;
        const std::size_t frameBytes = sizeof(float) * chans_;
        while (got < frames) {
            size_t done = 0;
            int rc = mpg123_read(h_, reinterpret_cast<unsigned char*>(out + got * chans_),
                                 (frames - got) * frameBytes, &done);
            got += done / frameBytes;
            if (rc == MPG123_NEW_FORMAT) {
                long rate = 0;
                int chans = 0, enc = 0;
                // Should the library ever fall back to another format, the
                // stream ends here rather than misreading samples.
                if (mpg123_getformat(h_, &rate, &chans, &enc) != MPG123_OK || rate != rate_ || chans != chans_)
                    break;
                continue;
            }
            if (rc == MPG123_OK && done > 0)
                continue;
            if (rc != MPG123_OK || done == 0)
                break;
        }
        return got;
    }
    bool seek(std::uint64_t frame) override
    {
        return mpg123_seek(h_, static_cast<off_t>(frame), SEEK_SET) >= 0;
    }

private:
    // Whether the frames after `start` (and an ID3v2 tag there) change their
    // rate or channel mode somewhere; the walk stops at the first non-frame.
    static bool formatChanges(const std::string& path, std::uint64_t start)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return false;
        std::vector<char> buf(1 << 16);
        std::setvbuf(f, buf.data(), _IOFBF, buf.size());
        unsigned char h[10];
        long at = long(start);
        if (std::fseek(f, at, SEEK_SET) == 0 && std::fread(h, 1, 10, f) == 10 && std::memcmp(h, "ID3", 3) == 0)
            at += 10 + (long(h[6] & 0x7F) << 21 | long(h[7] & 0x7F) << 14 | long(h[8] & 0x7F) << 7 | long(h[9] & 0x7F)) +
                  ((h[5] & 0x10) ? 10 : 0);
        int first = -1;
        bool changes = false;
        while (std::fseek(f, at, SEEK_SET) == 0 && std::fread(h, 1, 4, f) == 4 && isMpegHeader(h)) {
            std::size_t len = mpegFrameBytes(h);
            if (len < 24)
                break;
            int format = (h[1] & 0x18) | (h[2] & 0x0C) << 3 | ((h[3] >> 6) == 3 ? 1 : 0);
            if (first < 0)
                first = format;
            else if (format != first) {
                changes = true;
                break;
            }
            at += long(len);
        }
        std::fclose(f);
        return changes;
    }

    struct Io {
        int fd = -1;
        off_t base = 0;
    };
    static mpg123_ssize_t readIo(void* h, void* buf, size_t n)
    {
        auto* io = static_cast<Io*>(h);
        while (true) {
            ssize_t r = ::read(io->fd, buf, n);
            if (r >= 0 || errno != EINTR)
                return r;
        }
    }
    static off_t seekIo(void* h, off_t at, int whence)
    {
        auto* io = static_cast<Io*>(h);
        off_t r = ::lseek(io->fd, whence == SEEK_SET ? at + io->base : at, whence);
        return r < 0 ? r : r - io->base;
    }
    mpg123_handle* h_;
    Io io_;
};

// ---- WAV and other PCM files through libsndfile ----

class SndfileDecoder final : public DecoderBase {
public:
    ~SndfileDecoder() override
    {
        if (f_)
            sf_close(f_);
    }
    bool open(const std::string& path, int& error)
    {
        SF_INFO info{};
        f_ = sf_open(path.c_str(), SFM_READ, &info);
        if (!f_) {
            error = sf_error(nullptr) == SF_ERR_SYSTEM ? err::fileOpen : err::format;
            return false;
        }
        if (info.channels <= 0 || info.channels > 8 || info.samplerate < 1000 || info.samplerate > 384000 ||
            info.frames <= 0) {
            error = err::format;
            return false;
        }
        rate_ = info.samplerate;
        chans_ = info.channels;
        length_ = static_cast<std::uint64_t>(info.frames);
        // No codec here stores more than a few thousand frames in a byte (a
        // FLAC frame of up to 65535 samples takes at least about 10 bytes):
        // a header claiming more than the file can hold is counted instead.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && length_ / 8192 > std::uint64_t(st.st_size)) {
            std::uint64_t n = countToEnd(*this);
            if (n == 0 || sf_seek(f_, 0, SEEK_SET) < 0) {
                error = err::format;
                return false;
            }
            length_ = n;
        }
        switch (info.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: bits_ = 8; break;
        case SF_FORMAT_PCM_16: bits_ = 16; break;
        case SF_FORMAT_PCM_24: bits_ = 24; break;
        case SF_FORMAT_PCM_32: bits_ = 32; break;
        case SF_FORMAT_FLOAT: bits_ = 32; break;
        default: bits_ = 0;
        }
        ctype_ = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV ? CTypeWav : CTypeOther;
        return true;
    }
    std::uint32_t originalBits() const override { return bits_; }
    std::size_t read(float* out, std::size_t frames) override
    {
        sf_count_t n = sf_readf_float(f_, out, static_cast<sf_count_t>(frames));
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    bool seek(std::uint64_t frame) override
    {
        return sf_seek(f_, static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
    }

private:
    SNDFILE* f_ = nullptr;
    std::uint32_t bits_ = 0;
};

// ---- Ogg Vorbis through libvorbisfile ----

// What a walk over an Ogg file's page headers tells: how many logical
// streams begin (chains may repeat a serial number, which libvorbisfile
// takes for one stream), and the last two granule positions of the final
// stream with the packets that end on its last page.
struct OggPages {
    int starts = 0;
    bool ok = false;
    std::int64_t lastGranule = -1, previousGranule = -1;
    int lastPackets = 0;
};

OggPages walkOggPages(const std::string& path)
{
    OggPages r;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return r;
    std::vector<char> buf(1 << 16);
    std::setvbuf(f, buf.data(), _IOFBF, buf.size());
    unsigned char h[27 + 255];
    std::uint32_t lastSerial = 0;
    while (std::fread(h, 1, 27, f) == 27 && std::memcmp(h, "OggS", 4) == 0) {
        int segs = h[26];
        if (std::fread(h + 27, 1, std::size_t(segs), f) != std::size_t(segs))
            break;
        long body = 0;
        int packets = 0;
        for (int i = 0; i < segs; ++i) {
            body += h[27 + i];
            packets += h[27 + i] < 255;
        }
        std::int64_t granule = 0;
        for (int i = 7; i >= 0; --i)
            granule = granule << 8 | h[6 + i];
        std::uint32_t serial = std::uint32_t(h[14]) | std::uint32_t(h[15]) << 8 | std::uint32_t(h[16]) << 16 |
                               std::uint32_t(h[17]) << 24;
        if (h[5] & 2) {
            ++r.starts;
            r.previousGranule = r.lastGranule = -1;
        }
        if (serial == lastSerial || (h[5] & 2)) {
            lastSerial = serial;
            if (granule != -1) {
                r.previousGranule = r.lastGranule;
                r.lastGranule = granule;
                r.lastPackets = packets;
            } else {
                r.lastPackets += packets;
            }
        }
        if (std::fseek(f, body, SEEK_CUR) != 0)
            break;
    }
    r.ok = r.starts > 0;
    std::fclose(f);
    return r;
}

class VorbisDecoder final : public DecoderBase {
public:
    ~VorbisDecoder() override
    {
        if (opened_)
            ov_clear(&vf_);
    }
    bool open(const std::string& path, int& error)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) {
            error = err::fileOpen;
            return false;
        }
        if (ov_open_callbacks(f, &vf_, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
            std::fclose(f);
            error = err::format;
            return false;
        }
        opened_ = true;
        error = err::format;
        vorbis_info* vi = ov_info(&vf_, 0);
        ogg_int64_t total = ov_pcm_total(&vf_, -1);
        if (!vi || vi->channels <= 0 || vi->rate <= 0 || total <= 0)
            return false;
        // A chain plays as one stream when its links agree on the format.
        for (long link = 1; link < ov_streams(&vf_); ++link) {
            vorbis_info* li = ov_info(&vf_, int(link));
            if (!li || li->channels != vi->channels || li->rate != vi->rate)
                return false;
        }
        rate_ = static_cast<int>(vi->rate);
        chans_ = vi->channels;
        ctype_ = CTypeOgg;
        length_ = static_cast<std::uint64_t>(total);
        OggPages pages = walkOggPages(path);
        if (pages.ok && pages.starts > ov_streams(&vf_)) {
            // Links that share a serial number: libvorbisfile sees the first
            // one only, but decodes through all of them. Count what it gives.
            seekable_ = total;
            std::uint64_t n = countToEnd(*this);
            if (n == 0 || ov_raw_seek(&vf_, 0) != 0)
                return false;
            length_ = n;
        } else if (pages.ok && pages.previousGranule >= 0 && pages.lastGranule > pages.previousGranule) {
            // The last page cannot hold more than its packets' worth of
            // samples: a larger granule position is a lie (or damage).
            std::int64_t most = std::int64_t(pages.lastPackets) * (vorbis_info_blocksize(vi, 1) / 2);
            std::int64_t excess = pages.lastGranule - pages.previousGranule - most;
            if (excess > 0 && std::uint64_t(excess) < length_)
                length_ -= std::uint64_t(excess);
        }
        error = err::ok;
        return true;
    }
    std::size_t read(float* out, std::size_t frames) override
    {
        std::size_t got = 0;
        int holes = 0;
        while (got < frames) {
            float** pcm = nullptr;
            int section = 0;
            long n = ov_read_float(&vf_, &pcm, static_cast<int>(std::min<std::size_t>(frames - got, 4096)), &section);
            if (n == OV_HOLE && ++holes < 16)
                continue;
            if (n <= 0)
                break;
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < chans_; ++c)
                    out[(got + i) * chans_ + c] = pcm[c][i];
            got += static_cast<std::size_t>(n);
        }
        return got;
    }
    bool seek(std::uint64_t frame) override
    {
        if (seekable_ == 0 || frame < seekable_)
            return ov_pcm_seek(&vf_, static_cast<ogg_int64_t>(frame)) == 0;
        // Beyond what libvorbisfile can find: decode up to the place.
        if (ov_raw_seek(&vf_, 0) != 0)
            return false;
        std::vector<float> scratch(4096 * std::size_t(chans_));
        while (frame > 0) {
            std::size_t got = read(scratch.data(), std::size_t(std::min<std::uint64_t>(frame, 4096)));
            if (got == 0)
                return false;
            frame -= got;
        }
        return true;
    }

private:
    OggVorbis_File vf_{};
    bool opened_ = false;
    std::uint64_t seekable_ = 0;  // frames libvorbisfile can seek within; 0: all
};

// An MPEG audio frame header at p (4 bytes): sync, a valid version, layer,
// bitrate and rate index.
bool isMpegHeader(const unsigned char* p)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    int version = (p[1] >> 3) & 3, layer = (p[1] >> 1) & 3;
    int bitrate = p[2] >> 4, rate = (p[2] >> 2) & 3;
    return version != 1 && layer != 0 && bitrate != 15 && rate != 3;
}

// Bytes of the frame whose header is at p; 0 for free-format frames.
std::size_t mpegFrameBytes(const unsigned char* p)
{
    static const int kbps[2][3][16] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int rates[3] = {44100, 48000, 32000};
    int version = (p[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    int layer = 4 - ((p[1] >> 1) & 3);
    int rate = rates[(p[2] >> 2) & 3] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    int bitrate = kbps[version == 3 ? 0 : 1][layer - 1][p[2] >> 4] * 1000;
    int pad = (p[2] >> 1) & 1;
    if (bitrate == 0)
        return 0;
    if (layer == 1)
        return std::size_t((12 * bitrate / rate + pad) * 4);
    int perSlot = (layer == 3 && version != 3) ? 72 : 144;
    return std::size_t(perSlot * bitrate / rate + pad);
}

// The first place in `data` where a frame header is followed by a second
// consistent one (same version, layer and rate) where the first frame ends,
// as players find the stream behind leading junk; npos when there is none.
std::size_t findMpegStart(const unsigned char* data, std::size_t n)
{
    for (std::size_t i = 0; i + 4 <= n; ++i) {
        if (data[i] != 0xFF || !isMpegHeader(data + i))
            continue;
        std::size_t len = mpegFrameBytes(data + i);
        if (len < 24 || i + len + 4 > n)
            continue;
        const unsigned char* q = data + i + len;
        if (isMpegHeader(q) && (q[1] & 0xFE) == (data[i + 1] & 0xFE) && (q[2] & 0x0C) == (data[i + 2] & 0x0C))
            return i;
    }
    return std::string::npos;
}

}  // namespace

std::unique_ptr<Decoder> openMpegDecoder(const std::string& path, int& error)
{
    return openMpegDecoderAt(path, 0, error);
}

std::unique_ptr<Decoder> openMpegDecoderAt(const std::string& path, std::uint64_t start, int& error)
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int rc = 0;
    mpg123_handle* h = mpg123_new(nullptr, &rc);
    if (!h) {
        error = err::memory;
        return nullptr;
    }
    auto d = std::make_unique<MpegDecoder>(h);
    if (!d->open(path, start, error))
        return nullptr;
    return d;
}

std::unique_ptr<Decoder> openSndfileDecoder(const std::string& path, int& error)
{
    auto d = std::make_unique<SndfileDecoder>();
    if (!d->open(path, error))
        return nullptr;
    return d;
}

std::unique_ptr<Decoder> openVorbisDecoder(const std::string& path, int& error)
{
    auto d = std::make_unique<VorbisDecoder>();
    if (!d->open(path, error))
        return nullptr;
    return d;
}

std::unique_ptr<Decoder> openFfmpegDecoder(const std::string& path, int& error)
{
    auto open = reinterpret_cast<FfmpegDecoderFn>(audioModuleEntry("ffmpeg", "orv_audio_ffmpeg_decoder"));
    if (!open) {
        error = err::format;
        return nullptr;
    }
    return std::unique_ptr<Decoder>(open(path, error));
}

std::unique_ptr<WmaEncoder> newWmaEncoder()
{
    auto make = reinterpret_cast<WmaEncoderFn>(audioModuleEntry("ffmpeg", "orv_audio_ffmpeg_wma_encoder"));
    return std::unique_ptr<WmaEncoder>(make ? make() : nullptr);
}

std::unique_ptr<WmaEncoder> newMp2Encoder()
{
    auto make = reinterpret_cast<WmaEncoderFn>(audioModuleEntry("ffmpeg", "orv_audio_ffmpeg_mp2_encoder"));
    return std::unique_ptr<WmaEncoder>(make ? make() : nullptr);
}

std::unique_ptr<Decoder> openFileDecoder(const std::string& path, int& error)
{
    // Non-blocking, so a named pipe cannot hold the open; only regular files
    // are read at all.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENXIO ? err::format : err::fileOpen;
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = err::format;
        return nullptr;
    }
    // Enough to find an MPEG stream behind leading junk.
    std::vector<unsigned char> head(65536);
    std::size_t n = 0;
    while (n < head.size()) {
        ssize_t r = ::read(fd, head.data() + n, head.size() - n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        n += std::size_t(r);
    }
    ::close(fd);
    head.resize(std::max<std::size_t>(n, 64));
    if (n < 4) {
        error = err::format;
        return nullptr;
    }
    const unsigned char* h = head.data();
    static const unsigned char asf[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                          0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    if (n >= 12 && std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVE", 4) == 0)
        return openSndfileDecoder(path, error);
    if (std::memcmp(h, "OggS", 4) == 0)
        return openVorbisDecoder(path, error);
    if (n >= 16 && std::memcmp(h, asf, 16) == 0)
        return openFfmpegDecoder(path, error);
    if (std::memcmp(h, "ID3", 3) == 0 || isMpegHeader(h))
        return openMpegDecoder(path, error);
    if (std::memcmp(h, "fLaC", 4) == 0 || std::memcmp(h, "FORM", 4) == 0 || std::memcmp(h, ".snd", 4) == 0 ||
        std::memcmp(h, "RF64", 4) == 0)
        return openSndfileDecoder(path, error);
    std::size_t start = findMpegStart(h, n);
    if (start != std::string::npos)
        return openMpegDecoderAt(path, start, error);
    error = err::format;
    return nullptr;
}

}  // namespace orv::audio
