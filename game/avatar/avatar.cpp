// The avatar's types, in the order they register; each type's bind, beside its class, registers
// its name, fields and operations.

#include "game/avatar/control_point.h"
#include "game/avatar/dynamic_joystick.h"
#include "game/avatar/finish_col.h"
#include "game/avatar/follow_box.h"
#include "game/avatar/foot_print.h"
#include "game/avatar/foot_step_smoke.h"
#include "game/avatar/footprint_trail.h"
#include "game/avatar/joy_stick.h"
#include "game/avatar/player_controller.h"
#include "game/avatar/player_rotation.h"
#include "game/avatar/wheel_arm.h"

namespace game {

void register_avatar(lt::Registry& registry) {
    PlayerController::bind(registry);
    PlayerRotation::bind(registry);
    DynamicJoystick::bind(registry);
    JoyStick::bind(registry);
    FootPrint::bind(registry);
    FootStepSmoke::bind(registry);
    FollowBox::bind(registry);
    WheelArm::bind(registry);
    ControlPoint::bind(registry);
    FinishCol::bind(registry);
    FootprintTrail::bind(registry);
}

}  // namespace game
