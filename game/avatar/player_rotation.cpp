// Walking the avatar with the stick, and its control-point trigger.
#include "game/avatar/player_rotation.h"

#include <algorithm>

#include "engine/path/bezier_path.h"
#include "game/avatar/control_point.h"
#include "game/avatar/player_controller.h"
#include "game/base/missing_reference.h"
#include "game/base/ride_park.h"
#include "game/flow/game_manager.h"

namespace game {

// Walks and turns the avatar from the stick during play, and passes control-point triggers on to
// the director and the ride park. The update first settles whether the stick is hidden, then
// leaves unless the state is Playing, refreshes the carried count, and moves and turns last. The
// player controller is looked up once, at start; without it the update only leaves a note, while
// triggers still work.
void PlayerRotation::on_start() { player = world().find_first<PlayerController>(); }

PlayerController* PlayerRotation::player_controller() const { return player.get(); }

void PlayerRotation::on_update() {
    PlayerController* p = player.get();
    if (!p) {
        note_missing(*this, "player");
        return;
    }
    DynamicJoystick* stick = joyStick.get();
    // Not a reason to leave yet: the carried count and isHold are kept up to date without a stick,
    // and the return comes after them.
    if (!stick) note_missing(*this, "joyStick");

    if (p->playerstate == PlayerState::Prepare || p->playerstatus == PlayerStatus::InOrder)
        if (stick) stick->object().set_active(false);
    if (p->playerstate != PlayerState::Playing) return;

    // The count tested here is last frame's: it is refreshed just below.
    if (itemHoldingNo == 0 && !inGrassArea) p->isHold = false;
    // Matters when HoldPoint is empty, since the child count below otherwise replaces the value.
    // Left negative, it would never equal 0 and isHold would not be cleared.
    if (itemHoldingNo < 0) itemHoldingNo = 0;
    // When the last item leaves, this stores 0 and isHold falls on the next playing frame,
    // provided inGrassArea is false then.
    if (lt::Object* hold = HoldPoint.get())
        itemHoldingNo = static_cast<int>(hold->transform().child_count());
    else
        note_missing(*this, "HoldPoint");

    if (!stick) return;
    // Shown again in the same frame as the hide above when the status is InOrder during play.
    stick->object().set_active(true);

    const float dt = world().time().delta;
    // A stick move of (0, 0, 1) with speed 1 and a frame of 0.02 s shifts the avatar by 0.02 along
    // negative z.
    const lt::vec3 walk = -stick->move;  // the avatar walks against the stick, at full speed
    if (lt::CharacterController* mover = controller.get())
        mover->move(walk * speed * dt);
    else
        note_missing(*this, "controller");
    // A zero vector has no direction to look along, so a resting stick keeps the current facing.
    // The squared limit corresponds to a length of about 0.00001.
    if (glm::dot(walk, walk) >= 9.99999944e-11f) {
        // With lookSpeed 5, a frame of 0.02 s covers a tenth of the remaining turn. A frame of 0.3
        // s would give 1.5, and the clamp keeps it from turning past the target.
        const float t = std::clamp(lookSpeed * dt, 0.0f, 1.0f);
        transform().set_rotation(glm::normalize(glm::slerp(transform().rotation(), lt::look_rotation(walk), t)));
    }
}

void PlayerRotation::on_trigger_enter(lt::Collider& other) {
    lt::Object& o = other.object();
    if (o.compare_tag("ControlPoint")) enter_control_point(o);
}

void PlayerRotation::enter_control_point(lt::Object& point) {
    const ControlPoint* marker = point.get_component<ControlPoint>();
    if (!marker) {
        const std::string where = point.path() + ": ControlPoint";
        log().warn_once(where, point.path() + " is tagged ControlPoint but has no ControlPoint component; ignored");
        return;
    }
    const int n = marker->ControlPointNum;
    // Any other number leaves both the director and the current ride untouched.
    if (n < 1 || n > 3) return;
    // The checkout runs before the ride is selected, so it still sees the previous ride as
    // current. A missing director is noted and the ride is selected all the same.
    if (GameManager* director = GameManager::intance.get()) {
        if (n == 1) director->Checkout01();
        if (n == 2) director->Checkout02();
        if (n == 3) director->Checkout03();
    } else {
        note_missing(*this, "GameManager.intance");
    }
    // The ride of the point becomes the current one, in scenes that have a ride park.
    if (RidePark* park = world().find_first<RidePark>()) park->select_ride(n);
}

void PlayerRotation::bind(lt::Registry& registry) {
    registry.add<PlayerRotation>("PlayerRotation")
        .field("player", &PlayerRotation::player)
        .field("joyStick", &PlayerRotation::joyStick)
        .field("controller", &PlayerRotation::controller)
        .field("whatIsPlatform", &PlayerRotation::whatIsPlatform)
        .field("perceptionPoint", &PlayerRotation::perceptionPoint)
        .field("perceptionRadius", &PlayerRotation::perceptionRadius)
        .field("itemPositions", &PlayerRotation::itemPositions)
        .field("HoldPoint", &PlayerRotation::HoldPoint)
        .field("capasityText", &PlayerRotation::capasityText)
        .field("Scythe", &PlayerRotation::Scythe)
        .field("holdCapsity", &PlayerRotation::holdCapsity)
        .field("itemHoldingNo", &PlayerRotation::itemHoldingNo)
        .field("speed", &PlayerRotation::speed)
        .field("lookSpeed", &PlayerRotation::lookSpeed)
        .field("gravity", &PlayerRotation::gravity)
        .field("velocity", &PlayerRotation::velocity)
        .field("inGrassArea", &PlayerRotation::inGrassArea);
}

}  // namespace game
