// The bezier path on its own: lengths of known curves, distances past the ends, closest distances,
// edits of the anchors and the look rotation.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/path/bezier_path.h"

namespace lt {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// An open, straight path along +x that starts at the origin, so the distance along it equals the x
// of the point there. The tests below rely on this when they compare x with a distance.
BezierPath line10() { return BezierPath({{0, 0, 0}, {10, 0, 0}}, false); }

// Spaces n points evenly in the xz plane, from +x towards +z. For n = 4 and radius 3 they are (3,
// 0, 0), (0, 0, 3), (-3, 0, 0) and (0, 0, -3), apart from rounding. The first point is not
// repeated at the end, so a path built from them must be closed to get its last segment.
std::vector<vec3> circle(float radius, int n) {
    std::vector<vec3> out;
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
        out.emplace_back(radius * std::cos(a), 0.0f, radius * std::sin(a));
    }
    return out;
}

TEST(BezierPath, StraightLineHasItsLengthAndEvenlySpacedVertices) {
    const BezierPath p = line10();
    EXPECT_NEAR(p.length(), 10.0f, 1e-4f);
    // Both ends are asked as well as the inside. 7.25 lies between the vertices near 7.2 and 7.3,
    // so the answer there has to be interpolated rather than read from one vertex.
    for (float d : {0.0f, 2.5f, 7.25f, 10.0f}) {
        const vec3 q = p.point_at_distance(d, EndOfPath::stop);
        EXPECT_NEAR(q.x, d, 1e-4f) << d;
        EXPECT_EQ(q.y, 0.0f);
        EXPECT_EQ(q.z, 0.0f);
        const vec3 dir = p.direction_at_distance(d, EndOfPath::stop);
        EXPECT_NEAR(dir.x, 1.0f, 1e-5f) << d;
    }
    const auto& v = p.vertices();
    // Ten units at a spacing of 0.1 make 100 steps, and the starting vertex makes 101. The size is
    // asserted, not just expected, because the loop and back() below need a filled table.
    ASSERT_EQ(v.size(), 101u);
    for (std::size_t i = 1; i < v.size(); ++i) EXPECT_NEAR(v[i].distance - v[i - 1].distance, 0.1f, 1e-4f) << i;
    EXPECT_EQ(v.back().position, vec3(10, 0, 0)) << "the table ends exactly at the last anchor";

    // The third argument is the spacing: 10 / 0.5 gives 20 steps and 21 vertices. A straight line
    // loses no length to coarser sampling, so the length must stay the same.
    const BezierPath coarse({{0, 0, 0}, {10, 0, 0}}, false, 0.5f);
    EXPECT_EQ(coarse.vertices().size(), 21u);
    EXPECT_NEAR(coarse.length(), 10.0f, 1e-4f);
}

TEST(BezierPath, QuarterCircleFromGivenControlsIsWithinTolerance) {
    // The usual cubic for a quarter circle: handles 0.5523 r along the tangents. Its radius strays
    // by at most 0.03 %.
    const float r = 5.0f;
    const float k = 0.5522847f * r;
    // Controls come two per segment: the handle leaving the first anchor, then the handle arriving
    // at the second. With r = 5 they are about (5, 0, 2.761) and (2.761, 0, 5).
    const BezierPath p({{r, 0, 0}, {0, 0, r}}, {{r, 0, k}, {k, 0, r}}, false);
    ASSERT_TRUE(p.controls_accepted());
    EXPECT_FALSE(p.auto_controls());
    // The arc is 5 * pi / 2, about 7.854, so the tolerance is about 0.004. It has to cover both
    // the cubic's own deviation from a circle and the sampling of the curve.
    EXPECT_NEAR(p.length(), kPi * r / 2.0f, kPi * r / 2.0f * 5e-4f);
    for (const PathVertex& v : p.vertices()) EXPECT_NEAR(glm::length(v.position), r, r * 3e-4f);
    // The end directions follow from the handles. The first handle lies in +z from its anchor, and
    // the last anchor lies in -x from its handle, so travel starts along +z and finishes along -x.
    const vec3 start = p.direction_at_distance(0.0f, EndOfPath::stop);
    const vec3 end = p.direction_at_distance(p.length(), EndOfPath::stop);
    EXPECT_NEAR(start.z, 1.0f, 1e-5f);
    EXPECT_NEAR(end.x, -1.0f, 1e-5f);
}

