/*
 * Generates audio test inputs from a mathematical signal and measures what an engine gives back. A
 * Signal maps a frame and channel to a value; samples() turns it into 16-bit PCM, writeWav() puts
 * a header before that, and writeMp2() encodes such a WAV again, relying on its 44-byte header.
 * writeCueBin() lays the same kind of signal out in raw disc sectors. On the way back, decodeAll()
 * drains a decode channel and sineAmplitude() tells how strong a tone is in the result.
 */
#include "fixtures.h"

#include <QProcess>
#include <QStringList>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace audiotest {

// The lambda captures by value, so it may outlive this call. The channel is ignored, which makes
// all channels identical, and the phase is zero at frame 0.
Signal sine(double hz, double amplitude, int rate)
{
    return [=](std::size_t i, int) { return amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate); };
}

Signal silence()
{
    return [](std::size_t, int) { return 0.0; };
}

std::vector<std::int16_t> samples(int chans, std::size_t frames, const Signal& s)
{
    std::vector<std::int16_t> v(frames * chans);
    // The upper clamp stops one step short of 1.0, because 1.0 * 32768 would not fit in 16 bits.
    // -1.0 gives -32768, 1.0 gives 32767 and 0.3 gives 9830.
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < chans; ++c)
            v[i * chans + c] = std::int16_t(std::lrint(std::clamp(s(i, c), -1.0, 32767.0 / 32768.0) * 32768.0));
    return v;
}

// Stores the low n bytes of v, least significant first, as WAV wants. 44100 (0xAC44) in 4 bytes
// becomes 44 AC 00 00. The caller must have sized h to hold at + n bytes.
static void put(std::vector<unsigned char>& h, std::size_t at, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        h[at + i] = std::uint8_t(v >> (8 * i));
}

void writeWav(const std::string& path, int rate, int chans, std::size_t frames, const Signal& s)
{
    auto pcm = samples(chans, frames, s);
    std::vector<unsigned char> h(44, 0);
    std::memcpy(&h[0], "RIFF", 4);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    std::memcpy(&h[36], "data", 4);
    // pcm.size() already counts every channel: 13230 stereo frames are 26460 samples, so 52920
    // bytes.
    std::uint32_t bytes = std::uint32_t(pcm.size() * 2);
    // The RIFF size leaves out its own 8-byte chunk head, hence 44 - 8 = 36 on top of the data.
    put(h, 4, bytes + 36, 4);
    put(h, 16, 16, 4);
    put(h, 20, 1, 2);
    put(h, 22, std::uint32_t(chans), 2);
    put(h, 24, std::uint32_t(rate), 4);
    put(h, 28, std::uint32_t(rate * chans * 2), 4);
    put(h, 32, std::uint32_t(chans * 2), 2);
    put(h, 34, 16, 2);
    put(h, 40, bytes, 4);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(h.data(), 1, h.size(), f);
    std::fwrite(pcm.data(), 2, pcm.size(), f);
    std::fclose(f);
}

// argv[0] is the program, so argv must not be empty. The rest go over as separate arguments, and
// spaces or quotes in them need no escaping.
bool run(const std::vector<std::string>& argv)
{
    QStringList args;
    for (std::size_t i = 1; i < argv.size(); ++i)
        args << QString::fromStdString(argv[i]);
    QProcess p;
    p.start(QString::fromStdString(argv[0]), args);
    // Also false when the program could not be started, not just after 30 seconds.
    if (!p.waitForFinished(30000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The WAV header is skipped, not read: the input has to be 16-bit stereo at 44100 Hz with exactly
// 44 bytes before the data.
bool writeMp2(const std::string& wavIn, const std::string& out, int kbps)
{
    std::FILE* f = std::fopen(wavIn.c_str(), "rb");
    if (!f)
        return false;
    std::vector<std::int16_t> pcm;
    std::fseek(f, 44, SEEK_SET);
    std::int16_t buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 2, 4096, f)) > 0)
        pcm.insert(pcm.end(), buf, buf + n);
    std::fclose(f);

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    ctx->sample_rate = 44100;
    av_channel_layout_default(&ctx->ch_layout, 2);
    ctx->bit_rate = kbps * 1000;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return false;
    }
    std::FILE* o = std::fopen(out.c_str(), "wb");
    AVFrame* fr = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    // One frame sent may yield no packet or several, so this takes packets until the encoder has
    // none ready.
    auto drain = [&] {
        while (avcodec_receive_packet(ctx, pkt) == 0) {
            std::fwrite(pkt->data, 1, std::size_t(pkt->size), o);
            av_packet_unref(pkt);
        }
    };
    // The encoder sets frame_size when it is opened, so it can't be read any earlier.
    const std::size_t fs = std::size_t(ctx->frame_size);
    // av_frame_unref() clears the frame's fields, so size, format and layout are set again each
    // round, before av_frame_get_buffer() allocates from them.
    for (std::size_t at = 0; at < pcm.size() / 2; at += fs) {
        fr->nb_samples = int(fs);
        fr->format = ctx->sample_fmt;
        av_channel_layout_copy(&fr->ch_layout, &ctx->ch_layout);
        av_frame_get_buffer(fr, 0);
        auto* d = reinterpret_cast<std::int16_t*>(fr->data[0]);
        // Pads the last frame with silence. With 1152-sample frames, 44100 input frames take 39
        // rounds, the last holding 324 real frames and 828 zero ones.
        for (std::size_t i = 0; i < fs * 2; ++i)
            d[i] = at * 2 + i < pcm.size() ? pcm[at * 2 + i] : 0;
        avcodec_send_frame(ctx, fr);
        av_frame_unref(fr);
        drain();
    }
    // A null frame tells the encoder that input has ended; the drain after it collects packets
    // still held back.
    avcodec_send_frame(ctx, nullptr);
    drain();
    std::fclose(o);
    av_frame_free(&fr);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return true;
}

