// The mixer's lines on the PulseAudio server: the default sink as Master,
// sources by their active port's kind. Every call asks the server afresh,
// so a line follows the server's own changes of default device.

#include "sound/pulse_connection.h"
#include "wave/mixer.h"
#include "wave/port_type.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <optional>

namespace orv::wave {

namespace {

using sound::PulseConnection;
using sound::PulseLock;

// A copy of what the server tells about a sink or source, since libpulse's own structures last
// only as long as the callback.
struct Device {
    bool sink = false;
    std::string name;
    std::uint32_t index = 0;
    pa_cvolume volume{};
    pa_channel_map map{};
    bool mute = false;
    bool monitor = false;
    std::uint32_t componentType = ComponentUndefined;  // sources: of the active port
};

// Centre, low-frequency and mono channels are neither left nor right; setValues gives those the
// louder of the two values.
bool isLeft(pa_channel_position_t p)
{
    return p == PA_CHANNEL_POSITION_FRONT_LEFT || p == PA_CHANNEL_POSITION_REAR_LEFT ||
           p == PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER || p == PA_CHANNEL_POSITION_SIDE_LEFT ||
           p == PA_CHANNEL_POSITION_TOP_FRONT_LEFT || p == PA_CHANNEL_POSITION_TOP_REAR_LEFT;
}

bool isRight(pa_channel_position_t p)
{
    return p == PA_CHANNEL_POSITION_FRONT_RIGHT || p == PA_CHANNEL_POSITION_REAR_RIGHT ||
           p == PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER || p == PA_CHANNEL_POSITION_SIDE_RIGHT ||
           p == PA_CHANNEL_POSITION_TOP_FRONT_RIGHT || p == PA_CHANNEL_POSITION_TOP_REAR_RIGHT;
}

// Each call on a control looks its device up again and then reads or changes it. Nothing about
// devices is kept between calls; a MixerControl carries the name that leads back to its device.
class PulseMixer final : public Mixer {
public:
    PulseMixer() : conn_(QByteArrayLiteral("Audio Orvane mixer")) {}

    bool open() override
    {
        if (open_)
            return true;
        // open_ stays false on failure, so a later call tries again.
        if (!conn_.start() || !conn_.waitReady(3000))
            return false;
        open_ = true;
        return true;
    }
    bool isOpen() const override { return open_; }

    bool getControl(std::uint32_t componentType, std::uint32_t controlType, MixerControl& out) override
    {
        if (!open_ || (controlType != ControlVolume && controlType != ControlMute))
            return false;
        std::optional<Device> d = lineDevice(componentType);
        if (!d)
            return false;
        // Sinks and sources are numbered separately by the server, so an offset keeps them apart:
        // sink 3 becomes 0x10003, source 3 becomes 0x20003.
        out.id = d->index + (d->sink ? 0x10000u : 0x20000u);
        out.componentType = componentType;
        out.controlType = controlType;
        out.channels = d->volume.channels;
        out.multipleItems = 0;
        // The device's real name, not the default alias, so this control stays with the same
        // device when the default changes. A new getControl call finds the new default.
        out.lineName = d->name;
        return true;
    }

    // -1 means a closed mixer or a device that can't be found; the 64-bit result keeps it apart
    // from any volume. Channels at 30000 and 50000 read as 50000.
    std::int64_t getValue(const MixerControl& c) override
    {
        std::optional<Device> d = device(c);
        if (!d)
            return -1;
        if (c.controlType == ControlMute)
            return d->mute ? 1 : 0;
        return std::int64_t(pa_cvolume_max(&d->volume));
    }