TEST(BezierPath, AnchorsOnACircleWithAutoControlsMakeACircle) {
    // Four anchors are the hardest case, because each automatic segment has to cover a quarter
    // turn. All three counts must meet the same tolerance of one part in a thousand.
    for (int n : {4, 6, 12}) {
        const float r = 3.0f;
        const BezierPath p(circle(r, n), true);
        EXPECT_NEAR(p.length(), 2.0f * kPi * r, 2.0f * kPi * r * 1e-3f) << n << " anchors";
        for (const PathVertex& v : p.vertices()) EXPECT_NEAR(glm::length(v.position), r, r * 1e-3f) << n;
        // The table of a closed path repeats its starting position as the last vertex, so the last
        // vertex carries the full length and the closing segment is part of the table.
        EXPECT_NEAR(glm::length(p.vertices().back().position - p.vertices().front().position), 0.0f, 1e-5f)
            << "a closed path ends where it starts";
    }
}

TEST(BezierPath, OpenAutoPathPassesThroughItsAnchorsSmoothly) {
    const BezierPath p({{0, 0, 0}, {5, 0, 5}, {10, 0, 0}, {15, 0, 5}}, false);
    // Each anchor is on the curve, and the direction does not jump anywhere along it.
    for (const vec3& a : p.anchors()) {
        // A round trip shows that the anchor is on the curve. The nearest distance is turned back
        // into a point, and that point would miss the anchor by more than the tolerance if the
        // curve passed it by.
        const float d = p.closest_distance_to(a);
        EXPECT_NEAR(glm::length(p.point_at_distance(d, EndOfPath::stop) - a), 0.0f, 1e-3f);
    }
    const auto& v = p.vertices();
    // A dot product of 0.99 allows about 8 degrees between neighbouring vertices. A bend stays
    // below that at this spacing, while a corner at an anchor would exceed it in a single step.
    for (std::size_t i = 1; i < v.size(); ++i) EXPECT_GT(glm::dot(v[i].tangent, v[i - 1].tangent), 0.99f) << i;
}

// One row of the table below: a raw distance, which may lie off the path, with the mode that maps
// it and the place it must map to.
struct EndCase {
    EndOfPath mode;
    float distance;
    float expected;  // distance along the 10-unit line
    // True when travel at this place runs against the path's own direction, which happens on the
    // return leg of reverse mode.
    bool backward;
};

class BezierPathEnds : public testing::TestWithParam<EndCase> {};

// The mapping is checked three ways. place() gives the mapped distance and the flag, and the point
// and direction queries, given the same raw distance, must agree with it.
TEST_P(BezierPathEnds, MapDistancesPastTheEnds) {
    const EndCase c = GetParam();
    const BezierPath p = line10();
    const PathPlace place = p.place(c.distance, c.mode);
    EXPECT_NEAR(place.distance, c.expected, 1e-4f);
    EXPECT_EQ(place.backward, c.backward);
    EXPECT_NEAR(p.point_at_distance(c.distance, c.mode).x, c.expected, 1e-4f);
    EXPECT_NEAR(p.direction_at_distance(c.distance, c.mode).x, c.backward ? -1.0f : 1.0f, 1e-5f)
        << "the direction of travel turns around on the way back";
}

