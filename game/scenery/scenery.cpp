// Scene staging helpers.
#include "game/scenery/scenery.h"

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

#include "game/base/manager_support.h"
#include "game/base/missing_reference.h"
#include "game/base/store_keys.h"
#include "game/flow/score_manager.h"
#include "game/flow/sound_manager.h"
#include "game/paths/path_follower.h"
#include "game/restaurant/order_point.h"
#include "game/scenery/guidance.h"

namespace game {

// Stages a level with small components that do not call one another: they read the world or the
// store and react by moving an object, switching one on, gating a button, raising a camera or
// renewing an order. What must last between frames sits in done_, inside_ and serving_. An
// on_update that finds its main reference missing reports it through note_missing and returns, so
// it tries again next frame. register_scenery hands the types to the registry.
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
    // With sharpness 6 and a 0.1 s frame, f is 1 - e^-0.6, about 0.45. Two such frames leave 0.55
    // * 0.55, about 0.30 of the gap, as one 0.2 s frame does.
    transform().set_position(p + (g - p) * f);
}

void ActivateWhenAllActive::on_update() {
    // Without the empty test the loop would find nothing inactive and switch the target on at
    // once.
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
    // Set only after the target was found, so a missing target does not use up the one activation.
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

void GateByMoney::on_update() {
    auto* button = object().get_component<lt::Button>();
    if (!button) {
        note_missing(*this, "Button on its object");
        return;
    }
    gate(button, label.get(), keys::Money.get(store()) >= price);
}

// Applied before anything has entered, so the camera starts at outsidePriority whatever priority
// the scene gave it.
void CameraZone::on_start() { apply(); }

void CameraZone::on_trigger_enter(lt::Collider& other) {
    if (!other.object().compare_tag(tag)) return;
    // A count rather than a flag: with two tagged objects inside, the first to leave takes it from
    // 2 to 1 and the close-up stays.
    ++inside_;
    apply();
}

void CameraZone::on_trigger_leave(lt::Collider& other) {
    // A leave without a counted enter must not take the count to -1, or the next enter would only
    // bring it to 0 and show no close-up.
    if (!other.object().compare_tag(tag) || inside_ == 0) return;
    --inside_;
    apply();
}

void CameraZone::apply() {
    lt::VirtualCamera* cam = camera.get();
    if (!cam) {
        note_missing(*this, "camera");
        return;
    }
    cam->priority = inside_ > 0 ? insidePriority : outsidePriority;
}

void OrderRound::on_update() {
    const OrderPoint* o = order.get();
    if (!o) {
        note_missing(*this, "order");
        return;
    }
    if (serving_ || o->order1 || o->order2 || o->order3) return;
    // The wishes stay false through the rearm delay, so without this flag each frame of the wait
    // would start another round and pay another tip.
    serving_ = true;
    start_sequence(next_round(), "next_round");
}

lt::Sequence OrderRound::next_round() {
    co_await lt::wait(rearmDelay);
    if (ScoreManager* wallet = ScoreManager::intance.get()) wallet->inreaseMoney(tip);
    if (SoundManager* sound = SoundManager::instance.get()) sound->playSoundFX(sound->audio5, 0.4f);
    // Kinds that have run out are skipped: a stock of 5, 0, 1 becomes 4, 0, 0.
    for (const keys::IntKey& stock : keys::order)
        if (const int left = stock.get(store()); left > 0) stock.set(store(), left - 1);
    if (lt::Object* point = trayPoint.get())
        for (lt::Object* tray : point->transform().children()) world().destroy(tray);
    // Looked up afresh, since the order may have gone during the wait.
    if (OrderPoint* o = order.get()) o->order1 = o->order2 = o->order3 = true;
    // Cleared even if the order has gone; left set, it would block all later rounds.
    serving_ = false;
}

void register_scenery(lt::Registry& registry) {
    GateByMoney::bind(registry);
    CameraZone::bind(registry);
    OrderRound::bind(registry);
    SeatOnPath::bind(registry);
    FollowTarget::bind(registry);
    ActivateWhenAllActive::bind(registry);
    HintPlacer::bind(registry);
    LabelFollowsButton::bind(registry);
    ShowWhileActive::bind(registry);
    HintUntilWalked::bind(registry);
    MarkerUntilReached::bind(registry);
    SwipeMotion::bind(registry);
    StageCamera::bind(registry);
}

void GateByMoney::bind(lt::Registry& registry) {
    registry.add<GateByMoney>("GateByMoney").field("price", &GateByMoney::price).field("label", &GateByMoney::label);
}

void CameraZone::bind(lt::Registry& registry) {
    registry.add<CameraZone>("CameraZone")
        .field("camera", &CameraZone::camera)
        .field("tag", &CameraZone::tag)
        .field("insidePriority", &CameraZone::insidePriority)
        .field("outsidePriority", &CameraZone::outsidePriority);
}

void OrderRound::bind(lt::Registry& registry) {
    registry.add<OrderRound>("OrderRound")
        .field("order", &OrderRound::order)
        .field("trayPoint", &OrderRound::trayPoint)
        .field("tip", &OrderRound::tip)
        .field("rearmDelay", &OrderRound::rearmDelay);
}

// Has no fields to register: it works on the follower of its own object.
void SeatOnPath::bind(lt::Registry& registry) {
    registry.add<SeatOnPath>("SeatOnPath");
}

void FollowTarget::bind(lt::Registry& registry) {
    registry.add<FollowTarget>("FollowTarget")
        .field("target", &FollowTarget::target)
        .field("offset", &FollowTarget::offset)
        .field("sharpness", &FollowTarget::sharpness);
}

void ActivateWhenAllActive::bind(lt::Registry& registry) {
    registry.add<ActivateWhenAllActive>("ActivateWhenAllActive")
        .field("watched", &ActivateWhenAllActive::watched)
        .field("target", &ActivateWhenAllActive::target);
}

}  // namespace game
