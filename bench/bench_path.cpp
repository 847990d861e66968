// Bezier path speed: point and rotation at a distance on a long road, closest distance, and the
// rebuild after an anchor edit. Target: a point at a distance on a 200-anchor road under 100 ns.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/path/path_creator.h"
#include "engine/store/store.h"
#include "engine/world/world.h"

namespace {

// A winding road of 200 anchors, about 1 200 units long: some 12 000 table vertices at 0.1 spacing.
std::vector<lt::vec3> winding_road(int anchors) {
    std::vector<lt::vec3> out;
    for (int i = 0; i < anchors; ++i) {
        const float x = static_cast<float>(i);
        out.emplace_back(5.0f * x, 0.5f * std::sin(x * 0.3f), 10.0f * std::sin(x * 0.7f));
    }
    return out;
}

struct RoadWorld {
    lt::Store store;
    lt::World world{store};
    lt::PathCreator* path = nullptr;

    explicit RoadWorld(int anchors) {
        lt::register_path(world.types());
        world.set_active_scene(std::make_unique<lt::Scene>());
        lt::Object* o = world.create_object("Road");
        o->transform().set_position({3, 0, -7});
        o->transform().set_euler_angles({0, 30, 0});
        path = o->add_component<lt::PathCreator>();
        path->anchors = winding_road(anchors);
        path->rebuild();
    }
};

// Distances that jump about the road as many followers at different places would ask for them.
std::vector<float> query_distances(float length, int n) {
    std::vector<float> out;
    std::uint32_t x = 12345u;
    for (int i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        out.push_back(static_cast<float>(x >> 8) / static_cast<float>(1u << 24) * length * 1.5f - length * 0.25f);
    }
    return out;
}

void BM_PathPointAtDistance(benchmark::State& state) {
    RoadWorld road(static_cast<int>(state.range(0)));
    const auto ds = query_distances(road.path->length(), 1024);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(road.path->point_at_distance(ds[i++ & 1023], lt::EndOfPath::loop));
    }
    state.counters["vertices"] = static_cast<double>(road.path->path().vertices().size());
}
BENCHMARK(BM_PathPointAtDistance)->Arg(200)->Arg(20);

// The same lookup without the object's transform: the table alone.
void BM_PathLocalPointAtDistance(benchmark::State& state) {
    RoadWorld road(200);
    const lt::BezierPath& path = road.path->path();
    const auto ds = query_distances(path.length(), 1024);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(path.point_at_distance(ds[i++ & 1023], lt::EndOfPath::reverse));
}
BENCHMARK(BM_PathLocalPointAtDistance);

void BM_PathRotationAtDistance(benchmark::State& state) {
    RoadWorld road(200);
    const auto ds = query_distances(road.path->length(), 1024);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(road.path->rotation_at_distance(ds[i++ & 1023], lt::EndOfPath::reverse));
    }
}
BENCHMARK(BM_PathRotationAtDistance);

// What a follower asks each frame: point and rotation in one call.
void BM_PathPoseAtDistance(benchmark::State& state) {
    RoadWorld road(200);
    const auto ds = query_distances(road.path->length(), 1024);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(road.path->pose_at_distance(ds[i++ & 1023], lt::EndOfPath::loop));
}
BENCHMARK(BM_PathPoseAtDistance);

// A follower's re-seat after an edit: segments whose bounding sphere is farther than the best so
// far are skipped.
void BM_PathClosestDistance(benchmark::State& state) {
    RoadWorld road(200);
    const auto ds = query_distances(road.path->length(), 64);
    std::vector<lt::vec3> points;
    for (float d : ds) points.push_back(road.path->point_at_distance(d) + lt::vec3(0.5f, 0.2f, -0.3f));
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(road.path->closest_distance_to(points[i++ & 63]));
}
BENCHMARK(BM_PathClosestDistance)->Unit(benchmark::kMicrosecond);

// An end pinned to a moving object: one anchor edit, the table rebuilt, no subscribers. The end
// moves back and forth by half a unit, so the road keeps its size.
void BM_PathEditRebuild(benchmark::State& state) {
    RoadWorld road(static_cast<int>(state.range(0)));
    const lt::vec3 end = road.path->anchor(road.path->anchor_count() - 1);
    int i = 0;
    for (auto _ : state) {
        road.path->set_last_anchor(end + lt::vec3(0, 0, (++i & 1) ? 0.5f : 0.0f));
        benchmark::DoNotOptimize(road.path->length());
    }
    state.counters["vertices"] = static_cast<double>(road.path->path().vertices().size());
}
BENCHMARK(BM_PathEditRebuild)->Arg(200)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
