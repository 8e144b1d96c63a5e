/*
 * Turns a wave format record into bytes and back, and builds the texts that name a format. Writing
 * and reading go field by field through put and get, so the result depends neither on the host's
 * byte order nor on struct padding. toBytes and fromBytes share one set of offsets: a field moved
 * in one must move in the other.
 */
#include "wave/wave_format.h"

#include <cstdio>

namespace orv::wave {

namespace {

void put(std::vector<std::uint8_t>& b, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

std::uint32_t get(const std::uint8_t* p, int n)
{
    std::uint32_t v = 0;
    // Starts at the highest byte, so 44 AC 00 00 becomes 0xAC44, which is 44100.
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

}  // namespace

WaveFormat WaveFormat::pcm16(std::uint32_t rate, std::uint16_t channels)
{
    WaveFormat f;
    f.formatTag = tag::pcm;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.blockAlign = std::uint16_t(2 * channels);
    f.avgBytesPerSec = f.blockAlign * rate;
    f.bitsPerSample = 16;
    return f;
}

std::vector<std::uint8_t> WaveFormat::toBytes() const
{
    std::vector<std::uint8_t> b;
    b.reserve(18 + extra.size());
    put(b, formatTag, 2);
    put(b, channels, 2);
    put(b, samplesPerSec, 4);
    put(b, avgBytesPerSec, 4);
    put(b, blockAlign, 2);
    put(b, bitsPerSample, 2);
    put(b, std::uint32_t(extra.size()), 2);
    b.insert(b.end(), extra.begin(), extra.end());
    return b;
}

std::optional<WaveFormat> WaveFormat::fromBytes(const std::uint8_t* p, std::size_t n)
{
    if (!p || n < 16)
        return std::nullopt;
    WaveFormat f;
    f.formatTag = std::uint16_t(get(p, 2));
    f.channels = std::uint16_t(get(p + 2, 2));
    f.samplesPerSec = get(p + 4, 4);
    f.avgBytesPerSec = get(p + 8, 4);
    f.blockAlign = std::uint16_t(get(p + 12, 2));
    f.bitsPerSample = std::uint16_t(get(p + 14, 2));
    if (n >= 18) {
        std::size_t cb = get(p + 16, 2);
        // A record of 20 bytes whose cbSize is 4 would need 22 and is refused. Bytes beyond 18 +
        // cb are ignored.
        if (18 + cb > n)
            return std::nullopt;
        f.extra.assign(p + 18, p + 18 + cb);
    }
    return f;
}

std::string tagName(std::uint16_t t)
{
    switch (t) {
    case tag::pcm: return "PCM";
    case tag::msAdpcm: return "Microsoft ADPCM";
    case tag::ieeeFloat: return "IEEE Float";
    case tag::alaw: return "A-Law";
    case tag::mulaw: return "u-Law";
    case tag::imaAdpcm: return "IMA ADPCM";
    default: {
        char b[32];
        std::snprintf(b, sizeof b, "Format 0x%04X", unsigned(t));
        return b;
    }
    }
}

std::string description(const WaveFormat& f)
{
    // kHz with up to three decimals, trailing zeros dropped; '.' always.
    char khz[32];
    std::snprintf(khz, sizeof khz, "%u.%03u", unsigned(f.samplesPerSec / 1000), unsigned(f.samplesPerSec % 1000));
    std::string k = khz;
    // The point stops this loop, so zeros of the whole part survive: 44100 gives "44.100" and then
    // "44.1", while 10000 gives "10." and, after the next step, "10".
    while (k.back() == '0')
        k.pop_back();
    if (k.back() == '.')
        k.pop_back();
    return k + " kHz " + std::to_string(f.bitsPerSample) + " Bit " +
           (f.channels == 1 ? "Mono" : f.channels == 2 ? "Stereo" : std::to_string(f.channels) + " Channels");
}

}  // namespace orv::wave
