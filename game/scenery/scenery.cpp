// Scene staging helpers.
#include "game/scenery/scenery.h"

#include <cmath>

#include "game/flow/missing_reference.h"
#include "game/paths/path_follower.h"

namespace game {

bool FollowTarget::goal(lt::vec3& out) const {
    const lt::Object* t = target.get();
    if (!t) return false;
    out = t->transform().position() + offset;
    return true;
}

void FollowTarget::on_start() {
    lt::vec3 g;
    if (goal(g)) transform().set_position(g);
}

void FollowTarget::on_update() {
    lt::vec3 g;
    if (!goal(g)) {
        note_missing(*this, "target");
        return;
    }
    const float dt = world().time().delta;
    // The share of the way covered this frame, independent of the frame rate.
    const float f = sharpness <= 0.0f ? 1.0f : 1.0f - std::exp(-sharpness * dt);
    const lt::vec3 p = transform().position();
    transform().set_position(p + (g - p) * f);
}

void ActivateWhenAllActive::on_update() {
    if (done_ || watched.empty()) return;
    for (const lt::ObjectRef& w : watched) {
        const lt::Object* o = w.get();
        if (!o || !o->active_in_hierarchy()) return;
    }
    lt::Object* t = target.get();
    if (!t) {
        note_missing(*this, "target");
        return;
    }
    t->set_active(true);
    done_ = true;
}

void SeatOnPath::on_start() {
    auto* follower = object().get_component<PathFollowerBase>();
    if (!follower) {
        note_missing(*this, "PathFollower on its object");
        return;
    }
    follower->OnPathChanged();  // a unit given its path later starts where that path begins
}

void register_scenery(lt::Registry& registry) {
    registry.add<SeatOnPath>("SeatOnPath");
    registry.add<FollowTarget>("FollowTarget")
        .field("target", &FollowTarget::target)
        .field("offset", &FollowTarget::offset)
        .field("sharpness", &FollowTarget::sharpness);
    registry.add<ActivateWhenAllActive>("ActivateWhenAllActive")
        .field("watched", &ActivateWhenAllActive::watched)
        .field("target", &ActivateWhenAllActive::target);
}

}  // namespace game
