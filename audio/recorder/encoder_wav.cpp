/*
 * Turns blocks of 16-bit PCM into a WAV file on a POSIX file descriptor. Opening builds the
 * conversion stream and buffers, then creates the file and reserves room for the header. Each
 * block is converted and appended, with leftover source bytes kept at the front of source_, and
 * closing flushes those and fills in the header. The count in written_ ties the steps together: it
 * serves the size check and the header's lengths. The format has to be chosen before opening, as
 * its setters refuse while a file is open.
 */
#include "recorder/encoder_wav.h"

#include "recorder/rounding.h"
#include "recorder/recorder_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orv::recorder {

namespace {

// Lowest byte first, as RIFF wants on any host: 46 becomes 2E 00 00 00.
void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

}  // namespace

EncoderWAV::EncoderWAV() : format_(wave::WaveFormat::pcm16(44100, 2).toBytes()) {}

EncoderWAV::~EncoderWAV() { Encoder_EncoderClose(); }

void EncoderWAV::refuseWhileOpen() const
{
    // The header written at close would not match the data already written.
    if (isOpen())
        throw RecorderError(90, "Encoder already running!");
}

// Opening reads the flag to reserve the header and closing reads it to fill it in, so it must not
// change in between.
void EncoderWAV::setWriteHeader(bool on)
{
    refuseWhileOpen();
    writeHeader_ = on;
}

std::vector<std::uint8_t> EncoderWAV::outputFormat() const
{
    return std::vector<std::uint8_t>(format_.begin(), format_.begin() + formatLength_);
}

void EncoderWAV::SetPCMFormat(std::int32_t rate, std::int16_t channels, const std::string& description,
                              const std::string& tagName)
{
    refuseWhileOpen();
    std::string d = description;
    if (d.empty()) {
        // Whole tenths of a kHz: 11025 gives 110.25, rounded to 110, and so "11.0 kHz".
        long tenths = long(roundEven(double(rate) / 1000.0 * 10.0));
        d = std::to_string(tenths / 10) + "." + std::to_string(std::labs(tenths % 10)) + " kHz 16 Bit " +
            (channels == 2 ? "stereo" : "mono");
    }
    // Negative values become 0 here, since the unsigned casts would turn them into huge ones.
    auto f = wave::WaveFormat::pcm16(std::uint32_t(std::max(rate, 0)), std::uint16_t(std::max<std::int16_t>(channels, 0)));
    SetFormat(f.toBytes(), 18, d, tagName.empty() ? "PCM" : tagName);
}

void EncoderWAV::SetFormat(const std::vector<std::uint8_t>& record, std::int32_t length, const std::string& description,
                           const std::string& tagName)
{
    refuseWhileOpen();
    // The first test also catches a negative length before the cast to size_t.
    if (length < 16 || std::size_t(length) > record.size())
        return;
    format_.assign(record.begin(), record.begin() + length);
    formatLength_ = length;
    description_ = description;
    tagName_ = tagName;
}

// Loops because write may take only part of the data. Bytes that got out before a failure still
// count in written_, so the header's sizes match the file.
bool EncoderWAV::writeAll(const std::uint8_t* data, std::size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd_, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data += w;
        n -= std::size_t(w);
        written_ += std::uint64_t(w);
    }
    return true;
}

void EncoderWAV::discard()
{
    stream_.reset();
    source_.clear();
    target_.clear();
    held_ = 0;
}

