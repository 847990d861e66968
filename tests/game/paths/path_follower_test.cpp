// The path follower: travel by speed, re-routing, edits that re-seat, and switching off.
#include <gtest/gtest.h>

#include "game/paths/path_follower.h"
#include "game/register_game.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

struct FollowWorld : lt::test::TestWorld {
    FollowWorld() : TestWorld(lt::GameModule{&register_game_types}) {}
    // A straight road of `length` units along +X starting at x0.
    lt::PathCreator* road(const std::string& name, float x0, float length, float z = 0.0f) {
        auto* p = world->create_object(name)->add_component<lt::PathCreator>();
        // The anchors are the start, the middle and the end of the road, all on one line.
        // rebuild() follows so that the path is made from these points before a follower uses it.
        p->anchors = {{x0, 0, z}, {x0 + length * 0.5f, 0, z}, {x0 + length, 0, z}};
        p->rebuild();
        return p;
    }
    // The path may be null, which makes a follower with nowhere to go.
    PathFollower* follower(lt::PathCreator* path, float speed) {
        auto* f = world->create_object("Unit")->add_component<PathFollower>();
        f->followedPath = path;
        f->speed = speed;
        return f;
    }
};

TEST(PathFollower, TwoUnitsAlongAfterOneSecondAtSpeedTwo) {
    FollowWorld t;
    auto* f = t.follower(t.road("Road", 0, 10), 2.0f);
    t.step();
    // The very first step already moves the unit, by 2 / 60 or about 0.033. After 60 more it has
    // made 61 moves, which is 2.033 units.
    EXPECT_NEAR(f->transform().position().x, 2.0f / 60.0f, 1e-4);
    t.step(60);
    EXPECT_NEAR(f->transform().position().x, 2.0f * 61 / 60, 1e-3);
    // Facing along the road.
    EXPECT_NEAR(f->transform().forward().x, 1.0f, 1e-3);
}

TEST(PathFollower, SpeedZeroStillReappliesThePlaceAndNoPathNeverMoves) {
    FollowWorld t;
    auto* still = t.follower(t.road("Road", 0, 10), 0.0f);
    t.step();
    // The unit is pushed off the road by hand. Its distance is still 0, so the next step puts it
    // back at the road's start.
    still->transform().set_position({3, 3, 3});
    t.step();
    EXPECT_EQ(still->transform().position(), lt::vec3(0, 0, 0));

    auto* lost = t.follower(nullptr, 5.0f);
    lost->transform().set_position({1, 2, 3});
    t.step(10);
    EXPECT_EQ(lost->transform().position(), lt::vec3(1, 2, 3));
    // A follower without a path is a normal state and logs nothing.
    EXPECT_TRUE(t.world->log().lines().empty());
}

TEST(PathFollower, ANewPathKeepsTheTravelledDistance) {
    FollowWorld t;
    auto* f = t.follower(t.road("Road", 0, 10), 3.0f);
    t.step(60);  // 3 units along
    auto* other = t.road("Other", 100, 20, 5);
    f->followedPath = other;
    t.step();
    // 60 frames at speed 3 give 3 units and the frame after the switch adds 0.05. Counted from the
    // new road's start at 100, that is 103.05.
    EXPECT_NEAR(f->transform().position().x, 100 + 3.05f, 1e-2);
    EXPECT_NEAR(f->transform().position().z, 5, 1e-4);
}

TEST(PathFollower, AnEditReseatsTheDistanceSoTheUnitDoesNotJump) {
    FollowWorld t;
    lt::PathCreator* road = t.road("Road", 0, 10);
    auto* f = t.follower(road, 0.0f);
    t.step();
    f->speed = 6.0f;
    t.step(30);  // 3 units along
    const float x = f->transform().position().x;
    // Move the whole road 2 units back: the unit stays where it stands, now 5 units along.
    road->set_anchor(0, {-2, 0, 0});
    // No frame runs between the edit and this check. The road now starts at -2, so a unit standing
    // at x = 3 has 5 units of road behind it.
    EXPECT_NEAR(f->distance_travelled(), x + 2.0f, 0.05);
    // At speed 6 the next step would add 0.1, more than the tolerance of 0.05. At speed 0 it only
    // places the unit again from its re-seated distance.
    f->speed = 0.0f;
    t.step();
    EXPECT_NEAR(f->transform().position().x, x, 0.05);
}

TEST(PathFollower, ADisabledFollowerKeepsItsDistance) {
    FollowWorld t;
    auto* f = t.follower(t.road("Road", 0, 10), 6.0f);
    t.step(30);
    const float d = f->distance_travelled();
    f->set_enabled(false);
    t.step(30);
    EXPECT_FLOAT_EQ(f->distance_travelled(), d);
    f->set_enabled(true);
    t.step();
    // One frame at speed 6 adds 0.1, so the half second spent disabled is not caught up.
    EXPECT_NEAR(f->distance_travelled(), d + 0.1f, 1e-4);
}

}  // namespace
}  // namespace game
