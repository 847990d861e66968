// Timed sequences: C++20 coroutines that a component starts and that wait seconds, one frame or the
// end of the frame between steps. The world's scheduler (engine/world/scheduler.h) owns every
// running sequence; a sequence ends with its component (destroyed or deactivated) without being
// resumed again. This is only the coroutine type and its waits, so that it needs nothing above the
// core: a waiting sequence parks in the queue its promise names.
#pragma once

#include <cstdint>
#include <exception>

#include "engine/seq/coro.h"

namespace lt {

enum class WaitKind : std::uint8_t { seconds, next_frame, end_of_frame };

// Where a running sequence parks when it waits: the world's scheduler.
class SequenceQueue {
public:
    // Called by the awaiter: the sequence of that record waits for the kind (and seconds) given.
    virtual void suspend(std::uint32_t record, WaitKind kind, float seconds) = 0;

protected:
    ~SequenceQueue() = default;
};

// The return type of a timed sequence: `Sequence car01Check() { co_await wait(0.5f); ... }`.
class Sequence {
public:
    struct promise_type {
        SequenceQueue* scheduler = nullptr;
        std::uint32_t record = 0;

        Sequence get_return_object() { return Sequence{Handle::from_promise(*this)}; }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Sequence& operator=(Sequence&&) = delete;
    Sequence(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }
    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_;
};

struct WaitAwaiter {
    WaitKind kind;
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// co_await wait(1.5f): resumes on the first frame whose time is at least 1.5 s after the wait began
// (never in the frame that began it).
inline WaitAwaiter wait(float seconds) { return {WaitKind::seconds, seconds}; }
// co_await nextFrame(): resumes in the next frame's sequence pass.
inline WaitAwaiter nextFrame() { return {WaitKind::next_frame, 0.0f}; }
// co_await endOfFrame(): resumes after this frame is drawn.
inline WaitAwaiter endOfFrame() { return {WaitKind::end_of_frame, 0.0f}; }

}  // namespace lt
