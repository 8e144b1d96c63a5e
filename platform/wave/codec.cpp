/*
 * Turns 16-bit PCM, mono or stereo, into other PCM depths, float, G.711 or ADPCM, changing rate
 * and channels on the way if asked. makeFormat derives the exact layout of a target,
 * convertibleFormats lists the targets on offer, and ConversionStream::open accepts a target only
 * if it agrees with that layout. In a Stream, samples pass through the resampler if there is one,
 * wait in pending_ until they fill a block, and are then encoded. That state lasts from call to
 * call, so the pieces of a sound must come in order, the last with EndOfStream.
 */
#include "wave/codec.h"

#include "adpcm.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orv::wave {

namespace {

// Later code divides by blockAlign and reads the source as packed 16-bit samples, so blockAlign
// has to agree: 2 for mono, 4 for stereo.
bool isPcm16(const WaveFormat& f)
{
    return f.formatTag == tag::pcm && f.bitsPerSample == 16 && (f.channels == 1 || f.channels == 2) &&
           f.samplesPerSec >= 1000 && f.samplesPerSec <= 384000 && f.blockAlign == 2 * f.channels;
}

// The ADPCM block size Windows' codecs use: 256 bytes a channel up to 11 kHz,
// doubling with the rate.
std::uint16_t adpcmBlockAlign(std::uint32_t rate, std::uint16_t channels)
{
    // Above 22050 Hz the size stays at 1024 a channel, so the largest result is 2048, for stereo.
    int per = rate <= 11025 ? 256 : rate <= 22050 ? 512 : 1024;
    return std::uint16_t(per * channels);
}

// G.711 from 16-bit linear.
std::uint8_t toAlaw(std::int16_t s)
{
    int pcm = s >> 3;  // 13 bits
    int mask = pcm >= 0 ? 0xD5 : 0x55;
    // -pcm - 1 folds -1 to 0 and -4096 to 4095, so both signs span 0..4095 and the search below
    // finds a segment of 0..7.
    if (pcm < 0)
        pcm = -pcm - 1;
    static const int ends[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    int seg = 0;
    while (seg < 8 && pcm > ends[seg])
        ++seg;
    if (seg >= 8)
        return std::uint8_t(0x7F ^ mask);
    int aval = seg << 4;
    // Segments 0 and 1 share one step size, hence the fixed shift. For s = 1000, pcm is 125 and
    // seg 2; 125 >> 2 is 31, whose low four bits are 15, which gives 0x2F and, after the mask,
    // 0xFA.
    aval |= seg < 2 ? (pcm >> 1) & 0x0F : (pcm >> seg) & 0x0F;
    return std::uint8_t(aval ^ mask);
}

std::uint8_t toMulaw(std::int16_t s)
{
    const int bias = 0x84, clip = 32635;
    int pcm = s;
    int sign = pcm < 0 ? 0x80 : 0;
    if (pcm < 0)
        pcm = -pcm;
    // The clip leaves room for the bias: 32635 + 132 = 32767, still 15 bits. The bias sets bit 7
    // or a higher one even for silence, so the search below ends on a real top bit. s = 1000
    // becomes 1132, with exponent 3 and mantissa 1, and 0x31 inverted is 0xCE.
    pcm = std::min(pcm, clip) + bias;
    int exponent = 7;
    for (int m = 0x4000; (pcm & m) == 0 && exponent > 0; m >>= 1)
        --exponent;
    int mantissa = (pcm >> (exponent + 3)) & 0x0F;
    return std::uint8_t(~(sign | exponent << 4 | mantissa));
}

class Stream final : public ConversionStream {
public:
    Stream(const WaveFormat& src, const WaveFormat& dst) : src_(src), dst_(dst)
    {
        // Formats other than ADPCM keep blockFrames_ at 1, so the block arithmetic serves them
        // too, one frame to a block.
        if (dst.formatTag == tag::imaAdpcm)
            blockFrames_ = adpcm::imaSamplesPerBlock(dst.blockAlign, dst.channels);
        else if (dst.formatTag == tag::msAdpcm)
            blockFrames_ = adpcm::msSamplesPerBlock(dst.blockAlign, dst.channels);
        codecState_[0] = codecState_[1] = dst.formatTag == tag::imaAdpcm ? -1 : 0;
    }
    ~Stream() override { swr_free(&swr_); }

    bool init()
    {
        if (src_.samplesPerSec == dst_.samplesPerSec && src_.channels == dst_.channels)
            return true;
        AVChannelLayout in{}, out{};
        av_channel_layout_default(&in, src_.channels);
        av_channel_layout_default(&out, dst_.channels);
        if (swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, int(dst_.samplesPerSec), &in, AV_SAMPLE_FMT_S16,
                                int(src_.samplesPerSec), 0, nullptr) < 0)
            return false;
        // Mono to stereo copies the channel; stereo to mono takes the mean
        // (the library's own mix would lower mono by 3 dB).
        const double up[2] = {1.0, 1.0}, down[2] = {0.5, 0.5};
        // swr takes a matrix only before swr_init. The stride is the number of input channels.
        if (src_.channels != dst_.channels &&
            swr_set_matrix(swr_, src_.channels == 1 ? up : down, src_.channels == 1 ? 1 : 2) < 0)
            return false;
        return swr_init(swr_) >= 0;
    }

    // A generous estimate in whole blocks. 8820 bytes of 44100 Hz mono to 22050 Hz 16-bit mono are
    // 4410 frames, so 2206 out, 2720 with the allowance, 2721 blocks and 5442 bytes.
    std::size_t destinationSize(std::size_t sourceBytes) const override
    {
        std::size_t frames = sourceBytes / src_.blockAlign;
        std::size_t out = frames * dst_.samplesPerSec / src_.samplesPerSec + 1;
        // The resampler's delay, what waits for a block, the padded last block.
        out += 512 + 2 * std::size_t(blockFrames_);
        std::size_t blocks = out / std::size_t(blockFrames_) + 1;
        return blocks * dst_.blockAlign;
    }

    std::size_t sourceBytesPerBlock() const override
    {
        // Rounded up to whole source frames: 44100 Hz to 8000 Hz PCM needs 5.5125 frames a block,
        // so 6.
        double frames = double(blockFrames_) * src_.samplesPerSec / dst_.samplesPerSec;
        return std::size_t(std::ceil(frames)) * src_.blockAlign;
    }

    // Takes in every whole source frame even when the target has no room for the result; the rest
    // waits in pending_. Bytes of a broken-off last frame aren't counted in used, so the caller
    // has to give them again. A null source with EndOfStream drains what waits.
    bool convert(const std::uint8_t* source, std::size_t length, std::uint8_t* target, std::size_t capacity,
                 std::size_t& used, std::size_t& produced, unsigned flags) override
    {
        used = produced = 0;
        std::size_t frames = source ? length / src_.blockAlign : 0;
        std::size_t base = pending_.size();
        // With samples already waiting, this path would let new ones overtake them. A source not
        // aligned for int16_t goes through the memcpy below instead.
        if (!swr_ && base == 0 && reinterpret_cast<std::uintptr_t>(source) % alignof(std::int16_t) == 0) {
            // Nothing waits: whole blocks straight from the source, the rest waits.
            const auto* in = reinterpret_cast<const std::int16_t*>(source);
            std::size_t blocks = std::min(frames / std::size_t(blockFrames_), capacity / dst_.blockAlign);
            encode(in, blocks, target);
            produced = blocks * dst_.blockAlign;
            std::size_t done = blocks * std::size_t(blockFrames_) * dst_.channels;
            // With blocks of 100 frames, 250 frames in and room enough, two blocks are out by now
            // and 50 frames wait here.
            pending_.assign(in + done, in + frames * dst_.channels);
            used = frames * src_.blockAlign;
            encodePending(target, capacity, produced, flags);
            return true;
        }
        if (!swr_) {
            pending_.resize(base + frames * dst_.channels);
            if (frames)
                std::memcpy(pending_.data() + base, source, frames * src_.blockAlign);
        } else {
            bool end = flags & EndOfStream;
            if (frames || end) {
                int room = swr_get_out_samples(swr_, int(frames)) + 16;
                pending_.resize(base + std::size_t(room) * dst_.channels);
                // Taken after the resize, which may move the buffer.
                std::uint8_t* out = reinterpret_cast<std::uint8_t*>(pending_.data() + base);
                const std::uint8_t* in = source;
                int got = frames ? swr_convert(swr_, &out, room, &in, int(frames)) : 0;
                if (got < 0)
                    return false;
                int flushed = 0;
                // A null input makes swr give up the samples it still holds. They go right behind
                // the ones just converted; if that fails, those are kept.
                if (end) {
                    std::uint8_t* more = out + std::size_t(got) * 2 * dst_.channels;
                    flushed = swr_convert(swr_, &more, room - got, nullptr, 0);
                    if (flushed < 0)
                        flushed = 0;
                }
                // Cut back to what arrived, or the unused room would be encoded as silence.
                pending_.resize(base + std::size_t(got + flushed) * dst_.channels);
            }
        }
        used = frames * src_.blockAlign;
        encodePending(target, capacity, produced, flags);
        return true;
    }

    const WaveFormat& sourceFormat() const override { return src_; }
    const WaveFormat& targetFormat() const override { return dst_; }

private:
    // Whole blocks of what waits, into target after `produced` bytes.
    void encodePending(std::uint8_t* target, std::size_t capacity, std::size_t& produced, unsigned flags)
    {
        std::size_t have = pending_.size() / dst_.channels;
        // An incomplete last block is filled up with zeros: at 100 frames a block, 150 become 200.
        // An exact multiple gets no padding, so an empty buffer makes no block of silence.
        if ((flags & EndOfStream) && have % std::size_t(blockFrames_) != 0) {
            std::size_t whole = (have / blockFrames_ + 1) * std::size_t(blockFrames_);
            pending_.resize(whole * dst_.channels, 0);
            have = whole;
        }
        std::size_t blocks = std::min(have / std::size_t(blockFrames_), (capacity - produced) / dst_.blockAlign);
        encode(pending_.data(), blocks, target + produced);
        produced += blocks * dst_.blockAlign;
        // Blocks the target had no room for stay at the front for the next call.
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(blocks * blockFrames_ * dst_.channels));
    }

