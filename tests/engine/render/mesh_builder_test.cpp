// Procedural meshes: every triangle faces the way its normals point, normals are unit length, and
// each shape fills the box it is meant to fill; ribbons follow their path at their width.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/render/mesh_builder.h"

namespace lt::test {
namespace {

struct MeshCase {
    std::string name;
    std::function<MeshData()> build;
    vec3 min, max;  // the box the vertices must reach and stay within
};

void PrintTo(const MeshCase& c, std::ostream* os) { *os << c.name; }

class Meshes : public testing::TestWithParam<MeshCase> {};

TEST_P(Meshes, FaceOutwardWithUnitNormalsAndFillTheirBox) {
    const MeshCase& c = GetParam();
    const MeshData m = c.build();
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : m.vertices) {
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(lo[a], c.min[a], 1e-4f) << "axis " << a;
        EXPECT_NEAR(hi[a], c.max[a], 1e-4f) << "axis " << a;
    }
    int facing_in = 0, degenerate = 0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        ASSERT_LT(m.indices[i + 2], m.vertices.size());
        const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &d = m.vertices[m.indices[i + 2]];
        const vec3 face = glm::cross(b.position - a.position, d.position - a.position);
        if (glm::length(face) < 1e-9f) {
            ++degenerate;
            continue;
        }
        if (glm::dot(face, a.normal + b.normal + d.normal) <= 0.0f) ++facing_in;
    }
    EXPECT_EQ(facing_in, 0) << "triangles wound against their normals (culled from outside)";
    EXPECT_LE(degenerate, static_cast<int>(m.triangle_count() / 4));
}

const vec3 kHalf(0.5f);

INSTANTIATE_TEST_SUITE_P(
    Shapes, Meshes,
    testing::Values(MeshCase{"box", [] { return build_box(); }, -kHalf, kHalf},
                    MeshCase{"plane", [] { return build_plane(); }, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
                    MeshCase{"cylinder", [] { return build_cylinder(16); }, -kHalf, kHalf},
                    MeshCase{"coarse_cylinder", [] { return build_cylinder(6); }, {-0.5f, -0.5f, -0.433f}, {0.5f, 0.5f, 0.433f}},
                    MeshCase{"cone", [] { return build_cone(); }, -kHalf, kHalf},
                    MeshCase{"sphere", [] { return build_sphere(16, 8); }, -kHalf, kHalf},
                    MeshCase{"rounded_box", [] { return build_rounded_box({2, 1, 0.6f}, 0.2f); }, {-1, -0.5f, -0.3f}, {1, 0.5f, 0.3f}},
                    // A radius past half the thinnest side is clamped to it; none leaves a box.
                    MeshCase{"rounded_box_clamped", [] { return build_rounded_box({1, 0.4f, 1}, 5.0f); }, {-0.5f, -0.2f, -0.5f}, {0.5f, 0.2f, 0.5f}},
                    MeshCase{"rounded_box_sharp", [] { return build_rounded_box({1, 1, 1}, 0.0f); }, -kHalf, kHalf},
                    MeshCase{"torus", [] { return build_torus({2, 0.5f, 2}, 24, 8); }, {-1, -0.25f, -1}, {1, 0.25f, 1}},
                    MeshCase{"ribbon", [] {
                                 return build_ribbon({{{0, 0, 0}, {1, 0, 0}}, {{4, 0, 0}, {1, 0, 0}}}, 2.0f, 0.1f);
                             }, {0, -0.1f, -1}, {4, 0, 1}}),
    [](const testing::TestParamInfo<MeshCase>& info) { return info.param.name; });

TEST(Ribbon, FollowsItsPathAtItsWidthAndOffset) {
    // A quarter circle of radius 10, sampled finely; the strip 2 wide, its centre 1 to the right.
    std::vector<PathSample> samples;
    for (int i = 0; i <= 32; ++i) {
        const float t = 1.5707964f * static_cast<float>(i) / 32.0f;
        samples.push_back({{10 * std::sin(t), 0, 10 * std::cos(t) - 10}, {std::cos(t), 0, -std::sin(t)}});
    }
    const MeshData m = build_ribbon(samples, 2.0f, 0.0f, 1.0f);
    for (const MeshVertex& v : m.vertices) {
        EXPECT_EQ(v.normal, vec3(0, 1, 0));
        // Right of a path turning right is towards the circle's centre: radii 8 to 10.
        const float r = glm::length(vec2(v.position.x, v.position.z + 10));
        EXPECT_GT(r, 8.0f - 1e-3f);
        EXPECT_LT(r, 10.0f + 1e-3f);
    }
    EXPECT_EQ(m.triangle_count(), 2u * 32u);
}

TEST(Ribbon, ClosedLoopsJoinAndDegenerateInputIsHandled) {
    std::vector<PathSample> square{{{0, 0, 0}, {1, 0, 0}}, {{4, 0, 0}, {0, 0, 1}}, {{4, 0, 4}, {-1, 0, 0}}, {{0, 0, 4}, {0, 0, -1}}};
    EXPECT_EQ(build_ribbon(square, 1.0f, 0.0f, 0.0f, true).triangle_count(), 8u) << "four spans, the last back to the start";
    EXPECT_EQ(build_ribbon(square, 1.0f, 0.0f, 0.0f, false).triangle_count(), 6u);
    EXPECT_TRUE(build_ribbon({square[0]}, 1.0f, 0.0f).indices.empty());
    EXPECT_TRUE(build_ribbon(square, 0.0f, 0.0f).indices.empty());
    // A path that climbs straight up has no sideways direction there: the last one is kept.
    const MeshData up = build_ribbon({{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{1, 1, 0}, {0, 1, 0}}}, 1.0f, 0.0f);
    for (const MeshVertex& v : up.vertices) EXPECT_FALSE(std::isnan(v.position.x) || std::isnan(v.position.z));
}

}  // namespace
}  // namespace lt::test
