// Boot, title and level flow: the launch counter, the title tap, level moves, reset and reload.
#include <gtest/gtest.h>

#include "game/flow/camera_switcher.h"
#include "game/flow/level_spawner.h"
#include "game/flow/load_scene.h"
#include "game/register_game.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

using lt::test::TempDir;
using lt::test::TestWorld;

// A boot scene and three level scenes; each level carries the flow components and a marker
// object named after its scene.
struct FlowWorld : TestWorld {
    // Kept as a member so the directory outlives the constructor: the Assets set below are rooted
    // in it and serve the world for as long as a test moves between scenes.
    TempDir dir;
    FlowWorld() : TestWorld(lt::GameModule{&register_game_types}) {
        dir.write("scenes/boot.json", R"({"scene": "boot", "objects": [
          {"name": "Boot", "components": [{"type": "LaunchCounter"}, {"type": "TaptoStart"},
                                          {"type": "MainSceneManager", "quorlin": "Logo", "Canvas": "Canvas"}]},
          {"name": "Logo"}, {"name": "Canvas", "active": false}]})");
        for (int i = 1; i <= 3; ++i)
            dir.write("scenes/level" + std::to_string(i) + ".json",
                      R"({"scene": "level)" + std::to_string(i) + R"(", "objects": [
              {"name": "Flow", "components": [{"type": "LoadScene"}, {"type": "LevelSpawner", "Loading": "Loading"}]},
              {"name": "Loading", "active": false}]})");
        world->scenes().set_assets(std::make_shared<lt::Assets>(dir.str()));
        // The order fixes the build indices: boot is 0 and level N sits at index N, so load_now(2)
        // opens level2 and the stored level number can be compared with the scene name directly.
        world->scenes().set_build({"scenes/boot.json", "scenes/level1.json", "scenes/level2.json", "scenes/level3.json"});
    }
    // Gives an empty string when no scene is active, so a comparison fails with a readable message
    // instead of dereferencing null.
    std::string scene() { return world->active_scene() ? world->active_scene()->name : ""; }
    // Finger down and up are queued with no frame between them; the tap takes effect in the step
    // the caller runs next.
    void tap() {
        world->input().finger_down(0, {540, 960});
        world->input().finger_up(0, {540, 960});
    }
    LevelSpawner* spawner() { return world->find_first<LevelSpawner>(); }
};

TEST(Boot, FirstLaunchGrantsAndATapOpensTheStoredLevel) {
    FlowWorld t;
    ASSERT_TRUE(t.world->scenes().load_now(0));
    t.step();
    EXPECT_EQ(t.store.get_int("TimesLaunched"), 1);
    EXPECT_EQ(t.store.get_int("Level"), 1);
    EXPECT_TRUE(t.world->log().contains("Review launched 1 times"));
    t.step();
    // Read after a second step, so the test does not demand that the grant land in the same frame
    // as the launch count.
    EXPECT_EQ(t.store.get_int("Money"), 1200);
    for (const char* key : {"NewTruck01", "NewTruck02", "NewTruck03"}) EXPECT_EQ(t.store.get_int(key), 1000) << key;

    // The logo gives way to the canvas 5 s after the first frame.
    t.step(298);  // 300 frames: just under 5 s of float time
    EXPECT_TRUE(t.world->find_path("Logo")->active_self());
    // Frames 301 and 302 carry the time past 5 s; the spare frame absorbs float rounding in the
    // summed frame times.
    t.step(2);
    EXPECT_FALSE(t.world->find_path("Logo")->active_self());
    EXPECT_TRUE(t.world->find_path("Canvas")->active_self());

    t.tap();
    t.step();
    EXPECT_EQ(t.scene(), "level1");
}

TEST(Boot, LaterLaunchesCountWithoutTheGrantAndRatedDoesNothing) {
    FlowWorld t;
    // A stored count makes this a later launch: 4 becomes 5, and the 7 in Money has to survive,
    // where a first launch would have left 1200.
    t.store.set_int("TimesLaunched", 4);
    t.store.set_int("Money", 7);
    ASSERT_TRUE(t.world->scenes().load_now(0));
    t.step(3);
    EXPECT_EQ(t.store.get_int("TimesLaunched"), 5);
    EXPECT_EQ(t.store.get_int("Money"), 7);
    EXPECT_TRUE(t.world->log().contains("Review launched 5 times"));

    // A second world with a store of its own, so the count written above cannot reach it. With
    // isRated set the launch is not counted, and the missing key reads as 0.
    FlowWorld rated;
    rated.store.set_int("isRated", 1);
    ASSERT_TRUE(rated.world->scenes().load_now(0));
    rated.step(3);
    EXPECT_EQ(rated.store.get_int("TimesLaunched"), 0);
}

