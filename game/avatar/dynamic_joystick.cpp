// The game's additions to the on-screen stick.
#include "game/avatar/dynamic_joystick.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "engine/look/camera.h"
#include "game/avatar/player_controller.h"
#include "game/base/missing_reference.h"

namespace game {

void DynamicJoystick::on_start() {
    lt::Joystick::on_start();
    // Replaces whatever the bound field held with the first controller found in the world.
    player = world().find_first<PlayerController>();
}

// Counter-clockwise for positive degrees: (1, 0) turned by 90 becomes (0, 1), up to rounding.
lt::vec2 DynamicJoystick::turned(lt::vec2 v, float degrees) {
    const float a = glm::radians(degrees);
    const float c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Casts a ray of unlimited length from the main camera through the pixel, testing just the
// pass-through layers, so a nearer collider on another layer does not hide an item. With an empty
// mask or no main camera the answer is no, and the stick takes the touch.
bool DynamicJoystick::lands_on_pass_through(lt::vec2 pixel) {
    if (passThroughLayers.bits == 0) return false;
    lt::Camera* camera = lt::Camera::main(world());
    if (!camera) return false;
    const lt::Ray ray = camera->screen_point_to_ray(pixel, world().input().screen_size());
    return lt::raycast(world(), ray, std::numeric_limits<float>::infinity(), passThroughLayers).has_value();
}

bool DynamicJoystick::passed(int finger) const {
    return std::find(passed_fingers_.begin(), passed_fingers_.end(), finger) != passed_fingers_.end();
}

// Does nothing for a finger that is not listed, so on_pointer_down can call it for every touch,
// which also keeps a finger from being listed twice.
void DynamicJoystick::forget(int finger) {
    passed_fingers_.erase(std::remove(passed_fingers_.begin(), passed_fingers_.end(), finger), passed_fingers_.end());
}

void DynamicJoystick::on_pointer_down(const lt::PointerEvent& e) {
    // A finger coming down is a new touch, whatever an earlier one of the same number did: its lift
    // may never have reached the stick (hidden meanwhile, or lost by the platform).
    forget(e.finger);
    // Returning before the base class sees the touch is what keeps the stick still; on_drag and
    // on_pointer_up then have to skip the same finger.
    if (lands_on_pass_through(e.position)) {
        passed_fingers_.push_back(e.finger);
        return;
    }
    lt::Joystick::on_pointer_down(e);
}

void DynamicJoystick::on_drag(const lt::PointerEvent& e) {
    if (passed(e.finger)) return;
    lt::Joystick::on_drag(e);
    const lt::vec2 input = direction();
    // The base has handled the drag by now, so direction() is current. Length is dropped: at the
    // default yaw (0.3, 0.4) gives (0.6, 0, 0.8). At yaw 90 an input of (0, 1) is turned by 90 to
    // (-1, 0) first.
    move = stick_move(cameraYaw == 180.0f ? input : turned(input, 180.0f - cameraYaw));
    const bool deflected = std::fabs(input.x) > kAnimationDeadband || std::fabs(input.y) > kAnimationDeadband;
    // `move` is already set here, so a small input such as (0.04, 0.03) still gives a direction
    // while the animator flags stay as they were.
    if (!deflected) return;
    PlayerController* p = player.get();
    if (!p) {
        note_missing(*this, "player");
        return;
    }
    if (p->playerstate != PlayerState::Playing) return;
    lt::Animator* animator = p->object().get_component_in_children<lt::Animator>();
    if (!animator) {
        note_missing(*this, "player's Animator");
        return;
    }
    if (p->isHold) {
        animator->set_bool("isIdleTrans", false);
        animator->set_bool("isTransport", true);
    } else {
        animator->set_bool("isWalk", true);
    }
}

// The release does not look at the state: a finger lifted after the run ended still stops the walk.
void DynamicJoystick::on_pointer_up(const lt::PointerEvent& e) {
    // The lift of a passed finger must not reach the code below, or it would zero `move` and stop
    // a walk that another finger is steering.
    if (passed(e.finger)) {
        forget(e.finger);
        return;
    }
    lt::Joystick::on_pointer_up(e);
    // Cleared before the lookups, so a missing player or animator cannot leave the old direction
    // in place.
    move = lt::vec3(0.0f);
    PlayerController* p = player.get();
    if (!p) {
        note_missing(*this, "player");
        return;
    }
    lt::Animator* animator = p->object().get_component_in_children<lt::Animator>();
    if (!animator) {
        note_missing(*this, "player's Animator");
        return;
    }
    if (p->isHold) {
        animator->set_bool("isTransport", false);
        animator->set_bool("isIdleTrans", true);
    } else {
        animator->set_bool("isWalk", false);
    }
}

void DynamicJoystick::bind(lt::Registry& registry) {
    registry.add<DynamicJoystick>("DynamicJoystick")
        .base<lt::Joystick>()
        .field("move", &DynamicJoystick::move)
        .field("player", &DynamicJoystick::player)
        .field("passThroughLayers", &DynamicJoystick::passThroughLayers)
        .field("cameraYaw", &DynamicJoystick::cameraYaw);
}

}  // namespace game