// On the 10-unit line loop wraps by 10, so 35 gives 5, -23 gives 7 and exactly 10 gives 0. Reverse
// repeats every 20: 33 becomes 13, which is 20 - 13 = 7 on the way back, and -3 becomes 17, which
// is 3 on the way back. The turning points 10 and 20 count as forward. Stop clamps, so infinity
// gives 10, while loop with not-a-number and reverse with infinity fall back to 0.
INSTANTIATE_TEST_SUITE_P(
    Table, BezierPathEnds,
    testing::Values(EndCase{EndOfPath::loop, 4, 4, false}, EndCase{EndOfPath::loop, 10, 0, false},
                    EndCase{EndOfPath::loop, 12, 2, false}, EndCase{EndOfPath::loop, 35, 5, false},
                    EndCase{EndOfPath::loop, -3, 7, false}, EndCase{EndOfPath::loop, -23, 7, false},
                    EndCase{EndOfPath::reverse, 4, 4, false}, EndCase{EndOfPath::reverse, 10, 10, false},
                    EndCase{EndOfPath::reverse, 12, 8, true}, EndCase{EndOfPath::reverse, 20, 0, false},
                    EndCase{EndOfPath::reverse, 25, 5, false}, EndCase{EndOfPath::reverse, 33, 7, true},
                    EndCase{EndOfPath::reverse, -3, 3, true}, EndCase{EndOfPath::stop, -3, 0, false},
                    EndCase{EndOfPath::stop, 4, 4, false}, EndCase{EndOfPath::stop, 12, 10, false},
                    EndCase{EndOfPath::loop, NAN, 0, false}, EndCase{EndOfPath::reverse, INFINITY, 0, false},
                    EndCase{EndOfPath::stop, INFINITY, 10, false}));

TEST(BezierPath, ClosestDistanceOnALineAndAroundACircle) {
    const BezierPath line = line10();
    // The nearest point is the foot of the perpendicular when that lies on the line, here x = 3.
    // The next two points lie beyond the ends, so their answers clamp to 0 and 10.
    EXPECT_NEAR(line.closest_distance_to({3, 5, 0}), 3.0f, 1e-4f);
    EXPECT_NEAR(line.closest_distance_to({-2, 1, 0}), 0.0f, 1e-4f);
    EXPECT_NEAR(line.closest_distance_to({14, 0, -1}), 10.0f, 1e-4f);

    const float r = 4.0f;
    const BezierPath ring(circle(r, 8), true);
    for (float angle : {0.3f, 1.7f, 3.5f, 5.9f}) {
        // Off the ring by half a unit outwards and one up (far points are found to within half a spacing).
        const vec3 outside((r + 0.5f) * std::cos(angle), 1.0f, (r + 0.5f) * std::sin(angle));
        const float d = ring.closest_distance_to(outside);
        // The ring starts at angle 0 and runs with growing angle, so the distance is the same
        // share of the length as the angle is of a full turn: 1.7 on radius 4 is about 6.8. The
        // tolerance of 0.01 is finer than the vertex spacing, so picking the nearest vertex would
        // not be enough.
        EXPECT_NEAR(d, ring.length() * angle / (2.0f * kPi), 0.01f) << angle;
    }
    // A matrix takes the table into another space first: the line moved by +5 on x.
    const mat4 shifted = trs({5, 0, 0}, identity_rotation(), vec3(1.0f));
    // The moved line spans x = 5 to 15, so the point at x = 8 is nearest to its place 3 units from
    // the start. The matrix applies to this query alone, and the path keeps its own coordinates.
    EXPECT_NEAR(line.closest_distance_to({8, 2, 0}, shifted), 3.0f, 1e-4f);
}

TEST(BezierPath, EditingAnAnchorRebuildsAndGivenHandlesMoveAlong) {
    BezierPath auto_path = line10();
    // Moving the end turns the line onto +z and doubles its length. Both the length and the point
    // at 5 must come from the rebuilt table, not from the old one.
    EXPECT_TRUE(auto_path.set_anchor(1, {0, 0, 20}));
    EXPECT_NEAR(auto_path.length(), 20.0f, 1e-3f);
    EXPECT_NEAR(auto_path.point_at_distance(5, EndOfPath::stop).z, 5.0f, 1e-3f);
    // Two anchors allow indices 0 and 1. An index equal to the count and a negative one are both
    // refused through the return value.
    EXPECT_FALSE(auto_path.set_anchor(2, {1, 1, 1}));
    EXPECT_FALSE(auto_path.set_anchor(-1, {1, 1, 1}));

    // A quarter circle moved anchor by anchor keeps its shape: its handles travel with the anchors.
    const float r = 5.0f;
    const float k = 0.5522847f * r;
    BezierPath arc({{r, 0, 0}, {0, 0, r}}, {{r, 0, k}, {k, 0, r}}, false);
    const float length = arc.length();
    const vec3 offset(1, 2, 3);
    // The arc is distorted between these two edits, since one end has moved and the other has not.
    // It is a shifted quarter circle again only after both, so nothing is measured in between.
    arc.set_anchor(0, arc.anchor(0) + offset);
    arc.set_anchor(1, arc.anchor(1) + offset);
    EXPECT_NEAR(arc.length(), length, 1e-4f);
    // Taking the offset away puts the midpoint back on the original circle around the origin,
    // where its length must be the radius.
    EXPECT_NEAR(glm::length(arc.point_at_distance(length / 2, EndOfPath::stop) - offset),
                r, r * 3e-4f);
}

