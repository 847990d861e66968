// The tests' sample components.
#include "tests/support/sample_types.h"

#include <cmath>

namespace lt::test {

void SampleSpawner::on_update() {
    elapsed_ += world().time().delta;
    if (elapsed_ < interval) return;
    // Keeping the remainder stops the rhythm drifting: at interval 0.5, an elapsed 0.52 carries
    // 0.02 over. A frame spanning several intervals still releases one copy at most.
    elapsed_ = std::fmod(elapsed_, interval);
    // The timer is already wound back, so a turn that comes at the cap is dropped, not saved up.
    // The count takes in the whole world, not just this spawner's copies.
    if (static_cast<int>(world().count_with_tag("Sample")) >= maxAlive) return;
    const float x = world().random().range(-3.0f, 3.0f);
    world().spawn(Prefab.get(), transform().position() + vec3(x, 0.0f, 0.0f), identity_rotation());
    // A running total of releases: copies that expire do not lower it.
    store().set_int(countKey, store().get_int(countKey) + 1);
}

// The sequence waits out the lifetime while on_update keeps moving the object.
void SampleMover::on_start() { start_sequence(expire(), "expire"); }

void SampleMover::on_update() { transform().translate(transform().forward() * speed * world().time().delta); }

Sequence SampleMover::expire() {
    co_await wait(lifetime);
    world().destroy(&object());
}

void register_sample_types(Registry& registry) {
    registry.add<SampleSpawner>("SampleSpawner")
        .field("Prefab", &SampleSpawner::Prefab, {.required = true})
        .field("interval", &SampleSpawner::interval)
        .field("maxAlive", &SampleSpawner::maxAlive)
        .field("countKey", &SampleSpawner::countKey);
    registry.add<SampleMover>("SampleMover")
        .field("speed", &SampleMover::speed)
        .field("lifetime", &SampleMover::lifetime);
}

}  // namespace lt::test
