#pragma once
// CDAudio: drives an audio CD through command strings on an MciDevice (the
// device alias "cd"). Command results are not examined; an answer that does
// not read as a number gives the error result 13 "Type mismatch" (6
// "Overflow" beyond the 16- or 32-bit range) to the caller.

#include "mci.h"

#include <QString>
#include <cstdint>

namespace orv::player {

struct CdNumber {
    long value = 0;
    int error = 0;  // 0, 13 Type mismatch, 6 Overflow
    bool ok() const { return error == 0; }
};

// Reads a number as the Basic runtime converts text: up to the first NUL,
// blanks around it, "True"/"False" as -1/0, whole text or an error; rounded
// half to even; within [lo, hi] or Overflow.
CdNumber basicNumber(const std::string& text, long lo, long hi);
QString errorDescription(int error);

class CDAudio {
public:
    explicit CDAudio(MciDevice& device) : mci_(device) {}

    void StartPlay();
    void SetTrack(std::int16_t track);
    void StopPlay();
    void PausePlay();
    void EjectCD();
    void CloseCD();
    void UnloadAll();
    void SetCDPlayerReady();
    void SetFormat_tmsf();
    void SetFormat_milliseconds();
    CdNumber CheckCD();
    CdNumber GetNumTracks();
    std::string GetCDLength();
    std::string GetTrackLength(std::int16_t TrackNum);
    // 0, or the conversion's error (the outputs are then as far as they got).
    int GetCDPosition(std::int16_t& track, std::int16_t& Min, std::int16_t& Sec);
    long CheckIfPlaying();
    void SeekCDtoX(std::int16_t track);
    void ReadyDevice();
    int FastForward(std::int16_t Spd);
    int ReWind(std::int16_t Spd);

private:
    void send(const std::string& command);
    std::string ask(const std::string& command, int length);
    int wind(long delta);
    MciDevice& mci_;
};

} // namespace orv::player
