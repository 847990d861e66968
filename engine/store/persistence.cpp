// The one policy for writing the progress store.
#include "engine/store/persistence.h"

namespace lt {

// Decides when the store is written and reports only the turns between saving and failing. A
// backend that refuses storage from the start makes failing_ true here, so its attempts return
// Change::none and failing() is what tells.
Persistence::Persistence(StoreBackend& backend, Store& store, double interval_seconds)
    : backend_(&backend), store_(&store), interval_(interval_seconds), failing_(backend.refused()) {}

Persistence::Change Persistence::after_frame(double now_seconds, std::uint64_t scene_changes) {
    const bool scene_changed = scene_changes_ && *scene_changes_ != scene_changes;
    scene_changes_ = scene_changes;
    if (scene_changed) {
        last_attempt_ = now_seconds;
        return attempt();
    }
    if (!store_->has_changes()) return Change::none;
    // With an interval of 1.0 and the last attempt at 10.0, a call at 10.4 waits while 11.0 and
    // 9.0 write.
    if (last_attempt_ && now_seconds >= *last_attempt_ && now_seconds - *last_attempt_ < interval_) return Change::none;
    last_attempt_ = now_seconds;
    return attempt();
}

Persistence::Change Persistence::flush_now() { return attempt(); }

Persistence::Change Persistence::attempt() {
    const bool ok = backend_->flush(*store_);
    // A store handed over counts as saved even when flush() returns false.
    saved_ = ok || backend_->handed_over();
    const bool failing = backend_->refused() || !saved_;
    if (failing == failing_) return Change::none;
    failing_ = failing;
    return failing ? Change::failing : Change::recovered;
}

}  // namespace lt
