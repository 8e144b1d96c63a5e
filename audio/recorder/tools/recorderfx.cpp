// recorderfx IN.wav OUT.wav [--effects MASK] [--amplify DB] [--echo MS:AMP]
//   [--phaser DRY:WET:FEEDBACK:RATE:RANGE:FREQ] [--eq BAND:DB]...
//   [--format TAG[:BITS]] [--block BYTES]
// Runs a 16-bit PCM WAV file through the recorder's effect chain and writes
// it with the recorder's WAV writer, block by block (10240 bytes unless
// given), as a recording would. The output is 16-bit PCM at the input's rate
// and channels, or the first format the chooser offers for them with format
// tag TAG (and BITS bits). Prints "FormatTag - FormatID".

#include "recorder/effect_chain.h"
#include "recorder/encoder_wav.h"
#include "recorder/recorder_error.h"
#include "wave/codec.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace orv;
using namespace orv::recorder;

namespace {

// Exit code 2 marks a malformed command line; fail returns 1 for everything that goes wrong later,
// including a bad option value.
int usage()
{
    std::fprintf(stderr, "usage: recorderfx IN.wav OUT.wav [--effects MASK] [--amplify DB] [--echo MS:AMP]\n"
                         "         [--phaser DRY:WET:FEEDBACK:RATE:RANGE:FREQ] [--eq BAND:DB]...\n"
                         "         [--format TAG[:BITS]] [--block BYTES]\n");
    return 2;
}

int fail(const std::string& why)
{
    std::fprintf(stderr, "recorderfx: %s\n", why.c_str());
    return 1;
}

// Numbers separated by ':', exactly `count` of them ('.' always the point).
bool numbers(const std::string& text, std::size_t count, std::vector<double>& out)
{
    out.clear();
    const char* p = text.data();
    const char* end = p + text.size();
    // Each pass reads one number and then needs either the end of the text or a ':' with another
    // number behind it. So "3:4" gives 3 and 4, while "3:" and an empty text fail because
    // from_chars finds no digits.
    while (true) {
        double v = 0;
        auto r = std::from_chars(p, end, v);
        // from_chars accepts "nan" as a number; comparing v with itself turns it away.
        if (r.ec != std::errc() || !(v == v))
            return false;
        out.push_back(v);
        p = r.ptr;
        if (p == end)
            break;
        if (*p != ':')
            return false;
        ++p;
    }
    return out.size() == count;
}

// Reads n bytes, at most 4, as a little-endian number, starting from the highest byte: 44 AC 00 00
// (hex) becomes 0xAC44, which is 44100.
std::uint32_t le(const unsigned char* b, int n)
{
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | b[i];
    return v;
}

// The input's format and where its samples lie; the samples are read block
// by block as a recording would deliver them.
struct Input {
    int rate = 0, channels = 0;
    std::FILE* file = nullptr;
    std::uint64_t dataBytes = 0;
    // main returns early from many places, so the file is closed here rather than on each path.
    ~Input()
    {
        if (file)
            std::fclose(file);
    }
};

// Walks the RIFF chunks until it meets the samples. On success the file position is at the first
// sample byte, where main goes on reading, so nothing may seek in between. The format chunk must
// come before the data chunk, since the frame size is needed to trim the data length. On failure
// `why` holds the message.
bool openWav(const std::string& path, Input& in, std::string& why)
{
    in.file = std::fopen(path.c_str(), "rb");
    if (!in.file) {
        why = "cannot read " + path;
        return false;
    }
    std::fseek(in.file, 0, SEEK_END);
    long size = std::ftell(in.file);
    std::rewind(in.file);
    unsigned char h[12];
    if (std::fread(h, 1, 12, in.file) != 12 || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0) {
        why = path + " is not a WAV file";
        return false;
    }
    bool haveFormat = false;
    unsigned char c[8], fmt[16];
    while (std::fread(c, 1, 8, in.file) == 8) {
        std::uint64_t len = le(c + 4, 4);
        // The start of the chunk body is kept because the format branch reads 16 bytes from it;
        // the seek to the next chunk counts from here, however much was read.
        long body = std::ftell(in.file);
        if (std::memcmp(c, "fmt ", 4) == 0 && len >= 16 && std::fread(fmt, 1, 16, in.file) == 16) {
            unsigned tag = le(fmt, 2), bits = le(fmt + 14, 2);
            in.channels = int(le(fmt + 2, 2));
            in.rate = int(le(fmt + 4, 4));
            if (tag != 1 || bits != 16 || in.channels < 1 || in.channels > 2) {
                why = path + " is not 16-bit PCM of one or two channels";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(c, "data", 4) == 0 && haveFormat) {
            // The length in the header may exceed what the file holds, so it is limited to the
            // bytes present and then cut to whole frames: 1003 bytes of stereo become 1000.
            std::uint64_t have = std::min<std::uint64_t>(len, std::uint64_t(std::max(0L, size - body)));
            in.dataBytes = have - have % std::uint64_t(2 * in.channels);
            return true;
        }
        // RIFF chunks are padded to an even length, so a body of 5 bytes is followed by one more
        // byte to skip.
        if (std::fseek(in.file, body + long(len + (len & 1)), SEEK_SET) != 0)
            break;
    }
    why = path + " holds no 16-bit PCM data";
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    std::string inPath = argv[1], outPath = argv[2];
    Input in;
    std::string why;
    if (!openWav(inPath, in, why))
        return fail(why);
    clsDSP dsp;
    EncoderWAV writer;
    // In bytes, and a multiple of the frame size, so that no frame is split between two calls of
    // the effect chain. The default divides by both 2 and 4, the mono and stereo frame sizes;
    // --block is checked for the same.
    long block = 10240;
    int formatTag = 0, formatBits = 0;
    try {
        dsp.setSamplerate(in.rate);
        dsp.setChannels(std::int16_t(in.channels));
        std::vector<double> v;
        for (int i = 3; i < argc; ++i) {
            std::string opt = argv[i];
            if (i + 1 >= argc)
                return usage();
            std::string val = argv[++i];
            // Comparing with the value cast to long demands a whole number. A failed check falls
            // through the chain to the last branch, so an unknown option and a bad value such as
            // 2.5 end in the same message.
            if (opt == "--effects" && numbers(val, 1, v) && v[0] == long(v[0]))
                dsp.setEffectsUsed(std::int32_t(v[0]));
            else if (opt == "--amplify" && numbers(val, 1, v) && v[0] == long(v[0]))
                dsp.setAmplifyDB(std::int32_t(v[0]));
            else if (opt == "--echo" && numbers(val, 2, v) && v[0] == long(v[0])) {
                dsp.setEchoLength(std::int32_t(v[0]));
                dsp.setEchoAmp(float(v[1]));
            } else if (opt == "--phaser" && numbers(val, 6, v)) {
                dsp.setPhaseShiftDry(float(v[0]));
                dsp.setPhaseShiftWet(float(v[1]));
                dsp.setPhaseShiftFeedback(float(v[2]));
                dsp.setPhaseShiftSweepRate(float(v[3]));
                dsp.setPhaseShiftSweepRange(float(v[4]));
                dsp.setPhaseShiftFrequency(float(v[5]));
            } else if (opt == "--eq" && numbers(val, 2, v) && v[0] == long(v[0]))
                dsp.setEqualizerBandGainDB(std::int32_t(v[0]), float(v[1]));
            else if (opt == "--format" && (numbers(val, 1, v) || numbers(val, 2, v)) && v[0] == long(v[0])) {
                // The numbers function clears v at each attempt, so its size tells which form
                // matched: one value leaves the bits at 0, which accepts any bit depth.
                formatTag = int(v[0]);
                formatBits = v.size() > 1 ? int(v[1]) : 0;
            } else if (opt == "--block" && numbers(val, 1, v) && v[0] == long(v[0]) && v[0] > 0 &&
                       long(v[0]) % (2 * in.channels) == 0)
                block = long(v[0]);
            else
                return fail("bad option or value: " + opt + " " + val);
        }
    } catch (const RecorderError& e) {
        return fail(std::string(e.what()) + " (error " + std::to_string(e.number()) + ")");
    }

    auto pcm = wave::WaveFormat::pcm16(std::uint32_t(in.rate), std::uint16_t(in.channels));
    if (formatTag == 0) {
        writer.SetFormat(pcm.toBytes(), 18, wave::description(pcm), "PCM");
    } else {
        const wave::FormatOffer* pick = nullptr;
        const auto offers = wave::convertibleFormats(pcm);
        // The first offer that fits is remembered, but the search goes on for one that also keeps
        // the input's rate and channels, and stops there. The pointer refers into `offers`, so it
        // may only be used within this block.
        for (const auto& o : offers) {
            bool fits = o.format.formatTag == formatTag && (formatBits == 0 || o.format.bitsPerSample == formatBits);
            if (fits && o.format.samplesPerSec == pcm.samplesPerSec && o.format.channels == pcm.channels) {
                pick = &o;
                break;
            }
            if (fits && !pick)
                pick = &o;
        }
        if (!pick)
            return fail("no format with tag " + std::to_string(formatTag) +
                        (formatBits ? " and " + std::to_string(formatBits) + " bits" : std::string()));
        auto bytes = pick->format.toBytes();
        writer.SetFormat(bytes, std::int32_t(bytes.size()), pick->description, pick->tagName);
    }
    // Up to 65536 bytes any block passes; a longer one must not exceed one second of input, which
    // is 176400 bytes for 44100 Hz stereo.
    if (std::size_t(block) > 65536 && std::size_t(block) > std::size_t(pcm.avgBytesPerSec))
        return fail("a block of " + std::to_string(block) + " bytes is longer than the writer's buffer");
    std::printf("%s - %s\n", writer.FormatTag().c_str(), writer.FormatID().c_str());

    // The output path is handed over only now, after the input, the options and the format have
    // been accepted, so a mistake in any of them ends the run before the writer learns the path.
    int status = writer.Encoder_EncoderInit(in.rate, std::int16_t(in.channels), outPath);
    if (status != EncoderWAV::Ok)
        return fail("cannot write " + outPath + " (status " + std::to_string(status) + ")");
    std::vector<std::int16_t> buf(std::size_t(block) / 2);
    // The last block may be shorter: 25000 bytes go out as 10240, 10240 and 4520. Since dataBytes
    // was cut to whole frames, the remainder is whole frames too.
    for (std::uint64_t left = in.dataBytes; left > 0;) {
        std::size_t n = std::size_t(std::min<std::uint64_t>(std::uint64_t(block), left));
        if (std::fread(buf.data(), 1, n, in.file) != n)
            return fail("reading " + inPath + " failed");
        left -= n;
        // The count is in samples over all channels, not in frames. The effects change the buffer
        // in place, and the writer then takes the same buffer with its length in bytes.
        dsp.ProcessSamples(buf.data(), n / 2);
        std::int32_t used = 0;
        status = writer.Encoder_Encode(buf.data(), std::int32_t(n), used);
        if (status != EncoderWAV::Ok)
            return fail("writing " + outPath + " failed (status " + std::to_string(status) + ")");
    }
    // Closing can fail as well, so success is reported only after its status is known.
    status = writer.Encoder_EncoderClose();
    if (status != EncoderWAV::Ok)
        return fail("closing " + outPath + " failed (status " + std::to_string(status) + ")");
    return 0;
}
