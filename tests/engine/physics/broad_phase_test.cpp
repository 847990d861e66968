// The broad phase finds exactly what a test of every pair finds, through moves, destroys and spawns,
// with every layer testing every layer and with collision rules over a few layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/engine/physics/physics_world.h"

namespace lt::test {
namespace {

struct Crowd {
    PhysicsWorld t;
    std::mt19937 rng{99};
    std::vector<Ref<Collider>> colliders;
    int made = 0;
    std::vector<int> layers{LayerTable::kDefault};  // what add() picks from

    Crowd() = default;
    // A: B and C; B: A; C: nothing; D and Default: whatever lets them.
    explicit Crowd(bool layered) {
        if (!layered) return;
        t.world->layers().set_collision_rules({{"A", {"B", "C"}}, {"B", {"A"}}, {"C", {}}});
        for (const char* name : {"A", "B", "C", "D"}) layers.push_back(*t.world->layers().intern(name));
    }
    LayerMask some_layers() {
        LayerMask m;
        for (int l : layers)
            if (uniform(0, 1) < 0.6f) m.bits |= 1u << l;
        return m;
    }

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    vec3 spot() { return vec3(uniform(-15, 15), uniform(-2, 2), uniform(-15, 15)); }

    void add() {
        Object* parent = nullptr;
        if (!colliders.empty() && uniform(0, 1) < 0.1f) {
            if (Collider* p = colliders[static_cast<std::size_t>(uniform(0, 0.999f) * colliders.size())].get())
                parent = &p->object();
        }
        Object* o = t.world->create_object("C" + std::to_string(made++), parent);
        o->set_layer(layers[static_cast<std::size_t>(uniform(0, 0.999f) * static_cast<float>(layers.size()))]);
        o->transform().set_position(spot());
        o->transform().set_euler_angles(vec3(uniform(0, 360), uniform(0, 360), uniform(0, 360)));
        Collider* c;
        const float kind = uniform(0, 1);
        if (kind < 0.45f) {
            auto* b = o->add_component<BoxCollider>();
            // A few are far larger than the rest: they take the path around the grid.
            b->size = uniform(0, 1) < 0.05f ? vec3(uniform(5, 20), 1, uniform(5, 20))
                                            : vec3(uniform(0.2f, 2), uniform(0.2f, 2), uniform(0.2f, 2));
            c = b;
        } else if (kind < 0.85f) {
            auto* s = o->add_component<SphereCollider>();
            s->radius = uniform(0.1f, 1.5f);
            c = s;
        } else {
            auto* cc = o->add_component<CharacterController>();
            cc->radius = uniform(0.2f, 0.8f);
            cc->height = uniform(0.5f, 3);
            c = cc;
        }
        c->is_trigger = uniform(0, 1) < 0.3f;
        colliders.emplace_back(c);
    }

    std::vector<Collider*> live() const {
        std::vector<Collider*> out;
        for (const auto& r : colliders)
            if (Collider* c = r.get()) out.push_back(c);
        return out;
    }

    // Every pair the step should have reported, by a test of each pair.
    void check_pairs(int round) {
        const std::vector<Collider*> all = live();
        std::size_t expected = 0;
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                Collider* a = all[i];
                Collider* b = all[j];
                const bool pair = a->takes_part() && b->takes_part() && &a->object() != &b->object() &&
                                  (a->is_trigger || b->is_trigger) &&
                                  t.world->layers().tests(a->object().layer(), b->object().layer()) &&
                                  intersects(a->current_shape(), b->current_shape());
                expected += pair;
                ASSERT_EQ(t.physics().touching(*a, *b), pair)
                    << "round " << round << ": " << a->object().name() << " / " << b->object().name();
            }
        EXPECT_EQ(t.physics().pair_count(), expected) << "round " << round;
        EXPECT_GT(expected, 20u) << "the crowd is dense enough to mean something";
    }

    // Sphere overlaps against a test of each collider where the physics placed it.
    void check_queries(int round) {
        const std::vector<Collider*> all = live();
        for (int q = 0; q < 60; ++q) {
            const vec3 center = spot();
            const float radius = uniform(0, 4);
            const LayerMask mask = layers.size() > 1 ? some_layers() : LayerMask::everything();
            // Asked first: a query takes colliders made since the last placement where they are now.
            const std::vector<Collider*> found = t.physics().overlap_sphere(center, radius, mask);
            std::vector<Collider*> expected;
            for (Collider* c : all)
                if (c->takes_part() && mask.contains(c->object().layer()) &&
                    intersects(c->placed_shape(), WorldShape::sphere(center, radius)))
                    expected.push_back(c);
            std::sort(expected.begin(), expected.end(),
                      [](const Collider* a, const Collider* b) { return a->serial() < b->serial(); });
            EXPECT_EQ(found, expected)
                << "round " << round << ", query " << q;
        }
    }
};

TEST(PhysicsBroadPhase, FindsWhatTestingEveryPairFinds) {
    for (bool layered : {false, true}) {
        SCOPED_TRACE(layered ? "with collision rules" : "every layer tests every layer");
        Crowd crowd(layered);
        for (int i = 0; i < 400; ++i) crowd.add();
        for (int round = 0; round < 6; ++round) {
            crowd.t.fixed_steps();
            crowd.check_pairs(round);
            crowd.check_queries(round);
            // Between steps: moves, destroys (applied at the end of a frame), new colliders, switches.
            std::vector<Collider*> all = crowd.live();
            for (Collider* c : all) {
                const float r = crowd.uniform(0, 1);
                if (r < 0.4f) c->transform().set_position(crowd.spot());
                else if (r < 0.45f) crowd.t.world->destroy(&c->object());
                else if (r < 0.48f) crowd.t.world->destroy(c);
                else if (r < 0.52f) c->set_enabled(!c->enabled());
                else if (r < 0.55f) c->object().set_active(!c->object().active_self());
            }
            crowd.t.world->step(0.001f);  // applies the destroys; no fixed step
            for (int i = 0; i < 40; ++i) crowd.add();
            crowd.check_queries(100 + round);  // new colliders and refilled slots, before any rebuild
        }
    }
}

}  // namespace
}  // namespace lt::test
