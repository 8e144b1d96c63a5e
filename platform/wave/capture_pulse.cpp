// Capture on the PulseAudio server: sources as devices, their ports as
// lines, a record stream read on the connection's thread into the caller's
// buffers.

#include "sound/pulse_connection.h"
#include "wave/capture.h"
#include "wave/port_type.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

namespace orv::wave {

namespace {

using sound::PulseConnection;
using sound::PulseLock;

struct Port {
    std::string name, description;
    std::uint32_t type = 0;
};

// A copy of what the server reports, since its own record lasts only as long as the callback.
// active stays -1 when the source names no active port.
struct Source {
    std::string name, description;
    pa_cvolume volume{};
    std::vector<Port> ports;
    int active = -1;
};

// Mixer calls look their source up by name each time, while capture runs one stream that feeds the
// queued buffers. The queue and the buffers are shared with the connection's thread, which runs
// drain() from the read callback, so they are touched only with the PulseLock held. The order is
// openCapture, prepareBuffer, startCapture, addBuffer.
class PulseCapture final : public CaptureBackend {
public:
    PulseCapture() : conn_(QByteArrayLiteral("Audio Orvane recorder")) {}
    ~PulseCapture() override
    {
        // The stream has to go while conn_, destroyed after this body, still exists.
        closeCapture();
    }

    std::vector<std::string> devices() override
    {
        std::vector<std::string> out;
        std::vector<Source> list;
        if (sources(list))
            for (const Source& s : list)
                out.push_back(s.description.empty() ? s.name : s.description);
        return out;
    }

    bool openMixer(int index) override
    {
        // Cleared first, so a failed open leaves no mixer open.
        mixer_.clear();
        std::vector<Source> list;
        if (index < 0 || !sources(list) || std::size_t(index) >= list.size())
            return false;
        // The name is kept because an index may point at another source once the list changes.
        mixer_ = list[std::size_t(index)].name;
        mixerIndex_ = index;
        return true;
    }
    void closeMixer() override { mixer_.clear(); }

    std::vector<CaptureLine> lines() override
    {
        std::vector<CaptureLine> out;
        Source s;
        if (!mixerSource(s))
            return out;
        // A source without ports shows up as a single line named after itself; activeLine() then
        // answers 0 and selectLine() takes only 0.
        if (s.ports.empty()) {
            out.push_back({s.description.empty() ? s.name : s.description, portComponentType(s.name)});
            return out;
        }
        for (const Port& p : s.ports)
            out.push_back({p.description.empty() ? p.name : p.description, portComponentType(p.name, p.type)});
        return out;
    }

    int activeLine() override
    {
        Source s;
        if (!mixerSource(s))
            return -1;
        return s.ports.empty() ? 0 : s.active;
    }

    bool selectLine(int line) override
    {
        Source s;
        if (!mixerSource(s) || line < 0)
            return false;
        if (s.ports.empty())
            return line == 0;
        if (std::size_t(line) >= s.ports.size())
            return false;
        const std::string port = s.ports[std::size_t(line)].name;
        return run([&](pa_context* c, pa_context_success_cb_t cb, void* u) {
            return pa_context_set_source_port_by_name(c, s.name.c_str(), port.c_str(), cb, u);
        });
    }

    std::int64_t lineVolume() override
    {
        Source s;
        if (!mixerSource(s))
            return -1;
        // The loudest channel stands for the whole source.
        return std::int64_t(pa_cvolume_max(&s.volume));
    }

    bool setLineVolume(std::uint32_t volume) override
    {
        Source s;
        if (!mixerSource(s))
            return false;
        pa_cvolume v = s.volume;
        // All channels get the same value, cut to PA_VOLUME_MAX, while the source's channel count
        // is kept.
        pa_cvolume_set(&v, v.channels, pa_volume_t(std::min<std::uint32_t>(volume, PA_VOLUME_MAX)));
        return run([&](pa_context* c, pa_context_success_cb_t cb, void* u) {
            return pa_context_set_source_volume_by_name(c, s.name.c_str(), &v, cb, u);
        });
    }

