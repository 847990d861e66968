// Walks the avatar with the on-screen stick through the character mover, turns it toward where it
// walks, counts what it carries, and hands over to the director when it steps into a control point.
#pragma once

#include <vector>

#include "engine/lt.h"
#include "engine/physics/character_controller.h"
#include "game/avatar/dynamic_joystick.h"

namespace game {

class PlayerController;

class PlayerRotation : public lt::Component {
public:
    lt::Ref<DynamicJoystick> joyStick;  // supplies `move`; shown and hidden from here
    lt::Ref<lt::CharacterController> controller;
    // Ground probe and carry set-up: declared for the scene, no behaviour depends on them.
    lt::LayerMask whatIsPlatform;
    lt::ObjectRef perceptionPoint;
    float perceptionRadius = 0.1f;
    std::vector<lt::ObjectRef> itemPositions;
    lt::ObjectRef HoldPoint;  // parent of the carried items: its child count is the carried count
    lt::ObjectRef capasityText;
    lt::ObjectRef Scythe;
    int holdCapsity = 0;
    int itemHoldingNo = 0;
    float speed = 1.0f;      // world units per second, whatever the stick's deflection
    float lookSpeed = 5.0f;  // share of the remaining turn made per second
    float gravity = -9.81f;
    lt::vec3 velocity{0.0f};
    bool inGrassArea = false;  // while true an empty HoldPoint does not clear isHold

    void on_start() override;
    void on_update() override;
    void on_trigger_enter(lt::Collider& other) override;

    PlayerController* player_controller() const;

    static void bind(lt::Registry& registry);

private:
    void enter_control_point(lt::Object& point);

    lt::Ref<PlayerController> player;
};

}  // namespace game
