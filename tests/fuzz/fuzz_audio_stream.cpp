// libFuzzer target for the audio engine's decoding stream: open any file,
// read, seek, read. A stream delivers no more than its announced length,
// its position never passes that length, and the length is plausible for
// the file's size; a refused file sets an error code.

#include "audio/audio.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace {

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// Decoded bytes a file of `size` bytes can plausibly hold: 32-bit float,
// eight channels at 192 kHz for as long as the lowest bit rate (8 kbit/s)
// would need for the file, and a little room for tiny files.
std::int64_t plausibleLength(std::size_t size)
{
    const double seconds = double(size) / 1000.0 + 1.0;
    return std::int64_t(seconds * 192000.0 * 8 * 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static std::unique_ptr<orv::audio::AudioEngine> engine = [] {
        orv::audio::EngineConfig cfg;
        cfg.sink = orv::audio::EngineConfig::Sink::Null;
        return orv::audio::createRealEngine(cfg);
    }();
    const std::string path = dir.filePath(QStringLiteral("input.bin")).toStdString();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    const orv::audio::Handle h = engine->BASS_StreamCreateFile(false, path, 0, 0, orv::audio::StreamDecode);
    if (!h) {
        require(engine->BASS_ErrorGetCode() != 0, "a refused file sets an error code");
        return 0;
    }
    const std::int64_t length = engine->BASS_StreamGetLength(h);
    require(length >= 0, "an open stream has a length");
    require(length <= plausibleLength(size), "the length is plausible for the file's size");
    // Read at most a few seconds' worth each time: enough to cover the
    // decoder, short enough for many runs.
    std::vector<char> buffer(65536);
    auto readSome = [&](std::int64_t budget) {
        std::int64_t got = 0;
        while (got < budget) {
            const std::int32_t n = engine->BASS_ChannelGetData(h, buffer.data(), std::uint32_t(buffer.size()));
            if (n <= 0)
                break;
            got += n;
            const std::int64_t pos = engine->BASS_ChannelGetPosition(h);
            require(pos >= 0 && pos <= length, "the position stays within the length");
        }
        return got;
    };
    const std::int64_t first = readSome(1 << 20);
    require(first <= length, "a stream delivers no more than its length");
    if (length > 0) {
        const std::uint64_t middle = std::uint64_t(length / 2) & ~std::uint64_t(7);
        if (engine->BASS_ChannelSetPosition(h, middle)) {
            const std::int64_t rest = readSome(1 << 20);
            require(std::int64_t(middle) + rest <= length, "after a seek no more than the rest is delivered");
        }
    }
    engine->BASS_StreamFree(h);
    return 0;
}
