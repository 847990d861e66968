// Path ends pinned to objects: both ends or one, in the path's own space, only in play mode, and a
// follower on the path re-seats itself when an end moves.
#include <gtest/gtest.h>

#include "game/effects/path_auto_end_points.h"
#include "tests/game/vehicles/fleet_world.h"

namespace game::test {
namespace {

struct PinnedPath {
    GameWorld t;
    lt::Object* line = t.object("TowLine");
    lt::PathCreator* path = line->add_component<lt::PathCreator>();
    PathAutoEndPoints* pins = line->add_component<PathAutoEndPoints>();
    lt::Object* truck = t.object("Truck");
    lt::Object* car = t.object("Car");

    PinnedPath() {
        line->transform().set_local_position({10, 0, 0});  // its own space is shifted
        path->anchors = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}};
        path->rebuild();
        pins->path = path;
        pins->runInPlayMode = true;
        truck->transform().set_local_position({10, 0, 5});
        car->transform().set_local_position({18, 0, 5});
    }
};

TEST(PathAutoEndPoints, PinsTheEndsThatHaveAnObject) {
    struct Case {
        bool origin, target, play;
        lt::vec3 first, last;
    };
    const Case cases[] = {
        {true, true, true, {0, 0, 5}, {8, 0, 5}},
        {false, true, true, {0, 0, 0}, {8, 0, 5}},  // no origin: only the last point moves
        {true, false, true, {0, 0, 5}, {4, 0, 0}},
        {true, true, false, {0, 0, 0}, {4, 0, 0}},  // not in play mode: nothing
    };
    for (const Case& c : cases) {
        PinnedPath p;
        if (c.origin) p.pins->origin = p.truck;
        if (c.target) p.pins->target = p.car;
        p.pins->runInPlayMode = c.play;
        p.t.step();
        EXPECT_EQ(p.path->anchor(0), c.first) << c.origin << c.target << c.play;
        EXPECT_EQ(p.path->anchor(2), c.last) << c.origin << c.target << c.play;
        EXPECT_EQ(p.path->anchor(1), lt::vec3(2, 0, 0)) << "the middle is the author's";
    }
}

TEST(PathAutoEndPoints, AFollowerOnThePathReseatsWhenAnEndMoves) {
    PinnedPath p;
    p.pins->origin = p.truck;
    p.pins->target = p.car;
    p.truck->transform().set_local_position({10, 0, 0});
    p.car->transform().set_local_position({14, 0, 0});  // where the path already is
    lt::Object* hook = p.t.object("Hook");
    auto* follower = hook->add_component<PathFollower>();
    follower->followedPath = p.path;
    follower->speed = 0.0f;
    p.t.step(2);
    hook->transform().set_local_position({12, 0, 0});  // as if placed mid-line
    follower->OnPathChanged();
    ASSERT_NEAR(follower->distance_travelled(), 2.0f, 0.05f);

    // The truck drives 3 units ahead: the line grows at its start, and the hook stays where it hangs.
    const std::size_t listeners = p.path->subscriber_count();
    p.truck->transform().set_local_position({7, 0, 0});
    p.t.step();
    EXPECT_EQ(p.path->subscriber_count(), listeners);
    EXPECT_NEAR(follower->distance_travelled(), 5.0f, 0.1f) << "re-seated to the closest point";
    p.t.step();
    EXPECT_NEAR(hook->transform().position().x, 12.0f, 0.1f);

    // No path: a clear note instead of a crash.
    p.pins->path = nullptr;
    p.t.take_log();
    p.t.step();
    const std::vector<std::string> log = p.t.take_log();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log[0].find("TowLine: PathAutoEndPoints.path is not set"), std::string::npos) << log[0];
}

}  // namespace
}  // namespace game::test