    bool setValues(const MixerControl& c, const std::vector<std::uint32_t>& values) override
    {
        if (values.empty())
            return false;
        std::optional<Device> d = device(c);
        if (!d)
            return false;
        if (c.controlType == ControlMute) {
            const int mute = values[0] != 0;
            // The lambda borrows d and mute from this frame, so it has to be done before the
            // method returns.
            return run([&](pa_context* ctx, pa_context_success_cb_t cb, void* u) {
                return d->sink ? pa_context_set_sink_mute_by_name(ctx, d->name.c_str(), mute, cb, u)
                               : pa_context_set_source_mute_by_name(ctx, d->name.c_str(), mute, cb, u);
            });
        }
        // Starting from the current volume keeps the device's channel count, which the server
        // expects to match.
        pa_cvolume v = d->volume;
        // libpulse refuses volumes above PA_VOLUME_MAX, so larger values are cut to it.
        const auto clamp = [](std::uint32_t x) { return pa_volume_t(std::min<std::uint32_t>(x, PA_VOLUME_MAX)); };
        // One value sets all channels alike. With more, the first two are left and right and the
        // rest are ignored: 20000 and 40000 on a 5.1 sink give 20000 to front and rear left, 40000
        // to front and rear right, and 40000 to centre and low-frequency.
        if (values.size() == 1) {
            pa_cvolume_set(&v, v.channels, clamp(values[0]));
        } else {
            const pa_volume_t left = clamp(values[0]), right = clamp(values[1]);
            for (unsigned i = 0; i < v.channels; ++i) {
                const pa_channel_position_t p = i < d->map.channels ? d->map.map[i] : PA_CHANNEL_POSITION_MONO;
                v.values[i] = isLeft(p)    ? left
                              : isRight(p) ? right
                                                                : std::max(left, right);
            }
        }
        return run([&](pa_context* ctx, pa_context_success_cb_t cb, void* u) {
            return d->sink ? pa_context_set_sink_volume_by_name(ctx, d->name.c_str(), &v, cb, u)
                           : pa_context_set_source_volume_by_name(ctx, d->name.c_str(), &v, cb, u);
        });
    }

private:
    // The state shared by a request and its callbacks, which get it as their user pointer. It
    // lives on the caller's stack, so it must outlast the request. The loop is in it so that a
    // static callback can signal.
    struct Wait {
        explicit Wait(pa_threaded_mainloop* l) : loop(l) {}
        pa_threaded_mainloop* loop;
        bool ok = false;
        std::vector<Device> devices;
        std::string defaultSink, defaultSource;
    };

    static void signal(Wait* w) { pa_threaded_mainloop_signal(w->loop, 0); }
    // With the lock held; the connection's own state handler wakes the wait when the server goes.
    template <class Start>
    bool wait(Wait& w, Start start)
    {
        return sound::awaitOperation(conn_, w, start);
    }

    template <class Start>
    bool run(Start start)
    {
        return sound::runOperation(conn_, start);
    }

    static Device fromSink(const pa_sink_info* i)
    {
        Device d;
        d.sink = true;
        d.name = i->name;
        d.index = i->index;
        d.volume = i->volume;
        d.map = i->channel_map;
        d.mute = i->mute != 0;
        return d;
    }
    // Unlike a sink, a source gets a component type, from its active port. One without a port
    // stays ComponentUndefined, which lineDevice may still take as a microphone.
    static Device fromSource(const pa_source_info* i)
    {
        Device d;
        d.name = i->name;
        d.index = i->index;
        d.volume = i->volume;
        d.map = i->channel_map;
        d.mute = i->mute != 0;
        // A monitor source records what a sink plays, so it's no input line; real inputs have
        // PA_INVALID_INDEX here.
        d.monitor = i->monitor_of_sink != PA_INVALID_INDEX;
        if (i->active_port)
            d.componentType = portComponentType(i->active_port->name ? i->active_port->name : "",
                                                i->active_port->type);
        return d;
    }

