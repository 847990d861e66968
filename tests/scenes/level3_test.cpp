// The five-stage vehicle town (build index 3) played as a player would: a new game from an empty
// store earns from the first gate; buying and merging through the bottom bar climbs the stages,
// each with its scenery, its gates, its camera width and its money per lap.
#include <gtest/gtest.h>

#include <string>

#include "engine/look/camera.h"
#include "game/avatar/player_controller.h"
#include "game/paths/path_follower.h"
#include "game/vehicles/car_manager2.h"
#include "tests/scenes/shipped_level.h"

namespace game {
namespace {

struct Level3 : ShippedLevel {
    Level3() : ShippedLevel(3) {}

    float field_of_view() { return find("LevelFrame/Cameras/vcam1")->get_component<lt::VirtualCamera>()->field_of_view; }
    StageLevel stage() { return world->find_first<PlayerController>()->stageLevel; }
    int active_stage_scenery() {
        int shown = 0, count = 0;
        for (int s = 1; s <= 5; ++s)
            if (find("Scenery/Stage" + std::to_string(s))->active_self()) shown = s, ++count;
        return count == 1 ? shown : -count;
    }
    bool gate_open(int i) { return find("Gates/Gate" + std::to_string(i))->active_self(); }
    lt::Object* first_of(int tier) { return live_with_tag(*world, kTierTags[tier - 1]).front(); }
};

TEST(Level3, AFreshStoreStartsANewGameThatEarnsEveryLap) {
    Level3 t;
    ASSERT_EQ(t.world->active_scene()->name, "level3");
    t.run(0.5f);
    ASSERT_EQ(t.fleet(1), 1u) << "the new game's first vehicle";
    EXPECT_EQ(t.first_of(1)->get_component<PathFollower>()->followedPath.get()->object().name(), "Road0");
    EXPECT_EQ(t.store.get_int("FirstTime"), 1);
    EXPECT_EQ(t.store.get_int("addCar"), 5);
    EXPECT_EQ(t.stage(), StageLevel::Level01);
    EXPECT_EQ(t.active_stage_scenery(), 1);
    EXPECT_EQ(t.field_of_view(), 50.0f);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(t.gate_open(i), i == 0) << "gate " << i;
    EXPECT_EQ(t.label("LevelFrame/FrameCanvas/TopBar/MoneyRate"), "$ 1 / lap");
    EXPECT_FALSE(t.find("Canvas/BottomBar/addRoad")->active_self());
    EXPECT_FALSE(t.find("Canvas/BottomBar/nextMap")->active_self());

    int last = t.store.get_int("Money");
    for (int lap = 0; lap < 3; ++lap) {
        t.run(3.0f);
        const int now = t.store.get_int("Money");
        EXPECT_GT(now, last) << "every lap passes the open gate";
        last = now;
    }
    EXPECT_TRUE(t.button("Canvas/BottomBar/addCar")->interactable) << "a few laps buy the second vehicle";
    EXPECT_TRUE(t.complaints.empty()) << t.said();
}

// Buys and merges through the bottom bar (merging first whenever it can) until the tier is on the road.
void play_until(Level3& t, int tier) {
    for (int i = 0; i < 400 && t.fleet(tier) == 0; ++i) {
        if (t.button("Canvas/BottomBar/mergeCars")->interactable)
            t.press("Canvas/BottomBar/mergeCars");
        else if (t.button("Canvas/BottomBar/addCar")->interactable)
            t.press("Canvas/BottomBar/addCar");
        else
            t.run(0.5f);
    }
    ASSERT_GE(t.fleet(tier), 1u) << "tier " << tier << " never came";
    t.run(0.1f);
}

TEST(Level3, MergingUpTheTiersClimbsTheStages) {
    struct Stage {
        int tier;
        StageLevel stage;
        float fov;
        int last_stage_gate;  // the stage gates [7] up to this one are open
    };
    const Stage stages[] = {
        {2, StageLevel::Level02, 50.0f, 7},  // the second stage keeps the first one's width
        {3, StageLevel::Level03, 55.0f, 8},
        {4, StageLevel::Level04, 65.0f, 9},
        {5, StageLevel::Level05, 75.0f, 10},
    };
    Level3 t;
    t.store.set_int("Money", 2000000);
    t.store.set_int("Level", 3);
    t.run(1.0f);
    for (const Stage& s : stages) {
        play_until(t, s.tier);
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(t.stage(), s.stage) << s.tier;
        EXPECT_EQ(t.active_stage_scenery(), s.tier);
        EXPECT_EQ(t.field_of_view(), s.fov) << s.tier;
        for (int g = 7; g <= 10; ++g) EXPECT_EQ(t.gate_open(g), g <= s.last_stage_gate) << s.tier << " gate " << g;

        // The merged vehicle drives its tier's road with the tier's body and a trail behind it.
        lt::Object* car = t.first_of(s.tier);
        auto* follower = car->get_component<PathFollower>();
        EXPECT_EQ(follower->followedPath.get()->object().name(), "Road" + std::to_string(s.tier - 1));
        ASSERT_EQ(car->transform().child_count(), 1u) << "the body is the vehicle's only child";
        EXPECT_EQ(car->transform().child(0)->name(), "Level3CarBody" + std::to_string(s.tier));
        ASSERT_NE(follower->Trail.get(), nullptr);
        EXPECT_TRUE(follower->Trail.get()->transform().is_child_of(*car->transform().child(0)));

        // What one lap past every open gate earns, by the fleet on the roads (once the bought
        // vehicles have all left the queue).
        for (int i = 0; i < 600 && t.world->find_first<CarManager2>()->AddCarCount > 0; ++i) t.run(0.1f);
        t.run(0.1f);
        const int pay[5] = {1, 5, 25, 125, 625};
        int per_gate = 0;
        for (int k = 1; k <= 5; ++k) per_gate += pay[k - 1] * static_cast<int>(t.fleet(k));
        const int gates = static_cast<int>(t.world->find_with_tag("Income").size());
        EXPECT_EQ(t.label("LevelFrame/FrameCanvas/TopBar/MoneyRate"), "$ " + std::to_string(gates * per_gate) + " / lap");
    }

    // In the last stage the income levels open the remaining gates, then the closing panel is offered.
    for (int i = 0; i < 20 && t.find("Canvas/BottomBar/addIncome")->active_self(); ++i) {
        if (t.button("Canvas/BottomBar/addIncome")->interactable) t.press("Canvas/BottomBar/addIncome");
        t.run(0.2f);
    }
    EXPECT_EQ(t.world->find_with_tag("Income").size(), 15u);
    ASSERT_TRUE(t.find("Canvas/BottomBar/nextMap")->active_self());
    EXPECT_EQ(t.label("Canvas/BottomBar/nextMap/CurrentNextMapV"), "$500000");
    t.press("Canvas/BottomBar/nextMap");
    EXPECT_TRUE(t.find("Canvas/UpdateUI")->active_self());
    t.run(3.1f);
    EXPECT_FALSE(t.find("Canvas/UpdateUI")->active_self());
    EXPECT_TRUE(t.complaints.empty()) << t.said();
}

TEST(Level3, TheTowLineStaysPinnedBetweenTheTruckAndTheCarItTows) {
    Level3 t;
    t.run(0.2f);
    auto* line = t.find("TowYard/TowLine")->get_component<lt::PathCreator>();
    for (int i = 0; i < 3; ++i) {
        t.run(1.3f);
        const lt::vec3 hitch = t.find("TowYard/TowTruck/Hitch")->transform().position();
        const lt::vec3 hook = t.find("TowYard/TowedCar/Hook")->transform().position();
        EXPECT_LT(glm::distance(line->point_at_distance(0.0f, lt::EndOfPath::stop), hitch), 0.15f);
        EXPECT_LT(glm::distance(line->point_at_distance(line->length(), lt::EndOfPath::stop), hook), 0.15f);
        EXPECT_LT(line->length(), 1.5f) << "a taut line";
    }
}

}  // namespace
}  // namespace game
