// The game's additions to the engine's dynamic on-screen stick: the walking direction `move` and
// the walk and carry animations of the avatar, switched as the finger drags and lifts.
#pragma once

#include <vector>

#include "engine/lt.h"
#include "engine/ui/joystick.h"

namespace game {

class PlayerController;

// A stick's 2D input as a walking direction on the ground, (x, 0, y), unit length; zero when the
// input is too short to give a direction.
inline lt::vec3 stick_move(lt::vec2 input) {
    const lt::vec3 d{input.x, 0.0f, input.y};
    const float length = glm::length(d);
    return length > 0.00001f ? d / length : lt::vec3(0.0f);
}

class DynamicJoystick : public lt::Joystick {
public:
    // The stick's input as (x, 0, y), unit length or zero.
    lt::vec3 move{0.0f};

    // Below this on both axes a drag leaves the animations alone (the walk still happens).
    static constexpr float kAnimationDeadband = 0.05f;

    // A finger that comes down on a collider of these layers (seen from the main camera) is left to
    // whatever the player touched there, such as an item dragged across the counter: the stick
    // neither shows nor walks for it. None by default.
    lt::LayerMask passThroughLayers;
    // The yaw (degrees) of the camera the player looks through. The avatar walks against `move` in
    // world axes, which matches the finger on a camera looking along world -Z (yaw 180, the
    // default: `move` is the input as it is); for another camera the input is turned by
    // 180 - cameraYaw first, so the avatar still walks where the finger points on the screen.
    float cameraYaw = 180.0f;

    void on_start() override;
    void on_pointer_down(const lt::PointerEvent& e) override;
    void on_drag(const lt::PointerEvent& e) override;
    void on_pointer_up(const lt::PointerEvent& e) override;

    static void bind(lt::Registry& registry);

private:
    lt::Ref<PlayerController> player;
    // The fingers left to the world, each until it lifts: one carrying an item while another taps a
    // second one, or several landing on items at once, are all held off the stick.
    std::vector<int> passed_fingers_;

    bool lands_on_pass_through(lt::vec2 pixel);
    bool passed(int finger) const;
    void forget(int finger);
    static lt::vec2 turned(lt::vec2 v, float degrees);
};

}  // namespace game
