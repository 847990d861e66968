// The draggable item's drop check.
#include "game/restaurant/order_control.h"

#include <string>

#include "engine/physics/physics.h"
#include "engine/tween/tweens.h"
#include "game/base/missing_reference.h"
#include "game/flow/sound_manager.h"
#include "game/restaurant/order_check.h"
#include "game/restaurant/order_point.h"
#include "game/restaurant/tray.h"

namespace game {

namespace {
// Watches a small sphere around TrayCheck each frame and, once the item is released over a tray,
// settles where it goes. The tray supplies the slot for the item's kind, the slot's OrderCheck
// says whether it is free, and the OrderPoint says whether the kind is wanted. A wanted item is
// parented to the slot; otherwise it flies back to startPos. Delayed sequences later clear the
// order flag and the sound guard.
constexpr int kTweenRoom = 5000;
constexpr float kHomeDuration = 1.0f;
constexpr float kOrderTakenDelay = 0.5f;
constexpr float kSoundHold = 1.0f;
}  // namespace

// Home is a world position, so it stays valid as the target of the flight even if the item's
// parent changes.
void OrderControl::on_start() {
    startPos = transform().position();
    if (lt::Tweens* tweens = lt::find_tweens(world())) tweens->set_capacity(kTweenRoom, kTweenRoom);
}

void OrderControl::on_update() {
    const lt::Object* probe = TrayCheck.get();
    if (!probe) {
        note_missing(*this, "TrayCheck");
        return;
    }
    lt::Physics* physics = lt::physics(world());
    if (!physics) return;
    physics->overlap_sphere(probe->transform().position(), TrayCheckRadius, whatIsTray, hits_);
    // Anything but exactly one finger counts as released, so a second touch drops the item too.
    const bool let_go = world().input().touch_count() != 1;
    for (lt::Collider* hit : hits_) {
        lt::Object& o = hit->object();
        if (o.compare_tag("Order")) {
            OrderPosCount = 1;
            // Another find ends the scan: trays later in the list are not tried this frame, while
            // those before it already were.
            if (let_go) return;
        }
        if (o.compare_tag("Tray") && let_go) drop_on(o);
    }
}

// Can run every frame while the released item stays over the tray, so a repeat must be harmless
// for a placed item: isFull skips the placing and isTarget skips the flight home.
void OrderControl::drop_on(lt::Object& tray_object) {
    const Tray* tray = tray_object.get_component<Tray>();
    if (!tray) {
        note_missing(*this, "Tray (on " + tray_object.name() + ")");
        return;
    }
    if (OrderType < 1 || OrderType > 3) {
        note_missing(*this, "OrderType 1 to 3");
        return;
    }
    // Kind 3 gives index 2, used for both the tray's slot and the order flag below.
    const std::size_t index = static_cast<std::size_t>(OrderType - 1);
    lt::Object* slot = index < tray->OrderPoints.size() ? tray->OrderPoints[index].get() : nullptr;
    if (!slot) {
        note_missing(*this, "Tray.OrderPoints[" + std::to_string(index) + "]");
        return;
    }
    OrderCheck* check = slot->get_component<OrderCheck>();
    if (!check) {
        note_missing(*this, "OrderCheck (on " + slot->name() + ")");
        return;
    }
    if (!check->isFull) {
        OrderPoint* point = world().find_first<OrderPoint>();
        if (!point) {
            note_missing(*this, "OrderPoint");
            return;
        }
        bool* wanted[] = {&point->order1, &point->order2, &point->order3};
        if (*wanted[index]) {
            transform().set_parent(slot, true);
            transform().set_local_position(OrderType == 3 ? lt::vec3(0.0f, -0.05f, 0.0f) : lt::vec3(0.0f));
            // The slot is taken, and this item is its own, the moment the item is put there, not
            // when a trigger notices it: slots need no trigger volume, so an item carried across
            // the tray marks none of them. A slot left open would refuse its own item once the
            // order stops wanting the kind, and send it home.
            check->take_item();
            // Must be set before the last test of this method: take_item has just made
            // orderBackCount 1, and without isTarget the item would be sent home from its own
            // slot.
            isTarget = true;
            start_sequence(waitOrderTaken(point, OrderType), "waitOrderTaken");
        } else {
            refuse(OrderType);
        }
    }
    // Reached with a filled slot as well, which is how an item dropped on an occupied place is
    // returned.
    if (check->orderBackCount == 1 && !isTarget) send_home();
}

void OrderControl::send_home() {
    lt::tween_move(object(), startPos, kHomeDuration).ease(lt::Ease::out_expo);
}

// Expects a kind from 1 to 3; drop_on has checked the range before any refusal.
int* OrderControl::guard(int kind) {
    int* guards[] = {&Sound1, &Sound2, &Sound3};
    return guards[kind - 1];
}

// The flight home starts on every refusal; only the sound is limited, by one guard per kind.
void OrderControl::refuse(int kind) {
    send_home();
    int& g = *guard(kind);
    if (g != 0) return;
    if (SoundManager* sound = SoundManager::instance.get())
        sound->playSoundFX(sound->audio8, 1.0f);
    else
        note_missing(*this, "SoundManager.instance");
    // Raised before the wait starts, so refusals in the following frames stay silent until
    // waitSound lowers it.
    g = 1;
    start_sequence(waitSound(kind), "waitSound");
}

// The kind stays wanted for the half second of the wait; the filled slot is what keeps a second
// item out meanwhile.
lt::Sequence OrderControl::waitOrderTaken(lt::Ref<OrderPoint> point, int kind) {
    co_await lt::wait(kOrderTakenDelay);
    // The order point may have gone meanwhile.
    if (OrderPoint* p = point.get()) {
        bool* wanted[] = {&p->order1, &p->order2, &p->order3};
        *wanted[kind - 1] = false;
    }
}

lt::Sequence OrderControl::waitSound(int kind) {
    co_await lt::wait(kSoundHold);
    *guard(kind) = 0;
}

void OrderControl::on_trigger_enter(lt::Collider& other) {
    if (other.object().compare_tag("OrderPos")) isTarget = true;
}

// Ends the item's tweens with it, so a flight home does not outlast the object it moves.
void OrderControl::on_destroy() {
    if (lt::Tweens* tweens = lt::find_tweens(world())) tweens->kill(object(), true);
}

void OrderControl::bind(lt::Registry& registry) {
    registry.add<OrderControl>("OrderControl")
        .field("OrderPosCount", &OrderControl::OrderPosCount)
        .field("OrderType", &OrderControl::OrderType)
        .field("whatIsTray", &OrderControl::whatIsTray)
        .field("TrayCheck", &OrderControl::TrayCheck)
        .field("TrayCheckRadius", &OrderControl::TrayCheckRadius)
        .field("startPos", &OrderControl::startPos)
        .field("isDrag", &OrderControl::isDrag)
        .field("isTarget", &OrderControl::isTarget)
        .field("Sound1", &OrderControl::Sound1)
        .field("Sound2", &OrderControl::Sound2)
        .field("Sound3", &OrderControl::Sound3);
}

}  // namespace game
