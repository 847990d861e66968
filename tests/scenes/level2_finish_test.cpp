// The finish of the three-road vehicle level: on the third road the avatar walks the plaza above the
// roads and pays the three truck points, the delivery truck drives its route across the finish line,
// the finish panel follows 1.5 s later, and its reward button pays three times the run score,
// counts it up into the total and moves on to the next level 4 s later.
#include <gtest/gtest.h>

#include <string>

#include "game/avatar/player_controller.h"
#include "tests/scenes/level2_world.h"

namespace game {
namespace {

struct Level2Finish : Level2 {
    Level2Finish()
        : Level2({{"Money", 5000}, {"NewTruck01", 1000}, {"NewTruck02", 1000}, {"NewTruck03", 1000},
                  {"Level", 2}, {"FirstTime", 1}, {"Car01", 1}, {"CurrentPath", 2}}) {
        for (const char* key : {"Checkout01", "Checkout02", "Checkout03"}) store.set_float(key, 5.0f);
    }

    PlayerController& player() { return *world->find_first<PlayerController>(); }
    lt::Object* at(const std::string& path) { return world->find_path(path); }
    float avatar_x() { return at("Avatar")->transform().position().x; }
    // Drags the stick to the right of where the finger came down until the avatar has walked along
    // +X to `x` (the town's camera looks along +Z: screen right is +X), then lifts the finger.
    void walk_to_x(float x) {
        world->input().finger_down(0, {540, 1400});
        run(0.05f);
        world->input().finger_move(0, {670, 1400});
        for (int f = 0; f < 600 && avatar_x() < x; ++f) run(1.0f / 60.0f);
        world->input().finger_up(0, {670, 1400});
        run(0.05f);
    }
    // Stands still until the point's key reads 0, at most `seconds`.
    bool pay(const char* key, float seconds) {
        for (int f = 0; f < static_cast<int>(seconds * 60.0f) && store.get_int(key) > 0; ++f) run(1.0f / 60.0f);
        return store.get_int(key) == 0;
    }
    std::string finish_label(const char* name) { return label((std::string("LevelFrame/PanelCanvas/finishUI/") + name).c_str()); }
};

TEST(Level2Finish, TheAvatarPaysTheTruckPointsAndTheTrucksFinishEndsTheRunWithTheReward) {
    Level2Finish t;
    t.run(0.5f);
    ASSERT_TRUE(t.at("Scenery/Road2Scenery")->active_self()) << "the plaza comes with the third road";
    EXPECT_FALSE(t.at("Scenery/Road2Scenery/TruckPlaza/Stage2")->active_self());
    EXPECT_FALSE(t.at("Scenery/Road2Scenery/TruckRoute/Truck")->active_self());
    EXPECT_EQ(t.at("Scenery/Road2Scenery/TruckPlaza/NewTruck01/MoneyCount")->get_component<lt::Text3D>()->text, "$1000");

    t.world->input().finger_down(0, {540, 900});
    t.run(1.0f / 60.0f);
    t.world->input().finger_up(0, {540, 900});
    t.run(0.2f);
    ASSERT_EQ(t.player().playerstate, PlayerState::Playing) << "the first tap starts play";
    t.run(2.0f);
    EXPECT_EQ(t.store.get_int("NewTruck01"), 1000) << "the avatar waits clear of the first point";

    // Each paid point opens the next one; the third lets the truck out.
    const int money_before = t.store.get_int("Money"), earned_before = t.store.get_int("moneyM1");
    t.walk_to_x(-4.2f);
    ASSERT_TRUE(t.pay("NewTruck01", 3.0f)) << "the avatar stands at x " << t.avatar_x();
    EXPECT_TRUE(t.at("Scenery/Road2Scenery/TruckPlaza/Stage2")->active_self());
    t.walk_to_x(-1.6f);
    ASSERT_TRUE(t.pay("NewTruck02", 3.0f)) << "the avatar stands at x " << t.avatar_x();
    t.walk_to_x(1.0f);
    ASSERT_TRUE(t.pay("NewTruck03", 3.0f)) << "the avatar stands at x " << t.avatar_x();
    EXPECT_EQ(t.store.get_int("Money"), money_before - 3000 + t.store.get_int("moneyM1") - earned_before)
        << "the points drew $3000";
    lt::Object* truck = t.at("Scenery/Road2Scenery/TruckRoute/Truck");
    ASSERT_TRUE(truck->active_self());
    EXPECT_EQ(t.player().playerstate, PlayerState::Playing);

    // The truck drives to the finish line.
    const lt::vec3 from = truck->transform().position();
    int frames = 0;
    while (t.player().playerstate == PlayerState::Playing && frames < 20 * 60) {
        t.run(1.0f / 60.0f);
        ++frames;
    }
    ASSERT_EQ(t.player().playerstate, PlayerState::Finish) << "the truck never crossed the line";
    EXPECT_GT(truck->transform().position().x, from.x + 5.0f);
    EXPECT_EQ(t.store.get_int("FinishScore"), 1200);
    EXPECT_EQ(t.store.get_int("FinishScore3X"), 3600);

    t.run(1.4f);
    EXPECT_FALSE(t.at("LevelFrame/PanelCanvas/finishUI")->active_self()) << "not before 1.5 s";
    t.run(0.2f);
    ASSERT_TRUE(t.at("LevelFrame/PanelCanvas/finishUI")->active_self());
    EXPECT_EQ(t.finish_label("TotalTxt"), "0");
    EXPECT_EQ(t.finish_label("ScoreTxt"), "1200");
    EXPECT_EQ(t.finish_label("LevelTxt"), "Level 2");
    EXPECT_EQ(t.finish_label("Multiply3xTxt"), "3600");

    const int money = t.store.get_int("Money");
    t.press("LevelFrame/PanelCanvas/finishUI/Get300");
    EXPECT_EQ(t.store.get_int("Money"), money + 3600) << "three times the run score";
    EXPECT_FALSE(t.at("LevelFrame/PanelCanvas/finishUI/ScoreTxt")->active_self());
    t.run(3.7f);
    EXPECT_EQ(t.store.get_int("TotalScore"), 3600) << "the count-up is done before the level changes";
    EXPECT_EQ(t.finish_label("TotalTxt"), "3600");
    EXPECT_EQ(t.finish_label("Multiply3xTxt"), "0");
    EXPECT_EQ(t.store.get_int("Level"), 2);
    t.run(0.3f);
    EXPECT_EQ(t.store.get_int("Level"), 3) << "the next level 4 s after the reward";
    std::string said;
    for (const auto& c : t.complaints) said += "\n  " + c;
    EXPECT_TRUE(t.complaints.empty()) << said;
}

}  // namespace
}  // namespace game