TEST(Boot, ALevelPastTheLastSceneOpensTheLastLevelScene) {
    FlowWorld t;
    // Only three level scenes exist, so 9 is limited to the last build index when the scene is
    // opened, while the stored value is left alone.
    t.store.set_int("Level", 9);
    ASSERT_TRUE(t.world->scenes().load_now(0));
    t.step();
    // Just one frame has passed, so the tap is accepted while the logo is still up; the 5 s wait
    // does not hold it back.
    t.tap();
    t.step();
    EXPECT_EQ(t.scene(), "level3");
    EXPECT_EQ(t.store.get_int("Level"), 9) << "the stored number is kept";
}

TEST(Levels, NextLevelShowsLoadingForTwoSecondsThenMovesOn) {
    FlowWorld t;
    t.store.set_int("Level", 2);
    ASSERT_TRUE(t.world->scenes().load_now(2));
    t.step();
    // The loading object appears inside the call itself, which is why it is checked before any
    // step.
    t.spawner()->NextLevel();
    EXPECT_TRUE(t.world->find_path("Loading")->active_self());
    // 119 frames at 60 a second are about 1.98 s, just short of the 2 s delay, so nothing may have
    // moved yet.
    t.step(119);
    EXPECT_TRUE(t.world->find_path("Loading")->active_self());
    EXPECT_EQ(t.scene(), "level2");
    t.step(2);
    EXPECT_EQ(t.store.get_int("Level"), 3);
    EXPECT_FALSE(t.world->find_path("Loading")->active_self()) << "hidden as the background load begins";
    // The level number is written when the delay ends, but the background load needs some frames
    // more before the scene changes; four are allowed for it.
    t.step(4);
    EXPECT_EQ(t.scene(), "level3");
}

TEST(Levels, ResetEmptiesTheStoreAndReloadKeepsTheLevel) {
    FlowWorld t;
    t.store.set_int("Level", 3);
    t.store.set_int("TimesLaunched", 8);
    ASSERT_TRUE(t.world->scenes().load_now(3));
    t.step();
    // Reloads the scene in play: the level number stays at 3, and the scene is still level3 after
    // the swap.
    t.spawner()->CurrentFirstLevel();
    t.step();
    EXPECT_EQ(t.scene(), "level3");
    EXPECT_EQ(t.store.get_int("Level"), 3);

    t.spawner()->ResetLevel();
    // Checked before the step because the store is emptied at once, while the scene change waits
    // for the next frame.
    EXPECT_EQ(t.store.get_int("TimesLaunched"), 0);
    t.step();
    EXPECT_EQ(t.scene(), "level1");
    EXPECT_EQ(t.store.get_int("Level"), 1) << "the new level scene seeds the level number";
}

TEST(Singletons, ASecondLoaderInTheSceneRemovesItself) {
    FlowWorld t;
    ASSERT_TRUE(t.world->scenes().load_now(1));
    lt::Object* extra = t.world->create_object("Extra");
    // The Flow object of level1 already carries a LoadScene, so this one is the newcomer. Its
    // whole object goes, not just the component, and the static reference must still point at the
    // first.
    extra->add_component<LoadScene>();
    t.step();
    EXPECT_EQ(t.world->find("Extra"), nullptr);
    EXPECT_EQ(LoadScene::intance.get(), t.world->find("Flow")->get_component<LoadScene>());
}

TEST(CameraSwitcher, PrioritiesForEachCallAndOutOfRangeChangesNothing) {
    TestWorld t(lt::GameModule{&register_game_types});
    auto* sw = t.world->create_object("Switcher")->add_component<CameraSwitcher>();
    lt::VirtualCamera* cams[4];
    for (int i = 0; i < 4; ++i) {
        cams[i] = t.world->create_object("vcam" + std::to_string(i + 1))->add_component<lt::VirtualCamera>();
        // A starting value that none of the calls below writes (they set 0 or 1), so a camera left
        // untouched can be told from one set to 0.
        cams[i]->priority = 5;
    }
    sw->vcam1 = cams[0];
    sw->vcam2 = cams[1];
    sw->vcam3 = cams[2];
    sw->vcam4 = cams[3];
    auto priorities = [&] {
        std::vector<int> p;
        for (auto* c : cams) p.push_back(c->priority);
        return p;
    };
    // 4 is one past the last valid index and -1 one before the first; both must leave the four
    // fives in place.
    sw->SwitchCam(4);
    sw->SwitchCam(-1);
    EXPECT_EQ(priorities(), (std::vector<int>{5, 5, 5, 5}));
    // Row N is the result of SwitchCam(N): that camera gets 1 and the other three 0.
    const std::vector<int> expected[] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int pro = 0; pro < 4; ++pro) {
        sw->SwitchCam(pro);
        EXPECT_EQ(priorities(), expected[pro]) << pro;
    }
    // Starts from {0, 0, 0, 1}, left by the loop's last SwitchCam(3). True gives vcam2 the 1 and
    // vcam1 the 0, false swaps them, and vcam4 keeps its 1 through both.
    sw->SwitchPriority(true);
    EXPECT_EQ(priorities(), (std::vector<int>{0, 1, 0, 1}));
    sw->SwitchPriority(false);
    EXPECT_EQ(priorities(), (std::vector<int>{1, 0, 0, 1}));
}

}  // namespace
}  // namespace game
