// Sphere overlaps and ray casts: masks, triggers, order, nearest hits, and what placement they see.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/physics_world.h"

namespace lt::test {
namespace {

using Lines = PhysicsWorld::Lines;

// Sets one bit per layer number, so layers({0, 8}) gives 1 + 256 = 257. Numbers must lie in 0 to
// 31 for a 32-bit shift to be defined.
LayerMask layers(std::initializer_list<int> ls) {
    LayerMask m;
    for (int l : ls) m.bits |= 1u << l;
    return m;
}

// Objects created so that their creation order differs from their order along x.
struct QueryScene : PhysicsWorld {
    QueryScene() {
        // Creation order is Far, Trig, Near, Turned, Walker; along x, Turned comes first and Far
        // last. The expected lists below rely on it.
        box("Far", vec3(5, 0, 0), vec3(1));
        Object* t = sphere("Trig", vec3(1, 0, 0), 0.5f, true);
        t->set_layer(8);
        box("Near", vec3(0), vec3(1));
        Object* turned = box("Turned", vec3(-2, 0, 0), vec3(1));
        // Half the diagonal of a unit square is 0.707, so the corner facing Near is at x = -1.293.
        turned->transform().set_euler_angles(vec3(0, 45, 0));
        // Off and Hidden both come within 0.5 of the origin, so a query that failed to leave them
        // out would show their names.
        box("Off", vec3(0, 0, 1), vec3(1))->get_component<Collider>()->set_enabled(false);
        box("Hidden", vec3(0, 0, -1), vec3(1))->set_active(false);
        Object* walker = world->create_object("Walker");
        walker->transform().set_position(vec3(0, 0, 3));
        walker->add_component<CharacterController>();
        fixed_steps();
    }
};

TEST(PhysicsOverlap, FindsTouchingCollidersOnMaskedLayersOldestFirst) {
    struct Case {
        const char* name;
        vec3 center;
        float radius;
        LayerMask mask;
        QueryTriggers triggers;
        Lines expected;
    };
    const LayerMask all = LayerMask::everything();
    // The point (0.5, 0, 0) is on the surface of both Near and Trig. The corner cases reach to x =
    // -1.30 and -1.28, around Turned's corner at -1.293. The capsule's top is at y = 1, and the
    // spheres above it reach down to 0.9 and 1.1. The touching case ends right on Near's face at z
    // = -0.5. The negative radius is centred inside Near, which still must not be found.
    const std::vector<Case> cases = {
        {"triggers included, creation order", vec3(0.5f, 0, 0), 0.2f, all, QueryTriggers::include, {"Trig", "Near"}},
        {"triggers ignored", vec3(0.5f, 0, 0), 0.2f, all, QueryTriggers::ignore, {"Near"}},
        {"mask without the trigger's layer", vec3(0.5f, 0, 0), 0.2f, layers({0}), QueryTriggers::include, {"Near"}},
        {"mask with only its layer", vec3(0.5f, 0, 0), 0.2f, layers({8}), QueryTriggers::include, {"Trig"}},
        {"empty mask", vec3(0.5f, 0, 0), 0.2f, LayerMask{}, QueryTriggers::include, {}},
        {"disabled and inactive colliders are not found", vec3(0), 0.9f, all, QueryTriggers::include,
         {"Trig", "Near"}},
        {"big sphere", vec3(0), 10.0f, all, QueryTriggers::include, {"Far", "Trig", "Near", "Turned", "Walker"}},
        {"rotated box corner reached", vec3(-2 + 0.70f + 0.1f, 0, 0), 0.1f, all, QueryTriggers::include, {"Turned"}},
        {"rotated box corner missed", vec3(-2 + 0.72f + 0.1f, 0, 0), 0.1f, all, QueryTriggers::include, {}},
        {"character capsule: 2 high, radius 0.5", vec3(0, 1.4f, 3), 0.5f, all, QueryTriggers::include, {"Walker"}},
        {"above the capsule", vec3(0, 1.6f, 3), 0.5f, all, QueryTriggers::include, {}},
        {"touching counts", vec3(0, 0, -1.5f), 1.0f, layers({0}), QueryTriggers::include, {"Near"}},
        {"negative radius", vec3(0), -1.0f, all, QueryTriggers::include, {}},
    };
    QueryScene t;
    // Reused without clearing, so the filling form has to replace the old contents: the first case
    // leaves two entries and the second expects one.
    std::vector<Collider*> out;
    for (const Case& c : cases) {
        EXPECT_EQ(names_of(t.physics().overlap_sphere(c.center, c.radius, c.mask, c.triggers)), c.expected) << c.name;
        EXPECT_EQ(t.physics().overlap_sphere(c.center, c.radius, c.mask, out, c.triggers), c.expected.size()) << c.name;
        EXPECT_EQ(names_of(out), c.expected) << c.name << " (filling form)";
    }
}

TEST(PhysicsOverlap, SeesTheLastPlacementAndNewCollidersWhereTheyAre) {
    PhysicsWorld t;
    Object* a = t.box("A", vec3(0), vec3(1));
    t.fixed_steps();
    a->transform().set_position(vec3(10, 0, 0));
    auto at_origin = [&] { return names_of(t.physics().overlap_sphere(vec3(0), 0.1f, LayerMask::everything())); };
    EXPECT_EQ(at_origin(), Lines{"A"}) << "moved after the step: still where the step placed it";
    t.physics().sync_transforms();
    EXPECT_EQ(at_origin(), Lines{});

    // Created (and sized) after the last placement: found where it is now.
    Object* b = t.world->create_object("B");
    b->add_component<SphereCollider>()->radius = 2.0f;
    // The sphere reaches from z = 1.5 back to -0.5 and so covers the origin. No step or sync
    // follows, so the query itself has to pick up B's present place and radius.
    b->transform().set_position(vec3(0, 0, 1.5f));
    EXPECT_EQ(at_origin(), Lines{"B"});

    // A frame without a fixed step still places everything before the updates.
    a->transform().set_position(vec3(0));
    t.world->step(0.001f);
    EXPECT_EQ(at_origin(), (Lines{"A", "B"}));
}

TEST(PhysicsOverlap, WorksThroughTheWorldAndWithoutPhysics) {
    QueryScene t;
    EXPECT_EQ(names_of(overlap_sphere(*t.world, vec3(0), 0.1f, LayerMask::everything())), Lines{"Near"});

    // Physics is not installed here: both calls must give an empty result, and the two together
    // log one line.
    TestWorld bare;
    EXPECT_TRUE(overlap_sphere(*bare.world, vec3(0), 1.0f, LayerMask::everything()).empty());
    EXPECT_FALSE(raycast(*bare.world, Ray{}, 10.0f, LayerMask::everything()));
    EXPECT_EQ(bare.take_log().size(), 1u) << "logged once";
}

TEST(PhysicsRaycast, ReturnsTheNearestHitWithPointAndNormal) {
    struct Case {
        const char* name;
        Ray ray;
        float max_distance;
        LayerMask mask;
        QueryTriggers triggers;
        const char* hit;  // null: no hit
        float distance;
        vec3 normal;
    };
    const LayerMask all = LayerMask::everything();
    const float inf = std::numeric_limits<float>::infinity();
    const Ray along_x{vec3(-10, 0, 0), vec3(1, 0, 0)};
    // Turned's corner is at x = -2.707, and 0.1 off the axis the face lies 0.1 further on, at
    // distance 7.393. The limit of 7 ends before the corner at 7.293. The direction of length 5
    // still gives 9.5, so distance is in world units and not in multiples of the direction.
    const std::vector<Case> cases = {
        // Turned's corner points at the ray; 0.1 off the axis the ray meets the face that faces -x, +z.
        {"nearest of several", Ray{vec3(-10, 0, 0.1f), vec3(1, 0, 0)}, inf, all, QueryTriggers::include, "Turned",
         10 - 2 - std::sqrt(0.5f) + 0.1f, glm::normalize(vec3(-1, 0, 1))},
        {"mask skips the nearest", along_x, inf, layers({8}), QueryTriggers::include, "Trig", 10.5f, vec3(-1, 0, 0)},
        {"trigger hit from the side", Ray{vec3(1, 0, -10), vec3(0, 0, 1)}, inf, all, QueryTriggers::include, "Trig",
         9.5f, vec3(0, 0, -1)},
        {"triggers ignored", Ray{vec3(1, 0, -10), vec3(0, 0, 1)}, inf, all, QueryTriggers::ignore, nullptr, 0, {}},
        {"too short", along_x, 7.0f, all, QueryTriggers::include, nullptr, 0, {}},
        {"starting inside a box hits the next one", Ray{vec3(0), vec3(1, 0, 0)}, inf, all, QueryTriggers::include,
         "Trig", 0.5f, vec3(-1, 0, 0)},
        {"direction need not be unit length", Ray{vec3(0, 10, 0), vec3(0, -5, 0)}, inf, all, QueryTriggers::include,
         "Near", 9.5f, vec3(0, 1, 0)},
        {"capsule side", Ray{vec3(-10, 0.2f, 3), vec3(1, 0, 0)}, inf, all, QueryTriggers::include, "Walker", 9.5f,
         vec3(-1, 0, 0)},
        {"capsule cap", Ray{vec3(0, 10, 3), vec3(0, -1, 0)}, inf, all, QueryTriggers::include, "Walker", 9.0f,
         vec3(0, 1, 0)},
        {"zero direction", Ray{vec3(-10, 0, 0), vec3(0)}, inf, all, QueryTriggers::include, nullptr, 0, {}},
    };
    QueryScene t;
    for (const Case& c : cases) {
        const auto hit = t.physics().raycast(c.ray, c.max_distance, c.mask, c.triggers);
        // The message may dereference hit: gtest evaluates it just when the check fails, and then
        // there is a hit.
        if (!c.hit) {
            EXPECT_FALSE(hit) << c.name << ": hit " << hit->collider->object().name();
            continue;
        }
        // ASSERT leaves the test on a miss, which keeps the dereferences below from touching an
        // empty result.
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit->collider->object().name(), c.hit) << c.name;
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f) << c.name;
        // Cases without a hit have left by now, so the zero direction is never normalized into
        // NaN.
        const vec3 dir = glm::normalize(c.ray.direction);
        EXPECT_NEAR(glm::length(hit->point - (c.ray.origin + dir * c.distance)), 0.0f, 1e-4f) << c.name;
        EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.0f, 1e-4f) << c.name;
    }
}

TEST(PhysicsRaycast, ATieGoesToTheOlderCollider) {
    PhysicsWorld t;
    t.box("Old", vec3(0), vec3(1));
    t.box("New", vec3(0, 0.25f, 0), vec3(1, 0.5f, 1));  // same face at x = -0.5
    t.fixed_steps();
    // At y = 0.2 the ray passes through both boxes and meets both at distance 4.5, so distance
    // cannot decide.
    const auto hit = t.physics().raycast(Ray{vec3(-5, 0.2f, 0), vec3(1, 0, 0)}, 100.0f, LayerMask::everything());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->object().name(), "Old");
}

}  // namespace
}  // namespace lt::test
