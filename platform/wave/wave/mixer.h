#pragma once
// The system mixer as the audio program's mixer window sees it: lines found
// by component type, each with controls found by control type (the numbers
// the window's tables use), read as one value and set on one or two
// channels. A level runs from 0 to 65535.
//
// createPulseMixer() maps the lines onto the sound server: Master is the
// default sink (volume and mute; its left and right channels for stereo),
// Microphone, Line in and I25in are the non-monitor sources whose active
// port is a microphone, line or digital input (the default source counts as
// the microphone when no port says otherwise); the other lines have no
// counterpart and are missing. A level is the server's volume value itself
// (65536 = 100 %). ScriptedMixer (wave/mixer_scripted.h) stands in for tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orv::wave {

// Component types of the lines (sources share wave/port_type.h's numbers).
constexpr std::uint32_t ComponentSpeakers = 4;  // destination: the output
constexpr std::uint32_t ComponentSynthesizer = 0x1004;
constexpr std::uint32_t ComponentCompactDisc = 0x1005;
constexpr std::uint32_t ComponentTelephone = 0x1006;
constexpr std::uint32_t ComponentPcSpeaker = 0x1007;
constexpr std::uint32_t ComponentWaveOut = 0x1008;

// Control types.
constexpr std::uint32_t ControlVolume = 0x50030001;
constexpr std::uint32_t ControlBass = 0x50030002;
constexpr std::uint32_t ControlTreble = 0x50030003;
constexpr std::uint32_t ControlMute = 0x20010002;

// One control of one line, as found by Mixer::getControl.
struct MixerControl {
    std::uint32_t id = 0;
    std::uint32_t componentType = 0;
    std::uint32_t controlType = 0;
    std::uint32_t channels = 0;       // of the line
    std::uint32_t multipleItems = 0;  // always 0 for volume and mute
    std::string lineName;             // the server's name of the sink or source
};

class Mixer {
public:
    virtual ~Mixer() = default;
    // Opens mixer device 0; false when there is no mixer (no sound server).
    virtual bool open() = 0;
    virtual bool isOpen() const = 0;
    // The control of `controlType` on the line of `componentType`; false
    // (`out` unchanged) when the line or the control is missing.
    virtual bool getControl(std::uint32_t componentType, std::uint32_t controlType, MixerControl& out) = 0;
    // One channel's worth: a volume's level (the loudest channel), a mute's
    // 0 or 1. -1 on failure.
    virtual std::int64_t getValue(const MixerControl& c) = 0;
    // One value sets every channel; two set left and right (channels in
    // between take the louder, a mono line the louder). A mute takes 0 or
    // non-zero. False on failure.
    virtual bool setValues(const MixerControl& c, const std::vector<std::uint32_t>& values) = 0;
};

std::unique_ptr<Mixer> createPulseMixer();

} // namespace orv::wave
