// PathCreator in a world: world-space queries through its transform, scene data, copies, and the
// edit notification with subscribers that come and go.
#include <gtest/gtest.h>

#include "engine/path/path_creator.h"
#include "engine/world/scene_loader.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_world.h"

namespace lt::test {
namespace {

using Lines = std::vector<std::string>;

struct PathWorld : TestWorld {
    PathWorld() { register_path(world->types()); }

    PathCreator* make_path(const std::string& name, std::vector<vec3> anchors, bool closed = false) {
        Object* o = world->create_object(name);
        auto* p = o->add_component<PathCreator>();
        p->anchors = std::move(anchors);
        p->closed = closed;
        p->rebuild();
        return p;
    }
    // A subscriber that re-seats its distance on the path, as a follower does, and logs the call.
    Recorder* follower(PathCreator& path, const std::string& name, float* distance) {
        Object* o = world->create_object(name);
        auto* r = o->add_component<Recorder>();
        r->log_updates = false;
        path.subscribe(*r, [r, &path, distance] {
            if (distance) *distance = path.closest_distance_to(r->transform().position());
            r->note("changed");
        });
        return r;
    }
};

TEST(PathCreator, QueriesAreInWorldSpaceThroughTheObjectTransform) {
    PathWorld t;
    PathCreator* p = t.make_path("Road", {{0, 0, 0}, {10, 0, 0}});
    // Turned a quarter about up and moved: local +x runs along world -z.
    p->transform().set_position({0, 0, 5});
    p->transform().set_euler_angles({0, 90, 0});
    EXPECT_NEAR(p->length(), 10.0f, 1e-4f);
    EXPECT_NEAR(glm::length(p->point_at_distance(4, EndOfPath::stop) - vec3(0, 0, 1)), 0.0f, 1e-4f);
    const quat r = p->rotation_at_distance(4, EndOfPath::stop);
    EXPECT_GT(std::fabs(glm::dot(r, euler_to_quat({0, 180, 0}))), 1.0f - 1e-5f);
    EXPECT_NEAR(p->closest_distance_to({1, 0, -2}), 7.0f, 1e-3f);

    // Coming back in reverse mode the rotation looks the other way (world +z here).
    const quat back = p->rotation_at_distance(14, EndOfPath::reverse);
    EXPECT_NEAR(glm::length(back * vec3(0, 0, 1) - vec3(0, 0, 1)), 0.0f, 1e-4f);

    // The follower's one-call pose is the same point and rotation.
    for (float d : {0.0f, 3.3f, 12.5f, -4.0f}) {
        const PathCreator::Pose pose = p->pose_at_distance(d, EndOfPath::reverse);
        EXPECT_EQ(pose.position, p->point_at_distance(d, EndOfPath::reverse));
        EXPECT_EQ(pose.rotation, p->rotation_at_distance(d, EndOfPath::reverse));
    }

    // A parent's placement counts too.
    Object* parent = t.world->create_object("Parent");
    parent->transform().set_position({100, 0, 0});
    p->object().transform().set_parent(parent, false);
    EXPECT_NEAR(glm::length(p->point_at_distance(4, EndOfPath::stop) - vec3(100, 0, 1)), 0.0f, 1e-4f);
}

// The followers' placement is the point and the rotation of the two separate queries to the bit,
// whatever was asked before it: along a straight (where units share one facing), round a bend, back
// to the straight, at a standstill, and after the path itself turned.
TEST(PathCreator, PlacementIsThePointAndTheRotationWhateverCameBefore) {
    PathWorld t;
    PathCreator* p = t.make_path("Road", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true);
    auto same = [&](float d, EndOfPath mode) {
        SCOPED_TRACE("distance " + std::to_string(d));
        const PathCreator::Pose pose = p->place_at_distance(d, mode);
        EXPECT_EQ(pose.position, p->point_at_distance(d, mode));
        EXPECT_EQ(pose.rotation, p->rotation_at_distance(d, mode));
    };
    const float distances[] = {1.0f, 1.5f, 2.0f, 2.0f, 12.0f, 14.5f, 2.5f, 0.0f, -3.0f, 25.0f, 2.5f};
    for (float d : distances) same(d, EndOfPath::loop);
    for (float d : distances) same(d, EndOfPath::reverse);
    p->transform().set_euler_angles({0, 90, 0});
    for (float d : distances) same(d, EndOfPath::loop);
}

TEST(PathCreator, LoadsFromSceneDataAndCopiesBuildTheirOwnTable) {
    PathWorld t;
    TempDir dir;
    auto load = parse_scene_text(Assets(dir.str()), "scenes/test.json", R"({"scene": "roads", "objects": [
      {"name": "Ring", "position": [0, 0, 0], "components": [{"type": "PathCreator",
        "anchors": [[3, 0, 0], [0, 0, 3], [-3, 0, 0], [0, 0, -3]], "closed": true, "vertex_spacing": 0.05}]},
      {"name": "Arc", "components": [{"type": "PathCreator", "auto_controls": false,
        "anchors": [[5, 0, 0], [0, 0, 5]], "controls": [[5, 0, 2.7614235], [2.7614235, 0, 5]]}]},
      {"name": "Broken", "components": [{"type": "PathCreator", "auto_controls": false,
        "anchors": [[0, 0, 0], [10, 0, 0]], "controls": [[1, 0, 0]]}]}
    ]})", t.world->types(), t.world->layers());
    ASSERT_TRUE(load.data) << (load.errors.empty() ? "" : load.errors.front());
    t.world->set_active_scene(instantiate_scene(*t.world, *load.data, 1));
    go_live(*t.world, *t.world->active_scene());

