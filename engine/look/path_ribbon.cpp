// PathRibbon.
#include "engine/look/path_ribbon.h"

namespace lt {

// Finds the path to follow and counts its edits; a set reference that no longer resolves gives
// null, not the object's own path.
PathCreator* PathRibbon::source() const {
    if (PathCreator* p = path.get()) return p;
    return path.is_null() ? get_component<PathCreator>() : nullptr;
}

void PathRibbon::on_start() {
    if (PathCreator* p = source()) {
        // Remembered so that on_destroy unsubscribes from this one even if path changes later.
        subscribed_ = p;
        subscription_ = p->subscribe(*this, [this] { ++revision_; });
    }
}

void PathRibbon::on_destroy() {
    if (PathCreator* p = subscribed_.get()) p->unsubscribe(subscription_);
}

}  // namespace lt
