/*
 * Turns interleaved PCM into WMA packets inside an ASF file, using FFmpeg's encoder and muxer.
 * Calls run in the order open, setTag, write, close: the header is held back until the first write
 * or the close, so that tags can still be added. Samples collect as floats in `pending_`, and
 * whenever a whole codec frame is there encodeFrame splits it by channel, encodes it and passes
 * the packets to the muxer. Closing pads the last frame, drains the encoder, writes the trailer
 * and frees everything.
 */
#include "audio/wma_encoder.h"

#include "audio/audio.h"
#include "audio/modules.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orv::audio {

namespace {

class WmaWriter final : public WmaEncoder {
public:
    WmaWriter() = default;
    // A writer dropped without close() still finishes its file, but the result is lost; call
    // close() to learn whether it worked.
    ~WmaWriter() override { close(); }
    int open(const std::string& path, int rate, int channels, bool floatInput, int bitrate) override;
    bool setTag(const std::string& tag, const std::string& value) override;
    bool write(const void* data, std::size_t bytes) override;
    bool close() override;

private:
    bool writeHeader();
    bool encodeFrame(bool flush);
    AVFormatContext* fmt_ = nullptr;
    AVCodecContext* ctx_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* pkt_ = nullptr;
    int channels_ = 2;
    bool float_ = false;
    // Set as the last step of open(). After a failed open it stays false, so close() frees
    // whatever was allocated but writes nothing and returns false.
    bool opened_ = false;
    bool headerWritten_ = false;
    // Latched by a failed header or frame: later writes are refused, and close() skips the drain
    // and the trailer.
    bool failed_ = false;
    std::vector<float> pending_;  // interleaved, not yet a whole codec frame
    // Time stamp of the next frame in samples per channel, matching the codec's time base of
    // 1/rate. With frames of 2048 samples it runs 0, 2048, 4096.
    std::int64_t pts_ = 0;
};

}  // namespace

int WmaWriter::open(const std::string& path, int rate, int channels, bool floatInput, int bitrate)
{
    // This level is global to FFmpeg in the process, not just to this writer.
    av_log_set_level(AV_LOG_QUIET);
    if (channels < 1 || channels > 2)
        return err::illegalParam;
    if (rate < 8000 || rate > 48000)
        return err::sampleRate;
    channels_ = channels;
    float_ = floatInput;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (!codec)
        return err::unknown;
    // The container is named outright, so the extension of `path` plays no part. From here on an
    // early return leaves its objects in the members, and close() or the destructor frees them.
    if (avformat_alloc_output_context2(&fmt_, nullptr, "asf", nullptr) < 0 || !fmt_)
        return err::memory;
    AVStream* st = avformat_new_stream(fmt_, nullptr);
    ctx_ = avcodec_alloc_context3(codec);
    if (!st || !ctx_)
        return err::memory;
    ctx_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ctx_->sample_rate = rate;
    av_channel_layout_default(&ctx_->ch_layout, channels);
    ctx_->bit_rate = bitrate;
    ctx_->time_base = AVRational{1, rate};
    // Such a container keeps the codec's setup data in its header instead of in the packets. The
    // flag has to be set before avcodec_open2, and the parameters are copied after it, once that
    // data exists.
    if (fmt_->oformat->flags & AVFMT_GLOBALHEADER)
        ctx_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(ctx_, codec, nullptr) < 0)
        return err::illegalParam;
    if (avcodec_parameters_from_context(st->codecpar, ctx_) < 0)
        return err::unknown;
    st->time_base = ctx_->time_base;
    frame_ = av_frame_alloc();
    pkt_ = av_packet_alloc();
    if (!frame_ || !pkt_)
        return err::memory;
    // The "file:" prefix keeps any name a plain local file name.
    std::string url = "file:" + path;
    if (avio_open(&fmt_->pb, url.c_str(), AVIO_FLAG_WRITE) < 0)
        return err::create;
    // Decoders drop the first frame (it only primes the overlap): a frame of
    // silence in front keeps the audio in place and the last samples in.
    pending_.assign(std::size_t(ctx_->frame_size) * channels_, 0.0f);
    opened_ = true;
    return err::ok;
}

bool WmaWriter::setTag(const std::string& tag, const std::string& value)
{
    if (!opened_ || headerWritten_)
        return false;
    if (tag.empty())
        return true;  // an empty tag adds nothing
    std::string key = tag;
    // Lower case lets "Author" or "AUTHOR" match the test below, which maps it to FFmpeg's general
    // name for that field.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    if (key == "author")
        key = "artist";
    return av_dict_set(&fmt_->metadata, key.c_str(), value.c_str(), 0) >= 0;
}

