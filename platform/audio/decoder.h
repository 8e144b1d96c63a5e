#pragma once
// Sources of decoded audio: interleaved floats at the source's own rate, with
// a length known when the source opens. The length is exact for sound files;
// a damaged file may run dry earlier, and the engine then ends the stream
// where the audio ends.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace orv::audio {

class Decoder {
public:
    virtual ~Decoder() = default;
    virtual int rate() const = 0;
    virtual int channels() const = 0;
    virtual std::uint64_t lengthFrames() const = 0;
    // Reads up to `frames` frames; fewer only at the end or on a damaged stream.
    virtual std::size_t read(float* out, std::size_t frames) = 0;
    virtual bool seek(std::uint64_t frame) = 0;
    virtual std::uint32_t ctype() const = 0;
    virtual std::uint32_t originalBits() const { return 0; }
};

// The format facts every file decoder keeps.
class DecoderBase : public Decoder {
public:
    int rate() const override { return rate_; }
    int channels() const override { return chans_; }
    std::uint64_t lengthFrames() const override { return length_; }
    std::uint32_t ctype() const override { return ctype_; }

protected:
    int rate_ = 0, chans_ = 0;
    std::uint64_t length_ = 0;
    std::uint32_t ctype_ = 0;
};

// Opens a file by its content (WAV, Ogg Vorbis, ASF/WMA, MPEG audio layers
// 1-3, also behind up to 64 KB of junk, and whatever else libsndfile reads).
// On failure returns null and sets `error` (err::fileOpen for a file that
// cannot be read, err::format for content without decodable audio and for
// anything that is not a regular file, such as a named pipe).
std::unique_ptr<Decoder> openFileDecoder(const std::string& path, int& error);

// Separate openers, used by openFileDecoder after it has looked at the content.
std::unique_ptr<Decoder> openMpegDecoder(const std::string& path, int& error);
// The MPEG stream that begins `start` bytes into the file (after junk).
std::unique_ptr<Decoder> openMpegDecoderAt(const std::string& path, std::uint64_t start, int& error);
std::unique_ptr<Decoder> openSndfileDecoder(const std::string& path, int& error);
std::unique_ptr<Decoder> openVorbisDecoder(const std::string& path, int& error);
std::unique_ptr<Decoder> openFfmpegDecoder(const std::string& path, int& error);

}  // namespace orv::audio
