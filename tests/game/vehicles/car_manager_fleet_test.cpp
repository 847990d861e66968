// The fleet half of the fleet manager: new-game seeding, rebuilding the stored fleet, the spawn
// queue and its zone, the weighted count, the measured income, merging and the tap speed-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "game/vehicles/add_car_col.h"
#include "tests/game/vehicles/fleet_world.h"

namespace game::test {
namespace {

TEST(Fleet, ANewGameSeedsTheStoreAndPlacesExactlyOneVehicle) {
    FleetWorld t;
    t.store.set_int("addCar", 5);  // the seeds add to what is stored
    t.step();
    ASSERT_EQ(t.fleet(1).size(), 1u);
    lt::Object* first = t.fleet(1)[0];
    EXPECT_EQ(first->transform().parent(), t.cars);
    EXPECT_EQ(first->get_component<PathFollower>()->followedPath.get(), t.roads[0]);
    EXPECT_EQ(t.store.get_int("Car01"), 1);
    EXPECT_EQ(t.store.get_int("addCar"), 25);
    EXPECT_EQ(t.store.get_int("mergeCar"), 30);
    EXPECT_EQ(t.store.get_int("income"), 25);
    for (const char* key : {"Checkout01", "Checkout02", "Checkout03"}) EXPECT_EQ(t.store.get_float(key), 5.0f) << key;
    for (const char* key : {"CurrentLevelF", "CurrentLevelH", "CurrentLevelP", "CustomerCapacity01",
                            "CustomerCapacity02", "CustomerCapacity03", "FirstTime"})
        EXPECT_EQ(t.store.get_int(key), 1) << key;
    t.run(5);
    EXPECT_EQ(t.fleet_size(), 1u) << "the counts were read before the seeding: the chain releases nothing";
}

// Each new vehicle of a relaunch, with the time it appeared.
struct Release {
    int tier;
    float at;
};

std::vector<Release> watch_releases(FleetWorld& t, float seconds) {
    std::vector<Release> seen;
    std::array<std::size_t, 5> known{};
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
        t.step();
        for (int tier = 1; tier <= 5; ++tier) {
            const std::size_t n = t.fleet(tier).size();
            for (std::size_t i = known[tier - 1]; i < n; ++i)
                seen.push_back({tier, static_cast<float>(t.world->time().now)});
            known[tier - 1] = n;
        }
    }
    return seen;
}

TEST(Fleet, ARelaunchRebuildsTheStoredFleetOneTierAfterAnother) {
    struct Case {
        std::array<int, 5> stored;
        std::vector<Release> expected;
    };
    const Case cases[] = {
        // Tier 1 from 0.7 s every 0.5 s; tier 2 half a second of delay plus an interval later.
        {{2, 1, 0, 0, 0}, {{1, 0.717f}, {1, 1.217f}, {2, 2.217f}}},
        // Empty stages pass the turn on at once; tier 3 releases once a second; tier 5 after tier 4.
        {{0, 0, 2, 0, 1}, {{3, 1.933f}, {3, 2.95f}, {5, 3.63f}}},
    };
    for (const Case& c : cases) {
        FleetWorld t;
        t.seed_existing_game();
        for (int tier = 1; tier <= 5; ++tier) t.store.set_int(kTierTags[tier - 1], c.stored[tier - 1]);
        const std::vector<Release> seen = watch_releases(t, 8.0f);
        ASSERT_EQ(seen.size(), c.expected.size()) << "stored " << c.stored[0] << c.stored[1] << c.stored[2];
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].tier, c.expected[i].tier) << i;
            EXPECT_NEAR(seen[i].at, c.expected[i].at, 0.07f) << "release " << i << " of tier " << seen[i].tier;
        }
        for (int tier = 1; tier <= 5; ++tier)
            EXPECT_EQ(t.store.get_int(kTierTags[tier - 1]), c.stored[tier - 1]) << "the chain never writes counts";
        // The chain has ended: nothing of it is left running.
        for (const std::string& name : t.world->scheduler().names_owned_by(*t.manager))
            EXPECT_EQ(name.rfind("car0", 0), std::string::npos) << name;
    }
}

