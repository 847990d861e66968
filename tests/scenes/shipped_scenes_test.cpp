// Every scene in the shipped build list loads with the game's types and runs ten seconds without a warning or an error.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/host/host.h"
#include "engine/store/store.h"
#include "engine/world/scene_manager.h"
#include "engine/world/world.h"
#include "game/register_game.h"

namespace lt {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTenSeconds = 600;

std::string level_name(LogLevel level) { return level == LogLevel::error ? "error" : "warning"; }

// Fails for this scene only (its ASSERTs return from here), so the loop goes on to the next one.
void load_and_run(int index) {
    // A fresh world and store per scene, as a player starting there would have, set up as the
    // game's programs set it up.
    std::vector<std::string> complaints;
    HostOptions o;
    o.data_dir = LT_SOURCE_DIR;
    o.scene = index;
    o.log_sink = [&](LogLevel level, std::string_view line) {
        if (level != LogLevel::info) complaints.push_back(level_name(level) + ": " + std::string(line));
    };
    std::string why;
    auto host = Host::open(GameModule{&game::register_game_types}, std::move(o), nullptr, &why);
    ASSERT_TRUE(host) << why;
    World& world = host->build_world();

    std::vector<std::string> errors;
    const bool loaded = host->load_first_scene(&errors);
    std::string listed;
    for (const auto& e : errors) listed += "\n  " + e;
    ASSERT_TRUE(loaded) << "does not load:" << listed;
    ASSERT_NE(world.active_scene(), nullptr);
    EXPECT_EQ(world.active_scene()->build_index, index);

    for (int f = 0; f < kTenSeconds; ++f) world.step(kFrame);
    EXPECT_NEAR(world.time().now, 10.0, 1e-3);
    std::string said;
    for (const auto& c : complaints) said += "\n  " + c;
    EXPECT_TRUE(complaints.empty()) << "the log has warnings or errors:" << said;
}

// The list is read when the test runs, so a scene added to build.json is covered without touching this file.
TEST(ShippedScenes, EachLoadsAndRunsTenSecondsCleanly) {
    std::vector<std::string> build;
    {
        Store store;
        World world(store);
        world.scenes().set_assets(std::make_shared<Assets>(LT_SOURCE_DIR));
        std::string why;
        ASSERT_TRUE(world.scenes().read_build_list(&why)) << why;
        build = world.scenes().build();
    }
    ASSERT_FALSE(build.empty()) << "scenes/build.json lists no scene";

    for (std::size_t i = 0; i < build.size(); ++i) {
        SCOPED_TRACE("build index " + std::to_string(i) + ": " + build[i]);
        load_and_run(static_cast<int>(i));
    }
}

// A scene loaded in the middle of play (back to the title from a level, as Start over and an
// imported save do) finds every service it asks for already installed: none can be added while the
// frame steps.
TEST(ShippedScenes, TheBootSceneLoadedDuringPlayFindsItsServicesInstalled) {
    std::vector<std::string> complaints;
    HostOptions o;
    o.data_dir = LT_SOURCE_DIR;
    o.scene = 1;
    o.log_sink = [&](LogLevel level, std::string_view line) {
        if (level != LogLevel::info) complaints.push_back(level_name(level) + ": " + std::string(line));
    };
    std::string why;
    auto host = Host::boot(GameModule{&game::register_game_types}, std::move(o), nullptr, &why);
    ASSERT_TRUE(host) << why;
    World& world = host->world();
    world.step(kFrame);
    world.scenes().load(0);  // applied at the end of this frame, inside the step
    for (int f = 0; f < 60; ++f) world.step(kFrame);
    EXPECT_EQ(world.active_scene()->build_index, 0);
    EXPECT_FALSE(world.stepping());
    std::string said;
    for (const auto& c : complaints) said += "\n  " + c;
    EXPECT_TRUE(complaints.empty()) << "the log has warnings or errors:" << said;
}

}  // namespace
}  // namespace lt
