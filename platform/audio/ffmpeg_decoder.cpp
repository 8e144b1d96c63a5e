// ASF/WMA (and other container) audio through FFmpeg, built as a module
// the engine loads on first use.

#include "audio/audio.h"
#include "audio/decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace orv::audio {

namespace {

class FfmpegDecoder final : public DecoderBase {
public:
    ~FfmpegDecoder() override
    {
        av_frame_free(&frame_);
        av_packet_free(&pkt_);
        swr_free(&swr_);
        avcodec_free_context(&ctx_);
        avformat_close_input(&fmt_);
    }

    bool open(const std::string& path, int& error)
    {
        AVDictionary* opts = nullptr;
        // Only the local file: a name such as "concat:..." or "http://..." stays a file name.
        av_dict_set(&opts, "protocol_whitelist", "file", 0);
        std::string url = "file:" + path;
        int rc = avformat_open_input(&fmt_, url.c_str(), nullptr, &opts);
        av_dict_free(&opts);
        if (rc < 0) {
            error = rc == AVERROR(ENOENT) || rc == AVERROR(EACCES) ? err::fileOpen : err::format;
            return false;
        }
        error = err::format;
        if (avformat_find_stream_info(fmt_, nullptr) < 0)
            return false;
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec)
            return false;
        AVStream* st = fmt_->streams[stream_];
        ctx_ = avcodec_alloc_context3(codec);
        if (!ctx_ || avcodec_parameters_to_context(ctx_, st->codecpar) < 0 || avcodec_open2(ctx_, codec, nullptr) < 0)
            return false;
        rate_ = ctx_->sample_rate;
        chans_ = ctx_->ch_layout.nb_channels;
        if (rate_ <= 0 || chans_ <= 0 || chans_ > 8)
            return false;
        AVChannelLayout out{};
        av_channel_layout_default(&out, chans_);
        if (swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_FLT, rate_, &ctx_->ch_layout, ctx_->sample_fmt, rate_, 0,
                                nullptr) < 0 ||
            swr_init(swr_) < 0)
            return false;
        frame_ = av_frame_alloc();
        pkt_ = av_packet_alloc();
        if (!frame_ || !pkt_)
            return false;
        ctype_ = (codec->id == AV_CODEC_ID_WMAV1 || codec->id == AV_CODEC_ID_WMAV2 || codec->id == AV_CODEC_ID_WMAPRO ||
                  codec->id == AV_CODEC_ID_WMALOSSLESS || codec->id == AV_CODEC_ID_WMAVOICE)
                     ? CTypeWma
                     : CTypeOther;
        timeBase_ = st->time_base;
        startPts_ = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        // WMA 1 and 2 frames hold a fixed number of samples, and every packet
        // gives whole frames: a packet's time stamp names its first sample
        // exactly once rounded to frames. Longer files of these are measured
        // from their last packets and sought from the nearest packet instead
        // of being decoded from the start.
        if ((codec->id == AV_CODEC_ID_WMAV1 || codec->id == AV_CODEC_ID_WMAV2) && fmt_->duration != AV_NOPTS_VALUE &&
            fmt_->duration > 3 * AV_TIME_BASE && timeBase_.num > 0 && timeBase_.den > 0) {
            frameSamples_ = rate_ <= 16000 ? 512 : (rate_ <= 22050 || (rate_ <= 32000 && codec->id == AV_CODEC_ID_WMAV1)) ? 1024 : 2048;
            std::uint64_t total = calibrate() ? measureFromEnd() : 0;
            if (total > 0 && rewind()) {
                length_ = total;
                error = err::ok;
                return true;
            }
            frameSamples_ = 0;
        }
        // Count the samples once: container durations are rounded, the callers need exact bytes.
        std::uint64_t total = 0;
        std::vector<float> scratch;
        while (true) {
            std::size_t n = decodeSome(scratch, true);
            if (n == 0)
                break;
            total += n;
        }
        if (total == 0)
            return false;
        length_ = total;
        if (!rewind())
            return false;
        error = err::ok;
        return true;
    }


    std::size_t read(float* out, std::size_t frames) override
    {
        std::size_t got = 0;
        while (got < frames) {
            if (pendingPos_ < pending_.size() / chans_) {
                std::size_t take = std::min(frames - got, pending_.size() / chans_ - pendingPos_);
                std::memcpy(out + got * chans_, pending_.data() + pendingPos_ * chans_, take * chans_ * sizeof(float));
                pendingPos_ += take;
                got += take;
                continue;
            }
            pending_.clear();
            pendingPos_ = 0;
            if (decodeSome(pending_, false) == 0)
                break;
        }
        return got;
    }

    bool seek(std::uint64_t frame) override
    {
        if (frameSamples_ > 0 && frame > 0 && seekNear(frame))
            return true;
        if (!rewind())
            return false;
        // Sample-exact: decode from the start and drop what lies before the target.
        std::uint64_t skipped = 0;
        while (skipped < frame) {
            pending_.clear();
            pendingPos_ = 0;
            std::size_t n = decodeSome(pending_, false);
            if (n == 0)
                return frame == skipped;
            if (skipped + n > frame) {
                pendingPos_ = static_cast<std::size_t>(frame - skipped);
                return true;
            }
            skipped += n;
        }
        pending_.clear();
        pendingPos_ = 0;
        return true;
    }

