// The three-road vehicle level (build index 2) loaded from the shipped scenes into a world of its
// own, with what its tests look at and press.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/assets.h"
#include "engine/register_engine.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/press.h"
#include "game/flow/game_manager.h"
#include "game/flow/load_scene.h"
#include "game/flow/score_manager.h"
#include "game/flow/sound_manager.h"
#include "game/register_game.h"
#include "game/vehicles/car_manager.h"
#include "game/vehicles/vehicle_tiers.h"

namespace game {

struct Level2 {
    lt::Store store;
    std::unique_ptr<lt::World> world;
    std::vector<std::string> complaints;

    // `keys` are written before the level loads: what the boot scene or an earlier level left.
    explicit Level2(std::initializer_list<std::pair<const char*, int>> keys = {})
        : world(std::make_unique<lt::World>(store)) {
        for (const auto& [key, value] : keys) store.set_int(key, value);
        ScoreManager::intance = nullptr;
        SoundManager::instance = nullptr;
        GameManager::intance = nullptr;
        LoadScene::intance = nullptr;
        world->log().set_sink([this](lt::LogLevel level, std::string_view line) {
            if (level != lt::LogLevel::info) complaints.emplace_back(line);
        });
        lt::register_engine_types(world->types());
        lt::install_engine_systems(*world);
        register_game_types(world->types());
        world->scenes().set_assets(std::make_shared<lt::Assets>(LT_SOURCE_DIR));
        std::string why;
        EXPECT_TRUE(world->scenes().read_build_list(&why)) << why;
        std::vector<std::string> errors;
        EXPECT_TRUE(world->scenes().load_now(2, &errors)) << (errors.empty() ? "" : errors.front());
    }
    void run(float seconds, float dt = 1.0f / 60.0f) {
        for (int f = 0; f < static_cast<int>(seconds / dt + 0.5f); ++f) world->step(dt);
    }
    void press(const char* path) {
        std::string why;
        ASSERT_TRUE(lt::press(*world, path, &why)) << why;
        run(0.1f);
    }
    std::size_t fleet(int tier) { return live_with_tag(*world, kTierTags[tier - 1]).size(); }
    lt::Button* button(const char* path) { return world->find_path(path)->get_component<lt::Button>(); }
    std::string label(const char* path) { return world->find_path(path)->get_component<lt::Text>()->text; }
};

}  // namespace game