    // Leaves the stream connected but corked, so no audio flows before startCapture(). A negative
    // index leaves the device name empty, which asks the server for its default source.
    bool openCapture(int index, std::uint32_t rate, std::uint16_t channels, CaptureClient* client) override
    {
        closeCapture();
        std::string device;
        // The device whose mixer is open is the source picked then, even
        // when other sources have come or gone since.
        if (index >= 0 && index == mixerIndex_ && !mixer_.empty()) {
            device = mixer_;
        } else if (index >= 0) {
            std::vector<Source> list;
            if (!sources(list) || std::size_t(index) >= list.size())
                return false;
            device = list[std::size_t(index)].name;
        }
        // The remembered and the default device skip sources(), so the connection may not be up at
        // this point.
        if (!ready())
            return false;
        pa_sample_spec format{PA_SAMPLE_S16LE, rate, std::uint8_t(channels)};
        if (!pa_sample_spec_valid(&format))
            return false;
        PulseLock lock(conn_);
        stream_ = pa_stream_new(conn_.context(), "Recording", &format, nullptr);
        if (!stream_)
            return false;
        client_ = client;
        frameBytes_ = std::size_t(channels) * 2;
        // Set before connecting, so that no state change goes unseen.
        pa_stream_set_state_callback(stream_, &PulseCapture::streamState, this);
        pa_stream_set_read_callback(stream_, &PulseCapture::readable, this);
        // Fragments of about 20 ms keep the blocks' arrival even.
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        // 44100 Hz stereo gives 882 frames of 4 bytes, 3528 in all. The lower bound of one frame
        // matters for rates under 50, where the division gives 0.
        attr.fragsize = std::uint32_t(std::max<std::size_t>(frameBytes_, rate / 50 * frameBytes_));
        const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_record(stream_, device.empty() ? nullptr : device.c_str(), &attr, flags) < 0) {
            dropStream();
            return false;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Waiting releases the lock, which lets the connection's thread move the stream on;
        // streamState() then wakes this loop. The state is read again each time because other
        // signals wake it too.
        while (pa_stream_get_state(stream_) == PA_STREAM_CREATING && std::chrono::steady_clock::now() < until)
            pa_threaded_mainloop_wait(conn_.mainloop());
        if (pa_stream_get_state(stream_) != PA_STREAM_READY) {
            dropStream();
            return false;
        }
        return true;
    }

    // The memory stays the caller's and must remain valid until closeCapture(). With 4-byte
    // frames, 1003 bytes are used as 1000.
    bool prepareBuffer(int index, std::uint8_t* data, std::size_t bytes) override
    {
        PulseLock lock(conn_);
        if (!stream_ || index < 0 || !data || bytes < frameBytes_)
            return false;
        if (buffers_.size() <= std::size_t(index))
            buffers_.resize(std::size_t(index) + 1);
        // Whole frames only, so that a block never splits a frame.
        buffers_[std::size_t(index)] = {data, bytes - bytes % frameBytes_, 0};
        queue_.reserve(buffers_.size() + 8);
        return true;
    }

    bool startCapture() override
    {
        PulseLock lock(conn_);
        if (!stream_)
            return false;
        // Emptying the queue keeps its capacity. Buffers must be added after this call, since
        // addBuffer() ignores them while nothing runs.
        queue_.assign(0, 0);
        queue_.reserve(buffers_.size());
        head_ = 0;
        // Only a failure to issue the request is noticed; its outcome is not waited for.
        pa_operation* op = pa_stream_cork(stream_, 0, nullptr, nullptr);
        if (!op)
            return false;
        pa_operation_unref(op);
        running_ = true;
        return true;
    }

