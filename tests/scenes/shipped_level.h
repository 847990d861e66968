// A shipped level loaded as the game loads it, from a fresh in-memory store, with helpers to act on
// it as a player would: frames at 60 a second, presses on interface objects, fingers on the screen.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <functional>
#include <stdexcept>

#include "engine/host/host.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/press.h"
#include "engine/world/world.h"
#include "game/base/manager_support.h"
#include "game/flow/game_manager.h"
#include "game/flow/load_scene.h"
#include "game/flow/score_manager.h"
#include "game/flow/sound_manager.h"
#include "game/register_game.h"
#include "game/vehicles/vehicle_tiers.h"

namespace game {

// The game booted as its programs boot it, on a store in memory; a level that does not load fails
// the test that asked for it.
inline std::unique_ptr<lt::Host> boot(int build_index, std::function<void(lt::Store&)> prepare,
                                      std::vector<std::string>& complaints) {
    lt::HostOptions o;
    o.data_dir = LT_SOURCE_DIR;
    o.scene = build_index;
    o.before_world = std::move(prepare);
    o.log_sink = [&complaints](lt::LogLevel level, std::string_view line) {
        if (level != lt::LogLevel::info) complaints.emplace_back(line);
    };
    std::string why;
    auto host = lt::Host::boot(lt::GameModule{&register_game_types}, std::move(o), nullptr, &why);
    if (!host) {
        ADD_FAILURE() << "build index " << build_index << " does not load: " << why;
        throw std::runtime_error(why);
    }
    return host;
}

struct ShippedLevel {
    std::vector<std::string> complaints;  // warnings and errors of the log
    std::unique_ptr<lt::Host> host;
    lt::Store& store;
    lt::World* world;

    // `prepare` runs on the store before the scene loads (a relaunch, a grant).
    template <class Prepare>
    ShippedLevel(int build_index, Prepare prepare)
        : host(boot(build_index, std::function<void(lt::Store&)>(prepare), complaints)),
          store(host->store()),
          world(&host->world()) {}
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