    void encode(const std::int16_t* s, std::size_t blocks, std::uint8_t* out)
    {
        std::size_t n = blocks * std::size_t(blockFrames_) * dst_.channels;
        switch (dst_.formatTag) {
        case tag::pcm:
            if (dst_.bitsPerSample == 16) {
                std::memcpy(out, s, n * 2);
            } else if (dst_.bitsPerSample == 8) {
                // Adding 128 rounds to nearest, and min catches the top, where 32767 would give
                // 65663 >> 8 = 256. Silence comes out as 128, since 8-bit PCM is unsigned.
                for (std::size_t i = 0; i < n; ++i)
                    out[i] = std::uint8_t(std::min(255, (s[i] + 32768 + 128) >> 8));
            } else {
                // The sample fills the upper two of three little-endian bytes, which keeps its
                // level.
                for (std::size_t i = 0; i < n; ++i) {
                    out[i * 3] = 0;
                    out[i * 3 + 1] = std::uint8_t(s[i] & 0xFF);
                    out[i * 3 + 2] = std::uint8_t((s[i] >> 8) & 0xFF);
                }
            }
            break;
        case tag::ieeeFloat:
            for (std::size_t i = 0; i < n; ++i) {
                float v = float(s[i]) / 32768.0f;
                std::memcpy(out + i * 4, &v, 4);
            }
            break;
        case tag::alaw:
            for (std::size_t i = 0; i < n; ++i)
                out[i] = toAlaw(s[i]);
            break;
        case tag::mulaw:
            for (std::size_t i = 0; i < n; ++i)
                out[i] = toMulaw(s[i]);
            break;
        case tag::imaAdpcm:
            // codecState_ is handed to each block in turn, so blocks must be encoded in order.
            for (std::size_t b = 0; b < blocks; ++b)
                adpcm::encodeIma(s + b * blockFrames_ * dst_.channels, dst_.channels, blockFrames_, codecState_,
                                 out + b * dst_.blockAlign);
            break;
        case tag::msAdpcm:
            for (std::size_t b = 0; b < blocks; ++b)
                adpcm::encodeMs(s + b * blockFrames_ * dst_.channels, dst_.channels, blockFrames_, codecState_,
                                out + b * dst_.blockAlign);
            break;
        }
    }