TEST(Fleet, PurchasesLeaveOneEveryHalfSecondAndNeverIntoAnOccupiedSpawnZone) {
    FleetWorld t;
    t.seed_existing_game(1000);
    lt::Object* zone = t.object("SpawnZone");
    auto* box = zone->add_component<lt::BoxCollider>();
    box->is_trigger = true;
    box->size = {2, 2, 2};
    zone->add_component<AddCarCol>();
    t.step();
    ASSERT_EQ(t.manager->CurrentAddValue, 20);
    const std::size_t sounds = t.audio().played().size();
    for (int i = 0; i < 3; ++i) t.manager->addCar();
    EXPECT_EQ(t.store.get_int("Car01"), 3) << "raised at purchase: a queued vehicle is already owned";
    EXPECT_EQ(t.store.get_int("addCar"), 110);
    EXPECT_EQ(t.store.get_int("Money"), 940) << "each purchase charges the price shown when it was pressed";
    EXPECT_EQ(t.audio().played().size(), sounds + 3);

    std::vector<double> released;
    bool held_once = false;
    for (int f = 0; f < 6 * 60; ++f) {
        const std::vector<lt::Object*> before = t.fleet(1);
        bool zone_taken = false;
        for (lt::Object* car : before) zone_taken |= car->transform().position().x < 2.0f;
        held_once |= t.manager->isAddCar;
        t.step();
        if (t.fleet(1).size() > before.size()) {
            released.push_back(t.world->time().now);
            EXPECT_FALSE(zone_taken) << "released into the zone at " << t.world->time().now;
        }
    }
    ASSERT_EQ(released.size(), 3u);
    EXPECT_TRUE(held_once);
    EXPECT_EQ(t.manager->AddCarCount, 0);
    for (std::size_t i = 1; i < released.size(); ++i)
        EXPECT_GE(released[i] - released[i - 1], 0.5 - 1e-3) << "the queue waits for the zone to clear";
    EXPECT_FALSE(t.manager->isAddCar) << "the last vehicle has left the zone";
}

// A store from before the cap counted the queue may hold far more vehicles than a road takes. They
// are all kept, but the chain brings them out only as the road has room: never past the stage's
// cap, so the road keeps flowing and the spawn zone clears; a merge makes room for more.
TEST(Fleet, AStoredFleetLargerThanTheRoadTakesComesOutAsRoomIsMade) {
    FleetWorld t;
    t.seed_existing_game(100000);
    t.store.set_int("Car01", 40);
    t.store.set_int("Car04", 2);
    std::size_t most = 0;
    for (int f = 0; f < 15 * 60; ++f) {
        t.step();
        most = std::max(most, t.fleet_size());
    }
    EXPECT_EQ(most, 12u) << "as many as the cap of the first road";
    EXPECT_EQ(t.fleet(1).size(), 12u) << "tier 1 comes out first and fills the road";
    EXPECT_EQ(t.store.get_int("Car01"), 40) << "the rest stay owned";
    EXPECT_EQ(t.store.get_int("Car04"), 2);
    EXPECT_TRUE(t.add_max->active_self()) << "nothing more is sold";

    t.manager->mergeCars();
    t.step();
    EXPECT_EQ(t.fleet(1).size(), 9u);
    t.run(3.0f);
    EXPECT_EQ(t.fleet(1).size(), 11u) << "the merge made room for two";
    EXPECT_EQ(t.fleet(2).size(), 1u);
    EXPECT_EQ(t.store.get_int("Car01"), 37);
    EXPECT_EQ(t.manager->CarCount, 12);
}

TEST(Fleet, TheCountWeighsTierFourTwiceAndLeavesTierFiveOut) {
    FleetWorld t;
    t.seed_existing_game();
    t.step();
    t.put_on_road(1, 6);
    t.put_on_road(4, 2);
    t.put_on_road(5, 3);
    t.step();
    EXPECT_EQ(t.manager->CarCount, 10);
}

// The manager measures every 9.99 s and the wallet takes its snapshot every 10 s; at a steady
// 60 frames a second both fall in frame 600, so the manager steps first (as in the level scene).
TEST(Fleet, TheRateLabelShowsWhatTheWalletEarnedInItsLastWindow) {
    FleetWorld t;
    t.seed_existing_game();
    t.step();
    EXPECT_EQ(t.rate->text, "$ 0 / sec");
    t.wallet->inreaseMoney(30);
    t.run(9.9f);
    EXPECT_EQ(t.rate->text, "$ 0 / sec") << "measured every 9.99 s";
    t.run(0.2f);
    EXPECT_EQ(t.manager->LapProfit, 30.0f);
    EXPECT_EQ(t.rate->text, "$ 30 / sec");
    t.wallet->inreaseMoney(7);
    t.wallet->decreaseMoney(5);  // spending is not income
    t.run(10.0f);
    EXPECT_EQ(t.rate->text, "$ 7 / sec");
}

// --- Merging ------------------------------------------------------------------------------------

struct MergeWorld : FleetWorld {
    // Rebuilds a stored fleet through the chain and lets it spread out along the road.
    explicit MergeWorld(std::array<int, 2> stored, int money = 1000) {
        seed_existing_game(money);
        store.set_int("Car01", stored[0]);
        store.set_int("Car02", stored[1]);
        run(5.0f);
    }
};

