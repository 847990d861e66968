// The sequence scheduler of one world: every running sequence, which component owns it, and when
// it resumes (engine/run/frame.cpp calls it in steps 6 and 7).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/seq/sequence.h"

namespace lt {

// Runs the sequences of one world. Records live in a table with a free list; the waiting lists keep
// the order in which sequences suspended, and a pass never resumes what suspended during itself.
class Scheduler final : public SequenceQueue {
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
    void suspend(std::uint32_t record, WaitKind kind, float seconds) override;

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
