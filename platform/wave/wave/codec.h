#pragma once
// Codecs from 16-bit PCM: the target formats that exist for a source, and
// conversion streams that resample, mix channels and encode block by block
// (PCM 8/16/24-bit, IEEE float, A-law, u-law, IMA ADPCM, Microsoft ADPCM).

#include "wave/wave_format.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv::wave {

// The format record of a codec for that sample size, rate and channel count
// (block align, bytes per second and extra bytes as the codec writes them);
// nothing for a combination the codecs do not make.
std::optional<WaveFormat> makeFormat(std::uint16_t formatTag, std::uint16_t bits, std::uint32_t rate,
                                     std::uint16_t channels);

struct FormatOffer {
    WaveFormat format;
    std::string tagName;
    std::string description;
};

// What a 16-bit PCM source converts to: every codec at 8000, 11025, 22050,
// 44100 and 48000 Hz and the source's own rate, mono and stereo, grouped by
// format tag. Empty for a source that is not 16-bit PCM of 1 or 2 channels.
std::vector<FormatOffer> convertibleFormats(const WaveFormat& source);

// How convert() is called: whole target blocks only, or the end of the
// stream (what the codec holds comes out, a last partial block padded with
// silence).
enum ConvertFlags : unsigned { BlockAligned = 4, EndOfStream = 32 };

class ConversionStream {
public:
    virtual ~ConversionStream() = default;
    // Null when the target cannot be made from the source.
    static std::unique_ptr<ConversionStream> open(const WaveFormat& source, const WaveFormat& target);

    // Target bytes enough for converting that many source bytes, the end of
    // the stream included.
    virtual std::size_t destinationSize(std::size_t sourceBytes) const = 0;
    // Source bytes one target block takes (1 frame for PCM-like targets).
    virtual std::size_t sourceBytesPerBlock() const = 0;
    // Takes the whole source frames of `length` bytes (`used`) and writes
    // whole target blocks (`produced`, at most `capacity`); samples short of
    // a block stay in the stream for the next call. False when it fails.
    virtual bool convert(const std::uint8_t* source, std::size_t length, std::uint8_t* target, std::size_t capacity,
                         std::size_t& used, std::size_t& produced, unsigned flags) = 0;
    virtual const WaveFormat& sourceFormat() const = 0;
    virtual const WaveFormat& targetFormat() const = 0;
};

}  // namespace orv::wave