    bool serverInfo(Wait& w)
    {
        return wait(w, [](pa_context* ctx, Wait* u) {
            return pa_context_get_server_info(
                ctx,
                [](pa_context*, const pa_server_info* i, void* p) {
                    auto* w = static_cast<Wait*>(p);
                    // A failed request brings a null info. The names then stay empty, but the
                    // signal is still sent, or the waiting thread would not wake.
                    if (i) {
                        w->defaultSink = i->default_sink_name ? i->default_sink_name : "";
                        w->defaultSource = i->default_source_name ? i->default_source_name : "";
                    }
                    signal(w);
                },
                u);
        });
    }

    std::optional<Device> sinkByName(const std::string& name)
    {
        Wait w{conn_.mainloop()};
        const bool done = wait(w, [&](pa_context* ctx, Wait* u) {
            return pa_context_get_sink_info_by_name(
                ctx, name.c_str(),
                [](pa_context*, const pa_sink_info* i, int eol, void* p) {
                    auto* w = static_cast<Wait*>(p);
                    // The callback comes once with the sink and once more with eol set to end the
                    // list; an unknown name brings only a negative eol. devices is therefore
                    // checked afterwards as well as the result of the wait.
                    if (eol == 0 && i)
                        w->devices.push_back(fromSink(i));
                    signal(w);
                },
                u);
        });
        if (!done || w.devices.empty())
            return std::nullopt;
        return w.devices.front();
    }

    bool sources(Wait& w)
    {
        return wait(w, [](pa_context* ctx, Wait* u) {
            return pa_context_get_source_info_list(
                ctx,
                [](pa_context*, const pa_source_info* i, int eol, void* p) {
                    auto* w = static_cast<Wait*>(p);
                    if (eol == 0 && i)
                        w->devices.push_back(fromSource(i));
                    signal(w);
                },
                u);
        });
    }

    std::optional<Device> lineDevice(std::uint32_t componentType)
    {
        // The server itself resolves this alias to the current default sink, so no server info is
        // needed first.
        if (componentType == ComponentSpeakers)
            return sinkByName("@DEFAULT_SINK@");
        if (componentType != ComponentMicrophone && componentType != ComponentLine &&
            componentType != ComponentDigital)
            return std::nullopt;
        Wait w{conn_.mainloop()};
        // Both requests fill the same Wait: the first gives the default source's name, the second
        // the list it is looked for in.
        if (!serverInfo(w) || !sources(w))
            return std::nullopt;
        std::vector<Device> inputs;
        for (Device& d : w.devices)
            if (!d.monitor)
                inputs.push_back(d);
        // The default source first, so that it wins among equals.
        std::stable_partition(inputs.begin(), inputs.end(),
                              [&](const Device& d) { return d.name == w.defaultSource; });
        // A matching port type beats being the default. If the default source has no known type
        // and another has a microphone port, ComponentMicrophone gives the other.
        for (const Device& d : inputs)
            if (d.componentType == componentType)
                return d;
        // Only the microphone line falls back on a source of unknown type, again the default one
        // first. Line and digital would rather be absent.
        if (componentType == ComponentMicrophone)
            for (const Device& d : inputs)
                if (d.componentType == ComponentUndefined)
                    return d;
        return std::nullopt;
    }

    // Finds the device by name alone, without looking at port or monitor again, so a control
    // outlives a change of the active port. A device that has gone gives nothing.
    std::optional<Device> device(const MixerControl& c)
    {
        if (!open_ || c.lineName.empty())
            return std::nullopt;
        if (c.componentType == ComponentSpeakers)
            return sinkByName(c.lineName);
        Wait w{conn_.mainloop()};
        if (!sources(w))
            return std::nullopt;
        for (Device& d : w.devices)
            if (d.name == c.lineName)
                return d;
        return std::nullopt;
    }

    PulseConnection conn_;
    bool open_ = false;
};

} // namespace

// The mixer comes back closed, and its controls fail until open succeeds.
std::unique_ptr<Mixer> createPulseMixer() { return std::make_unique<PulseMixer>(); }

} // namespace orv::wave
