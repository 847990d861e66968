// The five-stage fleet manager: the new game, the stored fleet on the tier roads, merges up to tier
// 5 with trails, the stage that follows the fleet, the money per lap, the stage menus and the tap.
#include <gtest/gtest.h>

#include "tests/game/vehicles/fleet2_world.h"

namespace game::test {
namespace {

// Runs the fleet manager of the five-tier scene through short simulated games and reads back the
// results. A test fills the store and places vehicles, steps the world so that the manager
// recomputes stage, gates, camera, profit and buttons, then checks those objects and the stored
// numbers. Merges and purchases are called on the manager directly: the store changes inside the
// call, while vehicles join or leave the fleet only in later frames. Stored counts that a relaunch
// should bring out must be written before the first step, because the scene start reads them.
// Worlds are not shared, so neither tests nor table rows depend on each other.
TEST(Fleet2, ANewGamePlacesOneVehicleAndSeedsOnlyTheFleetKeys) {
    Fleet2World t;
    // A stored 5 must end as 10 after the seeding; a seed that overwrote the value would lose the
    // 5 already there.
    t.store.set_int("addCar", 5);  // the seeds add to what is stored
    t.step();
    ASSERT_EQ(t.fleet(1).size(), 1u);
    EXPECT_EQ(t.fleet(1)[0]->get_component<PathFollower>()->followedPath.get(), t.roads[0]);
    EXPECT_EQ(t.store.get_int("Car01"), 1);
    EXPECT_EQ(t.store.get_int("addCar"), 10);
    EXPECT_EQ(t.store.get_int("mergeCar"), 10);
    EXPECT_EQ(t.store.get_int("income"), 25);
    EXPECT_EQ(t.store.get_int("FirstTime"), 1);
    EXPECT_FALSE(t.store.find("Checkout01").has_value()) << "no counters in these scenes";
    // Three seconds are long enough for the release chain to bring out a vehicle for the freshly
    // written "Car01" of 1, which would put a second one on the road.
    t.run(3);
    EXPECT_EQ(t.fleet_size(), 1u) << "the chain read the counts before the seeding";
}

// Tiers 3 and 5 are left at zero, so the chain must also pass over an empty tier between two
// filled ones.
TEST(Fleet2, ARelaunchPutsEveryTierOnItsOwnRoadAndTheStageClimbsWithIt) {
    Fleet2World t;
    t.seed_existing_game();
    t.store.set_int("Car01", 2);
    t.store.set_int("Car02", 1);
    t.store.set_int("Car04", 1);
    // Just past the first release: one vehicle is out. The stage is still the first although a
    // tier-4 vehicle is stored, so stored counts alone do not raise it.
    t.run(0.55f);
    EXPECT_EQ(t.fleet(1).size(), 1u) << "tier 1 from 0.5 s";
    EXPECT_EQ(t.player->stageLevel, StageLevel::Level01);
    EXPECT_EQ(t.cam->field_of_view, 50.0f);
    t.run(3.0f);
    ASSERT_EQ(t.fleet(1).size(), 2u);
    ASSERT_EQ(t.fleet(2).size(), 1u);
    ASSERT_EQ(t.fleet(4).size(), 1u);
    // Road index is tier minus one, so tier 4 belongs on roads[3].
    for (int tier : {1, 2, 4})
        for (lt::Object* car : t.fleet(tier))
            EXPECT_EQ(car->get_component<PathFollower>()->followedPath.get(), t.roads[tier - 1]) << tier;
    EXPECT_EQ(t.player->stageLevel, StageLevel::Level04);
    EXPECT_EQ(t.cam->field_of_view, 65.0f);
}

// Runs the same merge for each lower tier from 1 to 4. Four vehicles go in, three are used up, and
// one of those three comes back a tier higher, which leaves one vehicle in each of the two tiers.
TEST(Fleet2, EachMergeMovesTheSurvivorToItsNewRoadWithTheNewBodyAndATrail) {
    for (int lower = 1; lower <= 4; ++lower) {
        const int upper = lower + 1;
        Fleet2World t;
        t.seed_existing_game(1000);
        t.put_on_road(lower, 4);
        t.step();
        // Written only after the first step: set earlier, the chain would release four more
        // vehicles. The merge still needs the count, which it takes from 4 to 1.
        t.store.set_int(kTierTags[lower - 1], 4);  // after the chain read the counts
        t.run(0.5f);
        lt::Object* survivor = t.fleet(lower)[0];
        // Kept for comparing addresses only. The merge removes this object, so it must not be
        // dereferenced afterwards.
        lt::Object* old_body = survivor->transform().child(0);
        // Taken before the merge. The later check allows a larger value because the vehicle drives
        // on during the step.
        const float distance = survivor->get_component<PathFollower>()->distance_travelled();

        // The money drops inside the call, from 1000 to 990. The fleet is checked only after a
        // step, since the used-up vehicles are destroyed at the end of the frame.
        t.manager->mergeCars();
        EXPECT_EQ(t.store.get_int("Money"), 990) << "the price shown";
        t.step();

        ASSERT_EQ(t.fleet(upper).size(), 1u) << lower;
        EXPECT_EQ(t.fleet(upper)[0], survivor);
        EXPECT_EQ(t.fleet(lower).size(), 1u);
        EXPECT_EQ(t.store.get_int(kTierTags[lower - 1]), 1);
        EXPECT_EQ(t.store.get_int(kTierTags[upper - 1]), 1);
        // This merge cost 10 and leaves 60 as the price of the next one.
        EXPECT_EQ(t.store.get_int("mergeCar"), 60);
        // After a merge carType no longer tells the tier: the survivor of a tier-1 merge counts as
        // tier 2 but still says 1. Code that needs the current tier must not read it here.
        EXPECT_EQ(survivor->get_component<CarType>()->carType, lower) << "the agent keeps its tier";
        auto* follower = survivor->get_component<PathFollower>();
        EXPECT_EQ(follower->followedPath.get(), t.roads[upper - 1]);
        EXPECT_GE(follower->distance_travelled(), distance) << "keeps its travelled distance";

        lt::Transform& st = survivor->transform();
        ASSERT_EQ(st.child_count(), 1u) << "the old body went, the new one came";
        lt::Object* body = st.child(0);
        EXPECT_NE(body, old_body);
        EXPECT_EQ(body->name(), "Body" + std::to_string(upper));
        // A tier tag left on the body would make it look like a second vehicle to a search by tag.
        EXPECT_TRUE(body->compare_tag("Untagged"));
        // The body is carried by its parent; a follower of its own would drive it along a road
        // separately.
        EXPECT_EQ(body->get_component<PathFollowerBase>(), nullptr);

        lt::Object* trail = follower->Trail.get();
        ASSERT_NE(trail, nullptr);
        // The chain is vehicle, body, body's first child, trail, so the offset and scale below are
        // relative to that first child and not to the vehicle.
        EXPECT_EQ(trail->transform().parent(), body->transform().child(0)) << "rides on the body's first child";
        EXPECT_NEAR(glm::distance(trail->transform().local_position(), lt::vec3(0.57f, -0.04f, 0.0f)), 0.0f, 1e-5f);
        EXPECT_EQ(trail->transform().local_scale(), lt::vec3(2.0f, 0.5f, 2.0f));
        EXPECT_NE(t.world->find("Smoke"), nullptr) << "the puff";
    }
}

TEST(Fleet2, ASecondMergeOfTheSameVehicleSwapsItsBodyAndTrailAgain) {
    Fleet2World t;
    t.seed_existing_game(1000);
    t.put_on_road(1, 3);
    // Two are enough here: the first merge delivers the third tier-2 vehicle, which makes the
    // second merge possible.
    t.put_on_road(2, 2);
    t.step();
    t.manager->mergeCars();
    // The frame between the merges lets the vehicles used up by the first one disappear before the
    // second looks for its three.
    t.step();
    lt::Object* first_trail = t.fleet(2)[0]->get_component<PathFollower>()->Trail.get();
    ASSERT_NE(first_trail, nullptr);
    t.manager->mergeCars();
    t.step();
    ASSERT_EQ(t.fleet(3).size(), 1u);
    lt::Object* car = t.fleet(3)[0];
    ASSERT_EQ(car->transform().child_count(), 1u);
    EXPECT_EQ(car->transform().child(0)->name(), "Body3");
    // Two steps up from the trail must lead to the body now on the vehicle, which shows that the
    // trail hangs on the tier-3 body and did not stay with the removed one.
    EXPECT_EQ(car->get_component<PathFollower>()->Trail.get()->transform().parent()->transform().parent(), car->transform().child(0));
}

TEST(Fleet2, ThreeTierFourVehiclesMergeIntoTheFirstTierFiveAndTheLastStage) {
    Fleet2World t;
    t.seed_existing_game(1000);
    t.put_on_road(4, 3);
    t.step();
    EXPECT_TRUE(t.menus[1]->interactable);
    t.manager->mergeCars();
    t.step();
    ASSERT_EQ(t.fleet(5).size(), 1u);
    EXPECT_EQ(t.fleet(5)[0]->get_component<PathFollower>()->followedPath.get(), t.roads[4]);
    EXPECT_EQ(t.player->stageLevel, StageLevel::Level05);
    // Exactly one scenery is shown at a time in this scene; earlier ones are switched off and do
    // not stay visible beside the new one.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(t.sceneries[i]->active_self(), i == 4) << "scenery " << i;
    for (int i = 7; i <= 10; ++i) EXPECT_TRUE(t.gates[i]->active_self()) << "gate " << i;
    EXPECT_EQ(t.cam->field_of_view, 75.0f);
    EXPECT_FALSE(t.menus[1]->interactable) << "one tier-5 vehicle, nothing to merge";
}

// Only the presence of a tier counts, not how many vehicles it has: one tier-4 vehicle beside
// three of tier 1 gives stage 4.
TEST(Fleet2, TheStageIsTheHighestTierOnTheRoads) {
    struct Case {
        std::array<int, 5> fleet;
        StageLevel stage;
        // Each stage after the first adds one gate: stage 3 has [7] and [8] open, so the value is
        // 8.
        int last_stage_gate;  // gates [7] up to this one open; 6 for none
        float fov;
    };
    const Case cases[] = {
        {{2, 0, 0, 0, 0}, StageLevel::Level01, 6, 50.0f},
        {{1, 1, 0, 0, 0}, StageLevel::Level02, 7, 45.0f},  // the camera keeps the scene's width
        {{0, 2, 1, 0, 0}, StageLevel::Level03, 8, 55.0f},
        {{3, 0, 0, 1, 0}, StageLevel::Level04, 9, 65.0f},
        {{0, 0, 0, 0, 1}, StageLevel::Level05, 10, 75.0f},
    };
    for (const Case& c : cases) {
        Fleet2World t;
        t.seed_existing_game();
        for (int tier = 1; tier <= 5; ++tier) t.put_on_road(tier, c.fleet[tier - 1]);
        t.step();
        // Relies on the enumerators counting from 0: Level03 becomes 2 and selects scenery 2.
        const int stage = static_cast<int>(c.stage);
        EXPECT_EQ(t.player->stageLevel, c.stage) << stage;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(t.sceneries[i]->active_self(), i == stage) << stage << " scenery " << i;
        for (int i = 7; i <= 10; ++i) EXPECT_EQ(t.gates[i]->active_self(), i <= c.last_stage_gate) << stage << " gate " << i;
        EXPECT_EQ(t.cam->field_of_view, c.fov) << stage;
    }
    Fleet2World empty;
    empty.seed_existing_game();
    // Set by hand to a stage that no vehicle supports. An empty fleet must neither reset it nor
    // move the camera, which stays at 45 and does not take the 55 of stage 3.
    empty.player->stageLevel = StageLevel::Level03;
    empty.step();
    EXPECT_EQ(empty.player->stageLevel, StageLevel::Level03) << "no vehicle, no change";
    EXPECT_EQ(empty.cam->field_of_view, 45.0f);
}

TEST(Fleet2, TheLabelShowsWhatOneLapPastEveryOpenGateEarns) {
    Fleet2World t;
    t.seed_existing_game();
    // Gates [0], [1], [2] and the stage gate [7], which the tier-2 vehicle opens.
    t.gates[1]->set_active(true);
    t.gates[2]->set_active(true);
    t.put_on_road(1, 1);
    t.put_on_road(2, 1);
    t.step();
    // Four open gates times the vehicles' worth, 1 for tier 1 and 5 for tier 2: 4 * 6 = 24.
    EXPECT_EQ(t.manager->LapProfit, 24.0f);
    t.step();
    EXPECT_EQ(t.rate->text, "$ 24 / lap");
    t.put_on_road(5, 1);
    // The tier-5 vehicle first has to raise the stage and open its gates before the profit can
    // include them. Seven gates times 631 then gives 4417.
    t.step(2);
    EXPECT_EQ(t.manager->LapProfit, 7.0f * (1 + 5 + 625)) << "tier 5 opens [8]..[10]";
}

TEST(Fleet2, IncomeLevelsOpenTheIncomeGatesInTheirOrder) {
    struct Case {
        int level;
        std::vector<int> open;  // of the income gates; the stage gates [7]..[10] stay as they are
    };
    // Level n opens n gates beyond the first, going from [6] straight to [11]: level 7 gives
    // [0]..[6] and [11]. Levels 0 and 11 lie outside the range and open nothing, so only the first
    // gate is active.
    const Case cases[] = {
        {1, {0, 1}},
        {3, {0, 1, 2, 3}},
        {7, {0, 1, 2, 3, 4, 5, 6, 11}},
        {10, {0, 1, 2, 3, 4, 5, 6, 11, 12, 13, 14}},
        {0, {0}},
        {11, {0}},
    };
    for (const Case& c : cases) {
        Fleet2World t;
        t.seed_existing_game();
        t.store.set_int("CurrentIncome", c.level);
        t.step();
        for (int i = 0; i < 15; ++i) {
            // No vehicle is placed in this test, so no stage is reached and the four stage gates
            // must stay closed whatever the income level.
            if (i >= 7 && i <= 10) {
                EXPECT_FALSE(t.gates[i]->active_self()) << c.level << " stage gate " << i;
                continue;
            }
            const bool open = std::find(c.open.begin(), c.open.end(), i) != c.open.end();
            EXPECT_EQ(t.gates[i]->active_self(), open) << "level " << c.level << " gate " << i;
        }
    }
}

// The gate totals in the rows combine both kinds. Income level 3 opens four income gates and stage
// 2 adds one, giving five of six; level 8 opens nine and stage 4 adds three, giving the twelve at
// which income closes.
TEST(Fleet2, TheStageMenusCapTheFleetAndCloseIncomeAtTheStagesEnd) {
    struct Case {
        std::array<int, 5> fleet;
        int income_level;
        bool add_open, income_open;
    };
    // Money 10000 buys everything that is offered.
    const Case cases[] = {
        {{5, 0, 0, 0, 0}, 1, true, true},    // 5 of 6, two gates of three
        {{6, 0, 0, 0, 0}, 1, false, true},   // at the cap
        {{4, 0, 0, 0, 0}, 2, true, false},   // three gates end stage 1
        {{6, 1, 0, 0, 0}, 3, true, true},    // stage 2: 7 of 9, five gates of six
        {{0, 0, 3, 6, 0}, 8, false, false},  // stage 4: tier 4 counts twice, 15 of 15; twelve gates
        {{0, 0, 0, 0, 1}, 9, true, true},    // stage 5: fourteen gates of fifteen
    };
    for (const Case& c : cases) {
        Fleet2World t;
        t.seed_existing_game(10000);
        t.store.set_int("CurrentIncome", c.income_level);
        for (int tier = 1; tier <= 5; ++tier) t.put_on_road(tier, c.fleet[tier - 1]);
        // The second frame lets the menus see the gates and the stage that the first one set up.
        t.step(2);
        const std::string which = "income level " + std::to_string(c.income_level);
        EXPECT_EQ(t.menus[0]->interactable, c.add_open) << which;
        EXPECT_EQ(t.add_max->active_self(), !c.add_open) << which;
        EXPECT_EQ(t.menus[2]->interactable, c.income_open) << which;
        EXPECT_EQ(t.prices[2]->color, (c.income_open ? lt::Color::white() : lt::Color{0, 0, 0, 1})) << which;
        EXPECT_FALSE(t.menus[4]->object().active_self()) << which;
    }
}

// Bought vehicles still in the spawn queue and stored ones still to be released count toward the
// cap, so the stage's fleet is never sold past it.
TEST(Fleet2, TheCapCountsTheVehiclesNotYetOnTheRoad) {
    struct Case {
        const char* name;
        int stored, on_road, purchases;
        bool capped;
    };
    // The cap of stage 1 is 6 and the three sources are added up: 4 + 2 and 5 + 1 reach it, 4 + 1
    // does not.
    const Case cases[] = {
        {"four on the road, two queued", 0, 4, 2, true},
        {"four on the road, one queued", 0, 4, 1, false},
        {"a relaunch with six stored, none out yet", 6, 0, 0, true},
        {"a relaunch with five stored and one bought", 5, 0, 1, true},
    };
    for (const Case& c : cases) {
        Fleet2World t;
        t.seed_existing_game(10000);
        t.store.set_int("Car01", c.stored);
        // The scene start reads "Car01" in this frame; vehicles placed by hand afterwards come on
        // top of the stored ones.
        t.step();
        t.put_on_road(1, c.on_road);
        t.step();
        for (int i = 0; i < c.purchases; ++i) t.manager->addCar();
        t.step();
        EXPECT_EQ(t.add_max->active_self(), c.capped) << c.name;
        EXPECT_EQ(t.menus[0]->interactable, !c.capped) << c.name;
    }
}

TEST(Fleet2, TheLastStageOffersTheClosingPanelInsteadOfIncome) {
    Fleet2World t;
    t.seed_existing_game(600000);
    t.store.set_int("Level", 3);
    // Level 10 opens eleven income gates and the tier-5 vehicle the four stage gates. With all
    // fifteen open there is no income left to sell.
    t.store.set_int("CurrentIncome", 10);
    t.put_on_road(5, 1);
    t.step(2);
    EXPECT_EQ(t.store.get_int("nextMap"), 500000);
    EXPECT_FALSE(t.menus[2]->object().active_self());
    EXPECT_FALSE(t.menus[3]->object().active_self());
    ASSERT_TRUE(t.menus[4]->object().active_self());
    EXPECT_TRUE(t.menus[4]->interactable);
    EXPECT_EQ(t.prices[4]->text, "$500000") << "in full";

    // Level 3 is the last, so the call only shows the notice, which closes by itself after three
    // seconds. The 600000 would have covered the price, so the unchanged money is not due to a
    // lack of it.
    t.manager->nextMap();
    EXPECT_TRUE(t.update_ui->active_self());
    EXPECT_EQ(t.store.get_int("Money"), 600000) << "nothing is charged";
    EXPECT_EQ(t.store.get_int("Level"), 3);
    t.run(3.1f);
    EXPECT_FALSE(t.update_ui->active_self());
}

TEST(Fleet2, PurchasesRaiseTheirPricesByTheVariantsSteps) {
    Fleet2World t;
    t.seed_existing_game(1000);
    t.put_on_road(2, 1);  // stage 2
    t.step();
    // The press costs 5 and stores 25, a step of 20; the income below costs 25 and stores 125, a
    // step of 100.
    t.manager->addCar();
    EXPECT_EQ(t.store.get_int("addCar"), 25);
    EXPECT_EQ(t.store.get_int("Money"), 995);
    t.manager->addIncome();
    EXPECT_EQ(t.store.get_int("income"), 125);
    EXPECT_EQ(t.store.get_int("CurrentIncome"), 1);
    EXPECT_EQ(t.store.get_int("Money"), 970) << "the income price the label showed";
    // The queue releases every half second, so 0.6 s is enough for one vehicle. No other tier-1
    // vehicle was placed, so the one found is the bought one.
    t.run(0.6f);
    ASSERT_EQ(t.fleet(1).size(), 1u) << "the queue releases onto road 0";
    EXPECT_EQ(t.fleet(1)[0]->get_component<PathFollower>()->followedPath.get(), t.roads[0]);
}

TEST(Fleet2, ARoadBoughtAnywayMovesTheFleetAndHidesTheFirstStagesObjects) {
    Fleet2World t;
    t.seed_existing_game(20000);
    t.store.set_int("addRoad", 10000);
    lt::Object* old_town = t.object("OldTown");
    t.manager->Level01Obj.emplace_back(old_town);
    t.put_on_road(1, 2);
    t.put_on_road(3, 1);
    t.step();
    // Everything up to the next step is checked without a frame in between: the purchase itself
    // switches objects, stage and roads.
    t.manager->addRoad();
    EXPECT_EQ(t.store.get_int("CurrentPath"), 1);
    EXPECT_EQ(t.store.get_int("Money"), 10000);
    EXPECT_EQ(t.store.get_int("income"), 500);
    EXPECT_FALSE(old_town->active_self());
    EXPECT_TRUE(t.sceneries[1]->active_self());
    EXPECT_EQ(t.player->stageLevel, StageLevel::Level02);
    // Both tiers now share the bought road, roads[1], and are not on the road of their own tier.
    for (int tier : {1, 3})
        for (lt::Object* car : t.fleet(tier))
            EXPECT_EQ(car->get_component<PathFollower>()->followedPath.get(), t.roads[1]) << tier;
    // The purchase set stage 2, but one frame later the tier-3 vehicle on the road brings it to 3.
    t.step();
    EXPECT_EQ(t.player->stageLevel, StageLevel::Level03) << "the fleet decides the stage again";
}

TEST(Fleet2, ATapSpeedsEveryVehicleTo25WhateverItsAgentSays) {
    Fleet2World t;
    t.seed_existing_game();
    t.put_on_road(1, 2);
    t.put_on_road(3, 1);
    // A vehicle its agent would hold back (the agent itself is off, so only the manager writes).
    auto* held = t.fleet(1)[0]->get_component<CarType>();
    held->isTouch = true;
    held->isCarTouch2 = true;
    // With the agent running, it could change the two flags or the speed itself, and the check
    // would no longer show what the manager writes.
    held->set_enabled(false);
    t.step();
    for (int tier : {1, 3})
        for (lt::Object* car : t.fleet(tier)) EXPECT_EQ(car->get_component<PathFollower>()->speed, 15.0f);
    EXPECT_TRUE(t.click_hand->active_self());
    t.tap({540, 600});
    // A tap takes effect from the next frame, so the speeds are read only after this step.
    t.step();
    for (int tier : {1, 3})
        for (lt::Object* car : t.fleet(tier)) EXPECT_EQ(car->get_component<PathFollower>()->speed, 25.0f);
    EXPECT_EQ(t.wallet->speed, 2);
    EXPECT_EQ(t.store.get_int("ClickHand"), 1);
    // Half a second outlasts the effect of a single tap, so the fleet is back at 15.
    t.run(0.5f);
    EXPECT_EQ(t.fleet(3)[0]->get_component<PathFollower>()->speed, 15.0f);
    EXPECT_FALSE(t.click_hand->active_self());
}

}  // namespace
}  // namespace game::test
