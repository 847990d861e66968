// Colliders: the base type and the box and sphere shapes, placed from their object's transform.
//
// A collider takes part in physics while it is enabled and its object is live and active in the
// hierarchy. A trigger (is_trigger) reports overlaps through on_trigger_enter / _stay / _leave on
// the enabled components of both objects that implement them (see Physics for the order). Solid
// colliders pair with triggers, block the character mover and are found by queries. Any pair with a
// trigger fires when the layer table's collision rules test the two objects' layers: unlike some
// engines, no rigid body is needed on either side. The rules decide trigger pairs only; the mover
// and the queries (with their own masks) see every layer.
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "engine/physics/shapes.h"
#include "engine/world/component.h"

namespace lt {

class Physics;

// Where an object is in the world: its position, its unit axes and its scale along them (the product
// of the local scales, which ignores the skew a rotated child of a non-uniformly scaled parent gets).
struct Placement {
    vec3 origin{0.0f};
    glm::mat3 axes{1.0f};
    vec3 scale{1.0f};
    vec3 point(vec3 local) const { return origin + axes * (local * scale); }
    static Placement of(const Transform& transform);
};

class Collider : public Component {
public:
    bool is_trigger = false;
    vec3 center{0.0f};  // in the object's local space

    // A plain Collider has no shape and never touches anything; it exists as the registered base.
    Collider() = default;

    // Enabled, on a live object that is active in the hierarchy.
    bool takes_part() const;
    // The shape in world space from the object's transform as it is now.
    WorldShape current_shape() const;
    // The shape where the physics last placed it (the last fixed step, the frame's start, or a
    // sync); the current shape when the physics does not know this collider.
    WorldShape placed_shape() const;
    Aabb bounds() const { return placed_shape().bounds(); }
    ShapeKind kind() const { return kind_; }

    void on_create() override;
    void on_destroy() override;

protected:
    explicit Collider(ShapeKind kind) : kind_(kind) {}
    // The shape for the object's placement.
    virtual WorldShape shape_for(const Placement& placement) const;
    // The physics service this collider belongs to, or null.
    Physics* physics_service() const { return physics_; }

private:
    friend class Physics;
    static constexpr std::uint32_t kNoSlot = 0xffffffffu;

    ShapeKind kind_ = ShapeKind::none;
    Physics* physics_ = nullptr;
    std::uint32_t slot_ = kNoSlot;
};

class BoxCollider : public Collider {
public:
    vec3 size{1.0f};
    BoxCollider() : Collider(ShapeKind::box) {}

protected:
    WorldShape shape_for(const Placement& placement) const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    SphereCollider() : Collider(ShapeKind::sphere) {}

protected:
    WorldShape shape_for(const Placement& placement) const override;
};

}  // namespace lt
