// Exact shape tests: segment distances, the separating-axis test for boxes, ray hits and push-outs.
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lt {

namespace {

// This is compared with squared lengths, so it stands for a length of 1e-6: a segment shorter than
// that is treated as a point, and a vector shorter than that gives no direction worth normalising.
constexpr float kTiny = 1e-12f;

float length_sq(vec3 v) { return glm::dot(v, v); }

// A direction at right angles to the axis, preferring the horizontal one from `from` to `to`.
vec3 fallback_normal(vec3 from, vec3 to) {
    vec3 d = to - from;
    d.y = 0.0f;
    if (length_sq(d) > kTiny) return glm::normalize(d);
    // The centres are one above the other or coincide, so no horizontal direction exists. A fixed
    // axis keeps the result finite and repeatable, where normalising a zero vector would give NaN.
    return vec3(1.0f, 0.0f, 0.0f);
}

bool box_box(const WorldShape& a, const WorldShape& b) {
    // Separating axes: the 3 + 3 face normals and the 9 edge cross products (Gottschalk's OBB test).
    float r[3][3];
    float abs_r[3][3];
    // Parallel edges make a cross product near zero; the epsilon keeps that axis from lying.
    constexpr float kEps = 1e-6f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            // The epsilon only ever enlarges the projected extents, so boxes a hair apart may be
            // reported as touching.
            abs_r[i][j] = std::fabs(r[i][j]) + kEps;
        }
    const vec3 d = b.center - a.center;
    const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
    const vec3& ea = a.half;
    const vec3& eb = b.half;

    for (int i = 0; i < 3; ++i) {
        const float ra = ea[i];
        const float rb = eb[0] * abs_r[i][0] + eb[1] * abs_r[i][1] + eb[2] * abs_r[i][2];
        if (std::fabs(t[i]) > ra + rb) return false;
    }
    // For b's face normals the offset has to be projected first, through column j of r; for a's
    // own axes above, t already holds the projection.
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * abs_r[0][j] + ea[1] * abs_r[1][j] + ea[2] * abs_r[2][j];
        const float rb = eb[j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + rb) return false;
    }
    // The axis here is a's edge i crossed with b's edge j. It has no part along a's axis i, so
    // only the other two components, i1 and i2, enter. It is not normalised: both sides of the
    // comparison scale by the same length, so the answer is unaffected.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = ea[i1] * abs_r[i2][j] + ea[i2] * abs_r[i1][j];
            const float rb = eb[j1] * abs_r[i][j2] + eb[j2] * abs_r[i][j1];
            const float dist = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            if (dist > ra + rb) return false;
        }
    }
    return true;
}

// A slab test in the box's frame. The transpose serves as the inverse rotation because the axes
// are unit length and at right angles, and distances along the ray stay the same. The outputs are
// written only on a hit.
bool ray_box(const WorldShape& box, const Ray& ray, float max_distance, float& distance, vec3& normal) {
    const glm::mat3 to_local = glm::transpose(box.axes);
    const vec3 o = to_local * (ray.origin - box.center);
    const vec3 d = to_local * ray.direction;
    const vec3& h = box.half;
    if (std::fabs(o.x) <= h.x && std::fabs(o.y) <= h.y && std::fabs(o.z) <= h.z) return false;
    float t_near = -std::numeric_limits<float>::infinity();
    float t_far = std::numeric_limits<float>::infinity();
    int near_axis = -1;
    float near_sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces never crosses them, and dividing by its component
        // would give infinities or NaN. It either misses outright or is not limited by this axis.
        if (std::fabs(d[i]) < 1e-9f) {
            if (std::fabs(o[i]) > h[i]) return false;
            continue;
        }
        float t1 = (-h[i] - o[i]) / d[i];
        float t2 = (h[i] - o[i]) / d[i];
        float sign = -1.0f;  // entering through the -h face
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1.0f;
        }
        // The ray is inside the box only once it has entered all the slabs, so the latest entry is
        // the real one and its face gives the normal. With half extents 1, origin (-3, 0, 0) and
        // direction (1, 0, 0), x gives t1 = 2 and t2 = 4, y and z are skipped, and the hit is at 2
        // with the normal along -x.
        if (t1 > t_near) {
            t_near = t1;
            near_axis = i;
            near_sign = sign;
        }
        t_far = std::min(t_far, t2);
        if (t_near > t_far) return false;
    }
    // No axis is set when the direction is practically zero; a negative entry means the box lies
    // behind the origin.
    if (near_axis < 0 || t_near < 0.0f || t_near > max_distance) return false;
    distance = t_near;
    normal = box.axes[near_axis] * near_sign;
    return true;
}