// An edit resamples only the segments it changed: the table must equal one built afresh.
TEST(BezierPath, EditedTableMatchesAFreshBuild) {
    // Twenty anchors, 5 apart in x, rising gently and swinging in z, so the segments differ in
    // length and direction.
    std::vector<vec3> road;
    for (int i = 0; i < 20; ++i) road.emplace_back(5.0f * i, 0.3f * i, 6.0f * std::sin(0.8f * i));
    struct Edit {
        int anchor;
        vec3 to;
    };
    // The edits cover both ends, the middle and the neighbours of the ends. They add up, so each
    // comparison also covers what the earlier edits left behind. On the closed path, anchors 19
    // and 0 share a segment, so the changed range has to wrap around the seam.
    const Edit edits[] = {{19, {96, 5, 3}}, {0, {-2, 0, 1}}, {9, {44, 1, -8}}, {1, {5, 0, 30}}, {18, {90, 0, 0}}};
    for (bool closed : {false, true}) {
        BezierPath edited(road, closed, 0.25f);
        std::vector<vec3> anchors = road;
        for (const Edit& e : edits) {
            ASSERT_TRUE(edited.set_anchor(e.anchor, e.to));
            anchors[static_cast<std::size_t>(e.anchor)] = e.to;
            const BezierPath fresh(anchors, closed, 0.25f);
            // The sizes must match before the loop, because it indexes the edited table by the
            // fresh table's count.
            ASSERT_EQ(edited.vertices().size(), fresh.vertices().size())
                << "closed " << closed << " anchor " << e.anchor;
            for (std::size_t i = 0; i < fresh.vertices().size(); ++i) {
                // These comparisons are exact, without a tolerance. A longer or shorter segment
                // shifts the distance of each vertex after it, so those distances must be summed
                // again just as a full build sums them.
                EXPECT_EQ(edited.vertices()[i].position, fresh.vertices()[i].position) << i;
                EXPECT_EQ(edited.vertices()[i].distance, fresh.vertices()[i].distance) << i;
            }
            EXPECT_EQ(edited.length(), fresh.length());
            for (float d : {0.0f, 13.3f, 47.0f, 88.8f})
                EXPECT_EQ(edited.point_at_distance(d, EndOfPath::loop), fresh.point_at_distance(d, EndOfPath::loop));
        }
    }
    // Given controls: the moved anchor's handles move with it, so the fresh build takes the edited ones.
    std::vector<vec3> controls;
    // Twenty anchors on an open path make 19 segments and 38 controls. Lifting only the first
    // handle of each segment by 1 keeps the two handles at an anchor out of line, which automatic
    // controls would not produce.
    for (std::size_t i = 0; i + 1 < road.size(); ++i) {
        controls.push_back(road[i] + (road[i + 1] - road[i]) * 0.25f + vec3(0, 1, 0));
        controls.push_back(road[i + 1] - (road[i + 1] - road[i]) * 0.25f);
    }
    BezierPath manual(road, controls, false, 0.25f);
    // The handles on either side of anchor 7 are controls 13 and 14: the second of segment 6 and
    // the first of segment 7.
    manual.set_anchor(7, {40, 2, 2});
    const BezierPath fresh(manual.anchors(), manual.controls(), false, 0.25f);
    ASSERT_EQ(manual.vertices().size(), fresh.vertices().size());
    for (std::size_t i = 0; i < fresh.vertices().size(); ++i)
        EXPECT_EQ(manual.vertices()[i].distance, fresh.vertices()[i].distance) << i;
}