TEST(Merge, ThreeTierOneVehiclesBecomeOneTierTwoVehicleWithItsBody) {
    MergeWorld t({4, 0});
    ASSERT_EQ(t.fleet(1).size(), 4u);
    lt::Object* survivor = t.fleet(1)[0];
    lt::Object* old_body = survivor->transform().child(survivor->transform().child_count() - 1);
    const float distance = survivor->get_component<PathFollower>()->distance_travelled();
    const std::size_t sounds = t.audio().played().size();
    ASSERT_EQ(t.manager->CurrentMergeValue, 30);

    t.manager->mergeCars();
    EXPECT_EQ(t.store.get_int("Money"), 970);
    t.step();

    EXPECT_EQ(t.audio().played().size(), sounds + 1);
    ASSERT_EQ(t.fleet(2).size(), 1u);
    EXPECT_EQ(t.fleet(2)[0], survivor);
    ASSERT_EQ(t.fleet(1).size(), 1u);
    EXPECT_NE(t.fleet(1)[0], survivor);
    EXPECT_EQ(survivor->get_component<CarType>()->carType, 2);
    EXPECT_EQ(t.store.get_int("Car01"), 1);
    EXPECT_EQ(t.store.get_int("Car02"), 1);
    EXPECT_EQ(t.store.get_int("mergeCar"), 90);
    EXPECT_EQ(t.store.get_int("CurrentIncome"), 1);
    EXPECT_TRUE(t.queues[1]->active_self()) << "the hamburger queue opens";

    // The old body went; the tier-2 body rides along as the last child, without a follower or tier tag.
    lt::Transform& st = survivor->transform();
    for (lt::Object* child : st.children()) EXPECT_NE(child, old_body);
    lt::Object* body = st.child(st.child_count() - 1);
    EXPECT_EQ(body->name(), "Body2");
    EXPECT_EQ(body->get_component<PathFollowerBase>(), nullptr);
    EXPECT_TRUE(body->compare_tag("Untagged"));
    EXPECT_NEAR(glm::distance(body->transform().position(), st.position()), 0.0f, 1e-4);

    lt::Object* puff = t.world->find("Smoke");
    ASSERT_NE(puff, nullptr) << "the director's puff";
    EXPECT_NEAR(puff->transform().position().x, st.position().x, 0.2f);

    EXPECT_GE(survivor->get_component<PathFollower>()->distance_travelled(), distance) << "keeps its place";
    EXPECT_GT(st.local_scale().x, 1.0f) << "bounces";
    t.run(0.3f);
    EXPECT_EQ(st.local_scale(), lt::vec3(1.0f));
}

TEST(Merge, ATierTwoMergeRaisesTheIncomeLevelOnlyFromOne) {
    struct Case {
        int income_before, income_after;
    };
    for (const Case c : {Case{0, 0}, Case{1, 2}, Case{2, 2}, Case{4, 4}}) {
        MergeWorld t({0, 3});
        t.store.set_int("CurrentIncome", c.income_before);
        ASSERT_EQ(t.fleet(2).size(), 3u);
        t.manager->mergeCars();
        t.step();
        ASSERT_EQ(t.fleet(3).size(), 1u);
        EXPECT_EQ(t.fleet(2).size(), 0u);
        EXPECT_EQ(t.store.get_int("Car02"), 0);
        EXPECT_EQ(t.store.get_int("Car03"), 1);
        EXPECT_EQ(t.store.get_int("CurrentIncome"), c.income_after) << c.income_before;
        EXPECT_TRUE(t.queues[2]->active_self()) << "the pizza queue opens";
        lt::Transform& st = t.fleet(3)[0]->transform();
        EXPECT_EQ(st.child(st.child_count() - 1)->name(), "Body3");
    }
}

TEST(Merge, WithoutThreeOfAMergeableTierOnlyThePriceRises) {
    MergeWorld t({2, 2});
    t.put_on_road(3, 3);  // merging stops at tier 3
    t.manager->mergeCars();
    t.step();
    EXPECT_EQ(t.store.get_int("mergeCar"), 90);
    EXPECT_EQ(t.store.get_int("Money"), 1000) << "nothing merged, nothing charged";
    EXPECT_EQ(t.fleet(1).size(), 2u);
    EXPECT_EQ(t.fleet(2).size(), 2u);
    EXPECT_EQ(t.fleet(3).size(), 3u);
}

TEST(Merge, AnEmptyFleetChangesNothingNotEvenThePrice) {
    FleetWorld t;
    t.seed_existing_game(1000);
    t.step();
    t.manager->mergeCars();
    EXPECT_EQ(t.store.get_int("mergeCar"), 30);
    t.manager->CarsParent = nullptr;
    t.manager->mergeCars();
    EXPECT_EQ(t.store.get_int("mergeCar"), 30);
}

