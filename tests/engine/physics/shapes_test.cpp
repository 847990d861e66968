// The exact shape tests checked against slower independent ways of getting the same answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "engine/physics/shapes.h"

namespace lt {
namespace {

// The seed is fixed and each test makes its own Gen, so one build sees the same cases whichever
// tests run. Adding or reordering a draw changes the cases after it.
struct Gen {
    std::mt19937 rng{12345};
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    vec3 point(float r) { return vec3(uniform(-r, r), uniform(-r, r), uniform(-r, r)); }
    glm::mat3 rotation() {
        const quat q = glm::normalize(quat(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)));
        return glm::mat3_cast(q);
    }
    WorldShape box(float spread) {
        return WorldShape::box(point(spread), rotation(), vec3(uniform(0.05f, 1.5f), uniform(0.05f, 1.5f), uniform(0.05f, 1.5f)));
    }
    WorldShape rounded(float spread) {
        if (uniform(0, 1) < 0.4f) return WorldShape::sphere(point(spread), uniform(0.05f, 1.2f));
        // The 0.01 keeps an all-zero draw from being normalized into NaN.
        return WorldShape::capsule(point(spread), glm::normalize(point(1) + vec3(0, 0.01f, 0)), uniform(0.0f, 1.5f),
                                   uniform(0.05f, 1.0f));
    }
    WorldShape any(float spread) { return uniform(0, 1) < 0.5f ? box(spread) : rounded(spread); }
};

float point_box_distance_sq(vec3 p, const WorldShape& box) {
    // The axes form a rotation, so the transpose is its inverse and q is the point in the box's
    // own frame. Clamping gives the nearest box point, and for a point inside the difference is
    // zero. With half (1, 1, 1) and q = (3, 0.5, -2), d is (2, 0, -1) and the result 5.
    const vec3 q = glm::transpose(box.axes) * (p - box.center);
    const vec3 d = q - glm::clamp(q, -box.half, box.half);
    return glm::dot(d, d);
}

std::vector<std::pair<vec3, vec3>> box_edges(const WorldShape& b) {
    std::vector<vec3> corners;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the index choose the sign along x, y and z, so corner 5 is (+, -, +).
        const vec3 s((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f);
        corners.push_back(b.center + b.axes * (s * b.half));
    }
    std::vector<std::pair<vec3, vec3>> edges;
    // An edge joins corners whose numbers differ in one bit. Starting from the corner with that
    // bit clear lists each of the 8 * 3 / 2 = 12 edges once.
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if (!(i & bit)) edges.emplace_back(corners[i], corners[i | bit]);
    return edges;
}

TEST(PhysicsShapes, SegmentBoxDistanceMatchesDenseSampling) {
    Gen g;
    for (int n = 0; n < 300; ++n) {
        const WorldShape box = g.box(2.0f);
        const vec3 p0 = g.point(4.0f), p1 = g.point(4.0f);
        vec3 on;
        const float exact = segment_box_distance_sq(p0, p1, box, on);
        float sampled = std::numeric_limits<float>::infinity();
        // The segment is at most 8 * sqrt(3) = 13.9 long, so samples are up to 0.0035 apart and
        // one lies within 0.0018 of the closest point. That keeps the sampling error below the
        // 3e-3 allowed.
        for (int k = 0; k <= 4000; ++k) sampled = std::min(sampled, point_box_distance_sq(p0 + (p1 - p0) * (k / 4000.0f), box));
        // A sample can never be closer than the true minimum, so this side gets just a rounding
        // allowance.
        EXPECT_LE(std::sqrt(exact), std::sqrt(sampled) + 1e-4f) << "case " << n;
        EXPECT_NEAR(std::sqrt(exact), std::sqrt(sampled), 3e-3f) << "case " << n;
        EXPECT_NEAR(point_box_distance_sq(on, box), exact, 1e-4f) << "the reported point is the closest one";
    }
}

// The probes' sphere-against-box test takes a short way; it must answer as the segment's case does
// for a segment of no length, to the bit, most of all where the sphere just touches.
TEST(PhysicsShapes, SphereBoxAnswersAsTheSegmentCaseDoes) {
    Gen g;
    auto segment_answer = [](const WorldShape& sphere, const WorldShape& box) {
        vec3 on;
        const vec3 p0 = sphere.segment_start(), p1 = sphere.segment_end();
        return segment_box_distance_sq(p0, p1, box, on) <= sphere.radius * sphere.radius;
    };
    int touching = 0;
    for (int n = 0; n < 400; ++n) {
        const WorldShape box = g.box(1.0f);
        vec3 c = g.point(3.0f);
        if (n % 10 == 0) c = vec3(-0.0f, c.y, -0.0f);  // zeros of either sign
        vec3 on;
        // Squaring the rounded root may land on either side of the squared distance, so the
        // expected answer at r = d is taken from the segment's comparison and not assumed.
        const float d = std::sqrt(segment_box_distance_sq(c, c, box, on));
        // Radii just inside, at and just outside the distance, and one clearly either side.
        for (float r : {std::nextafter(d, 0.0f), d, std::nextafter(d, 10.0f), 0.5f * d, 2.0f * d + 0.1f}) {
            const WorldShape sphere = WorldShape::sphere(c, r);
            const bool expected = segment_answer(sphere, box);
            EXPECT_EQ(intersects(sphere, box), expected) << "case " << n << " radius " << r;
            EXPECT_EQ(intersects(box, sphere), expected) << "case " << n << " radius " << r;
            touching += expected && r <= d ? 1 : 0;
        }
    }
    EXPECT_GT(touching, 0) << "some spheres of exactly the distance touch";
    // A centre that is not finite goes the segment's way, as it always did.
    const WorldShape box = WorldShape::box(vec3(0), glm::mat3(1.0f), vec3(1));
    // Agreement alone is required here; the answer itself is left open.
    for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        const WorldShape sphere = WorldShape::sphere(vec3(bad, 0, 0), 1.0f);
        EXPECT_EQ(intersects(sphere, box), segment_answer(sphere, box));
    }
}