    void addBuffer(int index) override
    {
        PulseLock lock(conn_);
        if (!running_ || index < 0 || std::size_t(index) >= buffers_.size())
            return;
        buffers_[std::size_t(index)].filled = 0;
        // A ring in a vector sized once: compact instead of growing.
        if (head_ > 0 && queue_.size() == queue_.capacity()) {
            // Entries before head_ are already delivered. With capacity 12, 12 entries and head_
            // at 9, the last three move to the front and the new index fits without an allocation.
            queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(head_));
            head_ = 0;
        }
        queue_.push_back(index);
        // The stream may hold audio from a time when no buffer was free, so it is taken now and
        // not at the next read callback. bufferFilled() can therefore also run on the caller's
        // thread, with the lock held.
        drain();
    }

    void stopCapture() override
    {
        PulseLock lock(conn_);
        if (!running_)
            return;
        // Must come before running_ is cleared, as drain() does nothing once it is false.
        drain();
        running_ = false;
        // Buffers fill one at a time, so only the front one can be part full. It is reported with
        // its real length; empty ones leave the queue without a report.
        if (head_ < queue_.size()) {
            Buffer& b = buffers_[std::size_t(queue_[head_])];
            if (b.filled > 0 && client_)
                client_->bufferFilled(queue_[head_], std::int32_t(b.filled));
        }
        queue_.clear();
        head_ = 0;
        // Stream and prepared buffers are kept, so startCapture() can follow again.
        if (stream_) {
            pa_operation* op = pa_stream_cork(stream_, 1, nullptr, nullptr);
            if (op)
                pa_operation_unref(op);
        }
    }

    void closeCapture() override
    {
        if (!stream_)
            return;
        // Comes before dropStream(), which clears client_, so that the last part-filled buffer
        // still reaches the client.
        stopCapture();
        PulseLock lock(conn_);
        dropStream();
        buffers_.clear();
    }

private:
    struct Buffer {
        std::uint8_t* data = nullptr;
        std::size_t size = 0, filled = 0;
    };

    struct Wait {
        explicit Wait(pa_threaded_mainloop* l) : loop(l) {}
        pa_threaded_mainloop* loop;
        bool ok = false;
        std::vector<Source>* list = nullptr;
    };
    static void signal(Wait* w) { pa_threaded_mainloop_signal(w->loop, 0); }
    bool ready()
    {
        if (!conn_.start())
            return false;
        return conn_.waitReady(5000);
    }

    template <class Start>
    bool wait(Wait& w, Start start)
    {
        if (!ready())
            return false;
        // Read again after ready(), because the value in w was taken before the connection was
        // started.
        w.loop = conn_.mainloop();
        return sound::awaitOperation(conn_, w, start);
    }

    template <class Start>
    bool run(Start start)
    {
        return ready() && sound::runOperation(conn_, start);
    }

    // Appends the sources in the server's order, which is what the device indexes count. The inner
    // callback runs once per source and once more with eol set, when there is no record to copy.
    bool sources(std::vector<Source>& out)
    {
        Wait w{conn_.mainloop()};
        w.list = &out;
        return wait(w, [](pa_context* c, Wait* u) {
            return pa_context_get_source_info_list(
                c,
                [](pa_context*, const pa_source_info* i, int eol, void* p) {
                    auto* w = static_cast<Wait*>(p);
                    if (eol == 0 && i) {
                        Source s;
                        s.name = i->name ? i->name : "";
                        s.description = i->description ? i->description : "";
                        s.volume = i->volume;
                        for (std::uint32_t k = 0; k < i->n_ports; ++k) {
                            const pa_source_port_info* port = i->ports[k];
                            s.ports.push_back({port->name ? port->name : "",
                                               port->description ? port->description : "", port->type});
                            // active_port points into the same port array, so comparing addresses
                            // is enough.
                            if (port == i->active_port)
                                s.active = int(k);
                        }
                        w->list->push_back(std::move(s));
                    }
                    signal(w);
                },
                u);
        });
    }

