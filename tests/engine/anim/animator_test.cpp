// The animator and its motions: spin rate times speed, bob and pulse gated by a bool parameter and
// back at rest when it clears, how a motion finds its animator, and motions built from scene data.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/world/scene_loader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_world.h"

namespace lt::test {
namespace {

// Builds small object trees, steps the world by frames of a sixtieth of a second and compares the
// transforms with values worked out by hand. AnimWorld registers and installs the animation system
// before a test adds components. Its rig puts the Animator on a root and the motion on a child, so
// most tests also rely on the motion finding its animator through the parent. Tests set the fields
// first and step afterwards, because transforms change only in a step.
struct AnimWorld : TestWorld {
    AnimWorld() {
        register_anim(world->types());
        install_anim(*world);
    }
    // A root with an Animator and a child "Body" carrying the motion.
    template <class M>
    M* rig(const std::string& name, Animator** animator_out = nullptr, std::string parameter = "") {
        Object* root = world->create_object(name);
        auto* animator = root->add_component<Animator>();
        if (animator_out) *animator_out = animator;
        Object* body = world->create_object("Body", root);
        auto* m = body->add_component<M>();
        // An empty parameter leaves the motion ungated, so it runs from the first step; a named
        // one holds it until the animator's bool is true.
        m->parameter = std::move(parameter);
        return m;
    }
};

// How far apart two rotations carry the unit axes (about the angle between them, in radians; an
// acos of the quaternions' dot would be too coarse in floats for small angles).
float rotation_error(quat a, quat b) {
    // A unit axis moves by nearly the angle in radians when the angle is small. An axis lying
    // along the rotation does not move at all, so the largest of the three distances is taken.
    float worst = 0.0f;
    for (const vec3 e : {vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1)})
        worst = std::max(worst, glm::length(a * e - b * e));
    return worst;
}

constexpr float kTurnTolerance = 2e-4f;  // about 0.01 degree

struct SpinCase {
    vec3 axis;
    float degrees_per_second;
    float speed;
    int frames;
    float expected_degrees;
};

class SpinRates : public testing::TestWithParam<SpinCase> {};

TEST_P(SpinRates, TurnAtRateTimesSpeedAboutTheAxis) {
    const SpinCase c = GetParam();
    AnimWorld t;
    Animator* animator = nullptr;
    auto* spin = t.rig<SpinMotion>("Hub", &animator);
    spin->axis = c.axis;
    spin->degrees_per_second = c.degrees_per_second;
    animator->speed = c.speed;
    t.step(c.frames);
    // The axis is normalized here because one case passes (0, 0, 2), whose length must not change
    // the angle.
    const quat expected = glm::angleAxis(glm::radians(c.expected_degrees), glm::normalize(c.axis));
    EXPECT_LT(rotation_error(spin->transform().local_rotation(), expected), kTurnTolerance);
}

// The rows cover a speed above, below and at zero, a negative rate and an axis that is not of unit
// length. In the fourth, -60 * 1.5 over one second gives -90.
INSTANTIATE_TEST_SUITE_P(Table, SpinRates,
                         testing::Values(SpinCase{{0, 1, 0}, 90, 1, 60, 90}, SpinCase{{0, 1, 0}, 45, 2, 60, 90},
                                         SpinCase{{1, 0, 0}, 30, 0.5f, 120, 30},
                                         SpinCase{{0, 0, 2}, -60, 1.5f, 60, -90}, SpinCase{{0, 1, 0}, 90, 0, 60, 0},
                                         SpinCase{{0, 1, 0}, 120, 1.2f, 30, 72}));

TEST(Spin, RunsOnlyWhileItsParameterIsTrueAndHoldsWhereItStopped) {
    AnimWorld t;
    Animator* animator = nullptr;
    auto* spin = t.rig<SpinMotion>("Wheel", &animator, "isRun");
    spin->degrees_per_second = 45;
    t.step(30);
    // The comparison is exact: a gated spin must leave the rotation alone, not turn it by a tiny
    // amount.
    EXPECT_EQ(spin->transform().local_rotation(), identity_rotation());
    animator->set_bool("isRun", true);
    t.step(30);
    const quat turned = spin->transform().local_rotation();
    // Half a second at 45 degrees gives 22.5. The 30 frames spent waiting must not count towards
    // the angle.
    EXPECT_LT(rotation_error(turned, glm::angleAxis(glm::radians(22.5f), vec3(0, 1, 0))), kTurnTolerance);
    animator->set_bool("isRun", false);
    t.step(30);
    // A spin keeps the angle it reached when its parameter clears, unlike the bob and the pulse,
    // which go back to rest.
    EXPECT_EQ(spin->transform().local_rotation(), turned);
}

// The rest position is whatever the body has when a run begins, not what it had when the motion
// was added. The test moves the body while idle and then expects the bob to start from there and
// return to it.
TEST(Bob, MovesOnlyWhileSetAndReturnsExactlyToRest) {
    AnimWorld t;
    Animator* animator = nullptr;
    auto* bob = t.rig<BobMotion>("Customer", &animator, "isWalk");
    bob->amplitude = 0.1f;
    bob->frequency = 2.0f;
    Transform& body = bob->transform();
    body.set_local_position({0, 1, 0});
    t.step(10);
    EXPECT_EQ(body.local_position(), vec3(0, 1, 0)) << "idle: untouched";
    body.set_local_position({0.5f, 2, 0});  // moved by someone else while idle: the new rest
    t.step();
    EXPECT_EQ(body.local_position(), vec3(0.5f, 2, 0));

    animator->set_bool("isWalk", true);
    float low = 10, high = -10;
    // At two cycles a second, 60 frames hold two whole cycles, so both the lowest and the highest
    // point are passed.
    for (int i = 0; i < 60; ++i) {
        t.step();
        const vec3 p = body.local_position();
        // The bob runs along y only, so the other two coordinates must keep their rest values
        // exactly.
        EXPECT_EQ(p.x, 0.5f);
        EXPECT_EQ(p.z, 0.0f);
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    // The offset is a squared sine and so never negative: the body rises from 2.0 to 2.1 and does
    // not dip below rest.
    EXPECT_GE(low, 2.0f);
    EXPECT_NEAR(high, 2.1f, 1e-4f) << "reaches the amplitude at mid-cycle";

    animator->set_bool("isWalk", false);
    // One step after the bool clears is enough to restore the position, and the five that follow
    // show that it stays put.
    t.step();
    EXPECT_EQ(body.local_position(), vec3(0.5f, 2, 0));
    t.step(5);
    EXPECT_EQ(body.local_position(), vec3(0.5f, 2, 0));

    // Twice the speed: the first frame of a new run goes twice as far into the cycle.
    animator->speed = 2.0f;
    animator->set_bool("isWalk", true);
    t.step();
    // The phase is pi * frequency * speed * time, here pi * 2 * 2 / 60, or about 0.209. Its
    // squared sine is about 0.043, so the body stands near 2.0043 after the first frame.
    const float s = std::sin(3.14159265f * 2.0f * 2.0f / 60.0f);
    EXPECT_NEAR(body.local_position().y, 2.0f + 0.1f * s * s, 1e-5f) << "a new run starts its cycle afresh";

    // Removing a running motion puts its channel back too.
    t.world->destroy(bob);
    t.step();
    EXPECT_EQ(body.local_position(), vec3(0.5f, 2, 0));
}

// The amplitude is a share of the resting scale. With a rest of 2.0 and an amplitude of 0.25 the
// peak is 2.0 * 1.25 = 2.5, where adding the amplitude would reach only 2.25.
TEST(Pulse, GrowsTheScaleWhileSetAndRestoresIt) {
    AnimWorld t;
    Animator* animator = nullptr;
    auto* pulse = t.rig<PulseMotion>("Icon", &animator, "isAddScore");
    pulse->amplitude = 0.25f;
    pulse->frequency = 2.0f;
    Transform& icon = pulse->transform();
    icon.set_local_scale(vec3(2.0f));
    t.step(3);
    EXPECT_EQ(icon.local_scale(), vec3(2.0f));
    animator->set_bool("isAddScore", true);
    float high = 0;
    // Thirty frames are one full cycle at two a second, enough to pass the peak.
    for (int i = 0; i < 30; ++i) {
        t.step();
        EXPECT_GE(icon.local_scale().x, 2.0f);
        // The growth has to be even, or the icon would be stretched while it pulses.
        EXPECT_EQ(icon.local_scale().x, icon.local_scale().y);
        high = std::max(high, icon.local_scale().x);
    }
    EXPECT_NEAR(high, 2.5f, 1e-3f);
    animator->set_bool("isAddScore", false);
    t.step();
    EXPECT_EQ(icon.local_scale(), vec3(2.0f));
}

TEST(Motion, FindsItsAnimatorUpTheHierarchyOrThroughItsField) {
    AnimWorld t;
    Object* root = t.world->create_object("Root");
    auto* root_animator = root->add_component<Animator>();
    root_animator->speed = 2.0f;
    // The wheel sits two levels below the animator, so looking at the direct parent alone would
    // not find it.
    Object* grandchild = t.world->create_object("Wheel", t.world->create_object("Body", root));
    auto* found = grandchild->add_component<SpinMotion>();
    found->degrees_per_second = 30;

    Object* other = t.world->create_object("Other");
    auto* other_animator = other->add_component<Animator>();
    other_animator->speed = 0.5f;
    // This object also lies under Root, whose animator runs at speed 2. A turn of 15 degrees, not
    // 60, therefore proves that the field wins over the search through the parents.
    Object* pointed = t.world->create_object("Pointed", root);
    auto* by_field = pointed->add_component<SpinMotion>();
    by_field->degrees_per_second = 30;
    by_field->animator = other_animator;

    t.step(60);
    EXPECT_LT(rotation_error(found->transform().local_rotation(), glm::angleAxis(glm::radians(60.0f), vec3(0, 1, 0))),
              kTurnTolerance);
    EXPECT_LT(
        rotation_error(by_field->transform().local_rotation(), glm::angleAxis(glm::radians(15.0f), vec3(0, 1, 0))),
        kTurnTolerance);

    // A disabled animator holds its motions still; so does an inactive motion object.
    const quat held = found->transform().local_rotation();
    // The two ways of holding still are tried one at a time: the animator is enabled again before
    // the object is made inactive, so the second hold can come only from the object.
    root_animator->set_enabled(false);
    t.step(10);
    EXPECT_EQ(found->transform().local_rotation(), held);
    root_animator->set_enabled(true);
    grandchild->set_active(false);
    t.step(10);
    EXPECT_EQ(found->transform().local_rotation(), held);
}

// A missing animator matters only to a motion with a parameter. The ungated spin turns 60 * 0.5 =
// 30 degrees as if the speed were 1, while the gated bob stays at rest.
TEST(Motion, WithoutAnimatorRunsUngatedAtSpeedOneAndWaitsGatedWithAWarning) {
    AnimWorld t;
    Object* free_spin = t.world->create_object("Fan");
    auto* spin = free_spin->add_component<SpinMotion>();
    spin->degrees_per_second = 60;
    Object* lost = t.world->create_object("Lost");
    auto* bob = lost->add_component<BobMotion>();
    bob->parameter = "isWalk";
    t.step(30);
    EXPECT_LT(rotation_error(spin->transform().local_rotation(), glm::angleAxis(glm::radians(30.0f), vec3(0, 1, 0))),
              kTurnTolerance);
    EXPECT_EQ(lost->transform().local_position(), vec3(0.0f));
    const auto& lines = t.world->log().lines();
    const std::string warning =
        "Lost: BobMotion waits for parameter \"isWalk\" but has no Animator on its object or a parent";
    // The count must be exactly one after 30 frames: the warning is given once, not every frame.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 1);
}

// A parameter needs no declaration: setting it creates it, and one that was never set reads the
// same as one set to false.
TEST(Animator, UnknownParametersReadFalse) {
    AnimWorld t;
    auto* a = t.world->create_object("A")->add_component<Animator>();
    EXPECT_FALSE(a->get_bool("isWalk"));
    a->set_bool("isWalk", true);
    a->set_bool("isHold", false);
    EXPECT_TRUE(a->get_bool("isWalk"));
    EXPECT_FALSE(a->get_bool("isHold"));
    EXPECT_FALSE(a->get_bool("iswalk")) << "names are exact";
    EXPECT_EQ(a->speed, 1.0f);
}

TEST(Motion, BuiltFromSceneDataAndCopiesDriveTheirOwnParts) {
    AnimWorld t;
    TempDir dir;
    // The "." in the Body's motion has to resolve to the Animator on the template's root, and to
    // the copy's own root in each copy, which the check on bob2 confirms.
    dir.write("scenes/templates/Walker.json", R"({"name": "Walker",
      "components": [{"type": "Animator", "speed": 1.5}],
      "children": [{"name": "Body", "position": [0, 1, 0],
        "components": [{"type": "BobMotion", "animator": ".", "parameter": "isWalk", "amplitude": 0.2,
                        "frequency": 1, "axis": [0, 1, 0]}]}]})");
    auto load = parse_scene_text(Assets(dir.str()), "scenes/test.json", R"({"scene": "walk", "objects": [
      {"template": "Walker", "name": "W1"}]})", t.world->types(), t.world->layers());
    ASSERT_TRUE(load.data) << (load.errors.empty() ? "" : load.errors.front());
    // The scene is made active and brought live before anything is looked up, since the template
    // for the second walker is fetched from the active scene.
    t.world->set_active_scene(instantiate_scene(*t.world, *load.data, 1));
    go_live(*t.world, *t.world->active_scene());

    Object* w1 = t.world->find("W1");
    ASSERT_NE(w1, nullptr);
    Object* w2 = t.world->spawn(t.world->active_scene()->template_named("Walker").get(), vec3(5, 0, 0),
                                identity_rotation());
    ASSERT_NE(w2, nullptr);
    auto* bob2 = w2->transform().child(0)->get_component<BobMotion>();
    ASSERT_NE(bob2, nullptr);
    EXPECT_EQ(bob2->animator.get(), w2->get_component<Animator>()) << "the copy's motion drives the copy";
    EXPECT_FLOAT_EQ(bob2->amplitude, 0.2f);

    // Only the second walker is told to walk, so the first one's body must stay at its rest height
    // of 1.
    w2->get_component<Animator>()->set_bool("isWalk", true);
    t.step(10);
    EXPECT_EQ(w1->transform().child(0)->transform().local_position(), vec3(0, 1, 0));
    // Ten frames at speed 1.5 and one cycle a second give a phase of pi / 4, whose squared sine is
    // 0.5, so the body stands at 1.0 + 0.2 * 0.5 = 1.1. The height is local, so the place of the
    // spawn does not enter into it.
    const float s = std::sin(3.14159265f * 10.0f * 1.5f / 60.0f);
    EXPECT_NEAR(w2->transform().child(0)->transform().local_position().y, 1.0f + 0.2f * s * s, 1e-4f);
}

}  // namespace
}  // namespace lt::test
