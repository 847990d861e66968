// The character mover: stepped motion with push-out and slide against solid colliders.
#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/world/world.h"

namespace lt {

namespace {

constexpr int kMaxSteps = 256;
constexpr int kPushPasses = 4;
constexpr float kMinDepth = 1e-6f;
// A push whose normal points this much up is the ground under the capsule (about 45 degrees).
constexpr float kGroundNormalY = 0.7f;

Aabb grow(Aabb box, float by) {
    box.min -= vec3(by);
    box.max += vec3(by);
    return box;
}

Aabb join(const Aabb& a, const Aabb& b) { return {glm::min(a.min, b.min), glm::max(a.max, b.max)}; }

}  // namespace

WorldShape CharacterController::shape_for(const Placement& p) const {
    const vec3 scale = glm::abs(p.scale);
    const float r = std::fabs(radius) * std::max(scale.x, scale.z);
    const float half_length = std::max(0.0f, 0.5f * std::fabs(height) * scale.y - r);
    // Upright whatever the object's rotation, as a walking character is.
    return WorldShape::capsule(p.point(center), vec3(0, 1, 0), half_length, r);
}

CollisionFlags CharacterController::move(vec3 motion) {
    if (!takes_part()) {
        log().warn_once("CharacterController.move inactive " + object().path(),
                        "CharacterController.move on an inactive or disabled controller is ignored: " +
                            object().path());
        return CollisionFlags::none;
    }
    Transform& t = transform();
    const float dt = world().time().delta;
    Physics* p = physics_service();
    if (!p) {
        log().warn_once("CharacterController.move no physics",
                        "CharacterController.move without physics moves without collisions: " + object().path());
        t.translate(motion);
        flags_ = CollisionFlags::none;
        velocity_ = dt > 0.0f ? motion / dt : vec3(0.0f);
        return flags_;
    }

    WorldShape me = current_shape();
    const vec3 start = me.center;
    const float length = glm::length(motion);
    // Pieces no longer than half the radius: a wall cannot be crossed between two push-outs.
    const float piece = std::max(0.5f * me.radius, 1e-4f);
    const int steps = std::clamp(static_cast<int>(std::ceil(length / piece)), 1, kMaxSteps);

    Aabb from = me.bounds();
    Aabb to = from;
    to.min += motion;
    to.max += motion;
    p->collect_solids(grow(join(from, to), me.radius + 1e-3f), object(), nearby_);

    CollisionFlags flags = CollisionFlags::none;
    vec3 step = motion / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
        me.center += step;
        for (int pass = 0; pass < kPushPasses; ++pass) {
            bool pushed = false;
            for (const WorldShape& solid : nearby_) {
                vec3 normal;
                float depth;
                if (!push_out(me, solid, normal, depth) || depth <= kMinDepth) continue;
                me.center += normal * depth;
                pushed = true;
                if (normal.y > kGroundNormalY)
                    flags = flags | CollisionFlags::below;
                else if (normal.y < -kGroundNormalY)
                    flags = flags | CollisionFlags::above;
                else
                    flags = flags | CollisionFlags::sides;
                // Keep only the part of the motion along the surface: that is the slide.
                const float into = glm::dot(step, normal);
                if (into < 0.0f) step -= normal * into;
            }
            if (!pushed) break;
        }
    }

    const vec3 moved = me.center - start;
    t.translate(moved);
    flags_ = flags;
    velocity_ = dt > 0.0f ? moved / dt : vec3(0.0f);
    p->refresh(*this);
    return flags;
}

}  // namespace lt
