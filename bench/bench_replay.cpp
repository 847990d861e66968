// Replays: the store hash taken each simulated second, and reading and writing ten minutes of
// desktop play (a measured step every frame, a drag every ten seconds, a tap every three).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/replay/replay.h"
#include "engine/store/store.h"

namespace {

using namespace lt;

// Keys alternate between floats at even i and ints at odd i, so Arg(100) hashes 50 of each. The
// store is filled before the timed loop, which leaves only the hash in the measurement.
void BM_StoreHash(benchmark::State& state) {
    Store store;
    for (int i = 0; i < state.range(0); ++i) {
        if (i % 2)
            store.set_int("key" + std::to_string(i), i * 37);
        else
            store.set_float("speedC" + std::to_string(i), 0.1f * static_cast<float>(i));
    }
    for (auto _ : state) benchmark::DoNotOptimize(store_hash(store));
}
BENCHMARK(BM_StoreHash)->Arg(100)->Arg(1000);

Replay ten_minutes_on_the_desktop() {
    Replay r;
    // 36000 frames at 60 a second make 600 seconds.
    r.frames = 36000;
    for (long long f = 0; f < r.frames; ++f) {
        // A display at 60 Hz measured by a clock: the steps jitter around 1/60 s.
        const float dt = 1.0f / 60.0f + static_cast<float>((f * 7919) % 61 - 30) * 1e-6f;
        // The remainder runs from 0 to 60, so the jitter stays within 30 microseconds either way:
        // frame 0 gets -30 and frame 1 gets +20. Neighbouring steps therefore differ.
        r.dt.emplace_back(1, dt);
        if (f % 600 < 60) {
            // A drag fills the first 60 frames of every 600: down at 0, moves from 1 to 58, up at
            // 59, ending at (329.25, 562).
            ReplayEvent e;
            e.frame = f;
            e.kind = f % 600 == 0 ? ReplayEvent::Kind::down : f % 600 == 59 ? ReplayEvent::Kind::up : ReplayEvent::Kind::move;
            e.position = {270.25f + static_cast<float>(f % 600), 650.5f - static_cast<float>(f % 600) * 1.5f};
            r.events.push_back(e);
        } else if (f % 180 == 90 || f % 180 == 92) {
            // A tap that falls inside a drag is dropped whole: frames 630 and 632 both belong to
            // the drag begun at 600, so no second press interrupts it.
            ReplayEvent e;
            e.frame = f;
            e.kind = f % 180 == 90 ? ReplayEvent::Kind::down : ReplayEvent::Kind::up;
            e.position = {540.0f, 960.0f};
            r.events.push_back(e);
        }
        // These are filler values, not hashes of a store. The odd multiplier, wrapping at 64 bits,
        // keeps them distinct.
        if (f % 60 == 0) r.hashes.push_back({f, f / 60, 0x9e3779b97f4a7c15ull * static_cast<std::uint64_t>(f + 1)});
    }
    return r;
}

void BM_ReplayWriteTenMinutes(benchmark::State& state) {
    const Replay r = ten_minutes_on_the_desktop();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = r.to_json();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReplayWriteTenMinutes)->Unit(benchmark::kMillisecond);

// The text is made once, outside the timing, so the loop measures parsing alone.
void BM_ReplayReadTenMinutes(benchmark::State& state) {
    const std::string text = ten_minutes_on_the_desktop().to_json();
    for (auto _ : state) benchmark::DoNotOptimize(Replay::parse("ten.replay", text, nullptr));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReplayReadTenMinutes)->Unit(benchmark::kMillisecond);

}  // namespace