TEST(PhysicsShapes, SegmentSegmentClosestPointsMatchSampling) {
    Gen g;
    for (int n = 0; n < 200; ++n) {
        // Where n is a multiple of 70 both segments shrink to points, as the parallel one is built
        // from p1 - p0.
        const vec3 p0 = g.point(3), p1 = n % 10 == 0 ? p0 : g.point(3);  // some segments are points
        const vec3 q0 = g.point(3), q1 = n % 7 == 0 ? q0 + (p1 - p0) * 0.5f : g.point(3);  // some parallel
        float s, t;
        closest_segment_params(p0, p1, q0, q1, s, t);
        const float exact = glm::length((p0 + (p1 - p0) * s) - (q0 + (q1 - q0) * t));
        // Sample one segment densely; the nearest point of the other to each sample is a clamped projection.
        const vec3 d = q1 - q0;
        float sampled = std::numeric_limits<float>::infinity();
        for (int i = 0; i <= 3000; ++i) {
            const vec3 p = p0 + (p1 - p0) * (i / 3000.0f);
            // A second segment of no length would divide 0 by 0, so its start is used.
            const float u = glm::dot(d, d) > 0 ? std::clamp(glm::dot(p - q0, d) / glm::dot(d, d), 0.0f, 1.0f) : 0.0f;
            sampled = std::min(sampled, glm::length(p - (q0 + d * u)));
        }
        EXPECT_LE(exact, sampled + 1e-4f) << "case " << n;
        EXPECT_NEAR(exact, sampled, 5e-3f) << "case " << n;
    }
}

