// The wheel-arm probe.
#include "game/avatar/wheel_arm.h"

#include "engine/physics/physics.h"
#include "game/avatar/missing_reference.h"

namespace game {

void WheelArm::on_update() {
    const lt::Object* point = pointCheck.get();
    if (!point) {
        report_missing_reference(*this, "pointCheck");
        return;
    }
    lt::Physics* physics = lt::physics(world());
    isTouch = physics && physics->overlap_sphere(point->transform().position(), checkDistance, whatIsArm, hits_) > 0;
}

}  // namespace game
