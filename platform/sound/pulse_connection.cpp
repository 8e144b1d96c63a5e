/*
 * Keeps one PulseAudio context alive on a threaded main loop and turns its many states into four.
 * start() creates the loop once and a new context per attempt; contextState then records the
 * outcome on the loop's thread, wakes waiting threads and calls the handler. The lock guards the
 * state and context shared by both sides.
 */
#include "sound/pulse_connection.h"

#include <chrono>
#include <thread>

namespace orv::sound {

PulseConnection::PulseConnection(QByteArray applicationName)
    : name_(std::move(applicationName))
{
}

PulseConnection::~PulseConnection()
{
    if (!loop_)
        return;
    // The context is dropped under the lock, but the lock must be released before the stop, which
    // waits for the loop's thread and would deadlock if that thread needed it.
    pa_threaded_mainloop_lock(loop_);
    dropContext();
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseConnection::lock()
{
    if (loop_)
        pa_threaded_mainloop_lock(loop_);
}

void PulseConnection::unlock()
{
    if (loop_)
        pa_threaded_mainloop_unlock(loop_);
}

bool PulseConnection::inLoopThread() const
{
    return loop_ && pa_threaded_mainloop_in_thread(loop_);
}

void PulseConnection::dropContext()
{
    if (!context_)
        return;
    // Cleared first so that disconnecting does not report a Failed state to the handler.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

bool PulseConnection::start()
{
    if (!loop_) {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_)
            return false;
        if (pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
            return false;
        }
    }
    PulseLock guard(*this);
    if (state_ == State::Connecting || state_ == State::Ready)
        return true;
    dropContext();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), name_.constData());
    if (!context_) {
        state_ = State::Failed;
        return false;
    }
    pa_context_set_state_callback(context_, &PulseConnection::contextState, this);
    // Set before connecting, because the connect call can report a failure through the callback,
    // which this assignment would otherwise overwrite.
    state_ = State::Connecting;
    // The server comes from PULSE_SERVER or the client configuration.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        dropContext();
        state_ = State::Failed;
        return false;
    }
    return true;
}

void PulseConnection::contextState(pa_context* c, void* self)
{
    auto* me = static_cast<PulseConnection*>(self);
    State next = me->state_;
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY: next = State::Ready; break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: next = State::Failed; break;
    default: return;
    }
    if (next == me->state_)
        return;
    me->state_ = next;
    pa_threaded_mainloop_signal(me->loop_, 0);
    if (me->handler_)
        me->handler_(next);
}

bool PulseConnection::waitReady(int timeoutMs)
{
    // Sleeping on the loop's thread would hold up the very events that change the state.
    if (!loop_ || inLoopThread())
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        lock();
        const State s = state_;
        unlock();
        if (s == State::Ready)
            return true;
        if (s != State::Connecting || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace orv::sound