bool WmaWriter::writeHeader()
{
    if (headerWritten_)
        return true;
    // Marked before the attempt, so the header is tried only once. A later call would return true
    // even after a failure, which is why callers test `failed_` first.
    headerWritten_ = true;
    if (avformat_write_header(fmt_, nullptr) < 0)
        failed_ = true;
    return !failed_;
}

// Without `flush`, encodes one frame from the front of `pending_`, which must hold at least
// frame_size * channels_ values. With `flush`, sends the null frame that ends the input. Either
// way it then writes out every packet that is ready.
bool WmaWriter::encodeFrame(bool flush)
{
    const int n = ctx_->frame_size;
    if (!flush) {
        frame_->nb_samples = n;
        frame_->format = ctx_->sample_fmt;
        av_channel_layout_copy(&frame_->ch_layout, &ctx_->ch_layout);
        frame_->sample_rate = ctx_->sample_rate;
        // The buffer is sized from the sample count, format and layout set above, so those must
        // come first. Each frame gets a new buffer, as the unref after sending drops the old one.
        if (av_frame_get_buffer(frame_, 0) < 0)
            return false;
        // The codec wants one plane per channel: in stereo, sample 3 of channel 1 comes from
        // pending_[7].
        for (int c = 0; c < channels_; ++c) {
            float* dst = reinterpret_cast<float*>(frame_->extended_data[c]);
            for (int i = 0; i < n; ++i)
                dst[i] = pending_[std::size_t(i) * channels_ + c];
        }
        frame_->pts = pts_;
        pts_ += n;
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(n) * channels_);
        int rc = avcodec_send_frame(ctx_, frame_);
        av_frame_unref(frame_);
        if (rc < 0)
            return false;
    } else if (avcodec_send_frame(ctx_, nullptr) < 0) {
        return false;
    }
    AVStream* st = fmt_->streams[0];
    while (true) {
        int rc = avcodec_receive_packet(ctx_, pkt_);
        // Neither code is an error: EAGAIN means the encoder wants more input first, EOF that a
        // flush has drained it.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        // The muxer may choose another time base for the stream when the header is written, so
        // stamps counted in samples are converted here.
        av_packet_rescale_ts(pkt_, ctx_->time_base, st->time_base);
        pkt_->stream_index = 0;
        rc = av_interleaved_write_frame(fmt_, pkt_);
        av_packet_unref(pkt_);
        if (rc < 0)
            return false;
    }
}

bool WmaWriter::write(const void* data, std::size_t bytes)
{
    if (!opened_ || failed_ || !writeHeader())
        return false;
    std::size_t sampleBytes = float_ ? 4 : 2;
    // Counts values over all channels: 4096 bytes of 16-bit stereo are 2048 values, or 1024 per
    // channel.
    std::size_t count = bytes / sampleBytes;
    std::size_t base = pending_.size();
    pending_.resize(base + count);
    if (float_) {
        std::memcpy(pending_.data() + base, data, count * 4);
    } else {
        const auto* s = static_cast<const std::int16_t*>(data);
        // Scales to the codec's float range: -32768 becomes -1.0 and 32767 just under 1.0.
        for (std::size_t i = 0; i < count; ++i)
            pending_[base + i] = s[i] / 32768.0f;
    }
    const std::size_t frameSamples = std::size_t(ctx_->frame_size) * channels_;
    // open() left exactly one frame of silence in the buffer, so the first write encodes it at
    // once. Afterwards less than a frame remains for the next write or for close().
    while (pending_.size() >= frameSamples) {
        if (!encodeFrame(false)) {
            failed_ = true;
            return false;
        }
    }
    return true;
}

bool WmaWriter::close()
{
    if (!fmt_ && !ctx_)
        return false;
    // With no write before, the header is still missing and is written here, so an opened file is
    // complete even without samples.
    bool ok = opened_ && !failed_ && writeHeader();
    if (ok && !pending_.empty()) {
        // The codec takes whole frames only: the last one is filled with silence.
        pending_.resize(std::size_t(ctx_->frame_size) * channels_, 0.0f);
        ok = encodeFrame(false);
    }

    if (ok)
        ok = encodeFrame(true);
    if (ok)
        ok = av_write_trailer(fmt_) == 0;
    // Freeing the format context does not close its file, so that is done first, and after the
    // trailer, which still writes to it.
    if (fmt_ && fmt_->pb)
        avio_closep(&fmt_->pb);
    avformat_free_context(fmt_);
    fmt_ = nullptr;
    opened_ = false;
    avcodec_free_context(&ctx_);
    av_frame_free(&frame_);
    av_packet_free(&pkt_);
    return ok;
}

}  // namespace orv::audio

// C linkage gives the function a plain name that can be looked up in a loaded module. The caller
// owns the returned object and must open() it before use.
extern "C" orv::audio::WmaEncoder* orv_audio_ffmpeg_wma_encoder() { return new orv::audio::WmaWriter(); }
