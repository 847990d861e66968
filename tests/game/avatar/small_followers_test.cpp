// Footprints, the dust puff, the trailer, the wheel-arm probe, the finish line, and the footprint
// trail behind the walking avatar.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/avatar/finish_col.h"
#include "game/avatar/follow_box.h"
#include "game/avatar/foot_print.h"
#include "game/avatar/foot_step_smoke.h"
#include "game/avatar/footprint_trail.h"
#include "game/avatar/wheel_arm.h"
#include "tests/game/avatar/avatar_world.h"

namespace game::test {
namespace {

// Notes its object's height each frame, after the footprint on the same object has set it.
struct HeightProbe : lt::Component {
    // Must be set before the first step, because on_update dereferences it without a check. The
    // vector lives outside the world's objects, so the last height can still be read after the
    // print has gone.
    std::vector<float>* heights = nullptr;
    void on_update() override { heights->push_back(transform().local_scale().y); }
};

// No Lifetime is set here, so the default of 2.0 s is what gets checked. The height shrinks
// linearly, 0.4 * (1 - 1.0 / 2.0) = 0.2 after one second, while x and z keep their size.
TEST(FootPrint, FlattensToHalfInHalfItsLifetimeAndGoesJustAfterIt) {
    AvatarWorld t;
    t.world->types().add<HeightProbe>("HeightProbe");
    lt::Object* print = t.world->create_object("Print");
    print->transform().set_local_scale({0.3f, 0.4f, 0.5f});
    print->add_component<FootPrint>();
    std::vector<float> heights;
    // Added after FootPrint so that each recorded height is the one FootPrint set in that same
    // frame. The other way round, the values would lag one frame behind.
    print->add_component<HeightProbe>()->heights = &heights;
    // Watches whether the object still exists; the raw pointer must not be used once the print is
    // gone.
    const lt::ObjectRef ref(print);
    t.step();
    EXPECT_EQ(heights.back(), 0.4f) << "its first frame leaves it alone";
    t.step(60);  // 1.0 s after it started
    EXPECT_NEAR(heights.back(), 0.2f, 1e-4f);
    EXPECT_EQ(print->transform().local_scale().x, 0.3f);
    EXPECT_EQ(print->transform().local_scale().z, 0.5f);
    t.step(59);  // 1.98 s
    ASSERT_TRUE(ref);
    // The first step only starts the print, so 119 frames (1.98 s) have counted so far. One more
    // lands on 2.0 s itself, where rounding could decide either way, and the second goes clearly
    // past it.
    t.step(2);
    EXPECT_FALSE(ref) << "gone on the first frame after 2.0 s";
    // Unclamped, the height at 121 frames would be 0.4 * (1 - 2.017 / 2) = -0.003, a mirrored
    // print.
    EXPECT_EQ(heights.back(), 0.0f) << "flat, not turned inside out, in the frame it goes";
}

// Zero would be a divisor in the shrinking and a negative lifetime would make the print grow, so
// both have to end in plain removal with nothing logged. The starting frame still leaves the
// object in place, as it does with a normal lifetime.
TEST(FootPrint, WithoutAPositiveLifetimeItGoesOnItsFirstFrameAfterStarting) {
    for (float lifetime : {0.0f, -1.0f}) {
        AvatarWorld t;
        lt::Object* print = t.world->create_object("Print");
        print->add_component<FootPrint>()->Lifetime = lifetime;
        const lt::ObjectRef ref(print);
        t.step();
        ASSERT_TRUE(ref) << lifetime;
        t.step();
        EXPECT_FALSE(ref) << lifetime;
        EXPECT_TRUE(t.world->log().lines().empty());
    }
}

TEST(FootStepSmoke, AFasterLeaderGetsShortSlowPuffsStrictlyAboveOne) {
    struct Case {
        float speed, lifetime, start_speed;
    };
    const Case cases[] = {{0.0f, 0.4f, 3.0f}, {1.0f, 0.4f, 3.0f}, {1.01f, 0.6f, 0.25f}, {5.0f, 0.6f, 0.25f}};
    for (const Case& c : cases) {
        AvatarWorld t;
        auto* leader = t.world->create_object("Truck")->add_component<PathFollower>();
        lt::Object* puff = t.world->create_object("Dust");
        auto* ps = puff->add_component<lt::ParticleSystem>();
        puff->add_component<FootStepSmoke>()->pathFollower = leader;
        // Set after the components are wired but before the first step, so a single frame is
        // enough for the puff to pick up the speed.
        leader->speed = c.speed;
        t.step();
        EXPECT_EQ(ps->start_lifetime, c.lifetime) << c.speed;
        EXPECT_EQ(ps->start_speed, c.start_speed) << c.speed;
    }
}

// FollowBox is handed only its leader. It finds the PathFollower2 on its own object and passes the
// leader's speed to it, so the test never sets the trailer's speed itself.
TEST(FollowBox, TheTrailerRunsAtItsLeadersSpeedAndStopsInTheSameFrame) {
    AvatarWorld t;
    auto* road = t.world->create_object("Road")->add_component<lt::PathCreator>();
    road->anchors = {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}};
    road->rebuild();
    auto* leader = t.world->create_object("Truck")->add_component<PathFollower>();
    leader->followedPath = road;
    leader->speed = 3.0f;
    lt::Object* trailer = t.world->create_object("Trailer");
    auto* box = trailer->add_component<FollowBox>();
    auto* own = trailer->add_component<PathFollower2>();
    own->followedPath = road;
    box->pathFollower = leader;
    t.step(60);
    EXPECT_EQ(own->speed, 3.0f);
    // The tolerance is one frame of travel, 3 / 60 = 0.05, plus rounding. The two may be a frame
    // apart from the start but must not drift further.
    EXPECT_NEAR(own->distance_travelled(), leader->distance_travelled(), 3.0f / 60.0f + 1e-4f);
    leader->speed = 0.0f;
    // Taken before the step that passes the stop on. The exact comparison below fails if the
    // trailer moves even one more frame at the old speed.
    const float parked = own->distance_travelled();
    t.step();
    EXPECT_EQ(own->speed, 0.0f);
    EXPECT_EQ(own->distance_travelled(), parked) << "stopped in the frame its leader stopped";
}

TEST(WheelArm, TouchesOnlyWhatLiesOnItsLayersWithinReach) {
    AvatarWorld t;
    const int ground = *t.world->layers().intern("Ground");
    lt::Object* floor = t.world->create_object("Floor");
    floor->set_layer(ground);
    // The box is 1 high and centred at -0.5, which puts its top at y = 0. The probe's height is
    // therefore its distance to the floor.
    floor->transform().set_position({0, -0.5f, 0});
    floor->add_component<lt::BoxCollider>()->size = {10, 1, 10};
    lt::Object* arm = t.world->create_object("Arm");
    lt::Object* probe = t.world->create_object("Probe", arm);
    auto* wheel = arm->add_component<WheelArm>();
    wheel->pointCheck = probe;
    wheel->whatIsArm = lt::LayerMask{1u << ground};
    probe->transform().set_position({0, 0.3f, 0});
    t.step(2);
    EXPECT_TRUE(wheel->isTouch);
    probe->transform().set_position({0, 0.5f, 0});
    t.step(2);
    EXPECT_FALSE(wheel->isTouch) << "0.5 above the floor, out of the 0.4 reach";
    // Back to the height that touched before, so only the changed mask can explain the miss.
    probe->transform().set_position({0, 0.3f, 0});
    wheel->whatIsArm = lt::LayerMask{1u << lt::LayerTable::kDefault};
    t.step(2);
    EXPECT_FALSE(wheel->isTouch) << "the floor's layer is not searched";
}

// A finish line at z = 20 whose trigger is 1 deep, and a collider that starts at the origin, well
// short of it. The crosser has no tag yet; each test sets the one it needs before crossing.
struct FinishWorld : AvatarWorld {
    lt::Object* line;
    lt::Object* crosser;
    FinishWorld() {
        line = world->create_object("FinishLine");
        line->transform().set_position({0, 0, 20});
        auto* volume = line->add_component<lt::BoxCollider>();
        volume->is_trigger = true;
        volume->size = {6, 2, 1};
        line->add_component<FinishCol>();
        crosser = world->create_object("Crosser");
        crosser->add_component<lt::BoxCollider>();
    }
    // Jumps into the trigger, stays three frames, then jumps out beyond it. Leaving matters:
    // without it a second call would find the crosser still inside and would not count as a new
    // entry.
    void cross() {
        crosser->transform().set_position({0, 0, 20});
        step(3);
        crosser->transform().set_position({0, 0, 30});
        step(3);
    }
};

// Level 18 is the last of these to give Finish and 19 the first to give Final. The scores do not
// depend on the level: the wallet's 40 is stored as it is and as 3 * 40 = 120. Each case gets a
// fresh world, so no score or state carries over.
TEST(FinishCol, TheTruckWritesTheScoresAndEndsTheRunByLevel) {
    struct Case {
        int level;
        PlayerState state;
    };
    for (const Case c : {Case{0, PlayerState::Finish}, Case{18, PlayerState::Finish}, Case{19, PlayerState::Final},
                         Case{25, PlayerState::Final}}) {
        FinishWorld t;
        t.add_wallet(40);
        t.store.set_int("Level", c.level);
        t.crosser->set_tag("Truck");
        t.pc->playerstate = PlayerState::Playing;
        t.step();
        t.cross();
        EXPECT_EQ(t.store.get_int("FinishScore"), 40) << c.level;
        EXPECT_EQ(t.store.get_int("FinishScore3X"), 120) << c.level;
        EXPECT_EQ(t.pc->playerstate, c.state) << c.level;
    }
}

// The same object crosses three times, first as Player and then twice as Truck, so only the tag
// separates the ignored crossing from the counted ones.
TEST(FinishCol, OtherCollidersChangeNothingAndATruckTwiceWritesAgain) {
    FinishWorld t;
    ScoreManager* wallet = t.add_wallet(40);
    t.pc->playerstate = PlayerState::Playing;
    t.step();
    t.crosser->set_tag("Player");
    t.cross();
    EXPECT_EQ(t.pc->playerstate, PlayerState::Playing);
    EXPECT_EQ(t.store.get_int("FinishScore3X"), 0);

    t.crosser->set_tag("Truck");
    t.cross();
    EXPECT_EQ(t.pc->playerstate, PlayerState::Finish);
    wallet->score = 1000000000;  // three times this is past the 32-bit range
    t.cross();
    EXPECT_EQ(t.store.get_int("FinishScore"), 1000000000) << "the finish state does not stop a second write";
    // In 32 bits 3 * 1000000000 would wrap to -1294967296.
    EXPECT_EQ(t.store.get_int("FinishScore3X"), INT_MAX) << "saturated, not wrapped into a debt";
}

// No Level is stored either; it reads as 0, which leads to Finish. The missing wallet is reported
// once for the crossing, not once for each frame spent inside the trigger.
TEST(FinishCol, WithoutAWalletTheRunStillEnds) {
    FinishWorld t;
    t.crosser->set_tag("Truck");
    t.step();
    t.cross();
    EXPECT_EQ(t.pc->playerstate, PlayerState::Finish);
    EXPECT_EQ(t.warnings_containing("FinishLine: FinishCol.ScoreManager.intance"), 1);
}

// --- The trail of footprints behind the walking avatar ----------------------------------------

TEST(FootprintTrail, OnePrintPerStrideLeftAndRightInTurnWithAPuffEach) {
    AvatarWorld t;
    lt::Object* print = t.make_template("Print");
    t.world->add_component<FootPrint>(*print);
    auto* trail = t.avatar->add_component<FootprintTrail>();
    trail->spacing = 0.5f;
    trail->side_offset = 0.2f;
    // Both sides use one template, so left and right can be told apart only by where the prints
    // land.
    trail->left_print = lt::TemplateRef{print};
    trail->right_print = lt::TemplateRef{print};
    lt::Object* dust = t.world->create_object("Dust", t.avatar);
    auto* puff = dust->add_component<lt::ParticleSystem>();
    // With no emission of its own, the system holds only the particles that the trail asks for.
    puff->rate = 0.0f;
    puff->play_on_start = false;
    trail->dust = puff;
    // Lets the trail start at the avatar's standing place, before any walking is measured.
    t.step();
    // 0.125 is exact in binary, so four moves make exactly 0.5 and rounding cannot delay a print
    // by a frame. Sixteen moves cover 2.0, which gives four prints, and the run is far too short
    // for any of them to reach the end of its lifetime.
    for (int i = 0; i < 16; ++i) {  // 0.125 a frame along +X: a print every fourth frame
        t.avatar->transform().translate({0.125f, 0, 0});
        t.step();
    }
    std::vector<lt::Object*> prints;
    // The template carries a FootPrint too, so the count of four also shows that templates are not
    // found. The checks below rely on the prints coming back oldest first.
    for (FootPrint* f : t.world->find_all<FootPrint>()) prints.push_back(&f->object());
    ASSERT_EQ(prints.size(), 4u);
    for (std::size_t i = 0; i < prints.size(); ++i) {
        const lt::vec3 p = prints[i]->transform().position();
        EXPECT_NEAR(p.x, 0.5f * static_cast<float>(i + 1), 1e-4f) << i;
        EXPECT_NEAR(p.z, i % 2 == 0 ? 0.2f : -0.2f, 1e-4f) << "left (walking +X, left is +Z) then right";
        EXPECT_NEAR(prints[i]->transform().forward().x, 1.0f, 1e-4f) << "pointing along the walk";
        EXPECT_EQ(prints[i]->transform().parent(), nullptr) << "left behind at the scene root";
    }
    // Three particles for each of the four prints.
    EXPECT_EQ(puff->particle_count(), 12u);
}

}  // namespace
}  // namespace game::test
