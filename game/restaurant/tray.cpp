// The tray.
#include "game/restaurant/tray.h"

#include "engine/physics/physics.h"
#include "game/base/missing_reference.h"
#include "game/base/money.h"

namespace game {

// Watches what lies on a tray in two ways: a sphere probe each frame and the trigger callbacks.
// The probe clears isNumber when it finds nothing, while a trigger entry by an "Order" object sets
// it. Delayed sequences finish the work, clearing isDrag and raising NumberBackCount two seconds
// later.
void Tray::on_update() {
    const lt::Object* probe = TrayCheck.get();
    if (!probe) {
        note_missing(*this, "TrayCheck");
        return;
    }
    lt::Physics* physics = lt::physics(world());
    if (!physics) return;
    if (physics->overlap_sphere(probe->transform().position(), TrayCheckRadius, whatIsTray, hits_) == 0) {
        isNumber = false;
        return;
    }
    // One finger down means an item is still being dragged; none or several count as let go.
    if (world().input().touch_count() == 1) return;
    // Hits without the "Order" tag are passed over, and the first match ends the search, so one
    // frame starts at most one wait.
    for (const lt::Collider* hit : hits_) {
        if (hit->object().compare_tag("Order")) {
            start_sequence(waitDragEnd(), "waitDragEnd");
            return;
        }
    }
}

void Tray::on_trigger_enter(lt::Collider& other) {
    lt::Object& o = other.object();
    if (o.compare_tag("Order")) isNumber = true;
    start_sequence(waitNumberBack(), "waitNumberBack");
    if (o.compare_tag("OrderPoint")) orderPoint = &o;
}

// Leaving counts at once but entering counts late: an object that comes and goes within two
// seconds takes the count from 0 to -1, then back to 0.
void Tray::on_trigger_leave(lt::Collider&) { NumberBackCount = add_clamped(NumberBackCount, -1); }

lt::Sequence Tray::waitNumberBack() {
    co_await lt::wait(2.0f);
    NumberBackCount = add_clamped(NumberBackCount, 1);
}

lt::Sequence Tray::waitDragEnd() {
    co_await lt::wait(2.0f);
    isDrag = false;
}

void Tray::bind(lt::Registry& registry) {
    registry.add<Tray>("Tray")
        .field("NumberBackCount", &Tray::NumberBackCount)
        .field("isNumber", &Tray::isNumber)
        .field("OrderPoints", &Tray::OrderPoints, {.size = 3})
        .field("orderPoint", &Tray::orderPoint)
        .field("NumberValue", &Tray::NumberValue)
        .field("whatIsTray", &Tray::whatIsTray)
        .field("TrayCheck", &Tray::TrayCheck)
        .field("TrayCheckRadius", &Tray::TrayCheckRadius)
        .field("startPos", &Tray::startPos)
        .field("isDrag", &Tray::isDrag);
}

}  // namespace game