// Solves the quadratic for the distance with its leading coefficient taken as 1, so the ray's
// direction must have unit length. The smaller root is the entry: a sphere of radius 1 centred 5
// ahead gives b = -5, cc = 24, disc = 1 and t = 4. A negative root means the sphere is behind the
// origin or contains it. t may be written even when the result is false, so callers read it only
// after a true.
bool ray_sphere(vec3 c, float radius, const Ray& ray, float& t, vec3& normal) {
    const vec3 m = ray.origin - c;
    const float b = glm::dot(m, ray.direction);
    const float cc = glm::dot(m, m) - radius * radius;
    const float disc = b * b - cc;
    if (disc < 0.0f) return false;
    t = -b - std::sqrt(disc);
    if (t < 0.0f) return false;
    const vec3 n = m + ray.direction * t;
    normal = length_sq(n) > kTiny ? glm::normalize(n) : -ray.direction;
    return true;
}

// A capsule is the union of two end spheres and the cylinder between them. Once the origin is
// known to be outside, the nearest entry into any of these parts is the entry into the whole. A
// sphere needs only the first part.
bool ray_rounded(const WorldShape& s, const Ray& ray, float max_distance, float& distance, vec3& normal) {
    const vec3 p0 = s.segment_start();
    const vec3 p1 = s.segment_end();
    const float r = s.radius;
    // Inside (or on the surface of) the shape at the origin: no hit.
    {
        float u, v;
        // Passing the origin as both ends makes the first segment a point, so v is the place on
        // the shape's segment nearest to the origin and u carries nothing.
        closest_segment_params(ray.origin, ray.origin, p0, p1, u, v);
        if (length_sq(ray.origin - (p0 + (p1 - p0) * v)) <= r * r) return false;
    }
    float best = std::numeric_limits<float>::infinity();
    vec3 best_normal(0.0f);
    float t;
    vec3 n;
    if (ray_sphere(p0, r, ray, t, n) && t < best) {
        best = t;
        best_normal = n;
    }
    if (s.half_length > 0.0f) {
        if (ray_sphere(p1, r, ray, t, n) && t < best) {
            best = t;
            best_normal = n;
        }
        // The cylinder between the two end spheres.
        const vec3 a = s.axis;
        const float len = 2.0f * s.half_length;
        const vec3 w = ray.origin - p0;
        // With the parts along the axis removed, the endless cylinder becomes a circle of radius r
        // in the plane across it, and the ray a line in that plane.
        const vec3 dp = ray.direction - a * glm::dot(ray.direction, a);
        const vec3 wp = w - a * glm::dot(w, a);
        const float qa = glm::dot(dp, dp);
        // A ray along the axis cannot enter through the side, only through an end sphere, and qa
        // would be a divisor near zero.
        if (qa > kTiny) {
            const float qb = 2.0f * glm::dot(dp, wp);
            const float qc = glm::dot(wp, wp) - r * r;
            const float disc = qb * qb - 4.0f * qa * qc;
            if (disc >= 0.0f) {
                // The smaller root is the entry. A ray aimed squarely at the axis from 3 away,
                // with r = 0.5, has qa = 1, qb = -6 and qc = 8.75, so disc = 1 and t = 2.5.
                t = (-qb - std::sqrt(disc)) / (2.0f * qa);
                const vec3 at = w + ray.direction * t;
                const float along = glm::dot(at, a);
                // The quadratic describes an endless cylinder, so hits beyond either end of the
                // segment are dropped; there the end spheres are the surface.
                if (t >= 0.0f && along >= 0.0f && along <= len && t < best) {
                    best = t;
                    best_normal = glm::normalize(at - a * along);
                }
            }
        }
    }
    if (best > max_distance) return false;
    distance = best;
    normal = best_normal;
    return true;
}

}  // namespace

Aabb WorldShape::bounds() const {
    switch (kind) {
        case ShapeKind::box: {
            vec3 e;
            // Each box axis adds the size of its world component i times its half extent. A cube
            // of half extent 1 turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 along x.
            for (int i = 0; i < 3; ++i)
                e[i] = std::fabs(axes[0][i]) * half[0] + std::fabs(axes[1][i]) * half[1] +
                       std::fabs(axes[2][i]) * half[2];
            return {center - e, center + e};
        }
        case ShapeKind::sphere:
        case ShapeKind::capsule: {
            const vec3 a = segment_start();
            const vec3 b = segment_end();
            return {glm::min(a, b) - vec3(radius), glm::max(a, b) + vec3(radius)};
        }
        case ShapeKind::none: break;
    }
    // A shape of kind none still has bounds, a single point, which can overlap other bounds; it is
    // the exact tests that turn it away.
    return {center, center};
}

