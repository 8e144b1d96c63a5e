/*
 * Sorts a recording port into microphone, line, digital or undefined. The type the server reports
 * decides when it is one of five known ones; otherwise the lower-cased port name is searched for
 * telling parts.
 */
#include "wave/port_type.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace orv::wave {

namespace {
// pa_device_port_type values; kept here so this header needs no libpulse.
constexpr std::uint32_t paLine = 4, paMic = 5, paHeadset = 6, paHandset = 7, paSpdif = 9;

bool contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }
} // namespace

std::uint32_t portComponentType(std::string_view portName, std::uint32_t pulseType)
{
    switch (pulseType) {
    case paMic:
    case paHeadset:
    case paHandset: return ComponentMicrophone;
    case paLine: return ComponentLine;
    case paSpdif: return ComponentDigital;
    default: break;
    }
    std::string n(portName);
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // ALSA's port names: "analog-input-mic", "analog-input-headset-mic",
    // "analog-input-linein", "iec958-stereo-input", "analog-input-line".
    if (contains(n, "iec958") || contains(n, "spdif"))
        return ComponentDigital;
    // Tested before "line", so a name with both parts counts as a microphone.
    if (contains(n, "mic") || contains(n, "headset"))
        return ComponentMicrophone;
    if (contains(n, "line"))
        return ComponentLine;
    return ComponentUndefined;
}

} // namespace orv::wave