TEST(Merge, TwoMergesInOneFrameDoNotMergeTheSameVehiclesTwice) {
    MergeWorld t({4, 0});
    t.manager->mergeCars();
    t.manager->mergeCars();  // the three of the first are destroyed only at the end of the frame
    t.step();
    EXPECT_EQ(t.fleet(1).size(), 1u);
    EXPECT_EQ(t.fleet(2).size(), 1u);
    EXPECT_EQ(t.store.get_int("Car01"), 1);
    EXPECT_EQ(t.store.get_int("Car02"), 1);
    EXPECT_EQ(t.store.get_int("Money"), 970);
}

// --- Tap speed-up -------------------------------------------------------------------------------

struct TapWorld : FleetWorld {
    TapWorld() {
        seed_existing_game();
        store.set_int("Car01", 2);
        run(2.0f);
    }
    float speed_of(lt::Object* car) { return car->get_component<PathFollower>()->speed; }
};

TEST(TapSpeedUp, OneTapSpeedsTheFleetForAtMostAQuarterSecondAndRetiresTheHint) {
    TapWorld t;
    ASSERT_EQ(t.fleet(1).size(), 2u);
    lt::Object* car = t.fleet(1)[0];
    EXPECT_EQ(t.speed_of(car), 2.0f);
    EXPECT_TRUE(t.click_hand->active_self());
    t.tap({540, 500});  // the world, above the bar
    EXPECT_EQ(t.speed_of(car), 2.0f) << "the credit counts from the next frame";
    int fast_frames = 0;
    for (int f = 0; f < 40; ++f) {
        t.step();
        if (t.speed_of(car) == 5.0f) {
            ++fast_frames;
            EXPECT_EQ(t.wallet->speed, 2);
            EXPECT_EQ(car->get_component<lt::Animator>()->speed, 1.2f);
        }
    }
    EXPECT_GE(fast_frames, 1);
    EXPECT_LE(fast_frames, 15);
    EXPECT_EQ(t.speed_of(car), 2.0f);
    EXPECT_EQ(t.wallet->speed, 1);
    EXPECT_EQ(car->get_component<lt::Animator>()->speed, 1.0f);
    EXPECT_EQ(t.store.get_int("ClickHand"), 1);
    EXPECT_FALSE(t.click_hand->active_self()) << "the hint never shows again";
}

TEST(TapSpeedUp, ATapOnAMenuButtonSpeedsNothingUp) {
    TapWorld t;
    t.tap(t.centre_of(t.menus[1]));
    for (int f = 0; f < 20; ++f) {
        t.step();
        for (lt::Object* car : t.fleet(1)) EXPECT_EQ(t.speed_of(car), 2.0f);
    }
    EXPECT_EQ(t.store.get_int("ClickHand"), 0);
    EXPECT_TRUE(t.click_hand->active_self());
}

TEST(TapSpeedUp, AVehicleWithSomethingCloseAheadCreepsAtOneThroughTheSpeedUp) {
    TapWorld t;
    lt::Object* held = t.fleet(1)[1];
    lt::Object* free = t.fleet(1)[0];
    // The other one's own body lies within its (wider) probe: that never holds a vehicle back.
    free->get_component<CarType>()->checkDistance = 0.6f;
    lt::Object* obstacle = t.object("Obstacle");
    obstacle->set_layer(t.obstacle_layer);
    obstacle->add_component<lt::SphereCollider>()->radius = 0.2f;
    auto keep_ahead = [&] {
        obstacle->transform().set_position(held->transform().child(1)->transform().position());
    };
    keep_ahead();
    t.step();  // the test comes back positive
    keep_ahead();
    t.step();  // and the unit creeps from the next frame on
    EXPECT_TRUE(held->get_component<CarType>()->isTouch);
    EXPECT_EQ(t.speed_of(held), 1.0f);
    for (int f = 0; f < 30; ++f) {
        if (f % 5 == 0) t.world->input().finger_down(0, {540, 500});
        if (f % 5 == 1) t.world->input().finger_up(0, {540, 500});
        keep_ahead();
        t.step();
        if (f > 2) {
            EXPECT_EQ(t.speed_of(held), 1.0f) << f;
            EXPECT_EQ(t.speed_of(free), 5.0f) << f;
        }
    }
    obstacle->transform().set_position({0, -50, 0});
    t.run(2.0f);  // the taps' credit runs out
    EXPECT_FALSE(held->get_component<CarType>()->isTouch);
    EXPECT_EQ(t.speed_of(held), 2.0f) << "the fleet speed takes it over again";
}

}  // namespace
}  // namespace game::test
