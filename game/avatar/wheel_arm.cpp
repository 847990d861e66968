// The wheel-arm probe.
#include "game/avatar/wheel_arm.h"

#include "engine/physics/physics.h"
#include "game/base/missing_reference.h"

namespace game {

// Refreshes isTouch every frame with an overlap query around pointCheck's position. If pointCheck
// is empty the update leaves early and isTouch keeps its last value.
void WheelArm::on_update() {
    const lt::Object* point = pointCheck.get();
    if (!point) {
        note_missing(*this, "pointCheck");
        return;
    }
    lt::Physics* physics = lt::physics(world());
    // A world without physics counts as no contact, so here the flag is cleared, not kept.
    isTouch = physics && physics->overlap_any(point->transform().position(), checkDistance, whatIsArm);
}

void WheelArm::bind(lt::Registry& registry) {
    registry.add<WheelArm>("WheelArm")
        .field("pointCheck", &WheelArm::pointCheck)
        .field("checkDistance", &WheelArm::checkDistance)
        .field("whatIsArm", &WheelArm::whatIsArm)
        .field("isTouch", &WheelArm::isTouch);
}

}  // namespace game
