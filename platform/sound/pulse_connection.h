#pragma once
// One client connection to the PulseAudio server on its own event thread
// (pa_threaded_mainloop). Connecting never blocks: start() only begins it,
// and the state handler hears when it is ready or has failed. Callers that
// may wait (not the UI thread) use waitReady() with a short timeout.
// Everything that touches the context or its streams must hold the lock
// (PulseLock), except code running in the loop's own callbacks.

#include <pulse/pulseaudio.h>

#include <QByteArray>
#include <functional>

namespace orv::sound {

class PulseConnection {
public:
    enum class State { Idle, Connecting, Ready, Failed };

    explicit PulseConnection(QByteArray applicationName);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Begins connecting (never starts a server). Does nothing while already
    // connecting or ready; after a failure it tries afresh. False when the
    // attempt could not even begin. Call with the lock held or not.
    bool start();
    // Waits until ready or failed, at most `timeoutMs`; true when ready.
    // Never call it with the lock held or from the loop's callbacks.
    bool waitReady(int timeoutMs);

    State state() const { return state_; } // read with the lock held for certainty

    // Called on the loop's thread with the lock held when the state becomes
    // Ready or Failed. Set it before start().
    void setStateHandler(std::function<void(State)> handler) { handler_ = std::move(handler); }

    pa_threaded_mainloop* mainloop() const { return loop_; }
    pa_context* context() const { return context_; }

    void lock();
    void unlock();
    // True on the loop's own thread (where the lock is already held).
    bool inLoopThread() const;

private:
    static void contextState(pa_context* c, void* self);
    void dropContext();

    QByteArray name_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    State state_ = State::Idle;
    std::function<void(State)> handler_;
};

// Holds a connection's lock for a scope (a no-op on the loop's own thread).
class PulseLock {
public:
    explicit PulseLock(PulseConnection& c)
        : c_(c), taken_(!c.inLoopThread())
    {
        if (taken_)
            c_.lock();
    }
    ~PulseLock()
    {
        if (taken_)
            c_.unlock();
    }
    PulseLock(const PulseLock&) = delete;
    PulseLock& operator=(const PulseLock&) = delete;

private:
    PulseConnection& c_;
    bool taken_;
};

// Starts a server operation with the connection locked and waits for its
// end; the connection's state handler wakes the wait when the server goes.
// `answer` is the caller's record of the reply (it needs a member `loop`,
// the connection's main loop); `start(context, &answer)` begins the
// operation with callbacks that fill the record and signal that loop.
// Call it only where waiting is allowed (see waitReady).
template <class Answer, class Start>
bool awaitOperation(PulseConnection& c, Answer& answer, Start start)
{
    PulseLock lock(c);
    if (c.state() != PulseConnection::State::Ready)
        return false;
    pa_operation* op = start(c.context(), &answer);
    if (!op)
        return false;
    pa_operation_set_state_callback(
        op, [](pa_operation*, void* u) { pa_threaded_mainloop_signal(static_cast<Answer*>(u)->loop, 0); },
        &answer);
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && c.state() == PulseConnection::State::Ready)
        pa_threaded_mainloop_wait(c.mainloop());
    const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
    pa_operation_set_state_callback(op, nullptr, nullptr);
    if (!done)
        pa_operation_cancel(op);
    pa_operation_unref(op);
    return done;
}

// An operation the server answers with success or failure:
// `start(context, callback, userdata)` as the pa_context_set_* calls take them.
// True when it ran and the server said it succeeded.
template <class Start>
bool runOperation(PulseConnection& c, Start start)
{
    struct Answer {
        pa_threaded_mainloop* loop;
        bool ok = false;
    } answer{c.mainloop()};
    const bool done = awaitOperation(c, answer, [&](pa_context* ctx, Answer* a) {
        return start(
            ctx,
            [](pa_context*, int success, void* u) {
                auto* a = static_cast<Answer*>(u);
                a->ok = success != 0;
                pa_threaded_mainloop_signal(a->loop, 0);
            },
            a);
    });
    return done && answer.ok;
}

} // namespace orv::sound
