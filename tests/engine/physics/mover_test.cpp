// The character mover (slide, no pass-through, ground, triggers) and rigid bodies (velocity, stop, gravity).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/engine/physics/physics_world.h"

namespace lt::test {
namespace {

using Lines = PhysicsWorld::Lines;

// An upright capsule of radius 0.5 and height 2 whose middle is at the object's position.
CharacterController* walker(PhysicsWorld& t, vec3 position, const std::string& name = "Walker") {
    Object* o = t.world->create_object(name);
    o->transform().set_position(position);
    o->add_component<TriggerProbe>();
    return o->add_component<CharacterController>();
}

// The moves ask for 4 units along both x and z. The centre can get to x = 1 - 0.5 = 0.5, so the
// rest of the x motion is dropped while z still adds up to 20 * 0.2 = 4.
TEST(PhysicsCharacterMover, SlidesAlongAWall) {
    PhysicsWorld t;
    t.box("Wall", vec3(1.5f, 0, 0), vec3(1, 4, 40));  // face at x = 1
    CharacterController* w = walker(t, vec3(0));
    t.fixed_steps();
    CollisionFlags last = CollisionFlags::none;
    // Keeps the flags of the final move alone. Contact comes in the third move, since 0.6 is
    // beyond 0.5, so the final one still presses against the wall and must report it again.
    for (int i = 0; i < 20; ++i) last = w->move(vec3(0.2f, 0, 0.2f));
    const vec3 p = w->transform().position();
    EXPECT_NEAR(p.x, 0.5f, 1e-3f) << "stopped one radius before the face";
    EXPECT_NEAR(p.z, 4.0f, 1e-3f) << "the motion along the wall is kept";
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_TRUE(has(last, CollisionFlags::sides));
    EXPECT_FALSE(w->is_grounded());
}

// Runs 2 move styles * 3 starts * 6 obstacles = 36 worlds. Both styles ask for 10 units along x,
// so a mover that tested just the end position would land beyond the obstacle at x = 3.
TEST(PhysicsCharacterMover, NeverPassesThroughASolid) {
    struct Case {
        const char* name;
        std::function<void(PhysicsWorld&)> build;  // an obstacle named "X" centred at (3, 0, 0)
        vec3 facing;                               // its side away from the walker
    };
    const vec3 plus_x(1, 0, 0);
    // A yaw of 30 degrees turns +x into (0.866, 0, -0.5), the turned wall's far-side normal.
    // Comparing x with 3 would not do there: a full slide from x = 0 ends near x = 4.3, yet still
    // 0.55 in front of the wall's middle plane, half its thickness plus the radius.
    const vec3 turned = glm::normalize(vec3(std::cos(glm::radians(30.0f)), 0, -std::sin(glm::radians(30.0f))));
    const std::vector<Case> cases = {
        {"thick wall", [](PhysicsWorld& t) { t.box("X", vec3(3, 0, 0), vec3(1, 4, 10)); }, plus_x},
        {"paper-thin wall", [](PhysicsWorld& t) { t.box("X", vec3(3, 0, 0), vec3(0.01f, 4, 10)); }, plus_x},
        {"thin wall at 30 degrees: slides along it", [](PhysicsWorld& t) {
             t.box("X", vec3(3, 0, 0), vec3(0.1f, 4, 40))->transform().set_euler_angles(vec3(0, 30, 0));
         },
         turned},
        {"low box beside the capsule's lower half",
         [](PhysicsWorld& t) { t.box("X", vec3(3, -0.6f, 0), vec3(1, 0.4f, 4)); }, plus_x},
        {"sphere met head on", [](PhysicsWorld& t) { t.sphere("X", vec3(3, 0, 0), 0.3f); }, plus_x},
        {"another character", [](PhysicsWorld& t) { walker(t, vec3(3, 0.5f, 0), "X"); }, plus_x},
    };
    for (const bool one_long_move : {true, false}) {
        // Against the thick wall contact is at x = 2. From 0 the 0.1 steps arrive right at it,
        // while from 0.35 they reach 1.95 and the next one has to be cut short.
        for (const float start : {0.0f, 0.35f, 0.7f}) {  // where the stepped motion lands differs
            for (const Case& c : cases) {
                PhysicsWorld t;
                c.build(t);
                CharacterController* w = walker(t, vec3(start, 0, 0));
                t.fixed_steps();
                if (one_long_move) {
                    w->move(vec3(10, 0, 0));
                } else {
                    for (int i = 0; i < 100; ++i) w->move(vec3(0.1f, 0, 0));
                }
                const std::string what = std::string(c.name) + (one_long_move ? ", one move" : ", small moves") +
                                         " from x = " + std::to_string(start);
                const vec3 p = w->transform().position();
                EXPECT_LT(glm::dot(p - vec3(3, 0, 0), c.facing), 0.0f) << what << ": crossed to the far side";
                // Starts go no higher than 0.7, so passing 1 proves real motion; a mover that
                // refused to move would satisfy the check above.
                EXPECT_GT(p.x, 1.0f) << what << ": it did move up to the obstacle";
                const Collider* x = t.world->find("X")->get_component<Collider>();
                vec3 normal;
                float depth = 0.0f;
                // Resting contact may leave a sliver of overlap, so touching is accepted and just
                // the depth is bounded.
                if (push_out(w->current_shape(), x->current_shape(), normal, depth)) {
                    EXPECT_LT(depth, 1e-3f) << what;
                }
            }
        }
    }
}

TEST(PhysicsCharacterMover, StandsOnTheGround) {
    PhysicsWorld t;
    t.box("Ground", vec3(0, -0.5f, 0), vec3(20, 1, 20));  // top at y = 0
    CharacterController* w = walker(t, vec3(0, 0.95f, 0));  // bottom 0.05 into the ground
    t.fixed_steps();
    // The capsule reaches 1 below its centre, so standing means y = 1. From 0.95 the move has to
    // lift it by 0.05, refuse the -0.1 and keep the full 0.5 along x.
    const CollisionFlags flags = w->move(vec3(0.5f, -0.1f, 0));
    const vec3 p = w->transform().position();
    EXPECT_TRUE(w->is_grounded());
    EXPECT_FALSE(has(flags, CollisionFlags::sides));
    EXPECT_NEAR(p.y, 1.0f, 1e-3f);
    EXPECT_NEAR(p.x, 0.5f, 1e-4f);
    EXPECT_NEAR(w->velocity().x, 0.5f / Time::kFixedStep, 1e-2f) << "displacement over the frame time";
}

TEST(PhysicsCharacterMover, PassesTriggersAndFiresThem) {
    PhysicsWorld t;
    t.box("T", vec3(2, 0, 0), vec3(1), true);
    CharacterController* w = walker(t, vec3(0));
    t.fixed_steps();
    EXPECT_EQ(w->move(vec3(2, 0, 0)), CollisionFlags::none);
    EXPECT_NEAR(w->transform().position().x, 2.0f, 1e-5f);
    EXPECT_EQ(names_of(t.physics().overlap_sphere(vec3(2, 0, 0), 0.1f, LayerMask::everything(), QueryTriggers::ignore)),
              Lines{"Walker"})
        << "queries see the mover where it moved, before the next step";
    // fixed_step_log drops earlier lines, so both callbacks have to come from the step itself and
    // not from move.
    EXPECT_EQ(t.fixed_step_log(), (Lines{"T.enter(Walker)", "Walker.enter(T)"}));
}

TEST(PhysicsCharacterMover, IsNotBlockedByItsOwnChildren) {
    PhysicsWorld t;
    CharacterController* w = walker(t, vec3(0));
    // Spans x from 0.35 to 0.85 and so overlaps the capsule from the start; counted as an
    // obstacle, it would push or stop the walker.
    t.box("Carried", vec3(0.6f, 0, 0), vec3(0.5f), false, &w->object());
    t.fixed_steps();
    w->move(vec3(3, 0, 0));
    EXPECT_NEAR(w->transform().position().x, 3.0f, 1e-5f);
}

TEST(PhysicsCharacterMover, DisabledOrInactiveDoesNotMove) {
    PhysicsWorld t;
    CharacterController* w = walker(t, vec3(0));
    w->set_enabled(false);
    t.take_log();
    EXPECT_EQ(w->move(vec3(1, 0, 0)), CollisionFlags::none);
    w->move(vec3(1, 0, 0));
    EXPECT_EQ(w->transform().position(), vec3(0));
    EXPECT_EQ(t.take_log().size(), 1u) << "logged once";
}

TEST(PhysicsRigidbodies, EachFixedStepAddsTheVelocity) {
    struct Case {
        const char* name;
        bool kinematic;
        bool gravity;
        bool enabled;
        vec3 velocity;
        int steps;
        vec3 position;
        vec3 end_velocity;
    };
    // Speed gained in one step. Two steps of falling have speeds g and 2g, together 3g times the
    // step; moving before adding gravity would give 1g times the step.
    const float g = 9.81f * Time::kFixedStep;
    const std::vector<Case> cases = {
        {"moving", false, false, true, vec3(1, 0, 2), 5, vec3(0.1f, 0, 0.2f), vec3(1, 0, 2)},
        {"kinematic", true, false, true, vec3(1, 0, 0), 5, vec3(0), vec3(1, 0, 0)},
        {"disabled", false, false, false, vec3(1, 0, 0), 5, vec3(0), vec3(1, 0, 0)},
        // The velocity changes first, then moves the body.
        {"falling", false, true, true, vec3(0), 2, vec3(0, -3 * g * Time::kFixedStep, 0), vec3(0, -2 * g, 0)},
    };
    for (const Case& c : cases) {
        PhysicsWorld t;
        Object* o = t.world->create_object("Body");
        auto* body = o->add_component<Rigidbody>();
        body->velocity = c.velocity;
        body->is_kinematic = c.kinematic;
        body->use_gravity = c.gravity;
        body->set_enabled(c.enabled);
        t.fixed_steps(c.steps);
        EXPECT_NEAR(glm::length(o->transform().position() - c.position), 0.0f, 1e-5f) << c.name;
        EXPECT_NEAR(glm::length(body->velocity - c.end_velocity), 0.0f, 1e-5f) << c.name;
    }
}

TEST(PhysicsRigidbodies, StopWhenZeroedAndFireTriggersWhereTheyMovedTo) {
    PhysicsWorld t;
    t.box("T", vec3(0), vec3(2), true);
    Object* o = t.box("Body", vec3(-2, 0, 0), vec3(1));
    auto* body = o->add_component<Rigidbody>();
    body->velocity = vec3(50, 0, 0);  // 1 unit per step
    // The body's front starts at x = -1.5 and the trigger begins at -1. One step brings the front
    // to -0.5, so the lines appear if the trigger test sees the new position.
    EXPECT_EQ(t.fixed_step_log(), (Lines{"T.enter(Body)", "Body.enter(T)"})) << "moved, then placed, in one step";
    body->velocity = vec3(0);
    t.fixed_steps(3);
    EXPECT_NEAR(o->transform().position().x, -1.0f, 1e-5f);
}

}  // namespace
}  // namespace lt::test
