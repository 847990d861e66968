// A shipped level loaded as the game loads it, from a fresh in-memory store, with helpers to act on
// it as a player would: frames at 60 a second, presses on interface objects, fingers on the screen.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/register_engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/press.h"
#include "game/base/manager_support.h"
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

    // `prepare` runs on the store before the scene loads (a relaunch, a grant).
    template <class Prepare>
    ShippedLevel(int build_index, Prepare prepare) : world(std::make_unique<lt::World>(store)) {
        world->log().set_sink([this](lt::LogLevel level, std::string_view line) {
            if (level != lt::LogLevel::info) complaints.emplace_back(line);
        });
        lt::register_engine_types(world->types());
        lt::install_engine_systems(*world);
        register_game_types(world->types());
        world->scenes().set_assets(std::make_shared<lt::Assets>(LT_SOURCE_DIR));
        std::string why;
        EXPECT_TRUE(world->scenes().read_build_list(&why)) << why;
        prepare(store);
        std::vector<std::string> errors;
        EXPECT_TRUE(world->scenes().load_now(build_index, &errors)) << (errors.empty() ? "" : errors.front());
    }
    explicit ShippedLevel(int build_index) : ShippedLevel(build_index, [](lt::Store&) {}) {}

    void run(float seconds) {
        for (int f = 0; f < static_cast<int>(seconds * 60.0f + 0.5f); ++f) world->step(1.0f / 60.0f);
    }
    lt::Object* find(const std::string& path) { return world->find_path(path); }
    bool shown(const std::string& path) {
        lt::Object* o = find(path);
        return o && o->active_in_hierarchy();
    }
    void press(const std::string& path) {
        std::string why;
        ASSERT_EQ(lt::press(*world, path, &why), lt::PressResult::tapped) << path << ": " << why;
        run(0.1f);
    }
    // A finger's tap on the centre of a UI object, whatever state it is in (a press refuses a
    // locked or hidden button; a finger lands anyway).
    void tap_on(const std::string& path) {
        lt::Object* o = find(path);
        ASSERT_NE(o, nullptr) << path;
        const auto rect = o->get_component<lt::RectTransform>()->screen_rect();
        ASSERT_TRUE(rect) << path;
        tap(rect->center());
        run(0.1f);
    }
    void tap(lt::vec2 pixel) {
        world->input().finger_down(0, pixel);
        run(1.0f / 60.0f);
        world->input().finger_up(0, pixel);
        run(1.0f / 60.0f);
    }
    // Holds a finger down at `from` and drags it `pixels` toward `direction` (screen pixels, y down),
    // keeps it there for `seconds`, then lifts it.
    void hold_drag(lt::vec2 from, lt::vec2 direction, float pixels, float seconds) {
        const lt::vec2 to = from + direction / std::sqrt(direction.x * direction.x + direction.y * direction.y) * pixels;
        world->input().finger_down(0, from);
        run(1.0f / 60.0f);
        for (int i = 1; i <= 5; ++i) {
            world->input().finger_move(0, from + (to - from) * (static_cast<float>(i) / 5.0f));
            run(1.0f / 60.0f);
        }
        run(seconds);
        world->input().finger_up(0, to);
        run(1.0f / 60.0f);
    }
    std::string label(const std::string& path) { return find(path)->get_component<lt::Text>()->text; }
    lt::Button* button(const std::string& path) { return find(path)->get_component<lt::Button>(); }
    std::size_t fleet(int tier) { return live_with_tag(*world, kTierTags[tier - 1]).size(); }
    std::string said() const {
        std::string all;
        for (const auto& c : complaints) all += "\n  " + c;
        return all;
    }
};

}  // namespace game
