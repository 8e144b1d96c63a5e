#pragma once
// EncoderWAV: writes recorded 16-bit PCM into a WAV file in any format the
// wave layer's codecs make from it: a zeroed stand-in header at open, every
// block through a conversion stream, the real header at close (a 46-byte
// header for PCM, no "fact" chunk, no pad byte).

#include "wave/codec.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QString;
class QWidget;

namespace orv::recorder {

class EncoderWAV {
public:
    // Status codes of the operations.
    enum Status : std::int32_t {
        Ok = 0,
        NoFile = 2,          // cannot be created, none open, or its zeroed header failed
        CannotSetUp = 7,     // rate or channels below 1, or no conversion to the format
        BlockTooLarge = 8,   // larger than the source buffer; nothing done
        ConvertFailed = 9,   // the conversion failed
        WriteFailed = 10,    // fewer bytes reached the file than were meant to
        Cancelled = 11,      // the chooser was cancelled or failed; nothing changed
        FileTooLarge = 12,   // the block would take the file past its size limit; nothing written
    };

    EncoderWAV();
    ~EncoderWAV();
    EncoderWAV(const EncoderWAV&) = delete;
    EncoderWAV& operator=(const EncoderWAV&) = delete;

    // Writing while a file is open raises RecorderError 90 "Encoder already
    // running!" and keeps the value; so do the format operations below.
    bool WriteHeader() const { return writeHeader_; }
    void setWriteHeader(bool on);

    const std::string& FormatTag() const { return tagName_; }
    const std::string& FormatID() const { return description_; }

    // 16-bit PCM; an empty description becomes e.g. "44.1 kHz 16 Bit
    // stereo", an empty tag name "PCM".
    void SetPCMFormat(std::int32_t rate, std::int16_t channels, const std::string& description = {},
                      const std::string& tagName = {});
    // The first `length` bytes of `record` (a format record and its extra
    // bytes); nothing changes when the record is shorter than that or than
    // a format record.
    void SetFormat(const std::vector<std::uint8_t>& record, std::int32_t length, const std::string& description,
                   const std::string& tagName);
    // The format chooser with what the codecs make from 16-bit PCM of that
    // rate and channel count: Ok or Cancelled.
    std::int32_t SelectFormat(std::int32_t rate, std::int16_t channels, QWidget* owner, const QString& title);
    // The output format record as the file's format chunk carries it.
    std::vector<std::uint8_t> outputFormat() const;

    static std::string Encoder_Description() { return "Wave ACM Encoder"; }
    static std::string Encoder_Extension() { return "wav"; }

    std::int32_t Encoder_EncoderInit(std::int32_t rate, std::int16_t channels, const std::string& fileName);
    // Converts a block and appends it; `used` gets the source bytes taken
    // (bytes short of a codec block wait in the writer for the next block
    // and are flushed at close).
    std::int32_t Encoder_Encode(const void* block, std::int32_t length, std::int32_t& used);
    std::int32_t Encoder_EncoderClose();
    // 1: the source's bytes per second, 0: its block align, else 0; -1 for
    // 0 and 1 without an open file.
    std::int32_t Encoder_EncoderMetrics(std::int32_t which) const;

    bool isOpen() const { return fd_ >= 0; }
    // Bytes a block may hold: one second of source plus one codec block, at
    // least 64 KiB.
    std::size_t sourceBufferBytes() const { return source_.size(); }
    // Files stop short of this size (4 GiB - 1 unless lowered, as in tests).
    void setFileLimit(std::uint64_t bytes) { limit_ = bytes; }

private:
    void refuseWhileOpen() const;
    bool writeAll(const std::uint8_t* data, std::size_t n);
    void discard();

    std::vector<std::uint8_t> format_;
    std::int32_t formatLength_ = 18;
    std::string tagName_ = "PCM", description_ = "44.1 kHz 16 Bit Stereo";
    bool writeHeader_ = true;
    wave::WaveFormat sourceFormat_;
    std::unique_ptr<wave::ConversionStream> stream_;
    std::vector<std::uint8_t> source_, target_;
    std::size_t held_ = 0;  // source bytes waiting at the buffer's start
    int fd_ = -1;
    std::string fileName_;
    std::uint64_t written_ = 0;
    std::uint64_t limit_ = 0xFFFFFFFFull;
};

}  // namespace orv::recorder
