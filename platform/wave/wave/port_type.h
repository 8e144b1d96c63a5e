#pragma once
// The mixer's component type of a sound-server input port: what kind of
// socket a source's active port is. Shared by the mixer window's lines and
// the recorder's input lines.

#include <cstdint>
#include <string_view>

namespace orv::wave {

// Component types as the mixer numbers its source lines.
constexpr std::uint32_t ComponentUndefined = 0x1000;
constexpr std::uint32_t ComponentDigital = 0x1001;
constexpr std::uint32_t ComponentLine = 0x1002;
constexpr std::uint32_t ComponentMicrophone = 0x1003;

// `pulseType` is the port's pa_device_port_type (0 when the server does not
// say); the port's name decides when the type is unknown or generic.
// Microphone 0x1003, line 0x1002, digital (S/PDIF) 0x1001, anything else 0x1000.
std::uint32_t portComponentType(std::string_view portName, std::uint32_t pulseType = 0);

} // namespace orv::wave
