// The title tap.
#include "game/flow/tapto_start.h"

#include "game/base/store_keys.h"
#include "game/flow/level_index.h"

namespace game {

void TaptoStart::on_create() {
    // Done at creation so that TapStart finds a level of at least 1: a stored 0 becomes 1, a
    // stored 3 stays.
    if (keys::Level.get(store()) <= 0) keys::Level.set(store(), 1);
}

void TaptoStart::on_update() {
    const auto& touches = world().input().touches();
    // Only the frame in which the first touch begins counts, so a held finger does not load again.
    if (!touches.empty() && touches.front().phase == lt::TouchPhase::began) TapStart();
}

void TaptoStart::TapStart() { world().scenes().load(level_scene_index(world(), keys::Level.get(store()))); }

void TaptoStart::bind(lt::Registry& registry) {
    registry.add<TaptoStart>("TaptoStart").method("TapStart", &TaptoStart::TapStart);
}

}  // namespace game