private:
    // The first sample of a packet, from its time stamp; -1 without one.
    std::int64_t packetStart(const AVPacket* p) const
    {
        if (p->pts == AV_NOPTS_VALUE)
            return -1;
        double t = double(p->pts - startPts_) * timeBase_.num / timeBase_.den;
        return std::int64_t(std::llround(t * rate_ / frameSamples_)) * frameSamples_;
    }

    // Sends the next packet of the stream and takes what it decodes into
    // `into` (replacing it); false at the end of the file. `start` gets the
    // packet's first sample.
    bool decodePacket(std::vector<float>& into, std::int64_t& start)
    {
        while (true) {
            int rc = av_read_frame(fmt_, pkt_);
            if (rc < 0)
                return false;
            if (pkt_->stream_index != stream_) {
                av_packet_unref(pkt_);
                continue;
            }
            start = packetStart(pkt_);
            avcodec_send_packet(ctx_, pkt_);
            av_packet_unref(pkt_);
            into.clear();
            while (avcodec_receive_frame(ctx_, frame_) == 0) {
                std::size_t base = into.size();
                int cap = swr_get_out_samples(swr_, frame_->nb_samples);
                into.resize(base + std::size_t(cap) * chans_);
                uint8_t* dst = reinterpret_cast<uint8_t*>(into.data() + base);
                int conv = swr_convert(swr_, &dst, cap, const_cast<const uint8_t**>(frame_->extended_data),
                                       frame_->nb_samples);
                into.resize(base + std::size_t(conv > 0 ? conv : 0) * chans_);
                av_frame_unref(frame_);
            }
            return true;
        }
    }

    // Where the decoded audio stands against the time stamps: a packet's
    // samples come out when the next frame completes them, so what a packet
    // gives starts `lag_` samples before its time stamp. Measured on the
    // first packets; false when they do not line up.
    bool calibrate()
    {
        if (!rewind())
            return false;
        std::vector<float> out;
        std::int64_t start = 0, delivered = 0;
        int checked = 0;
        for (int packets = 0; packets < 16 && checked < 4 && decodePacket(out, start); ++packets) {
            std::int64_t n = std::int64_t(out.size() / chans_);
            if (n == 0)
                continue;
            if (start < 0 || n % frameSamples_ != 0)
                return false;
            if (checked++ == 0)
                lag_ = start - delivered;
            else if (start - lag_ != delivered)
                return false;
            delivered += n;
        }
        return checked == 4;
    }

    // Packets decoded after a jump only prime the decoder: the frames
    // overlap, and a packet may end with part of the next one's frame.
    static constexpr int primingPackets = 2;

    // The length: where the last packet's samples end, measured from a
    // point shortly before the end; 0 when that fails.
    std::uint64_t measureFromEnd()
    {
        std::int64_t end = av_rescale_q(fmt_->duration, AVRational{1, AV_TIME_BASE}, timeBase_) + startPts_;
        std::int64_t back = av_rescale_q(2 * AV_TIME_BASE, AVRational{1, AV_TIME_BASE}, timeBase_);
        if (av_seek_frame(fmt_, stream_, end - back, AVSEEK_FLAG_BACKWARD) < 0)
            return 0;
        avcodec_flush_buffers(ctx_);
        std::vector<float> out;
        std::int64_t start = 0, last = -1;
        int packets = 0;
        while (decodePacket(out, start)) {
            if (++packets <= primingPackets || out.empty())
                continue;
            if (start < 0)
                return 0;
            last = std::max<std::int64_t>(last, start - lag_ + std::int64_t(out.size() / chans_));
        }
        // The decoder gives its last frame when told the stream has ended.
        avcodec_send_packet(ctx_, nullptr);
        while (avcodec_receive_frame(ctx_, frame_) == 0) {
            last += frame_->nb_samples;
            av_frame_unref(frame_);
        }
        return last > 0 && packets > primingPackets + 2 ? std::uint64_t(last) : 0;
    }

    // Jumps to shortly before `frame` and decodes up to it; false (place
    // unknown) when the packets do not line up, so the caller starts over.
    bool seekNear(std::uint64_t frame)
    {
        double seconds = double(frame + std::uint64_t(std::max<std::int64_t>(lag_, 0))) / rate_ - 0.25;
        std::int64_t ts = startPts_ + std::int64_t(std::floor(seconds * timeBase_.den / timeBase_.num));
        if (seconds <= 0 || av_seek_frame(fmt_, stream_, ts, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        avcodec_flush_buffers(ctx_);
        eof_ = false;
        drained_ = false;
        pending_.clear();
        pendingPos_ = 0;
        std::int64_t start = 0;
        int packets = 0;
        while (decodePacket(pending_, start)) {
            std::int64_t n = std::int64_t(pending_.size() / chans_);
            if (++packets <= primingPackets || n == 0)
                continue;
            if (start < 0)
                return false;
            start -= lag_;
            if (start > std::int64_t(frame))
                return false;
            if (start + n > std::int64_t(frame)) {
                pendingPos_ = std::size_t(std::int64_t(frame) - start);
                return true;
            }
        }
        return false;
    }

    bool rewind()
    {
        if (av_seek_frame(fmt_, stream_, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
            avformat_seek_file(fmt_, -1, INT64_MIN, 0, 0, 0) < 0)
            return false;
        avcodec_flush_buffers(ctx_);
        swr_init(swr_);
        eof_ = false;
        drained_ = false;
        pending_.clear();
        pendingPos_ = 0;
        return true;
    }

    // Appends the next decoded frame's samples; 0 at the end.
    std::size_t decodeSome(std::vector<float>& into, bool countOnly)
    {
        while (!drained_) {
            int rc = avcodec_receive_frame(ctx_, frame_);
            if (rc == 0) {
                std::size_t n = static_cast<std::size_t>(frame_->nb_samples);
                if (!countOnly) {
                    std::size_t base = into.size();
                    int cap = swr_get_out_samples(swr_, frame_->nb_samples);
                    into.resize(base + static_cast<std::size_t>(cap) * chans_);
                    uint8_t* dst = reinterpret_cast<uint8_t*>(into.data() + base);
                    int conv = swr_convert(swr_, &dst, cap, const_cast<const uint8_t**>(frame_->extended_data),
                                           frame_->nb_samples);
                    n = conv > 0 ? static_cast<std::size_t>(conv) : 0;
                    into.resize(base + n * chans_);
                }
                av_frame_unref(frame_);
                if (n > 0)
                    return n;
                continue;
            }
            if (rc == AVERROR_EOF) {
                drained_ = true;
                break;
            }
            if (rc != AVERROR(EAGAIN))
                return 0;
            if (eof_) {
                drained_ = true;
                break;
            }
            rc = av_read_frame(fmt_, pkt_);
            if (rc < 0) {
                eof_ = true;
                avcodec_send_packet(ctx_, nullptr);
                continue;
            }
            if (pkt_->stream_index == stream_) {
                // A damaged packet is skipped, not the end of the stream.
                avcodec_send_packet(ctx_, pkt_);
            }
            av_packet_unref(pkt_);
        }
        return 0;
    }

    AVFormatContext* fmt_ = nullptr;
    AVCodecContext* ctx_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* pkt_ = nullptr;
    int stream_ = -1;
    AVRational timeBase_{1, 1000};
    std::int64_t startPts_ = 0;
    int frameSamples_ = 0;  // WMA 1/2 frame size; 0: seek by decoding from the start
    std::int64_t lag_ = 0;
    bool eof_ = false, drained_ = false;
    std::vector<float> pending_;
    std::size_t pendingPos_ = 0;
};

}  // namespace

}  // namespace orv::audio

extern "C" orv::audio::Decoder* orv_audio_ffmpeg_decoder(const std::string& path, int& error)
{
    av_log_set_level(AV_LOG_QUIET);
    auto d = std::make_unique<orv::audio::FfmpegDecoder>();
    if (!d->open(path, error))
        return nullptr;
    return d.release();
}
