// The title tap.
#include "game/flow/tapto_start.h"

#include "game/flow/level_index.h"

namespace game {

void TaptoStart::on_create() {
    if (store().get_int("Level") <= 0) store().set_int("Level", 1);
}

void TaptoStart::on_update() {
    const auto& touches = world().input().touches();
    if (!touches.empty() && touches.front().phase == lt::TouchPhase::began) TapStart();
}

void TaptoStart::TapStart() { world().scenes().load(level_scene_index(world(), store().get_int("Level"))); }

}  // namespace game
