// Collision shapes in world space and the exact tests between them: overlap, ray hit, push-out.
//
// Spheres and capsules are both "rounded segments" (a segment grown by a radius; a sphere's segment
// has length 0), so three kinds of pair cover everything: rounded-rounded, rounded-box, box-box.
// Touching counts as overlapping.
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace lt {

enum class ShapeKind : std::uint8_t { none, box, sphere, capsule };

struct Aabb {
    vec3 min{0.0f};
    vec3 max{0.0f};
    bool overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
               o.min.z <= max.z;
    }
    vec3 extent() const { return max - min; }
};

struct WorldShape {
    ShapeKind kind = ShapeKind::none;
    vec3 center{0.0f};            // box and sphere centre; middle of a capsule's segment
    glm::mat3 axes{1.0f};         // box: its unit axes (columns)
    vec3 half{0.0f};              // box: half extents along those axes
    vec3 axis{0.0f, 1.0f, 0.0f};  // capsule: unit direction of the segment
    float half_length = 0.0f;     // capsule: half the segment length (0 for a sphere)
    float radius = 0.0f;          // sphere and capsule

    static WorldShape sphere(vec3 center, float radius) {
        WorldShape s;
        s.kind = ShapeKind::sphere;
        s.center = center;
        s.radius = radius;
        return s;
    }
    static WorldShape box(vec3 center, const glm::mat3& axes, vec3 half) {
        WorldShape s;
        s.kind = ShapeKind::box;
        s.center = center;
        s.axes = axes;
        s.half = half;
        return s;
    }
    static WorldShape capsule(vec3 center, vec3 axis, float half_length, float radius) {
        WorldShape s;
        s.kind = ShapeKind::capsule;
        s.center = center;
        s.axis = axis;
        s.half_length = half_length;
        s.radius = radius;
        return s;
    }

    bool rounded() const { return kind == ShapeKind::sphere || kind == ShapeKind::capsule; }
    vec3 segment_start() const { return center - axis * half_length; }
    vec3 segment_end() const { return center + axis * half_length; }
    Aabb bounds() const;
};

// True when the two shapes touch or overlap. A shape of kind none overlaps nothing.
bool intersects(const WorldShape& a, const WorldShape& b);

// The first point where the ray enters the shape within max_distance. A ray that starts inside the
// shape does not hit it (as in the engines we learn from), so a probe never reports what holds it.
bool ray_hit(const WorldShape& shape, const Ray& ray, float max_distance, float& distance, vec3& normal);

// How to push a rounded shape (sphere or capsule) out of another shape: the unit direction and the
// distance that end the overlap. False when they do not overlap (or only touch).
bool push_out(const WorldShape& rounded, const WorldShape& other, vec3& normal, float& depth);

// Closest points between two segments, as parameters in [0, 1] along each.
void closest_segment_params(vec3 p0, vec3 p1, vec3 q0, vec3 q1, float& s, float& t);
// The squared distance from a segment to a box, with the closest point on the segment.
float segment_box_distance_sq(vec3 p0, vec3 p1, const WorldShape& box, vec3& on_segment);

}  // namespace lt
