/*
 * Drives an audio CD by building command strings for the device and reading numbers out of its
 * text answers. Commands without a result go through send, questions through ask, and numeric
 * answers then through basicNumber. ReadyDevice opens the alias "cd" that commands such as "play
 * cd" name, so it has to run before them. The time format is state held by the device:
 * GetCDPosition reads tmsf fields, while wind calculates in milliseconds.
 */
#include "cd_audio.h"

#include "basic/basic.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace orv::player {

namespace {
constexpr int kAnswer = 30, kPositionAnswer = 40;
constexpr int kTypeMismatch = 13, kOverflow = 6;

bool equalsNoCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}
} // namespace

CdNumber basicNumber(const std::string& text, long lo, long hi)
{
    std::string t = text.substr(0, text.find('\0'));
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!t.empty() && blank(t.front()))
        t.erase(t.begin());
    while (!t.empty() && blank(t.back()))
        t.pop_back();
    if (equalsNoCase(t, "true"))
        return {-1, 0};
    if (equalsNoCase(t, "false"))
        return {0, 0};
    // Sign, digits, at most one point, an optional exponent; nothing else.
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(t[i])))
            ++digits;
        else if (t[i] == '.' && !point)
            point = true;
        else
            break;
    }
    // An exponent counts only when digits follow it: "1e3" is taken whole, while "1e" leaves i on
    // the "e" and fails the whole-text test below.
    if (digits > 0 && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            ++j;
        const std::size_t start = j;
        while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j])))
            ++j;
        if (j > start)
            i = j;
    }
    // Refuses "", "." and "+" for want of digits, and "12 x" for what is left over. It also keeps
    // out forms that strtod would accept, such as "0x10" and "inf".
    if (digits == 0 || i != t.size())
        return {0, kTypeMismatch};
    // The range is tested after rounding: with hi at 32767, 32767.4 passes as 32767 but 32767.5
    // becomes 32768 and gives Overflow. 2.5 gives 2 and 3.5 gives 4. "1e999" turns infinite and is
    // caught by isfinite.
    const double v = basic::roundHalfEven(std::strtod(t.c_str(), nullptr));
    if (!std::isfinite(v) || v < double(lo) || v > double(hi))
        return {0, kOverflow};
    return {long(v), 0};
}

QString errorDescription(int error)
{
    switch (error) {
    case 0: return QString();
    case kOverflow: return QStringLiteral("Overflow");
    case kTypeMismatch: return QStringLiteral("Type mismatch");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

void CDAudio::send(const std::string& command)
{
    std::string none;
    mci_.mciSendString(command, none, 0);
}

std::string CDAudio::ask(const std::string& command, int length)
{
    std::string answer;
    mci_.mciSendString(command, answer, length);
    return mciAnswerBuffer(answer, length);
}

void CDAudio::StartPlay() { send("play cd"); }
void CDAudio::SetTrack(std::int16_t track) { send("seek cd to " + basic::Str(int(track)).toStdString()); }
void CDAudio::StopPlay() { send("stop cd wait"); }
void CDAudio::PausePlay() { send("pause cd"); }
void CDAudio::EjectCD() { send("set cd door open"); }
void CDAudio::CloseCD() { send("set cd door closed"); }
void CDAudio::UnloadAll() { send("close all"); }
void CDAudio::SetCDPlayerReady() { send("open cdaudio alias cd wait shareable"); }
void CDAudio::SetFormat_tmsf() { send("set cd time format tmsf wait"); }
void CDAudio::SetFormat_milliseconds() { send("set cd time format milliseconds"); }

CdNumber CDAudio::CheckCD() { return basicNumber(ask("status cd media present", kAnswer), -32768, 32767); }

CdNumber CDAudio::GetNumTracks()
{
    // The first two characters are enough, since an audio CD has at most 99 tracks.
    return basicNumber(ask("status cd number of tracks wait", kAnswer).substr(0, 2), -32768, 32767);
}

std::string CDAudio::GetCDLength() { return ask("status cd length wait", kAnswer); }

std::string CDAudio::GetTrackLength(std::int16_t TrackNum)
{
    return ask("status cd length track " + std::to_string(TrackNum), kAnswer);
}

int CDAudio::GetCDPosition(std::int16_t& track, std::int16_t& Min, std::int16_t& Sec)
{
    const std::string s = ask("status cd position", kAnswer);
    std::int16_t* outs[3] = {&track, &Min, &Sec};
    // Two digits and a separator make each field three characters wide: "03:01:25:10" gives track
    // 3, minute 1, second 25, and the frames are ignored.
    for (int k = 0; k < 3; ++k) {
        const CdNumber n = basicNumber(s.substr(std::size_t(k) * 3, 2), -32768, 32767);
        if (!n.ok())
            return n.error;
        *outs[k] = std::int16_t(n.value);
    }
    return 0;
}

// Compares just the first seven characters, so anything after the word does not matter.
long CDAudio::CheckIfPlaying() { return ask("status cd mode", kAnswer).compare(0, 7, "playing") == 0 ? 1 : 0; }

// The stop command carries "wait", so the disc has stopped before the seek; play without a start
// point then begins where the seek left it.
void CDAudio::SeekCDtoX(std::int16_t track)
{
    StopPlay();
    SetTrack(track);
    StartPlay();
}

void CDAudio::ReadyDevice()
{
    UnloadAll();
    SetCDPlayerReady();
    SetFormat_tmsf();
}

int CDAudio::wind(long delta)
{
    SetFormat_milliseconds();
    const CdNumber p = basicNumber(ask("status cd position wait", kPositionAnswer), -2147483648L, 2147483647L);
    if (!p.ok())
        return p.error;
    // Added in 64 bits because long may have only 32: 2147483647 + 5000 is reported as Overflow
    // instead of wrapping.
    const long long target = (long long)p.value + delta;
    if (target < -2147483648LL || target > 2147483647LL)
        return kOverflow;
    // A playing disc goes on from the new place, 10000 + 5000 giving "play cd from 15000";
    // otherwise only the position moves, so winding does not start a stopped disc.
    if (CheckIfPlaying() == 1)
        send("play cd from " + std::to_string(target));
    else
        send("seek cd to " + std::to_string(target));
    SetFormat_tmsf();
    return 0;
}

int CDAudio::FastForward(std::int16_t Spd) { return wind(Spd); }
int CDAudio::ReWind(std::int16_t Spd) { return wind(-long(Spd)); }

} // namespace orv::player
