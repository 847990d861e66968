// The avatar component.
#include "game/avatar/player_controller.h"

#include "engine/tween/tweens.h"
#include "game/base/missing_reference.h"
#include "game/base/store_keys.h"
#include "game/flow/game_manager.h"
#include "game/paths/path_follower.h"

namespace game {

// Prepares the avatar at scene start and holds it still once the run is over. Start fetches the
// components from this object, clears three stored values and sets cargoCount to 12 whatever the
// scene gave. The update then reads playerstate each frame and repeats the freeze for as long as
// an end state lasts. Tweens on the avatar are killed both by the freeze and on destruction.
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
    // PreFinish and AfterFinish do not freeze. The call repeats every frame, so each step in it
    // has to be harmless when done again.
    if (s == PlayerState::Died || s == PlayerState::Finish || s == PlayerState::Final) freeze();
}

// Each part is handled on its own: an empty reference is noted and the remaining parts are still
// stopped.
void PlayerController::freeze() {
    if (GameManager* director = GameManager::intance.get())
        set_active(director->backSong, false);
    else
        note_missing(*this, "GameManager.intance");
    // The body is not disabled, only its velocity is overwritten, so a force can set it moving
    // again; the repeat on the next frame cancels that.
    if (lt::Rigidbody* body = rb.get())
        body->velocity = lt::vec3(0.0f);
    else
        note_missing(*this, "rb");
    // A FootStepSmoke bound to this follower drops to its slower preset as a result, since 0 is
    // not above kFastSpeed.
    if (PathFollower* follower = pathFollower.get())
        follower->speed = 0.0f;
    else
        note_missing(*this, "pathFollower");
    kill_own_tweens();
}

// The object and its transform are one tween target here, so this covers both and the direct
// children's transforms.
void PlayerController::kill_own_tweens() {
    // A world without a tween system has nothing to kill, so that case passes without a note.
    if (lt::Tweens* tweens = lt::find_tweens(world())) tweens->kill(object(), true);
}

// The tweens are found through the world, not held by this component, so they are ended here
// before one can go on moving an object that is gone.
void PlayerController::on_destroy() { kill_own_tweens(); }

void PlayerController::bind(lt::Registry& registry) {
    // Registered ahead of the class, whose WhichFoot field has this type.
    registry.add_enum<PlayerController::enumFoot>("enumFoot", {{"Left", 0}, {"Right", 1}});
    // The inherited playerstate, playerstatus and stageLevel are bound here as well, because
    // PlayerRecord::bind registers its type without fields.
    registry.add<PlayerController>("PlayerController")
        .base<PlayerRecord>()
        .field("rb", &PlayerController::rb)
        .field("FootprintSpacer", &PlayerController::FootprintSpacer)
        .field("LastFootprint", &PlayerController::LastFootprint)
        .field("WhichFoot", &PlayerController::WhichFoot)
        .field("LeftPrefab", &PlayerController::LeftPrefab)
        .field("RightPrefab", &PlayerController::RightPrefab)
        .field("TouchingGround", &PlayerController::TouchingGround)
        .field("FootstepSmoke", &PlayerController::FootstepSmoke)
        .field("mValue", &PlayerController::mValue)
        .field("CargoPoint", &PlayerController::CargoPoint)
        .field("StackBalance", &PlayerController::StackBalance)
        .field("CargoObj", &PlayerController::CargoObj)
        .field("cargoCount", &PlayerController::cargoCount)
        .field("cargoCapacity", &PlayerController::cargoCapacity)
        .field("coinsManager", &PlayerController::coinsManager)
        .field("speed", &PlayerController::speed)
        .field("gravity", &PlayerController::gravity)
        .field("velocity", &PlayerController::velocity)
        .field("walkPoint", &PlayerController::walkPoint)
        .field("walkPointRange", &PlayerController::walkPointRange)
        .field("controller", &PlayerController::controller)
        .field("pathFollower", &PlayerController::pathFollower)
        .field("minRotation", &PlayerController::minRotation)
        .field("maxRotation", &PlayerController::maxRotation)
        .field("currentRotation", &PlayerController::currentRotation)
        .field("vMil", &PlayerController::vMil)
        .field("movementDelay", &PlayerController::movementDelay)
        .field("isHold", &PlayerController::isHold)
        .field("playerstate", &PlayerController::playerstate)
        .field("playerstatus", &PlayerController::playerstatus)
        .field("stageLevel", &PlayerController::stageLevel);
}

}  // namespace game
