// MPEG audio Layer II files: FFmpeg's mp2 encoder, its frames written one
// after another (an MPEG audio file is nothing more).

#include "audio/audio.h"
#include "audio/wma_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace orv::audio {

namespace {

constexpr int kMpeg1Rates[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
constexpr int kMpeg2Rates[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

// The format's bitrate (bits per second) at or next below `bitrate`.
template <std::size_t N>
int nearestBitrate(const int (&table)[N], int bitrate)
{
    // Keeps the last entry that fits, so the table must be in ascending order. A request below the
    // whole table still gets the lowest entry: with kMpeg1Rates, 200000 gives 192000 and 20000
    // gives 32000.
    int kbps = table[0];
    for (int k : table)
        if (k * 1000 <= bitrate)
            kbps = k;
    return kbps * 1000;
}

// Samples gather in pending_ until a whole encoder frame is there, then go through encode() to the
// file. A failed open() leaves its partial state for close(), which the destructor also runs.
class Mp2Writer final : public WmaEncoder {
public:
    ~Mp2Writer() override { close(); }

    int open(const std::string& path, int rate, int channels, bool floatInput, int bitrate) override
    {
        // The log level is global to the FFmpeg libraries in the process, not to this encoder.
        av_log_set_level(AV_LOG_QUIET);
        if (channels < 1 || channels > 2)
            return err::illegalParam;
        const bool mpeg1 = rate == 32000 || rate == 44100 || rate == 48000;
        if (!mpeg1 && rate != 16000 && rate != 22050 && rate != 24000)
            return err::sampleRate;
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
        if (!codec)
            return err::unknown;
        ctx_ = avcodec_alloc_context3(codec);
        frame_ = av_frame_alloc();
        pkt_ = av_packet_alloc();
        if (!ctx_ || !frame_ || !pkt_)
            return err::memory;
        ctx_->sample_fmt = AV_SAMPLE_FMT_S16;
        ctx_->sample_rate = rate;
        av_channel_layout_default(&ctx_->ch_layout, channels);
        ctx_->bit_rate = mpeg1 ? nearestBitrate(kMpeg1Rates, bitrate) : nearestBitrate(kMpeg2Rates, bitrate);
        if (avcodec_open2(ctx_, codec, nullptr) < 0)
            return err::illegalParam;
        file_ = std::fopen(path.c_str(), "wb");
        if (!file_)
            return err::create;
        channels_ = channels;
        float_ = floatInput;
        opened_ = true;
        return err::ok;
    }

    // No tag is stored; the result only says whether the file is open.
    bool setTag(const std::string&, const std::string&) override { return opened_; }

    bool write(const void* data, std::size_t bytes) override
    {
        if (!opened_ || failed_)
            return false;
        const std::size_t count = bytes / (float_ ? 4 : 2);
        const std::size_t base = pending_.size();
        pending_.resize(base + count);
        if (float_) {
            const auto* f = static_cast<const float*>(data);
            for (std::size_t i = 0; i < count; ++i) {
                const float v = f[i] * 32768.0f;
                // Limits are tested before the cast because converting an out-of-range float to
                // int16_t is undefined. The negated test also catches NaN, which becomes 32767;
                // 1.0 scales to 32768 and is cut to 32767, while 0.5 gives 16384.
                pending_[base + i] = !(v < 32767.0f) ? 32767 : v <= -32768.0f ? -32768 : std::int16_t(v);
            }
        } else {
            std::memcpy(pending_.data() + base, data, count * 2);
        }
        const std::size_t frameSamples = std::size_t(ctx_->frame_size) * channels_;
        std::size_t used = 0;
        // With a frame_size of 1152 in stereo a frame is 2304 samples, so 5000 pending ones yield
        // two frames and leave 392 for the next call.
        while (pending_.size() - used >= frameSamples) {
            if (!encode(pending_.data() + used)) {
                // The failure sticks: further writes are refused and close() returns false.
                failed_ = true;
                return false;
            }
            used += frameSamples;
        }
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(used));
        return true;
    }

    bool close() override
    {
        // Nothing is left to release on a second call, since the free functions below set their
        // pointers to null.
        if (!ctx_ && !file_)
            return false;
        bool ok = opened_ && !failed_;
        if (ok && !pending_.empty()) {
            // Whole frames only: the last one is filled with silence.
            pending_.resize(std::size_t(ctx_->frame_size) * channels_, 0);
            ok = encode(pending_.data());
        }
        // A null frame tells the encoder that input has ended, so packets it still holds come out
        // before the file is closed.
        if (ok)
            ok = encode(nullptr);
        // Buffered data may reach the file only here, so a failing fclose also fails the whole
        // encode.
        if (file_ && std::fclose(file_) != 0)
            ok = false;
        file_ = nullptr;
        opened_ = false;
        avcodec_free_context(&ctx_);
        av_frame_free(&frame_);
        av_packet_free(&pkt_);
        return ok;
    }

private:
    // One frame of interleaved samples, or null to drain the encoder.
    bool encode(const std::int16_t* samples)
    {
        if (samples) {
            frame_->nb_samples = ctx_->frame_size;
            frame_->format = ctx_->sample_fmt;
            av_channel_layout_copy(&frame_->ch_layout, &ctx_->ch_layout);
            frame_->sample_rate = ctx_->sample_rate;
            // The unref after sending resets the frame, so each call sets its fields and allocates
            // its buffer anew.
            if (av_frame_get_buffer(frame_, 0) < 0)
                return false;
            std::memcpy(frame_->data[0], samples, std::size_t(ctx_->frame_size) * channels_ * 2);
            frame_->pts = pts_;
            pts_ += ctx_->frame_size;
            const int rc = avcodec_send_frame(ctx_, frame_);
            av_frame_unref(frame_);
            if (rc < 0)
                return false;
        } else if (avcodec_send_frame(ctx_, nullptr) < 0) {
            return false;
        }
        while (true) {
            const int rc = avcodec_receive_packet(ctx_, pkt_);
            // EAGAIN means the encoder wants more input and EOF that it is fully drained; both end
            // this call normally.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return false;
            const bool written = std::fwrite(pkt_->data, 1, std::size_t(pkt_->size), file_) == std::size_t(pkt_->size);
            av_packet_unref(pkt_);
            if (!written)
                return false;
        }
    }

    AVCodecContext* ctx_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* pkt_ = nullptr;
    std::FILE* file_ = nullptr;
    int channels_ = 2;
    bool float_ = false;
    bool opened_ = false;
    bool failed_ = false;
    std::vector<std::int16_t> pending_;  // interleaved, not yet a whole frame
    std::int64_t pts_ = 0;
};

}  // namespace

}  // namespace orv::audio

// C linkage keeps the symbol name plain for dlsym; the object returned belongs to the caller.
extern "C" orv::audio::WmaEncoder* orv_audio_ffmpeg_mp2_encoder() { return new orv::audio::Mp2Writer(); }
