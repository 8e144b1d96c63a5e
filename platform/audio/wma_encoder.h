#pragma once
// WMA files written with FFmpeg's WMA (version 2) encoder and ASF muxer.

#include <cstddef>
#include <memory>
#include <string>

namespace orv::audio {

class WmaEncoder {
public:
    virtual ~WmaEncoder() = default;
    // Input: interleaved 16-bit (or float) samples at `rate`. Returns an
    // err:: code, err::ok on success.
    virtual int open(const std::string& path, int rate, int channels, bool floatInput, int bitrate) = 0;
    // Tags go into the header, so only before the first write.
    virtual bool setTag(const std::string& tag, const std::string& value) = 0;
    virtual bool write(const void* data, std::size_t bytes) = 0;
    virtual bool close() = 0;
};

// Null when the FFmpeg module cannot be loaded.
std::unique_ptr<WmaEncoder> newWmaEncoder();
// MPEG-1 (or, below 32 kHz, MPEG-2) Layer II through FFmpeg's mp2 encoder,
// behind the same interface; null when the FFmpeg module cannot be loaded.
std::unique_ptr<WmaEncoder> newMp2Encoder();

}  // namespace orv::audio
