#pragma once
// Audio CD access: the first CD device, or a disc image (CUE/BIN and the
// other images libcdio reads) standing in for it. Drive 0 is the only drive.

#include "audio/decoder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orv::audio {

struct CdTrack {
    bool audio = false;
    std::uint32_t firstSector = 0;
    std::uint32_t sectors = 0;
};

struct CdDisc {
    std::vector<CdTrack> tracks;
};

// Reads the table of contents. `image` empty means the first CD device.
// Errors: err::device (no drive and no image), err::noCd (no readable disc).
bool readCdDisc(const std::string& image, CdDisc& disc, int& error);

// A decoder over one track (0-based). Errors also err::cdTrack (no such
// track) and err::notAudio (a data track).
std::unique_ptr<Decoder> openCdDecoder(const std::string& image, std::uint32_t track, int& error);

constexpr std::uint32_t cdSectorBytes = 2352;

}  // namespace orv::audio
