// A rigid body: a velocity that each fixed physics step adds to its object's position.
//
// No rotation, no mass and no collision response: a body moves through colliders (its own colliders
// still fire triggers). Gravity is off by default in this game.
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "engine/world/component.h"

namespace lt {

class Physics;

class Rigidbody : public Component {
public:
    vec3 velocity{0.0f};     // world units per second
    bool is_kinematic = false;  // moved only by code: the step leaves it alone
    bool use_gravity = false;   // adds the physics' gravity to the velocity each step

    void on_create() override;
    void on_destroy() override;

private:
    friend class Physics;
    static constexpr std::uint32_t kNoSlot = 0xffffffffu;
    Physics* physics_ = nullptr;
    std::uint32_t slot_ = kNoSlot;
};

}  // namespace lt
