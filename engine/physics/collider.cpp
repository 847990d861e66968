// Collider placement from the object's transform, and joining and leaving the physics service.
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/world/world.h"

namespace lt {

Placement Placement::of(const Transform& t) {
    Placement p;
    quat q;
    // Without a parent, local values already are world values, so the world-space getters are
    // needed only for children.
    if (!t.parent()) {
        p.origin = t.local_position();
        q = t.local_rotation();
        p.scale = t.local_scale();
    } else {
        p.origin = t.position();
        q = t.rotation();
        p.scale = t.lossy_scale();
    }
    const float n = glm::dot(q, q);
    // mat3_cast expects a unit quaternion: one of length 2 (n = 4) is halved here, or the axes
    // would not be orthonormal. A near-zero one has no direction to recover and becomes the
    // identity.
    if (std::fabs(n - 1.0f) > 1e-4f) q = n > 1e-12f ? q / std::sqrt(n) : identity_rotation();
    p.axes = glm::mat3_cast(q);
    return p;
}

bool Collider::takes_part() const {
    return kind_ != ShapeKind::none && enabled() && object().is_live() && object().active_in_hierarchy();
}

WorldShape Collider::current_shape() const { return shape_for(Placement::of(transform())); }

WorldShape Collider::placed_shape() const { return physics_ ? physics_->placed_shape(*this) : current_shape(); }

WorldShape Collider::shape_for(const Placement& p) const {
    WorldShape s;
    s.center = p.point(center);
    return s;
}

// Does nothing when already joined. In a world without Physics the collider joins nothing, and
// placed_shape() falls back to the current transform.
void Collider::on_create() {
    if (physics_) return;
    if (Physics* p = world().system<Physics>()) p->add(*this);
}

void Collider::on_destroy() {
    if (physics_) physics_->remove(*this);
}

// Half extents stay positive under mirroring: size 2 at scale -3 gives 3.
WorldShape BoxCollider::shape_for(const Placement& p) const {
    return WorldShape::box(p.point(center), p.axes, glm::abs(size * p.scale) * 0.5f);
}

// The largest axis scale wins, since a sphere cannot stretch: radius 0.5 at scale (1, 2, -3) gives
// 1.5.
WorldShape SphereCollider::shape_for(const Placement& p) const {
    const vec3 s = glm::abs(p.scale);
    return WorldShape::sphere(p.point(center), std::fabs(radius) * std::max(s.x, std::max(s.y, s.z)));
}

}  // namespace lt