TEST(BezierPath, WrongControlCountFallsBackToAutoControls) {
    // One open segment needs two controls and gets one. The single control is not used in part:
    // the whole set is dropped, and the path stays usable as a straight line.
    const BezierPath p({{0, 0, 0}, {10, 0, 0}}, {{1, 0, 0}}, false);
    EXPECT_FALSE(p.controls_accepted());
    EXPECT_TRUE(p.auto_controls());
    EXPECT_NEAR(p.length(), 10.0f, 1e-4f);
}

TEST(BezierPath, FewerThanTwoAnchorsAnswerWithoutFailing) {
    // With no anchors there is no position to give, so the point is the origin. With one anchor
    // every distance gives that anchor, and the direction falls back to +z.
    const BezierPath none({}, false);
    EXPECT_EQ(none.length(), 0.0f);
    EXPECT_EQ(none.point_at_distance(3, EndOfPath::loop), vec3(0.0f));
    EXPECT_EQ(none.closest_distance_to({1, 1, 1}), 0.0f);
    const BezierPath one({{1, 2, 3}}, true);
    EXPECT_EQ(one.length(), 0.0f);
    EXPECT_EQ(one.point_at_distance(5, EndOfPath::reverse), vec3(1, 2, 3));
    EXPECT_EQ(one.direction_at_distance(5, EndOfPath::reverse), vec3(0, 0, 1));
    // Closing a path with one anchor does not create a segment from the anchor to itself.
    EXPECT_EQ(one.segment_count(), 0);
}

// Edits made in code reach the table without the loader's checks: a far, huge or broken anchor
// must give a bounded table, and every query must still answer.
TEST(BezierPath, TableStaysWithinItsVertexLimitWhateverTheAnchors) {
    // 3e38 is just below the largest float, so the difference between two opposite corners, 6e38,
    // overflows to infinity even though both anchors are finite.
    const float huge = 3e38f, nan = std::nanf(""), inf = INFINITY;
    struct Case {
        const char* what;
        std::vector<vec3> anchors;
        bool closed;
    };
    for (const Case& c : {Case{"an anchor a billion away", {{0, 0, 0}, {1e9f, 0, 0}}, false},
                          Case{"a closed path round the far corners", {{-huge, 0, 0}, {0, huge, 0}, {huge, 0, 0}}, true},
                          Case{"a not-a-number anchor", {{0, 0, 0}, {nan, 0, 0}, {5, 0, 0}}, false},
                          Case{"an infinite anchor", {{0, 0, 0}, {0, 0, inf}}, true}}) {
        const BezierPath p(c.anchors, c.closed);
        EXPECT_LE(p.vertices().size(), BezierPath::kMaxVertices) << c.what;
        (void)p.point_at_distance(123.0f, EndOfPath::loop);
        (void)p.direction_at_distance(-7.0f, EndOfPath::reverse);
        (void)p.closest_distance_to({1, 2, 3});
        // Only the first case has this x, and a comparison with not-a-number is false, so the
        // figures below are checked for the one path whose length is meaningful.
        if (c.anchors[1].x == 1e9f) {
            EXPECT_GT(p.vertex_spacing(), BezierPath::kDefaultSpacing) << "a wider spacing instead of 1e10 vertices";
            // Neighbouring floats near 1e9 are 64 apart, so the tolerance of 1000 leaves room for
            // some rounding steps while still holding the length to one part in a million.
            EXPECT_NEAR(p.length(), 1e9f, 1e3f);
            EXPECT_NEAR(p.point_at_distance(5e8f, EndOfPath::stop).x, 5e8f, 1e3f);
        }
    }
}

TEST(BezierPath, AnEditBackToASmallPathGetsTheAskedSpacingAgain) {
    BezierPath p = line10();
    ASSERT_TRUE(p.set_anchor(1, {1e9f, 0, 0}));
    EXPECT_LE(p.vertices().size(), BezierPath::kMaxVertices);
    EXPECT_GT(p.vertex_spacing(), BezierPath::kDefaultSpacing);
    ASSERT_TRUE(p.set_anchor(1, {10, 0, 0}));
    // The asked spacing has to be kept apart from the widened one. If the widened value replaced
    // it, the 10-unit path would stay coarse after this edit.
    EXPECT_EQ(p.vertex_spacing(), BezierPath::kDefaultSpacing);
    EXPECT_EQ(p.vertices().size(), line10().vertices().size());
    EXPECT_NEAR(p.length(), 10.0f, 1e-4f);
}

