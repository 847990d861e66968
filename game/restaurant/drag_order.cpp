// The dragged item's probe.
#include "game/restaurant/drag_order.h"

#include "engine/physics/physics.h"
#include "engine/tween/tweens.h"
#include "game/base/missing_reference.h"

namespace game {

void DragOrder::on_start() {
    startPos = transform().local_position();
    // The capacity is set on the tweens found for the world, not on this item alone, so each item
    // that starts repeats the same setting.
    if (lt::Tweens* tweens = lt::find_tweens(world())) tweens->set_capacity(5000, 5000);
}

void DragOrder::on_update() {
    const lt::Object* probe = TrayCheck.get();
    if (!probe) {
        note_missing(*this, "TrayCheck");
        return;
    }
    lt::Physics* physics = lt::physics(world());
    if (!physics) return;
    physics->overlap_sphere(probe->transform().position(), TrayCheckRadius, whatIsTray, hits_);
    // The first hit tagged "Order" settles the frame; other hits are passed over, and with no such
    // hit nothing changes.
    for (const lt::Collider* hit : hits_) {
        if (!hit->object().compare_tag("Order")) continue;
        OrderPosCount = 1;
        // One finger means the item may still be carried. No finger, or two and more, counts as
        // released, the same rule by which DragController drops it.
        if (world().input().touch_count() != 1) start_sequence(waitDragEnd(), "waitDragEnd");
        return;
    }
}

// isDrag goes false a second after the release was seen, not at once.
lt::Sequence DragOrder::waitDragEnd() {
    co_await lt::wait(1.0f);
    isDrag = false;
}

void DragOrder::on_destroy() {
    // Ends the tweens tied to this object as it goes, so that none is left working on it.
    if (lt::Tweens* tweens = lt::find_tweens(world())) tweens->kill(object(), true);
}

void DragOrder::bind(lt::Registry& registry) {
    registry.add<DragOrder>("DragOrder")
        .field("OrderPosCount", &DragOrder::OrderPosCount)
        .field("whatIsTray", &DragOrder::whatIsTray)
        .field("TrayCheck", &DragOrder::TrayCheck)
        .field("TrayCheckRadius", &DragOrder::TrayCheckRadius)
        .field("startPos", &DragOrder::startPos)
        .field("isDrag", &DragOrder::isDrag);
}

}  // namespace game
