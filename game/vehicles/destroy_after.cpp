// The one-shot effect clean-up.
#include "game/vehicles/destroy_after.h"

namespace game {

// A timed sequence begun at start waits the set seconds, then has the world destroy the object
// carrying this component.
void DestroyAfter::on_start() { start_sequence(expire(), "expire"); }

lt::Sequence DestroyAfter::expire() {
    co_await lt::wait(seconds);
    world().destroy(&object());
}

void DestroyAfter::bind(lt::Registry& registry) {
    registry.add<DestroyAfter>("DestroyAfter").field("seconds", &DestroyAfter::seconds);
}

}  // namespace game
