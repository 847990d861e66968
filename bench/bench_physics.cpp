// Physics speed: one fixed step of 10 000 moving solid boxes with 50 triggers, and the per-frame probes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/store/store.h"
#include "engine/world/scene.h"
#include "engine/world/world.h"

namespace {

constexpr float kArea = 200.0f;  // the boxes spread over kArea x kArea: about one per 4 square units

struct Crowd {
    lt::Store store;
    std::unique_ptr<lt::World> world;
    lt::Physics* physics = nullptr;
    std::vector<lt::Object*> movers;
    std::vector<lt::vec3> velocities;
    std::mt19937 rng{2024};

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

    Crowd(int boxes, int triggers) : world(std::make_unique<lt::World>(store)) {
        lt::register_physics(world->types());
        world->set_active_scene(std::make_unique<lt::Scene>());
        lt::install_physics(*world);
        physics = lt::physics(*world);
        for (int i = 0; i < boxes; ++i) {
            lt::Object* o = world->create_object("Box");
            o->transform().set_position(lt::vec3(uniform(0, kArea), 0, uniform(0, kArea)));
            o->transform().set_euler_angles(lt::vec3(0, uniform(0, 360), 0));
            o->add_component<lt::BoxCollider>()->size = lt::vec3(1.0f, 1.0f, 2.0f);
            movers.push_back(o);
            const float a = uniform(0, 6.2831853f);
            velocities.emplace_back(3.0f * std::cos(a), 0.0f, 3.0f * std::sin(a));
        }
        for (int i = 0; i < triggers; ++i) {
            lt::Object* o = world->create_object("Trigger");
            o->transform().set_position(lt::vec3(uniform(0, kArea), 0, uniform(0, kArea)));
            auto* c = o->add_component<lt::BoxCollider>();
            c->size = lt::vec3(4.0f, 2.0f, 4.0f);
            c->is_trigger = true;
        }
        physics->fixed_step(*world, lt::Time::kFixedStep);
    }

    // What path followers do between two steps: every box moves a little.
    void move_all() {
        for (std::size_t i = 0; i < movers.size(); ++i) {
            lt::Transform& t = movers[i]->transform();
            lt::vec3 p = t.position() + velocities[i] * lt::Time::kFixedStep;
            if (p.x < 0 || p.x > kArea) velocities[i].x = -velocities[i].x;
            if (p.z < 0 || p.z > kArea) velocities[i].z = -velocities[i].z;
            t.set_position(p);
        }
    }
};

// The whole fixed step: place 10 050 colliders, rebuild the grid, find and report the trigger pairs.
void BM_FixedStep10000Boxes50Triggers(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)), 50);
    for (auto _ : state) {
        state.PauseTiming();
        crowd.move_all();
        state.ResumeTiming();
        crowd.physics->fixed_step(*crowd.world, lt::Time::kFixedStep);
    }
    state.counters["pairs"] = static_cast<double>(crowd.physics->pair_count());
    state.counters["cell"] = crowd.physics->cell_size();
}
BENCHMARK(BM_FixedStep10000Boxes50Triggers)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same with the moving done inside the measured loop, as a frame pays it.
void BM_MoveAndStep10000Boxes50Triggers(benchmark::State& state) {
    Crowd crowd(10000, 50);
    for (auto _ : state) {
        crowd.move_all();
        crowd.physics->fixed_step(*crowd.world, lt::Time::kFixedStep);
    }
}
BENCHMARK(BM_MoveAndStep10000Boxes50Triggers)->Unit(benchmark::kMicrosecond);

// A probe of radius 1 among 10 000 colliders, as a vehicle's proximity test runs each frame.
void BM_OverlapSphereAmong10000(benchmark::State& state) {
    Crowd crowd(10000, 50);
    std::vector<lt::Collider*> found;
    std::size_t total = 0;
    int i = 0;
    for (auto _ : state) {
        const lt::vec3 at(static_cast<float>((i * 37) % 200), 0, static_cast<float>((i * 91) % 200));
        total += crowd.physics->overlap_sphere(at, 1.0f, lt::LayerMask::everything(), found);
        ++i;
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_OverlapSphereAmong10000);

// One character move of a frame's length among 10 000 colliders.
void BM_CharacterMoveAmong10000(benchmark::State& state) {
    Crowd crowd(10000, 50);
    lt::Object* o = crowd.world->create_object("Walker");
    o->transform().set_position(lt::vec3(100, 0, 100));
    auto* walker = o->add_component<lt::CharacterController>();
    crowd.physics->sync_transforms();
    float angle = 0;
    for (auto _ : state) {
        angle += 0.05f;
        walker->move(lt::vec3(std::cos(angle), 0, std::sin(angle)) * 0.1f);
    }
}
BENCHMARK(BM_CharacterMoveAmong10000);

// A ray over every collider, as a tap on the screen casts it.
void BM_RaycastAmong10000(benchmark::State& state) {
    Crowd crowd(10000, 50);
    int i = 0;
    for (auto _ : state) {
        const lt::Ray ray{lt::vec3(static_cast<float>(i % 200), 50, static_cast<float>((i * 7) % 200)),
                          lt::vec3(0, -1, 0)};
        benchmark::DoNotOptimize(crowd.physics->raycast(ray, 1000.0f, lt::LayerMask::everything()));
        ++i;
    }
}
BENCHMARK(BM_RaycastAmong10000)->Unit(benchmark::kMicrosecond);

}  // namespace