    // Asks the server anew, so volume and active port are current; false when the source has gone
    // since openMixer().
    bool mixerSource(Source& out)
    {
        if (mixer_.empty())
            return false;
        std::vector<Source> list;
        if (!sources(list))
            return false;
        for (Source& s : list)
            if (s.name == mixer_) {
                out = std::move(s);
                return true;
            }
        return false;
    }

    // Needs the lock held. The callbacks come off first, so that disconnecting does not call back
    // into this object, and a fragment still peeked is given back before the stream goes.
    void dropStream()
    {
        if (!stream_)
            return;
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        if (peeked_)
            pa_stream_drop(stream_);
        peeked_ = false;
        peekOffset_ = 0;
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
        running_ = false;
        client_ = nullptr;
    }

    static void streamState(pa_stream*, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseCapture*>(self)->conn_.mainloop(), 0);
    }
    static void readable(pa_stream*, std::size_t, void* self) { static_cast<PulseCapture*>(self)->drain(); }

    // With the lock held: moves what the stream holds into the queued
    // buffers; leaves the rest in the stream while no buffer is free.
    void drain()
    {
        while (running_ && stream_ && head_ < queue_.size()) {
            const void* data = nullptr;
            std::size_t n = 0;
            if (!peeked_) {
                // n is 0 when the stream has nothing to read.
                if (pa_stream_peek(stream_, &data, &n) < 0 || n == 0)
                    return;
                peeked_ = true;
                peekOffset_ = 0;
            } else if (pa_stream_peek(stream_, &data, &n) < 0) {
                return;
            }
            const int index = queue_[head_];
            Buffer& b = buffers_[std::size_t(index)];
            // Limited by both sides: with a fragment of 3528 bytes and 1000 free in the buffer,
            // 1000 are copied and the other 2528 go to the next buffer.
            const std::size_t take = std::min(n - peekOffset_, b.size - b.filled);
            if (data)
                std::memcpy(b.data + b.filled, static_cast<const std::uint8_t*>(data) + peekOffset_, take);
            else
                std::memset(b.data + b.filled, 0, take);  // a hole: silence keeps the timing
            b.filled += take;
            peekOffset_ += take;
            // Until it is dropped, peeking returns the same fragment again, which is why
            // peekOffset_ survives between calls.
            if (peekOffset_ >= n) {
                pa_stream_drop(stream_);
                peeked_ = false;
                peekOffset_ = 0;
            }
            if (b.filled == b.size) {
                // Moved on before the client is told, so an addBuffer() from inside bufferFilled()
                // finds this buffer already off the queue.
                ++head_;
                if (client_)
                    client_->bufferFilled(index, std::int32_t(b.size));
            }
        }
    }

    PulseConnection conn_;
    std::string mixer_;
    int mixerIndex_ = -1;
    pa_stream* stream_ = nullptr;
    CaptureClient* client_ = nullptr;
    std::size_t frameBytes_ = 2;
    std::vector<Buffer> buffers_;
    // Indexes from head_ on are waiting to be filled, oldest first.
    std::vector<int> queue_;
    std::size_t head_ = 0;
    bool running_ = false, peeked_ = false;
    std::size_t peekOffset_ = 0;
};

CaptureFactory& factory()
{
    // Made on first use, so it does not depend on the order in which static objects are built.
    static CaptureFactory f;
    return f;
}

} // namespace

std::unique_ptr<CaptureBackend> createPulseCapture() { return std::make_unique<PulseCapture>(); }

void setCaptureFactory(CaptureFactory f) { factory() = std::move(f); }

std::unique_ptr<CaptureBackend> createCaptureBackend()
{
    // An empty factory, the initial state, selects the PulseAudio backend.
    if (factory())
        return factory()();
    return createPulseCapture();
}

} // namespace orv::wave
