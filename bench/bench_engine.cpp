// Engine core speed: tag searches, spawning and destroying template copies, and one frame of many components.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/store.h"
#include "engine/world/component.h"
#include "engine/world/object.h"
#include "engine/world/registry.h"
#include "engine/world/scene.h"
#include "engine/world/world.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A per-frame step that does nothing, but through a virtual call the optimiser must keep.
class BenchTicker final : public lt::Component {
public:
    int ticks = 0;
    void on_update() override { benchmark::DoNotOptimize(ticks); }
};

// A reference inside the hierarchy, the field a spawn has to remap to the copy.
class BenchLink final : public lt::Component {
public:
    lt::ObjectRef target;
    float speed = 1.5f;
};

class BenchPayload final : public lt::Component {
public:
    int count = 3;
    lt::vec3 offset{1.0f, 2.0f, 3.0f};
    std::string label = "payload";
};

void register_bench_types(lt::Registry& types) {
    types.add<BenchTicker>("BenchTicker").field("ticks", &BenchTicker::ticks);
    types.add<BenchLink>("BenchLink").field("target", &BenchLink::target).field("speed", &BenchLink::speed);
    types.add<BenchPayload>("BenchPayload")
        .field("count", &BenchPayload::count)
        .field("offset", &BenchPayload::offset)
        .field("label", &BenchPayload::label);
}

// --- Tag search ---------------------------------------------------------------------------------
// args: objects in the scene, how many of them carry the searched tag (spread evenly, the rest carry
// another tag or none). The time should follow the matches and stay flat as the scene grows.

struct TagScene {
    lt::Store store;
    lt::World world{store};

    TagScene(std::int64_t objects, std::int64_t matches) {
        const std::int64_t every = objects / matches;
        for (std::int64_t i = 0; i < objects; ++i) {
            lt::Object* o = world.create_object("Obj");
            if (i % every == 0 && i / every < matches)
                o->set_tag("Needle");
            else if (i % 2 == 0)
                o->set_tag("Hay");
        }
    }
};

void BM_FindWithTag(benchmark::State& state) {
    TagScene scene(state.range(0), state.range(1));
    if (scene.world.count_with_tag("Needle") != static_cast<std::size_t>(state.range(1))) {
        state.SkipWithError("wrong number of tagged objects");
        return;
    }
    for (auto _ : state) {
        std::vector<lt::Object*> found = scene.world.find_with_tag("Needle");
        benchmark::DoNotOptimize(found.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_FindWithTag)->ArgNames({"objects", "matches"})->Args({10000, 100})->Args({100000, 100})->Args({10000, 1000});

void BM_CountWithTag(benchmark::State& state) {
    TagScene scene(state.range(0), state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(scene.world.count_with_tag("Needle"));
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_CountWithTag)->ArgNames({"objects", "matches"})->Args({10000, 100})->Args({100000, 100})->Args({10000, 1000});

// --- Spawn and destroy --------------------------------------------------------------------------
// A 10-object template (root; A with A1..A3; B with B1, B2; C with C1) with a link on the root to a
// grandchild and payloads on four objects, built not live in the active scene. Each frame spawns
// `per_frame` copies, asks to destroy them all, and steps once: the copies are created, started,
// stepped and freed within the frame. `bystanders` more root objects (without components) stand in
// the scene, to show what the size of the scene adds.

struct SpawnScene {
    lt::Store store;
    lt::World world{store};
    lt::Object* root = nullptr;

    explicit SpawnScene(std::int64_t bystanders) {
        register_bench_types(world.types());
        world.set_active_scene(std::make_unique<lt::Scene>());
        for (std::int64_t i = 0; i < bystanders; ++i) world.create_object("House");
        lt::Scene& scene = *world.active_scene();
        root = world.build_object(scene, "Car", nullptr, /*is_template=*/true);
        lt::Object* a = world.build_object(scene, "A", root, true);
        lt::Object* b = world.build_object(scene, "B", root, true);
        lt::Object* c = world.build_object(scene, "C", root, true);
        world.build_object(scene, "A1", a, true);
        lt::Object* a2 = world.build_object(scene, "A2", a, true);
        world.build_object(scene, "A3", a, true);
        lt::Object* b1 = world.build_object(scene, "B1", b, true);
        world.build_object(scene, "B2", b, true);
        lt::Object* c1 = world.build_object(scene, "C1", c, true);
        auto* link = static_cast<BenchLink*>(world.build_component(*root, world.types().of<BenchLink>()));
        link->target = a2;
        for (lt::Object* o : {root, a2, b1, c1}) world.build_component(*o, world.types().of<BenchPayload>());
        root->set_tag("Car");
    }
};

void BM_SpawnDestroyTemplate(benchmark::State& state) {
    SpawnScene s(state.range(1));
    const std::int64_t per_frame = state.range(0);
    const std::size_t settled = s.world.object_count();
    // The copy's link must point into the copy, or the loop would measure a broken spawn.
    {
        lt::Object* copy = s.world.spawn(s.root, lt::vec3(1.0f), lt::identity_rotation());
        const BenchLink* link = copy ? copy->get_component<BenchLink>() : nullptr;
        const lt::Object* target = link ? link->target.get() : nullptr;
        if (!target || target == s.root->transform().child(0)->transform().child(1) ||
            target != copy->transform().child(0)->transform().child(1)) {
            state.SkipWithError("spawned link does not point into the copy");
            return;
        }
        s.world.destroy(copy);
        s.world.step(kFrame);
    }
    std::vector<lt::Object*> copies(static_cast<std::size_t>(per_frame));
    for (auto _ : state) {
        for (auto& copy : copies) copy = s.world.spawn(s.root, lt::vec3(1.0f, 0.0f, 2.0f), lt::identity_rotation());
        for (lt::Object* copy : copies) s.world.destroy(copy);
        s.world.step(kFrame);
    }
    if (s.world.object_count() != settled) state.SkipWithError("copies left behind after the frame");
    state.SetItemsProcessed(state.iterations() * per_frame);  // items_per_second: hierarchies spawned and destroyed
}
BENCHMARK(BM_SpawnDestroyTemplate)
    ->ArgNames({"per_frame", "bystanders"})
    ->Args({1, 0})
    ->Args({100, 0})
    ->Args({1, 10000})
    ->Args({100, 10000})
    ->Unit(benchmark::kMicrosecond);

// --- One frame ----------------------------------------------------------------------------------
// 10 000 objects with one enabled, started component each; one world.step. Target: under 0.5 ms.

void BM_StepEmptyUpdates(benchmark::State& state) {
    lt::Store store;
    lt::World world(store);
    register_bench_types(world.types());
    const std::int64_t n = state.range(0);
    for (std::int64_t i = 0; i < n; ++i) world.add_component<BenchTicker>(*world.create_object("Ticker"));
    world.step(kFrame);  // the starts happen here, not in the measured frames
    for (auto _ : state) world.step(kFrame);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StepEmptyUpdates)->ArgName("components")->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
