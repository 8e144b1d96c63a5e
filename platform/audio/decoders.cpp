#include "audio/decoder.h"

#include "audio/audio.h"
#include "audio/modules.h"
#include "audio/wma_encoder.h"

#include <mpg123.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace orv::audio {

namespace {

// ---- MPEG audio (layers 1-3) through mpg123 ----

class MpegDecoder final : public DecoderBase {
public:
    explicit MpegDecoder(mpg123_handle* h) : h_(h) {}
    ~MpegDecoder() override
    {
        mpg123_close(h_);
        mpg123_delete(h_);
    }
    bool open(const std::string& path, int& error)
    {
        mpg123_param(h_, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_FORCE_FLOAT, 0.0);
        // Only well-formed streams: no searching far through junk for a frame.
        mpg123_param(h_, MPG123_RESYNC_LIMIT, 2048, 0.0);
        mpg123_format_none(h_);
        for (long r : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
            mpg123_format(h_, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        if (mpg123_open(h_, path.c_str()) != MPG123_OK) {
            error = err::fileOpen;
            return false;
        }
        long rate = 0;
        int chans = 0, enc = 0;
        if (mpg123_getformat(h_, &rate, &chans, &enc) != MPG123_OK || rate <= 0 || chans <= 0) {
            error = err::format;
            return false;
        }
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
            if (rc == MPG123_NEW_FORMAT || (rc == MPG123_OK && done > 0))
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
    mpg123_handle* h_;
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
        vorbis_info* vi = ov_info(&vf_, -1);
        ogg_int64_t total = ov_pcm_total(&vf_, -1);
        if (!vi || vi->channels <= 0 || vi->rate <= 0 || total <= 0 || ov_streams(&vf_) != 1) {
            error = err::format;
            return false;
        }
        rate_ = static_cast<int>(vi->rate);
        chans_ = vi->channels;
        ctype_ = CTypeOgg;
        length_ = static_cast<std::uint64_t>(total);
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
    bool seek(std::uint64_t frame) override { return ov_pcm_seek(&vf_, static_cast<ogg_int64_t>(frame)) == 0; }

private:
    OggVorbis_File vf_{};
    bool opened_ = false;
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

}  // namespace

std::unique_ptr<Decoder> openMpegDecoder(const std::string& path, int& error)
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
    if (!d->open(path, error))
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

std::unique_ptr<Decoder> openFileDecoder(const std::string& path, int& error)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = err::fileOpen;
        return nullptr;
    }
    unsigned char head[64] = {};
    std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n < 4) {
        error = err::format;
        return nullptr;
    }
    static const unsigned char asf[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                          0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    if (n >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
        return openSndfileDecoder(path, error);
    if (std::memcmp(head, "OggS", 4) == 0)
        return openVorbisDecoder(path, error);
    if (n >= 16 && std::memcmp(head, asf, 16) == 0)
        return openFfmpegDecoder(path, error);
    if (std::memcmp(head, "ID3", 3) == 0 || isMpegHeader(head))
        return openMpegDecoder(path, error);
    if (std::memcmp(head, "fLaC", 4) == 0 || std::memcmp(head, "FORM", 4) == 0 ||
        std::memcmp(head, ".snd", 4) == 0 || std::memcmp(head, "RF64", 4) == 0)
        return openSndfileDecoder(path, error);
    error = err::format;
    return nullptr;
}

}  // namespace orv::audio