// Two boxes meet exactly when an edge of one touches the other (a corner inside counts).
TEST(PhysicsShapes, BoxBoxAgreesWithEdgeTests) {
    Gen g;
    int meeting = 0;
    for (int n = 0; n < 2000; ++n) {
        const WorldShape a = g.box(1.5f);
        const WorldShape b = g.box(1.5f);
        float nearest = std::numeric_limits<float>::infinity();
        vec3 on;
        // Both directions are needed: when a small box lies deep inside a large one, the large
        // one's edges stay clear of it, while the small one's edges are at distance zero.
        for (const auto& [e0, e1] : box_edges(a)) nearest = std::min(nearest, segment_box_distance_sq(e0, e1, b, on));
        for (const auto& [e0, e1] : box_edges(b)) nearest = std::min(nearest, segment_box_distance_sq(e0, e1, a, on));
        // These are squares: the skipped distances run from about 3.2e-5 to 3.2e-3.
        if (nearest > 1e-9f && nearest < 1e-5f) continue;  // too close to call in floats
        const bool expected = nearest <= 1e-9f;
        meeting += expected;
        EXPECT_EQ(intersects(a, b), expected) << "case " << n;
        EXPECT_EQ(intersects(b, a), expected) << "case " << n;
    }
    EXPECT_GT(meeting, 200) << "the cases cover both answers";
    EXPECT_LT(meeting, 1800);
}

TEST(PhysicsShapes, PushOutEndsTheOverlapByTheShortestKnownWay) {
    Gen g;
    int pushed = 0;
    for (int n = 0; n < 2000; ++n) {
        const WorldShape r = g.rounded(1.0f);
        const WorldShape other = g.any(1.0f);
        vec3 normal;
        float depth;
        if (!push_out(r, other, normal, depth)) {
            // A graze may go unpushed, but no more than 1e-4 deep. Radii start at 0.05, so the
            // thinner shape keeps a positive one.
            WorldShape thinner = r;
            thinner.radius -= 1e-4f;
            EXPECT_FALSE(intersects(thinner, other)) << "case " << n << ": overlapping but no push";
            continue;
        }
        ++pushed;
        EXPECT_TRUE(intersects(r, other)) << "case " << n;
        EXPECT_NEAR(glm::length(normal), 1.0f, 1e-4f);
        EXPECT_GT(depth, 0.0f);
        WorldShape moved = r;
        // The normal points the way r has to move. The extra 1e-3 takes it past the touching
        // position, where a bare touch could still count as an overlap.
        moved.center += normal * (depth + 1e-3f);
        EXPECT_FALSE(intersects(moved, other)) << "case " << n << ": still overlapping after the push";
    }
    EXPECT_GT(pushed, 300);
}

TEST(PhysicsShapes, RayHitsLieOnTheSurfaceAndNothingComesBefore) {
    Gen g;
    int hits = 0;
    for (int n = 0; n < 2000; ++n) {
        const WorldShape s = g.any(1.0f);
        Ray ray{g.point(4.0f), vec3(0)};
        // Aims within 1 unit of the centre on each axis, so many rays hit while some can still
        // miss.
        ray.direction = glm::normalize(s.center + g.point(1.0f) - ray.origin);
        float d;
        vec3 normal;
        // A sphere of radius 0 serves as a point-in-shape test, here and for the samples below.
        const bool inside = intersects(WorldShape::sphere(ray.origin, 0.0f), s);
        if (!ray_hit(s, ray, 100.0f, d, normal)) {
            // Missed: no sample along the ray is inside the shape (or the ray starts inside).
            if (inside) continue;
            for (int k = 0; k <= 400; ++k)
                EXPECT_FALSE(intersects(WorldShape::sphere(ray.at(k * 0.02f), 0.0f), s)) << "case " << n;
            continue;
        }
        ++hits;
        EXPECT_FALSE(inside) << "a ray from inside does not hit";
        EXPECT_TRUE(intersects(WorldShape::sphere(ray.at(d), 1e-3f), s)) << "case " << n;
        // Goes up to 0.98 * d and steps back by 1e-3, so no sample sits on the surface, where
        // rounding would decide the answer.
        for (int k = 0; k < 50; ++k)
            EXPECT_FALSE(intersects(WorldShape::sphere(ray.at(d * k / 50.0f - 1e-3f), 0.0f), s)) << "case " << n;
        EXPECT_NEAR(glm::length(normal), 1.0f, 1e-4f);
        EXPECT_LT(glm::dot(normal, ray.direction), 1e-4f) << "the normal faces the ray";
        // Just outside along the normal is outside.
        EXPECT_FALSE(intersects(WorldShape::sphere(ray.at(d) + normal * 1e-3f, 0.0f), s)) << "case " << n;
    }
    EXPECT_GT(hits, 500);
}

}  // namespace
}  // namespace lt