std::int32_t EncoderWAV::Encoder_EncoderInit(std::int32_t rate, std::int16_t channels, const std::string& fileName)
{
    Encoder_EncoderClose();
    if (rate < 1 || channels < 1)
        return CannotSetUp;
    sourceFormat_ = wave::WaveFormat::pcm16(std::uint32_t(rate), std::uint16_t(channels));
    // The format and the conversion are settled before the file is opened, so a refusal here
    // leaves an existing file of that name uncut.
    auto target = wave::WaveFormat::fromBytes(format_.data(), std::size_t(formatLength_));
    if (!target)
        return CannotSetUp;
    stream_ = wave::ConversionStream::open(sourceFormat_, *target);
    if (!stream_)
        return CannotSetUp;
    std::size_t bytes = std::max<std::size_t>(sourceFormat_.avgBytesPerSec + stream_->sourceBytesPerBlock(), 65536);
    source_.assign(bytes, 0);
    target_.assign(stream_->destinationSize(bytes), 0);
    held_ = 0;
    fd_ = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        discard();
        return NoFile;
    }
    fileName_ = fileName;
    written_ = 0;
    if (writeHeader_) {
        // 28 is 12 bytes of RIFF header, 8 before the format record and 8 before the data. These
        // zeros count in written_.
        std::vector<std::uint8_t> zeros(28 + std::size_t(formatLength_), 0);
        if (!writeAll(zeros.data(), zeros.size())) {
            ::close(fd_);
            ::unlink(fileName_.c_str());
            fd_ = -1;
            fileName_.clear();
            discard();
            return NoFile;
        }
    }
    return Ok;
}

std::int32_t EncoderWAV::Encoder_Encode(const void* block, std::int32_t length, std::int32_t& used)
{
    used = 0;
    if (!isOpen())
        return NoFile;
    if (length < 0 || held_ + std::size_t(length) > source_.size())
        return BlockTooLarge;
    if (length > 0 && !block)
        return ConvertFailed;
    std::size_t total = held_ + std::size_t(length), taken = 0, produced = 0;
    // With nothing waiting the block goes to the codec as it is.
    const std::uint8_t* from = static_cast<const std::uint8_t*>(block);
    // An empty call retries the held bytes from source_, and block may then be null.
    if (held_ > 0 || length == 0) {
        if (length > 0)
            std::memcpy(source_.data() + held_, block, std::size_t(length));
        from = source_.data();
    }
    if (!stream_->convert(from, total, target_.data(), target_.size(), taken, produced, wave::BlockAligned))
        return ConvertFailed;
    // What the codec did not take waits for the next block.
    held_ = total - taken;
    // The regions can overlap when from is source_ itself, hence memmove.
    std::memmove(source_.data(), from + taken, held_);
    used = length;
    if (written_ + produced > limit_)
        return FileTooLarge;
    return writeAll(target_.data(), produced) ? Ok : WriteFailed;
}

// Without an open file this only returns NoFile, so opening and the destructor can call it freely.
// A failed flush is remembered, but the header is still written and the descriptor closed.
std::int32_t EncoderWAV::Encoder_EncoderClose()
{
    if (!isOpen())
        return NoFile;
    std::int32_t status = Ok;
    std::size_t taken = 0, produced = 0;
    if (!stream_->convert(source_.data(), held_, target_.data(), target_.size(), taken, produced, wave::EndOfStream))
        status = WriteFailed;
    else if (written_ + produced > limit_)
        status = FileTooLarge;
    else if (!writeAll(target_.data(), produced))
        status = WriteFailed;
    if (writeHeader_) {
        // With an 18-byte record and 1000 data bytes, size is 1046, the RIFF length 1038 and the
        // data length 1000.
        std::uint64_t size = written_;
        std::size_t L = std::size_t(formatLength_);
        std::vector<std::uint8_t> h(28 + L);
        std::memcpy(&h[0], "RIFF", 4);
        put32(&h[4], std::uint32_t(size - 8));
        std::memcpy(&h[8], "WAVEfmt ", 8);
        put32(&h[16], std::uint32_t(L));
        std::memcpy(&h[20], format_.data(), L);
        std::memcpy(&h[20 + L], "data", 4);
        put32(&h[24 + L], std::uint32_t(size - 28 - L));
        if (::pwrite(fd_, h.data(), h.size(), 0) != ssize_t(h.size()))
            status = WriteFailed;
    }
    if (::close(fd_) != 0 && status == Ok)
        status = WriteFailed;
    fd_ = -1;
    fileName_.clear();
    discard();
    return status;
}

std::int32_t EncoderWAV::Encoder_EncoderMetrics(std::int32_t which) const
{
    if (which != 0 && which != 1)
        return 0;
    if (!isOpen())
        return -1;
    return which == 1 ? std::int32_t(sourceFormat_.avgBytesPerSec) : std::int32_t(sourceFormat_.blockAlign);
}

}  // namespace orv::recorder
