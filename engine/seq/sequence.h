// Timed sequences: C++20 coroutines that a component starts and that wait seconds, one frame or the
// end of the frame between steps. The scheduler owns every running sequence; a sequence ends with
// its component (destroyed or deactivated) without being resumed again.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/seq/coro.h"

namespace lt {

class Scheduler;

// The return type of a timed sequence: `Sequence car01Check() { co_await wait(0.5f); ... }`.
class Sequence {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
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

enum class WaitKind : std::uint8_t { seconds, next_frame, end_of_frame };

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

// Runs the sequences of one world. Records live in a table with a free list; the waiting lists keep
// the order in which sequences suspended, and a pass never resumes what suspended during itself.
class Scheduler {
public:
    ~Scheduler();

    // Starts a sequence owned by a component: runs it at once up to its first wait.
    void start(Sequence sequence, Component& owner, std::string name);

    // Drops every sequence of that component without resuming it.
    void cancel_owned_by(const Component& owner);

    // Step 6 of the frame: resumes the waits that are over and next-frame waits from earlier frames.
    void resume_waits(double now, std::uint64_t frame);
    // Step 7: resumes end-of-frame waits from before this pass.
    void resume_end_of_frame(std::uint64_t frame);

    std::size_t running() const { return live_; }
    // Names of the running sequences of a component, for dumps and tests.
    std::vector<std::string> names_owned_by(const Component& owner) const;

    // Called by the awaiter.
    void suspend(std::uint32_t record, WaitKind kind, float seconds);

    void set_clock(double now, std::uint64_t frame) {
        now_ = now;
        frame_ = frame;
    }

private:
    struct Record {
        Sequence::Handle handle;
        Ref<Component> owner;
        std::string name;
        double resume_at = 0.0;
        std::uint64_t suspended_frame = 0;
        WaitKind kind = WaitKind::next_frame;
        bool running = false;
        bool cancelled = false;
        bool live = false;
        std::uint32_t generation = 0;  // bumped when the record is reused
    };
    struct Entry {
        std::uint32_t id;
        std::uint32_t generation;
    };

    void resume(std::uint32_t id);
    void finish(std::uint32_t id);
    bool queued_entry_is_current(const Entry& e) const {
        const Record& r = records_[e.id];
        return r.live && r.generation == e.generation && !r.running;
    }

    std::vector<Record> records_;
    std::vector<std::uint32_t> free_;
    std::vector<Entry> waiting_;       // seconds and next-frame waits, in order of suspension
    std::vector<Entry> end_of_frame_;  // end-of-frame waits
    std::size_t live_ = 0;
    double now_ = 0.0;
    std::uint64_t frame_ = 0;
};

}  // namespace lt
