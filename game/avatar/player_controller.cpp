// The avatar component, and the registration of every component of the avatar folder.
#include "game/avatar/player_controller.h"

#include "engine/tween/tweens.h"
#include "game/avatar/control_point.h"
#include "game/avatar/dynamic_joystick.h"
#include "game/avatar/finish_col.h"
#include "game/avatar/follow_box.h"
#include "game/avatar/foot_print.h"
#include "game/avatar/foot_step_smoke.h"
#include "game/avatar/footprint_trail.h"
#include "game/avatar/joy_stick.h"
#include "game/avatar/player_rotation.h"
#include "game/avatar/wheel_arm.h"
#include "game/base/missing_reference.h"
#include "game/base/store_keys.h"
#include "game/flow/game_manager.h"
#include "game/paths/path_follower.h"

namespace game {

void PlayerController::on_start() {
    rb = get_component<lt::Rigidbody>();
    controller = get_component<lt::CharacterController>();
    pathFollower = get_component<PathFollower>();
    keys::FinishScore.set(store(), 0);
    keys::FinishScore3X.set(store(), 0);
    keys::Profit.set(store(), 0);
    cargoCount = 12;
}

void PlayerController::on_update() {
    // Three checks in turn (Died, Finish, Final); the freeze leaves the state alone, so one test
    // gives the same.
    const PlayerState s = playerstate;
    if (s == PlayerState::Died || s == PlayerState::Finish || s == PlayerState::Final) freeze();
}

void PlayerController::freeze() {
    if (GameManager* director = GameManager::intance.get())
        set_active(director->backSong, false);
    else
        note_missing(*this, "GameManager.intance");
    if (lt::Rigidbody* body = rb.get())
        body->velocity = lt::vec3(0.0f);
    else
        note_missing(*this, "rb");
    if (PathFollower* follower = pathFollower.get())
        follower->speed = 0.0f;
    else
        note_missing(*this, "pathFollower");
    kill_own_tweens();
}

// The object and its transform are one tween target here, so this covers both and the direct
// children's transforms.
void PlayerController::kill_own_tweens() {
    if (lt::Tweens* tweens = lt::find_tweens(world())) tweens->kill(object(), true);
}

void PlayerController::on_destroy() { kill_own_tweens(); }

void register_avatar(lt::Registry& registry) {
    registry.add_enum<PlayerController::enumFoot>("enumFoot", {{"Left", 0}, {"Right", 1}});

    using PC = PlayerController;
    registry.add<PlayerController>("PlayerController")
        .base<PlayerRecord>()
        .field("rb", &PC::rb)
        .field("FootprintSpacer", &PC::FootprintSpacer)
        .field("LastFootprint", &PC::LastFootprint)
        .field("WhichFoot", &PC::WhichFoot)
        .field("LeftPrefab", &PC::LeftPrefab)
        .field("RightPrefab", &PC::RightPrefab)
        .field("TouchingGround", &PC::TouchingGround)
        .field("FootstepSmoke", &PC::FootstepSmoke)
        .field("mValue", &PC::mValue)
        .field("CargoPoint", &PC::CargoPoint)
        .field("StackBalance", &PC::StackBalance)
        .field("CargoObj", &PC::CargoObj)
        .field("cargoCount", &PC::cargoCount)
        .field("cargoCapacity", &PC::cargoCapacity)
        .field("coinsManager", &PC::coinsManager)
        .field("speed", &PC::speed)
        .field("gravity", &PC::gravity)
        .field("velocity", &PC::velocity)
        .field("walkPoint", &PC::walkPoint)
        .field("walkPointRange", &PC::walkPointRange)
        .field("controller", &PC::controller)
        .field("pathFollower", &PC::pathFollower)
        .field("minRotation", &PC::minRotation)
        .field("maxRotation", &PC::maxRotation)
        .field("currentRotation", &PC::currentRotation)
        .field("vMil", &PC::vMil)
        .field("movementDelay", &PC::movementDelay)
        .field("isHold", &PC::isHold)
        .field("playerstate", &PC::playerstate)
        .field("playerstatus", &PC::playerstatus)
        .field("stageLevel", &PC::stageLevel);

    using PR = PlayerRotation;
    registry.add<PlayerRotation>("PlayerRotation")
        .field("player", &PR::player)
        .field("joyStick", &PR::joyStick)
        .field("controller", &PR::controller)
        .field("whatIsPlatform", &PR::whatIsPlatform)
        .field("perceptionPoint", &PR::perceptionPoint)
        .field("perceptionRadius", &PR::perceptionRadius)
        .field("itemPositions", &PR::itemPositions)
        .field("HoldPoint", &PR::HoldPoint)
        .field("capasityText", &PR::capasityText)
        .field("Scythe", &PR::Scythe)
        .field("holdCapsity", &PR::holdCapsity)
        .field("itemHoldingNo", &PR::itemHoldingNo)
        .field("speed", &PR::speed)
        .field("lookSpeed", &PR::lookSpeed)
        .field("gravity", &PR::gravity)
        .field("velocity", &PR::velocity)
        .field("inGrassArea", &PR::inGrassArea);

    registry.add<DynamicJoystick>("DynamicJoystick")
        .base<lt::Joystick>()
        .field("move", &DynamicJoystick::move)
        .field("player", &DynamicJoystick::player)
        .field("passThroughLayers", &DynamicJoystick::passThroughLayers)
        .field("cameraYaw", &DynamicJoystick::cameraYaw);

    registry.add<JoyStick>("JoyStick")
        .field("moveThreshold", &JoyStick::moveThreshold)
        .field("pad", &JoyStick::pad)
        .field("move", &JoyStick::move)
        .field("moveSpeed", &JoyStick::moveSpeed)
        .field("player", &JoyStick::player)
        .field("baseRect", &JoyStick::baseRect)
        .field("cam", &JoyStick::cam)
        .field("canvas", &JoyStick::canvas)
        .field("fixedPosition", &JoyStick::fixedPosition);

    registry.add<FootPrint>("FootPrint")
        .field("Lifetime", &FootPrint::Lifetime)
        .field("mark", &FootPrint::mark)
        .field("OrigSize", &FootPrint::OrigSize);
    registry.add<FootStepSmoke>("FootStepSmoke")
        .field("partSys", &FootStepSmoke::partSys)
        .field("pathFollower", &FootStepSmoke::pathFollower)
        .field("durationDW", &FootStepSmoke::durationDW)
        .field("particleDuration", &FootStepSmoke::particleDuration);
    registry.add<FollowBox>("FollowBox")
        .field("pathFollower", &FollowBox::pathFollower)
        .field("pathFollower2", &FollowBox::pathFollower2);
    registry.add<WheelArm>("WheelArm")
        .field("pointCheck", &WheelArm::pointCheck)
        .field("checkDistance", &WheelArm::checkDistance)
        .field("whatIsArm", &WheelArm::whatIsArm)
        .field("isTouch", &WheelArm::isTouch);
    registry.add<ControlPoint>("ControlPoint").field("ControlPointNum", &ControlPoint::ControlPointNum);
    registry.add<FinishCol>("FinishCol").field("player", &FinishCol::player);

    registry.add<FootprintTrail>("FootprintTrail")
        .field("spacing", &FootprintTrail::spacing)
        .field("side_offset", &FootprintTrail::side_offset)
        .field("left_print", &FootprintTrail::left_print)
        .field("right_print", &FootprintTrail::right_print)
        .field("dust", &FootprintTrail::dust)
        .field("dust_count", &FootprintTrail::dust_count);
}

}  // namespace game