    auto* ring = t.world->find("Ring")->get_component<PathCreator>();
    ASSERT_NE(ring, nullptr);
    EXPECT_NEAR(ring->length(), 2.0f * 3.14159265f * 3.0f, 0.02f);
    EXPECT_FLOAT_EQ(ring->path().vertex_spacing(), 0.05f);
    EXPECT_EQ(ring->anchor_count(), 4);
    auto* arc = t.world->find("Arc")->get_component<PathCreator>();
    EXPECT_NEAR(arc->length(), 3.14159265f * 2.5f, 0.01f);
    EXPECT_FALSE(arc->path().auto_controls());
    auto* broken = t.world->find("Broken")->get_component<PathCreator>();
    EXPECT_NEAR(broken->length(), 10.0f, 1e-3f);
    EXPECT_TRUE(t.world->log().contains("Broken: PathCreator.controls needs 2 points (two per segment), found 1; "
                                        "using auto controls"));

    // A copy has its own table: editing it leaves the original alone.
    Object* copy = t.world->spawn(&ring->object(), vec3(10, 0, 0), identity_rotation());
    auto* copied = copy->get_component<PathCreator>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NEAR(copied->length(), ring->length(), 1e-4f);
    EXPECT_NEAR(glm::length(copied->point_at_distance(0) - vec3(13, 0, 0)), 0.0f, 1e-4f);
    copied->set_anchor(0, {6, 0, 0});
    EXPECT_GT(copied->length(), ring->length() + 1.0f);
    EXPECT_EQ(ring->anchor(0), vec3(3, 0, 0));
}

TEST(PathCreator, EditReseatsSubscribersAndSkipsDestroyedOnes) {
    PathWorld t;
    PathCreator* p = t.make_path("Road", {{0, 0, 0}, {10, 0, 0}});
    float near_distance = 6.0f;
    Recorder* near = t.follower(*p, "Near", &near_distance);
    near->transform().set_position(p->point_at_distance(near_distance, EndOfPath::stop));
    Recorder* gone = t.follower(*p, "Gone", nullptr);
    t.take_log();

    // Moving the first anchor back by 4 makes the path longer; the follower keeps its place.
    p->set_anchor(0, {-4, 0, 0});
    EXPECT_EQ(t.take_log(), (Lines{"Near.changed", "Gone.changed"}));
    EXPECT_NEAR(p->length(), 14.0f, 1e-3f);
    EXPECT_NEAR(near_distance, 10.0f, 1e-3f);
    EXPECT_NEAR(glm::length(p->point_at_distance(near_distance, EndOfPath::stop) - vec3(6, 0, 0)), 0.0f, 1e-3f);
    EXPECT_EQ(p->anchors.front(), vec3(-4, 0, 0)) << "the fields follow the edit";

    t.world->destroy(&gone->object());
    t.step();
    t.take_log();
    p->set_last_anchor({20, 0, 0});
    EXPECT_EQ(t.take_log(), (Lines{"Near.changed"})) << "a destroyed subscriber is never called";
    EXPECT_EQ(p->subscriber_count(), 1u);
    EXPECT_NEAR(p->length(), 24.0f, 1e-3f);

    // Setting a value it already has is no change.
    p->set_last_anchor({20, 0, 0});
    EXPECT_EQ(t.take_log(), Lines{});
    // Out of range: skipped and logged once.
    p->set_anchor(7, {1, 1, 1});
    p->set_anchor(7, {1, 1, 1});
    EXPECT_EQ(t.take_log(), (Lines{"Road: PathCreator.set_anchor(7) is outside its 2 anchors; skipped"}));
}

TEST(PathCreator, SubscribersMayComeAndGoDuringANotification) {
    PathWorld t;
    PathCreator* p = t.make_path("Road", {{0, 0, 0}, {10, 0, 0}});
    Object* o = t.world->create_object("Owner");
    auto* owner = o->add_component<Recorder>();
    std::vector<std::string> calls;
    PathCreator::Subscription first = 0;
    first = p->subscribe(*owner, [&] {
        calls.push_back("first");
        p->unsubscribe(first);  // leaves while running
        p->subscribe(*owner, [&] { calls.push_back("late"); });
    });
    const auto other = p->subscribe(*owner, [&] { calls.push_back("other"); });
    p->set_anchor(1, {11, 0, 0});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "other"})) << "one joining now hears the next edit";
    calls.clear();
    p->set_anchor(1, {12, 0, 0});
    EXPECT_EQ(calls, (std::vector<std::string>{"other", "late"}));
    calls.clear();
    p->unsubscribe(other);
    p->rebuild();
    EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
    EXPECT_EQ(p->subscriber_count(), 1u);
}

TEST(PathCreator, TooFewAnchorsStayAtTheObjectAndWarnOnce) {
    PathWorld t;
    PathCreator* p = t.make_path("Stub", {});
    p->transform().set_position({1, 2, 3});
    t.step(3);
    EXPECT_EQ(p->length(), 0.0f);
    EXPECT_EQ(p->point_at_distance(5), vec3(1, 2, 3));
    EXPECT_EQ(p->closest_distance_to({9, 9, 9}), 0.0f);
    EXPECT_EQ(p->rotation_at_distance(5), p->transform().rotation());
    int warnings = 0;
    for (const auto& line : t.world->log().lines())
        if (line == "Stub: PathCreator.anchors needs at least 2 anchors, found 0") ++warnings;
    EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace lt::test
