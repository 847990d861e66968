// The ride seat.
#include "game/restaurant/capsule.h"

namespace game {

// Refreshed once per frame, so a rider seated during the physics steps counts from the next frame.
void Capsule::on_update() { isCapsule = transform().child_count() > 1; }

void Capsule::bind(lt::Registry& registry) {
    registry.add<Capsule>("Capsule").field("isCapsule", &Capsule::isCapsule);
}

}  // namespace game
