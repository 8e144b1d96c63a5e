// audiodecode [-b KBPS] IN OUT
// Decodes IN (any file the engine reads, or cd:IMAGE:TRACK with the track
// counted from 0) through the audio engine. OUT ending in .mp3 or .ogg is
// encoded by lame or oggenc through the engine's encoder pipe, .wma by its
// WMA encoder; anything else is written as a 16-bit WAV file.

#include "audio/audio.h"
#include "audio/encoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace orv::audio;

namespace {

// Takes its own copy of the name and lowers the case of that copy only, so "OUT.MP3" matches
// ".mp3"; `ext` itself must be given in lower case. The length test comes first because `s.size()
// - n` is unsigned and would wrap for a name shorter than the extension.
bool endsWith(std::string s, const char* ext)
{
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    std::size_t n = std::strlen(ext);
    return s.size() >= n && s.compare(s.size() - n, n, ext) == 0;
}

// Exit status 2 marks a wrong command line; failures while opening, encoding or writing give 1.
int usage()
{
    std::fprintf(stderr, "usage: audiodecode [-b KBPS] IN OUT\n"
                         "  IN   an audio file, or cd:IMAGE.cue:TRACK (TRACK counted from 0)\n"
                         "  OUT  .wav (16-bit PCM), .mp3 (lame), .ogg (oggenc) or .wma\n");
    return 2;
}

// Overwrites four bytes at an absolute offset, low byte first as WAV needs on any host. The file
// position is left just after them, so this is for use once all the samples are written.
bool put32(std::FILE* f, long at, std::uint32_t v)
{
    unsigned char b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    return std::fseek(f, at, SEEK_SET) == 0 && std::fwrite(b, 1, 4, f) == 4;
}

}  // namespace

int main(int argc, char** argv)
{
    // 0 means no rate was given; each encoder branch then takes its own default (192 for mp3, 160
    // for ogg, 128 for wma).
    int kbps = 0;
    int i = 1;
    if (argc > 2 && std::strcmp(argv[1], "-b") == 0) {
        kbps = std::atoi(argv[2]);
        i = 3;
    }
    if (argc - i != 2)
        return usage();
    std::string in = argv[i], out = argv[i + 1];

    EngineConfig cfg = configFromEnvironment();
    // Set after the environment is read, so it overrides any sink chosen there: the stream is
    // pulled by the loop below, not played.
    cfg.sink = EngineConfig::Sink::Null;
    std::uint32_t track = 0;
    bool cd = in.rfind("cd:", 0) == 0;
    if (cd) {
        // The last colon splits off the track, so the image path may hold colons itself:
        // "cd:a:b.cue:3" gives image "a:b.cue" and track 3. Without a second colon the search
        // finds the one at index 2, and "cd::1" finds index 3 with an empty path; both end in the
        // usage text.
        std::size_t colon = in.rfind(':');
        if (colon <= 3)
            return usage();
        cfg.cdImage = in.substr(3, colon - 3);
        track = std::uint32_t(std::strtoul(in.c_str() + colon + 1, nullptr, 10));
    }
    auto engine = createRealEngine(cfg);
    const std::uint32_t flags = StreamDecode;
    Handle h = cd ? engine->BASS_CD_StreamCreate(0, track, flags) : engine->BASS_StreamCreateFile(false, in, 0, 0, flags);
    if (!h) {
        std::fprintf(stderr, "audiodecode: cannot open %s (error %d)\n", in.c_str(), engine->BASS_ErrorGetCode());
        return 1;
    }
    ChannelInfo info;
    engine->BASS_ChannelGetInfo(h, info);

    enum class Kind { Wav, Pipe, Wma } kind = Kind::Wav;
    std::FILE* wav = nullptr;
    Handle wma = 0;
    if (endsWith(out, ".mp3") || endsWith(out, ".ogg")) {
        kind = Kind::Pipe;
        std::string rate = std::to_string(kbps > 0 ? kbps : endsWith(out, ".mp3") ? 192 : 160);
        std::vector<std::string> args = endsWith(out, ".mp3")
                                            ? std::vector<std::string>{"lame", "--quiet", "-b", rate, "-", out}
                                            : std::vector<std::string>{"oggenc", "-Q", "-b", rate, "-", "-o", out};
        // The encoder is attached to the channel and is fed as the channel is decoded, which is
        // why the loop below has no write for this kind. It must start before the first
        // ChannelGetData.
        if (!engine->BASS_Encode_StartArgs(h, args, 0)) {
            std::fprintf(stderr, "audiodecode: cannot start %s (error %d)\n", args[0].c_str(),
                         engine->BASS_ErrorGetCode());
            return 1;
        }
    } else if (endsWith(out, ".wma")) {
        kind = Kind::Wma;
        wma = engine->BASS_WMA_EncodeOpenFile(info.freq, info.chans == 1 ? SampleMono : 0,
                                              std::uint32_t(kbps > 0 ? kbps : 128) * 1000, out);
        if (!wma) {
            std::fprintf(stderr, "audiodecode: cannot write %s (error %d)\n", out.c_str(), engine->BASS_ErrorGetCode());
            return 1;
        }
    } else {
        wav = std::fopen(out.c_str(), "wb");
        if (!wav) {
            std::fprintf(stderr, "audiodecode: cannot create %s\n", out.c_str());
            return 1;
        }
        // The length is not known yet, so the header goes out with size 0 and is patched after the
        // loop.
        auto h44 = wavHeader(int(info.freq), int(info.chans), 16, false, 0);
        std::fwrite(h44.data(), 1, h44.size(), wav);
    }

    std::vector<char> buf(262144);
    std::uint64_t total = 0;
    bool ok = true;
    while (engine->BASS_ChannelIsActive(h) != ActiveStopped) {
        std::int32_t n = engine->BASS_ChannelGetData(h, buf.data(), std::uint32_t(buf.size()));
        if (n <= 0)
            break;
        total += std::uint64_t(n);
        if (kind == Kind::Wav && std::fwrite(buf.data(), 1, std::size_t(n), wav) != std::size_t(n))
            ok = false;
        if (kind == Kind::Wma && !engine->BASS_WMA_EncodeWrite(wma, buf.data(), std::uint32_t(n)))
            ok = false;
        if (!ok)
            break;
    }
    if (kind == Kind::Pipe)
        engine->BASS_Encode_Stop(h);
    if (kind == Kind::Wma && !engine->BASS_WMA_EncodeClose(wma))
        ok = false;
    if (wav) {
        // Both sizes are 32-bit, and the cap keeps `data + 36` from wrapping. For 1000 bytes of
        // samples, offset 4 gets 1036 (the rest of the header plus the data) and offset 40 gets
        // 1000.
        std::uint32_t data = std::uint32_t(std::min<std::uint64_t>(total, 0xFFFFFFFFu - 36));
        ok = ok && put32(wav, 4, data + 36) && put32(wav, 40, data);
        // fclose stands first so that the file is closed even after a failure; its result counts
        // because buffered samples may only reach the disk here.
        ok = std::fclose(wav) == 0 && ok;
    }
    engine->BASS_StreamFree(h);
    if (!ok) {
        std::fprintf(stderr, "audiodecode: writing %s failed\n", out.c_str());
        return 1;
    }
    return 0;
}