// Finds s for the endless lines, clamps it, derives the best t for that s, and solves s again if t
// had to be clamped. For (0,0,0)-(2,0,0) and (3,1,0)-(3,3,0), s comes out as 1.5 and is clamped to
// 1, t is then -0.5 and becomes 0, and s is recomputed as 1: the points are (2,0,0) and (3,1,0).
// Segments of no length are handled first, since a and e are divisors.
void closest_segment_params(vec3 p0, vec3 p1, vec3 q0, vec3 q1, float& s, float& t) {
    const vec3 d1 = p1 - p0;
    const vec3 d2 = q1 - q0;
    const vec3 r = p0 - q0;
    const float a = glm::dot(d1, d1);
    const float e = glm::dot(d2, d2);
    const float f = glm::dot(d2, r);
    if (a <= kTiny && e <= kTiny) {
        s = t = 0.0f;
        return;
    }
    if (a <= kTiny) {
        s = 0.0f;
        t = std::clamp(f / e, 0.0f, 1.0f);
        return;
    }
    const float c = glm::dot(d1, r);
    if (e <= kTiny) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
        return;
    }
    const float b = glm::dot(d1, d2);
    const float denom = a * e - b * b;
    // denom is a * e times the squared sine of the angle between the segments, so the threshold is
    // relative and does not depend on their lengths. For parallel segments any s is a fair start;
    // 0 is taken and the clamping below corrects it.
    s = denom > 1e-9f * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
    t = (b * s + f) / e;
    if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
    } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
    }
}

float segment_box_distance_sq(vec3 p0, vec3 p1, const WorldShape& box, vec3& on_segment) {
    // In the box's frame the squared distance is a convex, piecewise quadratic function of the
    // segment parameter; its pieces change where the segment crosses a face plane. Minimising each
    // piece exactly gives the true minimum.
    const glm::mat3 to_local = glm::transpose(box.axes);
    const vec3 q0 = to_local * (p0 - box.center);
    const vec3 d = to_local * (p1 - p0);
    const vec3 h = box.half;
    auto dist_sq_at = [&](float t) {
        const vec3 q = q0 + d * t;
        return length_sq(q - glm::clamp(q, -h, h));
    };
    // A point (a sphere's segment): every piece below is that same value, so it is the answer.
    if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) {
        on_segment = p0 + (p1 - p0) * 0.0f;
        return dist_sq_at(0.0f);
    }
    // Eight is the most there can be: the two ends, plus two face planes on each of three axes.
    float ts[8];
    int n = 0;
    ts[n++] = 0.0f;
    ts[n++] = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.0f) continue;
        for (float bound : {-h[i], h[i]}) {
            const float t = (bound - q0[i]) / d[i];
            if (t > 0.0f && t < 1.0f) ts[n++] = t;
        }
    }
    // At most eight values: an insertion sort (GCC 12's std::sort warns falsely on a small array here).
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j) std::swap(ts[j], ts[j - 1]);
    float best_t = 0.0f;
    float best = dist_sq_at(0.0f);
    const float at_end = dist_sq_at(1.0f);
    if (at_end < best) {
        best = at_end;
        best_t = 1.0f;
    }
    for (int k = 0; k + 1 < n && best > 0.0f; ++k) {
        const float ta = ts[k];
        const float tb = ts[k + 1];
        if (tb <= ta) continue;
        // No face plane is crossed inside a piece, so its midpoint tells which faces the whole
        // piece lies beyond. Only those axes add to the distance.
        const vec3 qm = q0 + d * (0.5f * (ta + tb));
        float qa = 0.0f;
        float qb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            float bound;
            if (qm[i] > h[i])
                bound = h[i];
            else if (qm[i] < -h[i])
                bound = -h[i];
            else
                continue;
            qa += d[i] * d[i];
            qb += 2.0f * d[i] * (q0[i] - bound);
        }
        // The lowest point of this piece's parabola, kept within the piece. For half extents 1 and
        // a segment from (-2, 3, 0) to (2, 1, 0), the piece from 0.75 to 1 has qa = 20 and qb =
        // -32, so t = 0.8 with a squared distance of 0.2. When qa is 0 the distance is constant
        // over the piece, so its start will do.
        const float t = qa > 0.0f ? std::clamp(-qb / (2.0f * qa), ta, tb) : ta;
        const float v = dist_sq_at(t);
        if (v < best) {
            best = v;
            best_t = t;
        }
    }
    on_segment = p0 + (p1 - p0) * best_t;
    return best;
}

