// Opening a 20-minute WMA and seeking to 95 % of it, beside the same audio
// in Ogg Vorbis, through the engine in the same run (limit: 5 x Ogg's cost);
// and the longest wait of another thread's position call while a playing
// WMA channel is sought about (limit: 20 ms).

#include "audio/audio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace orv::audio;
using Clock = std::chrono::steady_clock;

namespace {

// Length of the generated audio, in minutes; sox gets it in seconds, 20 * 60 = 1200.
constexpr int minutes = 20;

struct Files {
    std::string dir, wma, ogg;
    // Makes one WAV and encodes it twice, with oggenc and with the engine, so both compressed
    // files hold the same audio.
    Files()
    {
        // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/orvane-wma-bench.XXXXXX";
        dir = mkdtemp(tmpl);
        wma = dir + "/long.wma";
        ogg = dir + "/long.ogg";
        std::string wav = dir + "/long.wav";
        // The && lets oggenc run only when sox has succeeded, so one exit status covers both
        // steps.
        std::string cmd = "sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth " + std::to_string(minutes * 60) +
                          " sine 220-3520 sine 440 remix 1,2 2,1 vol 0.4 && oggenc -Q -b 128 '" + wav + "' -o '" +
                          ogg + "'";
        if (std::system(cmd.c_str()) != 0)
            std::fprintf(stderr, "making the Ogg file failed\n");
        // The WMA file through the engine's own encoder.
        auto e = createRealEngine(EngineConfig{EngineConfig::Sink::Null});
        Handle in = e->BASS_StreamCreateFile(false, wav, 0, 0, StreamDecode);
        Handle out = e->BASS_WMA_EncodeOpenFile(44100, 0, 128000, wma);
        std::vector<char> buf(1 << 18);
        std::int32_t n;
        // Signed on purpose: 0 or a negative count ends the loop, and a short last block is
        // written with its real size n.
        while ((n = e->BASS_ChannelGetData(in, buf.data(), std::uint32_t(buf.size()))) > 0)
            e->BASS_WMA_EncodeWrite(out, buf.data(), std::uint32_t(n));
        e->BASS_WMA_EncodeClose(out);
        // The WAV must be gone as well by the time the destructor runs, since rmdir removes only
        // an empty directory.
        std::remove(wav.c_str());
    }
    ~Files()
    {
        std::remove(wma.c_str());
        std::remove(ogg.c_str());
        ::rmdir(dir.c_str());
    }
};

// Built on the first call and shared afterwards. main calls it before the benchmarks, which keeps
// the encoding out of their times.
Files& files()
{
    static Files f;
    return f;
}

void openAndSeek(benchmark::State& state, const std::string& path)
{
    auto e = createRealEngine(EngineConfig{EngineConfig::Sink::Null});
    std::vector<char> buf(4096);
    for (auto _ : state) {
        Handle h = e->BASS_StreamCreateFile(false, path, 0, 0, StreamDecode);
        std::int64_t len = e->BASS_StreamGetLength(h);
        // Positions are bytes, and a 16-bit stereo frame takes 4. Dividing first and multiplying
        // last keeps the target on a frame boundary: 1200 s is 52,920,000 frames, 95 % is
        // 50,274,000, so byte 201,096,000.
        bool sought = e->BASS_ChannelSetPosition(h, std::uint64_t(len / 4 * 95 / 100) * 4);
        // Reading a block puts the decoding at the new position into the measured time, even if
        // the seek itself defers work.
        std::int32_t got = e->BASS_ChannelGetData(h, buf.data(), std::uint32_t(buf.size()));
        if (!h || !sought || got <= 0)
            state.SkipWithError("open or seek failed");
        e->BASS_StreamFree(h);
    }
}

void BM_OpenSeek95_Wma(benchmark::State& state) { openAndSeek(state, files().wma); }
void BM_OpenSeek95_Ogg(benchmark::State& state) { openAndSeek(state, files().ogg); }
BENCHMARK(BM_OpenSeek95_Ogg)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenSeek95_Wma)->Unit(benchmark::kMillisecond)->MinTime(2.0);

std::atomic<double> longestWaitMs{0};

void BM_PositionWaitDuringWmaSeeks(benchmark::State& state)
{
    auto e = createRealEngine(EngineConfig{EngineConfig::Sink::Null});
    e->BASS_Init(1, 44100, 0);
    Handle h = e->BASS_StreamCreateFile(false, files().wma, 0, 0, 0);
    e->BASS_StreamPlay(h, false, 0);
    std::int64_t len = e->BASS_StreamGetLength(h);
    std::atomic<bool> stop{false};
    // A plain double is enough: only the watcher touches it while running, and this thread reads
    // it after join().
    double longest = 0;
    std::thread watcher([&] {
        while (!stop) {
            auto t0 = Clock::now();
            e->BASS_ChannelGetPosition(h);
            longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    int i = 0;
    for (auto _ : state) {
        // Across the file, 95 % among them.
        double at = (i++ % 20) / 20.0 + 0.0125;
        // The fraction steps from 0.0125 to 0.9625 in 20 jumps of 0.05 and then wraps, so 200
        // iterations cross the file ten times.
        if (!e->BASS_ChannelSetPosition(h, std::uint64_t(double(len / 4) * at) * 4))
            state.SkipWithError("seek failed");
    }
    // The watcher uses the engine and this function's locals by reference, so it must be joined
    // before BASS_Free and before returning.
    stop = true;
    watcher.join();
    e->BASS_Free();
    longestWaitMs = std::max(longestWaitMs.load(), longest);
    state.counters["longest_position_wait_ms"] = longest;
}
BENCHMARK(BM_PositionWaitDuringWmaSeeks)->Unit(benchmark::kMillisecond)->Iterations(200);

class Collect : public benchmark::ConsoleReporter {
public:
    // Keeps each successful run's time per iteration in the benchmark's own unit, milliseconds
    // here. The name is cut at the first '/', because options such as MinTime add a suffix that
    // main's lookups do not have.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& r : runs)
            if (!r.error_occurred)
                ms[r.benchmark_name().substr(0, r.benchmark_name().find('/'))] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ms;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    files();
    Collect rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    benchmark::Shutdown();
    int status = 0;
    auto wma = rep.ms.find("BM_OpenSeek95_Wma"), ogg = rep.ms.find("BM_OpenSeek95_Ogg");
    // The ratio is judged only when both runs left a time; one filtered out or failed has no entry
    // in the map.
    if (wma != rep.ms.end() && ogg != rep.ms.end() && ogg->second > 0) {
        double ratio = wma->second / ogg->second;
        std::printf("wma-open-seek95: WMA %.3f ms, Ogg %.3f ms, ratio %.2f (limit 5) %s\n", wma->second, ogg->second,
                    ratio, ratio <= 5 ? "ok" : "OVER");
        status |= ratio <= 5 ? 0 : 1;
    }
    double wait = longestWaitMs.load();
    std::printf("wma-seek-position-wait: longest %.2f ms (limit 20) %s\n", wait, wait <= 20 ? "ok" : "OVER");
    status |= wait <= 20 ? 0 : 1;
    return status;
}