std::string writeCueBin(const std::string& dir, const std::string& name, const std::vector<ImageTrack>& tracks,
                        const Signal& audio)
{
    std::string bin = dir + "/" + name + ".bin", cue = dir + "/" + name + ".cue";
    std::FILE* b = std::fopen(bin.c_str(), "wb");
    std::FILE* c = std::fopen(cue.c_str(), "w");
    std::fprintf(c, "FILE \"%s.bin\" BINARY\n", name.c_str());
    std::uint32_t sector = 0;
    // Runs on from one audio track to the next, so the signal is continuous across them; data
    // sectors do not advance it.
    std::size_t frame = 0;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        std::fprintf(c, "  TRACK %02zu %s\n", t + 1, tracks[t].audio ? "AUDIO" : "MODE1/2352");
        // Minutes, seconds and sectors at 75 sectors a second: sector 4650 is written as 01:02:00.
        std::fprintf(c, "    INDEX 01 %02u:%02u:%02u\n", sector / 75 / 60, sector / 75 % 60, sector % 75);
        std::vector<unsigned char> s(2352);
        for (std::uint32_t k = 0; k < tracks[t].sectors; ++k) {
            if (tracks[t].audio) {
                // 588 stereo frames of 4 bytes fill one 2352-byte sector exactly.
                for (int i = 0; i < 588; ++i, ++frame)
                    for (int ch = 0; ch < 2; ++ch) {
                        // Nothing is clamped here, so the signal must stay within -1..1.
                        auto v = std::int16_t(std::lrint(audio(frame, ch) * 32767.0));
                        s[(i * 2 + ch) * 2] = std::uint8_t(v & 0xFF);
                        s[(i * 2 + ch) * 2 + 1] = std::uint8_t((v >> 8) & 0xFF);
                    }
            } else {
                std::fill(s.begin(), s.end(), 0);
                // A data sector carries only its sync pattern and, in byte 15, mode 1; address and
                // contents stay zero.
                static const unsigned char sync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
                std::memcpy(s.data(), sync, 12);
                s[15] = 1;
            }
            std::fwrite(s.data(), 1, s.size(), b);
        }
        sector += tracks[t].sectors;
    }
    std::fclose(b);
    std::fclose(c);
    return cue;
}

std::vector<char> decodeAll(orv::audio::AudioEngine& e, orv::audio::Handle h, std::size_t block, int* reads)
{
    std::vector<char> all, buf(block);
    int count = 0;
    while (e.BASS_ChannelIsActive(h) != orv::audio::ActiveStopped) {
        std::int32_t n = e.BASS_ChannelGetData(h, buf.data(), std::uint32_t(block));
        if (n <= 0)
            break;
        ++count;
        all.insert(all.end(), buf.begin(), buf.begin() + n);
        // Keeps a channel that never reports its end from hanging the test.
        if (count > 100000)
            break;
    }
    if (reads)
        *reads = count;
    return all;
}

// The engine comes back without BASS_Init having been called; the caller does that.
std::unique_ptr<orv::audio::AudioEngine> nullEngine(const std::string& cdImage)
{
    orv::audio::EngineConfig cfg;
    cfg.sink = orv::audio::EngineConfig::Sink::Null;
    cfg.cdImage = cdImage;
    return orv::audio::createRealEngine(cfg);
}

// Fits A*sin + B*cos to the samples by solving the 2x2 normal equations. Fitting both parts makes
// the result independent of phase, so the tone may start anywhere in its cycle.
double sineAmplitude(const std::vector<float>& x, double hz, int rate)
{
    double sc = 0, ss = 0, cc = 0, xs = 0, xc = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        double a = 2 * std::numbers::pi * hz * double(i) / rate;
        double s = std::sin(a), c = std::cos(a);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        xs += x[i] * s;
        xc += x[i] * c;
    }
    double det = ss * cc - sc * sc;
    // The equations have no single solution for empty input or for hz 0, where every sine term is
    // zero.
    if (det == 0)
        return 0;
    double A = (xs * cc - xc * sc) / det, B = (xc * ss - xs * sc) / det;
    return std::sqrt(A * A + B * B);
}

}  // namespace audiotest