    WaveFormat src_, dst_;
    SwrContext* swr_ = nullptr;
    int blockFrames_ = 1;
    int codecState_[2] = {0, 0};
    std::vector<std::int16_t> pending_;  // target rate and channels, short of a block
};

}  // namespace

std::optional<WaveFormat> makeFormat(std::uint16_t t, std::uint16_t bits, std::uint32_t rate, std::uint16_t chans)
{
    if (chans < 1 || chans > 2 || rate < 1000 || rate > 384000)
        return std::nullopt;
    WaveFormat f;
    f.formatTag = t;
    f.channels = chans;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    switch (t) {
    case tag::pcm:
        if (bits != 8 && bits != 16 && bits != 24)
            return std::nullopt;
        f.blockAlign = std::uint16_t(bits / 8 * chans);
        break;
    case tag::ieeeFloat:
        if (bits != 32)
            return std::nullopt;
        f.blockAlign = std::uint16_t(4 * chans);
        break;
    case tag::alaw:
    case tag::mulaw:
        if (bits != 8)
            return std::nullopt;
        f.blockAlign = chans;
        break;
    case tag::imaAdpcm:
    case tag::msAdpcm: {
        if (bits != 4)
            return std::nullopt;
        f.blockAlign = adpcmBlockAlign(rate, chans);
        int spb = t == tag::imaAdpcm ? adpcm::imaSamplesPerBlock(f.blockAlign, chans)
                                     : adpcm::msSamplesPerBlock(f.blockAlign, chans);
        // A block holds spb frames, so this is bytes a block times blocks a second. The formula
        // after the switch assumes one frame a block, hence the separate return.
        f.avgBytesPerSec = std::uint32_t(std::uint64_t(f.blockAlign) * rate / std::uint32_t(spb));
        // Numbers go in as 16 bits, low byte first. open compares these bytes with the caller's,
        // so a change here alters which targets are accepted.
        f.extra = {std::uint8_t(spb & 0xFF), std::uint8_t(spb >> 8)};
        if (t == tag::msAdpcm) {
            f.extra.push_back(7);
            f.extra.push_back(0);
            for (const auto& c : adpcm::msCoefficients)
                for (std::int16_t v : c) {
                    f.extra.push_back(std::uint8_t(v & 0xFF));
                    f.extra.push_back(std::uint8_t((v >> 8) & 0xFF));
                }
        }
        return f;
    }
    default: return std::nullopt;
    }
    f.avgBytesPerSec = f.blockAlign * rate;
    return f;
}

