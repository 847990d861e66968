// The sequence scheduler.
#include "engine/world/scheduler.h"

#include <algorithm>
#include <utility>

#include "engine/world/component.h"

namespace lt {

Scheduler::~Scheduler() {
    for (auto& r : records_)
        if (r.live && r.handle) r.handle.destroy();
}

void Scheduler::start(Sequence sequence, Component& owner, std::string name) {
    Sequence::Handle handle = sequence.release();
    if (!handle) return;
    std::uint32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<std::uint32_t>(records_.size());
        records_.emplace_back();
    }
    Record& r = records_[id];
    const std::uint32_t generation = r.generation + 1;
    r = Record{};
    r.generation = generation;
    r.handle = handle;
    r.owner = Ref<Component>(&owner);
    r.name = std::move(name);
    r.live = true;
    handle.promise().scheduler = this;
    handle.promise().record = id;
    ++live_;
    owner.sequence_count_++;
    resume(id);
}

void Scheduler::suspend(std::uint32_t id, WaitKind kind, float seconds) {
    Record& r = records_[id];
    r.kind = kind;
    r.suspended_frame = frame_;
    r.resume_at = now_ + static_cast<double>(seconds);
    const Entry e{id, r.generation};
    if (kind == WaitKind::end_of_frame)
        end_of_frame_.push_back(e);
    else
        waiting_.push_back(e);
}

void Scheduler::resume(std::uint32_t id) {
    records_[id].running = true;
    Sequence::Handle h = records_[id].handle;
    h.resume();
    // The vector may have grown while the sequence ran: look the record up again.
    Record& r = records_[id];
    r.running = false;
    if (r.cancelled || h.done()) finish(id);
}

void Scheduler::finish(std::uint32_t id) {
    Record& r = records_[id];
    if (!r.live) return;
    if (Component* owner = r.owner.get()) owner->sequence_count_--;
    Sequence::Handle h = r.handle;
    r.live = false;
    r.handle = nullptr;
    r.name.clear();
    r.owner = nullptr;
    free_.push_back(id);
    --live_;
    // Destroying the frame runs the destructors of the sequence's locals; it may start or cancel
    // other sequences, which is safe now that this record is released.
    h.destroy();
}

void Scheduler::cancel_owned_by(const Component& owner) {
    if (owner.sequence_count_ == 0) return;
    const std::uint64_t serial = owner.ref().serial();
    for (std::uint32_t id = 0; id < records_.size(); ++id) {
        Record& r = records_[id];
        if (!r.live || r.owner.serial() != serial) continue;
        if (r.running) {
            r.cancelled = true;  // finished when it suspends
        } else {
            finish(id);
        }
    }
}

void Scheduler::resume_waits(double now, std::uint64_t frame) {
    set_clock(now, frame);
    std::vector<Entry> pass;
    pass.swap(waiting_);
    std::vector<Entry> keep;
    for (const Entry& e : pass) {
        if (!queued_entry_is_current(e)) continue;  // cancelled since it was queued
        const Record& r = records_[e.id];
        const bool ready = r.suspended_frame < frame && (r.kind != WaitKind::seconds || now >= r.resume_at);
        if (!ready) {
            keep.push_back(e);
        } else if (!r.owner.get()) {
            finish(e.id);
        } else {
            resume(e.id);
        }
    }
    // What was kept goes before what suspended during this pass, so the order of suspension holds.
    keep.insert(keep.end(), waiting_.begin(), waiting_.end());
    waiting_.swap(keep);
}

void Scheduler::resume_end_of_frame(std::uint64_t frame) {
    frame_ = frame;
    // Waits made during this pass land in the fresh list and run at the end of the next frame.
    std::vector<Entry> pass;
    pass.swap(end_of_frame_);
    for (const Entry& e : pass) {
        if (!queued_entry_is_current(e)) continue;
        if (!records_[e.id].owner.get()) {
            finish(e.id);
        } else {
            resume(e.id);
        }
    }
}

std::vector<std::string> Scheduler::names_owned_by(const Component& owner) const {
    std::vector<std::string> names;
    for (const auto& r : records_)
        if (r.live && r.owner.serial() == owner.ref().serial()) names.push_back(r.name);
    return names;
}

}  // namespace lt
