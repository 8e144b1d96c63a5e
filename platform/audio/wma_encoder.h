#pragma once
// WMA files written with FFmpeg's WMA (version 2) encoder and ASF muxer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace orv::audio {

class WmaWriter {
public:
    WmaWriter() = default;
    ~WmaWriter();
    WmaWriter(const WmaWriter&) = delete;
    WmaWriter& operator=(const WmaWriter&) = delete;

    // Input: interleaved 16-bit (or float) samples at `rate`. Returns an
    // err:: code, err::ok on success.
    int open(const std::string& path, int rate, int channels, bool floatInput, int bitrate);
    // Tags go into the header, so only before the first write.
    bool setTag(const std::string& tag, const std::string& value);
    bool write(const void* data, std::size_t bytes);
    bool close();

private:
    bool writeHeader();
    bool encodeFrame(bool flush);
    AVFormatContext* fmt_ = nullptr;
    AVCodecContext* ctx_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* pkt_ = nullptr;
    int channels_ = 2;
    bool float_ = false;
    bool opened_ = false;
    bool headerWritten_ = false;
    bool failed_ = false;
    std::vector<float> pending_;  // interleaved, not yet a whole codec frame
    std::int64_t pts_ = 0;
};

}  // namespace orv::audio