std::vector<FormatOffer> convertibleFormats(const WaveFormat& source)
{
    std::vector<FormatOffer> offers;
    if (!isPcm16(source))
        return offers;
    // The source's own rate is added so that a target without resampling is on offer; sorting
    // first lets unique drop it if already listed. A 44100 Hz source gets 5 rates, 2 channel
    // counts and 8 kinds, 80 offers; a 32000 Hz one gets 96.
    std::vector<std::uint32_t> rates = {8000, 11025, 22050, 44100, 48000, source.samplesPerSec};
    std::sort(rates.begin(), rates.end());
    rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
    struct Kind {
        std::uint16_t t, bits;
    } kinds[] = {{tag::pcm, 8},   {tag::pcm, 16},     {tag::pcm, 24},     {tag::ieeeFloat, 32},
                 {tag::alaw, 8},  {tag::mulaw, 8},    {tag::imaAdpcm, 4}, {tag::msAdpcm, 4}};
    for (const Kind& k : kinds)
        for (std::uint32_t r : rates)
            for (std::uint16_t c : {std::uint16_t(1), std::uint16_t(2)})
                if (auto f = makeFormat(k.t, k.bits, r, c))
                    offers.push_back({*f, tagName(k.t), description(*f)});
    return offers;
}

std::unique_ptr<ConversionStream> ConversionStream::open(const WaveFormat& source, const WaveFormat& target)
{
    if (!isPcm16(source))
        return nullptr;
    // Building the layout afresh shows whether the caller's agrees. Stream divides by blockAlign,
    // which this check keeps from being zero.
    auto made = makeFormat(target.formatTag, target.bitsPerSample, target.samplesPerSec, target.channels);
    if (!made || made->blockAlign != target.blockAlign ||
        ((target.formatTag == tag::imaAdpcm || target.formatTag == tag::msAdpcm) && made->extra != target.extra))
        return nullptr;
    auto s = std::make_unique<Stream>(source, target);
    if (!s->init())
        return nullptr;
    return s;
}

}  // namespace orv::wave
