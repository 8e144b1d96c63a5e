/*
 * A mixer held in memory, whose controls and failures are set up in advance. addControl fills
 * controls_; after open, getControl, getValue and setValues find their entry there by component
 * and control type, and each accepted change is also recorded in sets_.
 */
#include "wave/mixer_scripted.h"

#include <algorithm>

namespace orv::wave {

void ScriptedMixer::addControl(std::uint32_t componentType, std::uint32_t controlType, Control c)
{
    controls_[{componentType, controlType}] = std::move(c);
}

ScriptedMixer::Control* ScriptedMixer::control(std::uint32_t componentType, std::uint32_t controlType)
{
    auto it = controls_.find({componentType, controlType});
    return it == controls_.end() ? nullptr : &it->second;
}

bool ScriptedMixer::open()
{
    // Once openFails_ is set, another open also closes a mixer that was open.
    open_ = !openFails_;
    return open_;
}

bool ScriptedMixer::getControl(std::uint32_t componentType, std::uint32_t controlType, MixerControl& out)
{
    if (!open_)
        return false;
    Control* c = control(componentType, controlType);
    if (!c)
        return false;
    // The id is the entry's place in controls_, counted from 1, so it can change when controls are
    // added.
    out.id = std::uint32_t(std::distance(controls_.begin(), controls_.find({componentType, controlType}))) + 1;
    out.componentType = componentType;
    out.controlType = controlType;
    out.channels = std::uint32_t(c->values.size());
    out.multipleItems = 0;
    out.lineName = "scripted";
    return true;
}

std::int64_t ScriptedMixer::getValue(const MixerControl& mc)
{
    Control* c = open_ ? control(mc.componentType, mc.controlType) : nullptr;
    if (!c || c->readFails || c->values.empty())
        return -1;
    return *std::max_element(c->values.begin(), c->values.end());
}

bool ScriptedMixer::setValues(const MixerControl& mc, const std::vector<std::uint32_t>& values)
{
    Control* c = open_ ? control(mc.componentType, mc.controlType) : nullptr;
    if (!c || values.empty())
        return false;
    // Recorded as given, before the values are fitted to the control's channels.
    sets_.push_back({mc.componentType, mc.controlType, values});
    if (values.size() == 1)
        std::fill(c->values.begin(), c->values.end(), values[0]);
    else if (c->values.size() == 1)
        c->values[0] = std::max(values[0], values[1]);
    else {
        // Channels beyond the second keep their values: 10, 20, 30 set with 5, 6 become 5, 6, 30.
        c->values[0] = values[0];
        c->values[1] = values[1];
    }
    return true;
}

} // namespace orv::wave
