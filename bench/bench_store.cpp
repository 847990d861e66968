// Progress store speed: reads and writes from game code every frame, and the once-a-second flush.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/store/sqlite_store.h"
#include "engine/store/store.h"

// Every allocation in this program goes through here, so a benchmark can show that its loop
// allocates nothing. Counting costs one relaxed add, small enough for the other benchmarks too.
namespace {
std::atomic<std::size_t> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
// Once these are inlined, GCC pairs the free() with the new-expression it came from and calls it a
// mismatch, although this operator new is exactly the malloc it frees.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

constexpr int kGameKeys = 300;  // about what a full save holds
constexpr int kFlushKeys = 50;

lt::Store game_store() {
    lt::Store store;
    for (int i = 0; i < kGameKeys; ++i) store.load("district." + std::to_string(i) + ".level", lt::StoreValue::of_int(i));
    store.load("wallet.coins", lt::StoreValue::of_int(123456));
    return store;
}

// Allocations per iteration, to read next to the time.
class AllocationCount {
public:
    explicit AllocationCount(benchmark::State& state, const char* name) : state_(state), name_(name) {}
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;
    ~AllocationCount() {
        double n = static_cast<double>(g_allocations.load(std::memory_order_relaxed) - start_);
        state_.counters[name_] = benchmark::Counter(n, benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& state_;
    const char* name_;
    std::size_t start_ = g_allocations.load(std::memory_order_relaxed);
};

void BM_StoreGetIntLiteral(benchmark::State& state) {
    const lt::Store store = game_store();
    AllocationCount allocations(state, "allocs_per_read");
    for (auto _ : state) benchmark::DoNotOptimize(store.get_int("wallet.coins"));
}
BENCHMARK(BM_StoreGetIntLiteral);

void BM_StoreGetIntStringView(benchmark::State& state) {
    const lt::Store store = game_store();
    const std::string key = "district.217.level";  // longer than the short-string buffer
    std::string_view view = key;
    AllocationCount allocations(state, "allocs_per_read");
    for (auto _ : state) {
        benchmark::DoNotOptimize(view);
        benchmark::DoNotOptimize(store.get_int(view));
    }
}
BENCHMARK(BM_StoreGetIntStringView);

void BM_StoreGetIntAbsent(benchmark::State& state) {
    const lt::Store store = game_store();
    AllocationCount allocations(state, "allocs_per_read");
    for (auto _ : state) benchmark::DoNotOptimize(store.get_int("district.never.built", -1));
}
BENCHMARK(BM_StoreGetIntAbsent);

// A key the game keeps writing between flushes: already marked changed, so no allocation.
void BM_StoreSetIntExisting(benchmark::State& state) {
    lt::Store store = game_store();
    std::int32_t value = 0;
    store.set_int("wallet.coins", value);
    AllocationCount allocations(state, "allocs_per_write");
    for (auto _ : state) store.set_int("wallet.coins", ++value);
    benchmark::DoNotOptimize(store.get_int("wallet.coins"));
}
BENCHMARK(BM_StoreSetIntExisting);

// One flush of 50 changed keys to a real file: the commit the game makes about once a second.
void BM_SqliteFlush50Keys(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "lt_bench_store_XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    lt::Log log;
    lt::Store store;
    std::string error;
    auto backend = lt::SqliteStore::open(folder + "/progress.db", store, log, &error);
    if (!backend) {
        state.SkipWithError(error.c_str());
    } else {
        std::string keys[kFlushKeys];
        for (int i = 0; i < kFlushKeys; ++i) keys[i] = "district." + std::to_string(i) + ".level";
        std::int32_t value = 0;
        for (auto _ : state) {
            ++value;
            for (const std::string& key : keys) store.set_int(key, value);
            if (!backend->flush(store)) {
                state.SkipWithError("flush failed");
                break;
            }
        }
        state.SetItemsProcessed(state.iterations() * kFlushKeys);
    }
    backend.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_SqliteFlush50Keys)->Unit(benchmark::kMicrosecond);

}  // namespace
