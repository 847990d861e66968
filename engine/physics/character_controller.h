// The character mover: an upright capsule that moves by a given vector and slides along solid colliders.
//
// It is a solid collider itself, so triggers see it and queries find it. move() applies no gravity;
// it steps the motion in pieces no longer than half the radius, pushes the capsule out of every solid
// (non-trigger) collider it overlaps and removes the blocked part of the remaining motion, so it slides
// along walls and never passes through one. Colliders on the mover's own object and its children do
// not block it (what it carries never jams it). It sees other colliders where the physics last placed
// them (the last fixed step or the start of this frame's updates).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/collider.h"

namespace lt {

// Which sides of the capsule were blocked during the last move (bits, as the engines we learn from).
enum class CollisionFlags : std::uint8_t { none = 0, sides = 1, above = 2, below = 4 };
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
inline bool has(CollisionFlags flags, CollisionFlags bit) {
    return (static_cast<std::uint8_t>(flags) & static_cast<std::uint8_t>(bit)) != 0;
}

class CharacterController : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included; never less than twice the radius

    CharacterController() : Collider(ShapeKind::capsule) {}

    // Moves the object by the world-space motion, sliding along what blocks it. A disabled or inactive
    // controller does not move (logged once).
    CollisionFlags move(vec3 motion);

    CollisionFlags collision_flags() const { return flags_; }
    bool is_grounded() const { return has(flags_, CollisionFlags::below); }
    // The last move's actual displacement divided by that frame's time.
    vec3 velocity() const { return velocity_; }

protected:
    WorldShape shape_for(const Placement& placement) const override;

private:
    CollisionFlags flags_ = CollisionFlags::none;
    vec3 velocity_{0.0f};
    std::vector<WorldShape> nearby_;  // scratch: the solids around the path of one move
};

}  // namespace lt
