// A shipped level scene loaded from the build list into a fresh world and store, as a player
// starting there would have it, with helpers to play it through its interface.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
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
#include "game/vehicles/vehicle_tiers.h"

namespace game {

struct ShippedLevel {
    lt::Store store;
    std::unique_ptr<lt::World> world;
    std::vector<std::string> complaints;  // warnings and errors of the log

    explicit ShippedLevel(int build_index) : world(std::make_unique<lt::World>(store)) {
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
        EXPECT_TRUE(world->scenes().load_now(build_index, &errors)) << (errors.empty() ? "" : errors.front());
    }
    void run(float seconds) {
        for (int f = 0; f < static_cast<int>(seconds * 60.0f + 0.5f); ++f) world->step(1.0f / 60.0f);
    }
    void press(const char* path) {
        std::string why;
        ASSERT_TRUE(lt::press(*world, path, &why)) << why;
        run(0.1f);
    }
    std::size_t fleet(int tier) { return live_with_tag(*world, kTierTags[tier - 1]).size(); }
    lt::Object* find(const std::string& path) { return world->find_path(path); }
    lt::Button* button(const char* path) { return find(path)->get_component<lt::Button>(); }
    std::string label(const char* path) { return find(path)->get_component<lt::Text>()->text; }
    std::string said() const {
        std::string all;
        for (const auto& c : complaints) all += "\n  " + c;
        return all;
    }
};

}  // namespace game
