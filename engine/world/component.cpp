// The component base.
#include "engine/world/component.h"

#include "engine/world/world.h"

namespace lt {

Store& Component::store() const { return world().store(); }

namespace detail {

bool component_is(const Component& c, const std::type_info& type, bool (*check)(const Component&)) {
    auto& cache = c.type().is_cache;
    for (const auto& [t, is] : cache)
        if (t == &type) return is;
    const bool is = check(c);
    cache.emplace_back(&type, is);
    return is;
}

}  // namespace detail
Log& Component::log() const { return world().log(); }

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled && object_->is_live()) world().queue_start(*this);
}

void Component::start_sequence(Sequence sequence, std::string name) {
    // A sequence of an inactive object would never be resumed: like the engines we learn from,
    // starting one there does nothing.
    if (!object_->active_in_hierarchy()) return;
    world().scheduler().start(std::move(sequence), *this, std::move(name));
}

void Component::stop_all_sequences() { world().scheduler().cancel_owned_by(*this); }

}  // namespace lt
