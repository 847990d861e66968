// The five-stage town's last delivery: once the fifth stage stands, the avatar pays the truck points
// on the square by the sign, and the truck's run across the finish line ends the level with its
// reward.
#include <gtest/gtest.h>

#include "game/avatar/player_controller.h"
#include "tests/scenes/shipped_level.h"

namespace game {
namespace {

const std::string kFinale = "Scenery/Stage5/Finale";

struct Level3Finale : ShippedLevel {
    explicit Level3Finale(int tier5)
        : ShippedLevel(3, [tier5](lt::Store& s) {
              s.set_int("FirstTime", 1);
              s.set_int("Level", 3);
              s.set_int("Car01", 2);
              s.set_int("Car05", tier5);
              for (const char* k : {"NewTruck01", "NewTruck02", "NewTruck03"}) s.set_int(k, 1000);
              s.set_int("Money", 4000);
          }) {}
    PlayerController& player() { return *world->find_first<PlayerController>(); }
    float avatar_z() { return find("Avatar")->transform().position().z; }
    // The town's camera looks along +Z: down the screen is world -Z.
    void walk_down_to(float z) {
        world->input().finger_down(0, {540, 1300});
        run(0.05f);
        world->input().finger_move(0, {540, 1430});
        for (int f = 0; f < 600 && avatar_z() > z; ++f) run(1.0f / 60.0f);
        world->input().finger_up(0, {540, 1430});
        run(0.05f);
    }
    bool pay(const char* key) {
        for (int f = 0; f < 3 * 60 && store.get_int(key) > 0; ++f) run(1.0f / 60.0f);
        return store.get_int(key) == 0;
    }
};

TEST(Level3Finale, WaitsForTheFifthStage) {
    Level3Finale t(0);
    t.run(2.0f);
    EXPECT_FALSE(t.shown(kFinale));
    EXPECT_EQ(t.store.get_int("NewTruck01"), 1000);
}

TEST(Level3Finale, TheTrucksRunAcrossTheLineEndsTheLevelWithTheReward) {
    Level3Finale t(1);
    t.run(2.0f);  // the stored fleet is released, the tier-5 vehicle raises the fifth stage
    ASSERT_TRUE(t.shown(kFinale));
    t.tap({540, 900});
    ASSERT_EQ(t.player().playerstate, PlayerState::Playing);

    t.walk_down_to(-1.0f);
    ASSERT_TRUE(t.pay("NewTruck01")) << "the avatar stands at z " << t.avatar_z();
    t.walk_down_to(-3.4f);
    ASSERT_TRUE(t.pay("NewTruck02")) << "the avatar stands at z " << t.avatar_z();
    t.walk_down_to(-5.8f);
    ASSERT_TRUE(t.pay("NewTruck03")) << "the avatar stands at z " << t.avatar_z();
    ASSERT_TRUE(t.shown(kFinale + "/TruckRoute/Truck"));

    for (int f = 0; f < 20 * 60 && t.player().playerstate == PlayerState::Playing; ++f) t.run(1.0f / 60.0f);
    ASSERT_EQ(t.player().playerstate, PlayerState::Finish) << "the truck never crossed the line";
    EXPECT_EQ(t.store.get_int("FinishScore3X"), 3900) << "three times the town's run score of 1300";
    t.run(1.6f);
    ASSERT_TRUE(t.shown("LevelFrame/PanelCanvas/finishUI"));
    EXPECT_EQ(t.label("LevelFrame/PanelCanvas/finishUI/LevelTxt"), "Level 3");
    const int money = t.store.get_int("Money");
    t.press("LevelFrame/PanelCanvas/finishUI/Get300");
    EXPECT_GE(t.store.get_int("Money"), money + 3900) << "the reward (the fleet still earns meanwhile)";
    t.run(3.95f);
    EXPECT_EQ(t.store.get_int("TotalScore"), 3900) << "counted up before the level changes";
    t.run(0.25f);
    EXPECT_EQ(t.store.get_int("Level"), 4) << "the rewarded next level";
    EXPECT_TRUE(t.complaints.empty()) << t.said();
}

}  // namespace
}  // namespace game
