#pragma once
// A mixer described by the test: lines with their controls and values,
// failures on demand, every set recorded.

#include "wave/mixer.h"

#include <map>
#include <utility>

namespace orv::wave {

class ScriptedMixer final : public Mixer {
public:
    struct Control {
        std::vector<std::uint32_t> values{32768, 32768};  // per channel
        bool readFails = false;
    };
    struct Set {
        std::uint32_t componentType, controlType;
        std::vector<std::uint32_t> values;
    };

    void setOpenFails(bool fails) { openFails_ = fails; }
    // Adds (or replaces) a control; a stereo line has two values.
    void addControl(std::uint32_t componentType, std::uint32_t controlType, Control c);
    void addControl(std::uint32_t componentType, std::uint32_t controlType) { addControl(componentType, controlType, Control()); }
    Control* control(std::uint32_t componentType, std::uint32_t controlType);
    const std::vector<Set>& sets() const { return sets_; }
    void clearSets() { sets_.clear(); }

    bool open() override;
    bool isOpen() const override { return open_; }
    bool getControl(std::uint32_t componentType, std::uint32_t controlType, MixerControl& out) override;
    std::int64_t getValue(const MixerControl& c) override;
    bool setValues(const MixerControl& c, const std::vector<std::uint32_t>& values) override;

private:
    bool openFails_ = false, open_ = false;
    std::map<std::pair<std::uint32_t, std::uint32_t>, Control> controls_;
    std::vector<Set> sets_;
};

} // namespace orv::wave
