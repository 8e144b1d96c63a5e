#pragma once
// Generated test material for the audio engine: WAV files, files made by the
// Debian encoders, MP2 through libavcodec, CUE/BIN disc images.

#include "audio/audio.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace audiotest {

// Sample value (-1..1) for frame i, channel c.
using Signal = std::function<double(std::size_t frame, int channel)>;
Signal sine(double hz, double amplitude, int rate = 44100);
Signal silence();

// 16-bit PCM WAV.
void writeWav(const std::string& path, int rate, int chans, std::size_t frames, const Signal& s);
std::vector<std::int16_t> samples(int chans, std::size_t frames, const Signal& s);

// Runs a program (no shell); true when it exits with 0.
bool run(const std::vector<std::string>& argv);

// MPEG-1 layer II, written by libavcodec's encoder as a bare stream of frames.
bool writeMp2(const std::string& wavIn, const std::string& out, int kbps);

// A CUE sheet and BIN with the given tracks (sectors of 2352 bytes each);
// audio tracks hold `audio(frame, channel)` from the image's start.
struct ImageTrack {
    bool audio;
    std::uint32_t sectors;
};
std::string writeCueBin(const std::string& dir, const std::string& name, const std::vector<ImageTrack>& tracks,
                        const Signal& audio);

// Everything a decode channel delivers, read in blocks of `block` bytes.
std::vector<char> decodeAll(orv::audio::AudioEngine& e, orv::audio::Handle h, std::size_t block = 262144,
                            int* reads = nullptr);

// Engine whose playback goes to the clocked null sink.
std::unique_ptr<orv::audio::AudioEngine> nullEngine(const std::string& cdImage = {});

// The amplitude of a sine of `hz` in mono float samples (least squares).
double sineAmplitude(const std::vector<float>& x, double hz, int rate);

}  // namespace audiotest