// The loader refuses a path by this figure before any table exists: it must never be below the
// table the path then builds.
TEST(BezierPath, PlannedVerticesAreAtLeastTheTableBuilt) {
    const float k = 0.5522847f * 5.0f;
    // The cases below keep a pointer to this vector, so it has to outlive them.
    const std::vector<vec3> quarter_controls{{5, 0, k}, {k, 0, 5}};
    struct Case {
        const char* what;
        std::vector<vec3> anchors;
        // Null means automatic controls, both for the planned figure and for the constructor
        // chosen below.
        const std::vector<vec3>* controls;
        bool closed;
        float spacing;
    };
    // The rows mix straight, curved and sharply turning paths. Two coincident anchors add a
    // segment without any distance between its ends, which still has to be counted for.
    for (const Case& c : {Case{"a straight line", {{0, 0, 0}, {10, 0, 0}}, nullptr, false, 0.1f},
                          Case{"a circle", circle(5.0f, 8), nullptr, true, 0.05f},
                          Case{"a quarter circle from given controls", {{5, 0, 0}, {0, 0, 5}}, &quarter_controls, false, 0.001f},
                          Case{"anchors on top of each other", {{1, 1, 1}, {1, 1, 1}, {2, 1, 1}}, nullptr, true, 0.1f},
                          Case{"a zigzag", {{0, 0, 0}, {1, 0, 3}, {2, 0, -3}, {3, 0, 3}}, nullptr, false, 0.01f}}) {
        const BezierPath built = c.controls ? BezierPath(c.anchors, *c.controls, c.closed, c.spacing)
                                            : BezierPath(c.anchors, c.closed, c.spacing);
        // The planned figure is an upper bound, so it may be larger than the table but not
        // smaller. It is asked with the same anchors, controls, closing and spacing as the built
        // path.
        EXPECT_GE(BezierPath::planned_vertices(c.anchors, c.controls, c.closed, c.spacing),
                  static_cast<double>(built.vertices().size()))
            << c.what;
    }
}

TEST(LookRotation, MatchesTheSceneEulerConvention) {
    struct Case {
        vec3 direction;
        vec3 euler;  // pitch (x), yaw (y), roll (z) in degrees
    };
    const float s = std::sqrt(0.5f);
    // Yaw 90 turns +z to +x, and looking up is a negative pitch, so (s, s, 0) is pitch -45 with
    // yaw 90. Straight up leaves the yaw undetermined, and the last row fixes it at 0.
    for (const Case& c : {Case{{0, 0, 1}, {0, 0, 0}}, Case{{1, 0, 0}, {0, 90, 0}}, Case{{0, 0, -1}, {0, 180, 0}},
                          Case{{-1, 0, 0}, {0, -90, 0}}, Case{{s, s, 0}, {-45, 90, 0}}, Case{{0, -s, s}, {45, 0, 0}},
                          Case{{0, 1, 0}, {-90, 0, 0}}}) {
        const quat q = look_rotation(c.direction);
        const quat expected = euler_to_quat(c.euler);
        // A quaternion and its negative are the same rotation, hence the absolute value. The limit
        // allows about half a degree of difference, roll included.
        EXPECT_GT(std::fabs(glm::dot(q, expected)), 1.0f - 1e-5f)
            << c.direction.x << " " << c.direction.y << " " << c.direction.z;
        // This checks only where the forward axis ends up. It would not notice a wrong roll, which
        // the comparison above covers.
        EXPECT_NEAR(glm::length(q * vec3(0, 0, 1) - glm::normalize(c.direction)), 0.0f, 1e-5f);
    }
    // A zero vector has no direction to normalize, so the answer is the identity instead of
    // not-a-number values.
    EXPECT_EQ(look_rotation(vec3(0.0f)), identity_rotation());
}

}  // namespace
}  // namespace lt
