#pragma once
// A wave format record as stored in WAV files and passed to codecs: the
// WAVEFORMATEX fields followed by the codec's extra bytes, with the names
// the format chooser shows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv::wave {

namespace tag {
constexpr std::uint16_t pcm = 1;
constexpr std::uint16_t msAdpcm = 2;
constexpr std::uint16_t ieeeFloat = 3;
constexpr std::uint16_t alaw = 6;
constexpr std::uint16_t mulaw = 7;
constexpr std::uint16_t imaAdpcm = 0x11;
}  // namespace tag

struct WaveFormat {
    std::uint16_t formatTag = tag::pcm;
    std::uint16_t channels = 2;
    std::uint32_t samplesPerSec = 44100;
    std::uint32_t avgBytesPerSec = 176400;
    std::uint16_t blockAlign = 4;
    std::uint16_t bitsPerSample = 16;
    std::vector<std::uint8_t> extra;  // cbSize is its length

    // 16-bit PCM of that rate and channel count.
    static WaveFormat pcm16(std::uint32_t rate, std::uint16_t channels);

    // 18 bytes and the extra bytes, little-endian.
    std::vector<std::uint8_t> toBytes() const;
    // From at least 16 bytes (a record without cbSize has no extra bytes);
    // nothing when the record is shorter than its own cbSize says.
    static std::optional<WaveFormat> fromBytes(const std::uint8_t* data, std::size_t length);

    bool operator==(const WaveFormat&) const = default;
};

// "PCM", "IEEE Float", "A-Law", "u-Law", "IMA ADPCM", "Microsoft ADPCM";
// other tags as "Format 0xNNNN".
std::string tagName(std::uint16_t formatTag);
// "44.1 kHz 16 Bit Stereo", "11.025 kHz 4 Bit Mono".
std::string description(const WaveFormat& f);

}  // namespace orv::wave
