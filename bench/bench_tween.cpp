// Tween speed: one frame of 5 000 running tweens (target under 0.3 ms), and tweens that start and
// finish every frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/store/store.h"
#include "engine/tween/tweens.h"
#include "engine/world/world.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct TweenScene {
    lt::Store store;
    lt::World world{store};
    lt::Tweens* tweens = nullptr;
    std::vector<lt::Object*> objects;

    explicit TweenScene(int count) {
        world.set_active_scene(std::make_unique<lt::Scene>());
        lt::install_tween(world);
        tweens = lt::find_tweens(world);
        tweens->set_capacity(count, count);
        // A few parents, so that world moves go through a parent transform as they do in scenes.
        lt::Object* parents[4] = {nullptr, world.create_object("P1"), world.create_object("P2"), nullptr};
        parents[1]->transform().set_position({5, 0, 0});
        parents[2]->transform().set_euler_angles({0, 45, 0});
        for (int i = 0; i < count; ++i) objects.push_back(world.create_object("O" + std::to_string(i), parents[i & 3]));
    }

    // Every object gets a tween that outlasts the run; the kinds and eases are mixed.
    void start_long_tweens() {
        const lt::Ease eases[] = {lt::Ease::out_quad, lt::Ease::out_bounce, lt::Ease::out_expo, lt::Ease::in_out_sine};
        for (std::size_t i = 0; i < objects.size(); ++i) {
            lt::Object& o = *objects[i];
            const lt::vec3 to(static_cast<float>(i), 1.0f, -2.0f);
            const float long_time = 1e6f;
            lt::Tween t;
            switch (i % 4) {
                case 0: t = tweens->move(o, to, long_time); break;
                case 1: t = tweens->local_move(o, to, long_time); break;
                case 2: t = tweens->scale(o, lt::vec3(1.5f), long_time); break;
                default: t = tweens->jump(o, to, 1.0f, 2, long_time); break;
            }
            t.ease(eases[(i / 4) % 4]).on_complete([] {});
        }
    }
};

// The whole frame of a world whose only work is the tweens.
void BM_TweenFrame(benchmark::State& state) {
    TweenScene scene(static_cast<int>(state.range(0)));
    scene.start_long_tweens();
    scene.world.step(kFrame);
    for (auto _ : state) scene.world.step(kFrame);
    state.counters["tweens"] = static_cast<double>(scene.tweens->running());
}
BENCHMARK(BM_TweenFrame)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The tween pass alone.
void BM_TweenPass(benchmark::State& state) {
    TweenScene scene(static_cast<int>(state.range(0)));
    scene.start_long_tweens();
    scene.world.step(kFrame);
    for (auto _ : state) scene.tweens->after_sequences(scene.world, kFrame);
}
BENCHMARK(BM_TweenPass)->Arg(5000)->Unit(benchmark::kMicrosecond);

// 500 tweens made, run to their end and their callbacks each frame: the churn of popups and returns.
void BM_TweenChurn(benchmark::State& state) {
    TweenScene scene(500);
    int completed = 0;
    for (auto _ : state) {
        for (lt::Object* o : scene.objects)
            scene.tweens->move(*o, {1, 2, 3}, 0.0f).on_complete([&completed] { ++completed; });
        scene.world.step(kFrame);
    }
    benchmark::DoNotOptimize(completed);
}
BENCHMARK(BM_TweenChurn)->Unit(benchmark::kMicrosecond);

}  // namespace
