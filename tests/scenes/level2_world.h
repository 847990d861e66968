// The three-road vehicle level (build index 2) loaded from the shipped scenes into a world of its
// own, with what its tests look at and press.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "game/vehicles/car_manager.h"
#include "tests/scenes/shipped_level.h"

namespace game {

struct Level2 : ShippedLevel {
    // `keys` are written before the level loads: what the boot scene or an earlier level left.
    explicit Level2(std::initializer_list<std::pair<const char*, int>> keys = {})
        : ShippedLevel(2, [written = std::vector<std::pair<const char*, int>>(keys)](lt::Store& s) {
              for (const auto& [key, value] : written) s.set_int(key, value);
          }) {}
    void run(float seconds, float dt = 1.0f / 60.0f) {
        for (int f = 0; f < static_cast<int>(seconds / dt + 0.5f); ++f) world->step(dt);
    }
};

}  // namespace game