// Squared distances are compared to spare the square root, and the comparisons include equality so
// that touching counts.
bool intersects(const WorldShape& a, const WorldShape& b) {
    if (a.kind == ShapeKind::none || b.kind == ShapeKind::none) return false;
    if (a.rounded() && b.rounded()) {
        float s, t;
        const vec3 a0 = a.segment_start(), a1 = a.segment_end();
        const vec3 b0 = b.segment_start(), b1 = b.segment_end();
        closest_segment_params(a0, a1, b0, b1, s, t);
        const float rs = a.radius + b.radius;
        return length_sq((a0 + (a1 - a0) * s) - (b0 + (b1 - b0) * t)) <= rs * rs;
    }
    if (a.rounded() || b.rounded()) {
        const WorldShape& r = a.rounded() ? a : b;
        const WorldShape& box = a.rounded() ? b : a;
        // A sphere against a box, the look-ahead probes' question: the distance from its centre,
        // which is what the segment's case computes for a segment of no length (the same value to
        // the bit; only the sign of a zero may differ before it is squared). A centre that is not
        // finite takes the segment's case, as before.
        if (r.kind == ShapeKind::sphere && std::isfinite(r.center.x + r.center.y + r.center.z)) {
            const vec3 q = glm::transpose(box.axes) * (r.center - box.center);
            return length_sq(q - glm::clamp(q, -box.half, box.half)) <= r.radius * r.radius;
        }
        vec3 on;
        return segment_box_distance_sq(r.segment_start(), r.segment_end(), box, on) <= r.radius * r.radius;
    }
    return box_box(a, b);
}

bool ray_hit(const WorldShape& shape, const Ray& ray, float max_distance, float& distance, vec3& normal) {
    switch (shape.kind) {
        case ShapeKind::box: return ray_box(shape, ray, max_distance, distance, normal);
        case ShapeKind::sphere:
        case ShapeKind::capsule: return ray_rounded(shape, ray, max_distance, distance, normal);
        case ShapeKind::none: break;
    }
    return false;
}

// The normal points from `other` towards `rounded`. The comparisons here are strict the other way
// from intersects(): shapes that only touch overlap there but need no push here. Two spheres of
// radius 1 with centres 1.5 apart give a depth of 0.5.
bool push_out(const WorldShape& rounded, const WorldShape& other, vec3& normal, float& depth) {
    if (!rounded.rounded() || other.kind == ShapeKind::none) return false;
    const vec3 p0 = rounded.segment_start();
    const vec3 p1 = rounded.segment_end();
    const float r = rounded.radius;
    if (other.rounded()) {
        const vec3 q0 = other.segment_start();
        const vec3 q1 = other.segment_end();
        float s, t;
        closest_segment_params(p0, p1, q0, q1, s, t);
        const vec3 pa = p0 + (p1 - p0) * s;
        const vec3 pb = q0 + (q1 - q0) * t;
        const float rs = r + other.radius;
        const float d2 = length_sq(pa - pb);
        if (d2 >= rs * rs) return false;
        const float dist = std::sqrt(d2);
        // When the closest points coincide, as with crossing segments, their difference has no
        // usable direction, so the centres supply one.
        normal = dist > 1e-6f ? (pa - pb) / dist : fallback_normal(other.center, rounded.center);
        depth = rs - dist;
        return true;
    }
    vec3 on_segment;
    const float d2 = segment_box_distance_sq(p0, p1, other, on_segment);
    if (d2 >= r * r) return false;
    const glm::mat3 to_local = glm::transpose(other.axes);
    // Below this the segment practically touches or enters the box, and the vector to the nearest
    // box point is too short to give a direction. The length is tested again after the trip
    // through the box's frame, because rounding can shrink it.
    if (d2 > 1e-10f) {
        const vec3 q = to_local * (on_segment - other.center);
        const vec3 away = other.axes * (q - glm::clamp(q, -other.half, other.half));
        const float dist = glm::length(away);
        if (dist > 1e-5f) {
            normal = away / dist;
            depth = r - dist;
            return true;
        }
    }
    // The segment itself is inside the box: leave through the face that needs the shortest push.
    const vec3 q0 = to_local * (p0 - other.center);
    const vec3 q1 = to_local * (p1 - other.center);
    depth = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        // The push must carry the segment's furthest-behind end past the face, plus the radius.
        // For half extent 1, a point at 0.4 and radius 0.5, up is 1 - 0.4 + 0.5 = 1.1 and down is
        // 0.4 + 1 + 0.5 = 1.9, so this axis offers 1.1 in its positive direction. On a tie the
        // earlier candidate stays.
        const float up = other.half[i] - std::min(q0[i], q1[i]) + r;
        const float down = std::max(q0[i], q1[i]) + other.half[i] + r;
        if (up < depth) {
            depth = up;
            normal = other.axes[i];
        }
        if (down < depth) {
            depth = down;
            normal = -other.axes[i];
        }
    }
    return true;
}

}  // namespace lt
