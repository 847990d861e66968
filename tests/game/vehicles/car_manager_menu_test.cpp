// The menu half of the fleet manager: price labels, the money gates opened by income, the merge
// button, the stage menus with their vehicle caps, and the purchases behind the buttons.
#include <gtest/gtest.h>

#include "tests/game/vehicles/fleet_world.h"

namespace game::test {
namespace {

// Checks what the upgrade menus show, lock and sell on the three roads. A test changes the store,
// the gates or the fleet and steps the world; in that frame the manager works out gates, labels
// and buttons again. Purchase methods are called directly, past the buttons, and mostly write
// their prices, levels and money to the store before they return. Labels are written before the
// stage menus of the same frame, so a price set by a stage appears one frame later, which is why
// several tests step twice.
const lt::Color kWhite = lt::Color::white();
const lt::Color kBlack = lt::Color::black();

// A game on a road, with the fleet manager's scene start done.
struct MenuWorld : FleetWorld {
    // The road has to be in the store before the step, since the scene start takes stage and
    // scenery from it. Values a test writes after construction are therefore seen as changes in a
    // running game, not as a stored game being loaded.
    explicit MenuWorld(int road = 0, int money = 0) {
        seed_existing_game(money);
        store.set_int("CurrentPath", road);
        store.set_int("Level", 1);
        step();
    }
    // Opens money gates until `n` are active (the first is open from the start).
    void open_gates(int n) {
        // Also closes the gates from n up to [6], so it can lower the number as well. The stored
        // income level is not touched.
        for (int i = 0; i < 7; ++i) gates[i]->set_active(i < n);
    }
    bool shown(int menu) { return menus[menu]->object().active_self(); }
    // Separate from being shown: a button can be visible and still locked because the money is
    // short.
    bool open(int menu) { return menus[menu]->interactable; }
};

TEST(UpgradeMenu, PriceLabelsFollowTheStoreWhileShown) {
    MenuWorld t(0, 1000);
    t.store.set_int("income", 125);
    t.store.set_int("addRoad", 10000);
    t.store.set_int("nextMap", 123456789);
    t.step(2);  // the add and merge labels show the prices of the frame before
    EXPECT_EQ(t.prices[0]->text, "$20");
    EXPECT_EQ(t.prices[1]->text, "$30");
    EXPECT_EQ(t.prices[2]->text, "$125");
    EXPECT_EQ(t.prices[3]->text, "") << "the road button is hidden on road 0: its label is left alone";
    // Road 0 hides these two buttons, and labels are only written while shown, so they are
    // switched on by hand.
    t.menus[3]->object().set_active(true);
    t.menus[4]->object().set_active(true);
    t.open_gates(3);
    t.step();
    EXPECT_EQ(t.prices[3]->text, "$10000");
    // Thousands are cut, not rounded: 123456789 gives 123456K, where rounding would give 123457K.
    EXPECT_EQ(t.prices[4]->text, "$123456K") << "labels are written before the stage menus of the frame";
    t.step();
    EXPECT_EQ(t.prices[4]->text, "$20K") << "the level-1 price the stage wrote";
}

TEST(UpgradeMenu, EachIncomeLevelOpensOneMoreMoneyGate) {
    for (int level = 0; level <= 7; ++level) {
        MenuWorld t;
        t.store.set_int("CurrentIncome", level);
        t.step();
        for (int i = 0; i < 7; ++i) {
            // Level 3 opens gates [0] to [3]. Levels 0 and 7 are outside the range, so the gates
            // keep the state of the scene, with only the first open.
            const bool expected = level >= 1 && level <= 6 ? i <= level : i == 0;  // else as the scene had it
            EXPECT_EQ(t.gates[i]->active_self(), expected) << "level " << level << " gate " << i;
        }
        // Levels 1 and 2 open the queues. A game placed directly at level 3 or above gets neither,
        // so a jump over those levels leaves the queues closed.
        EXPECT_EQ(t.queues[1]->active_self(), level == 1 || level == 2) << level;
        EXPECT_EQ(t.queues[2]->active_self(), level == 2) << level;
    }
}

TEST(UpgradeMenu, MergeButtonOpensWithThreeOfTierOneOrTwoAndTheMoney) {
    struct Case {
        int tier1, tier2, tier3, money;
        bool open;
    };
    // A price of 30 is met by exactly 30 and missed by 29. Tiers are not added together, so two
    // and two are not enough, and three of tier 3 do not count.
    const Case cases[] = {{3, 0, 0, 30, true}, {0, 3, 0, 30, true}, {3, 0, 0, 29, false},
                          {2, 2, 0, 1000, false}, {0, 0, 3, 1000, false}};
    for (const Case& c : cases) {
        MenuWorld t(0, c.money);
        t.put_on_road(1, c.tier1);
        t.put_on_road(2, c.tier2);
        t.put_on_road(3, c.tier3);
        t.step();
        EXPECT_EQ(t.open(1), c.open) << c.tier1 << c.tier2 << c.tier3 << " $" << c.money;
        EXPECT_EQ(t.prices[1]->color, c.open ? kWhite : kBlack);
        EXPECT_EQ(t.manager->CurrentMergeValue, 30);
    }
}

TEST(UpgradeMenu, TheVehicleCapShowsTheMaximumSignInsteadOfThePrice) {
    struct Case {
        int road, tier1, tier4;
        bool capped;
    };
    // Tier 4 weighs two, so the second road's row counts 10 + 2 = 12. Road 0 is pinned exactly,
    // open at 11 and closed at 12; the third road is still open at 12 and closed at 13 + 2 = 15.
    const Case cases[] = {{0, 11, 0, false}, {0, 12, 0, true}, {1, 10, 1, true},
                          {2, 12, 0, false}, {2, 13, 1, true}};
    for (const Case& c : cases) {
        MenuWorld t(c.road, 1000);
        t.put_on_road(1, c.tier1);
        t.put_on_road(4, c.tier4);
        t.step();
        SCOPED_TRACE("road " + std::to_string(c.road) + ", count " + std::to_string(c.tier1 + 2 * c.tier4));
        EXPECT_EQ(t.add_max->active_self(), c.capped);
        // The sign and the price take turns: while the maximum sign is up, the price label's
        // object is switched off, not just coloured black.
        EXPECT_EQ(t.prices[0]->object().active_self(), !c.capped);
        EXPECT_EQ(t.open(0), !c.capped);
        EXPECT_EQ(t.prices[0]->color, c.capped ? kBlack : kWhite);
    }
}

// A bought vehicle still in the spawn queue, and a stored one the release chain has still to bring
// out, are part of the fleet: the cap closes the button before the road is over-full, not after.
TEST(UpgradeMenu, TheVehicleCapCountsTheVehiclesNotYetOnTheRoad) {
    struct Case {
        const char* name;
        int stored;     // "Car01" at the scene start: the release chain brings them out
        int on_road;    // placed on the road by hand
        int purchases;  // bought in one frame, all still queued
        bool capped;
    };
    // With a cap of 12 the sum of the three numbers decides: 10 + 2, 12 and 11 + 1 close the
    // button, 10 + 1 and 11 leave it open.
    const Case cases[] = {
        {"ten on the road, two queued", 0, 10, 2, true},
        {"ten on the road, one queued", 0, 10, 1, false},
        {"a relaunch with twelve stored, none out yet", 12, 0, 0, true},
        {"a relaunch with eleven stored", 11, 0, 0, false},
        {"a relaunch with eleven stored and one bought", 11, 0, 1, true},
    };
    for (const Case& c : cases) {
        // Not a MenuWorld: its constructor already steps once, and "Car01" would then be written
        // too late for the scene start to read.
        FleetWorld t;
        t.seed_existing_game(100000);
        t.store.set_int("Car01", c.stored);
        t.step();  // the scene start reads the stored fleet
        t.put_on_road(1, c.on_road);
        t.step();
        // Bought without a step in between, so the queue has had no chance to release any of them
        // yet.
        for (int i = 0; i < c.purchases; ++i) t.manager->addCar();
        t.step();
        EXPECT_EQ(t.add_max->active_self(), c.capped) << c.name;
        EXPECT_EQ(t.menus[0]->interactable, !c.capped) << c.name;
        // The road fills up without ever going past the cap, and the button stays as it is.
        for (int f = 0; f < 10 * 60; ++f) {
            // Ten seconds cover the slowest row: twelve stored vehicles at one every half second
            // from about 0.7 s are out after some 6.2 s. The cap is checked in each frame, because
            // going over it for a moment would not show at the end.
            t.step();
            ASSERT_LE(t.manager->CarCount, 12) << c.name;
        }
        EXPECT_EQ(t.add_max->active_self(), c.capped) << c.name << ", once all are out";
        // The waiting vehicles are delayed but not lost: in the end all that were stored, placed
        // or bought are on the road.
        EXPECT_EQ(t.fleet(1).size(), static_cast<std::size_t>(c.stored + c.on_road + c.purchases)) << c.name;
    }
}

// The price follows the stored level, and 25000 lies between the first two prices: it pays for
// 20000 at level 1 but not for 30000 at level 2.
TEST(UpgradeMenu, OnTheFirstRoadTheThirdMoneyGateOffersTheNextMapAtTheLevelsPrice) {
    struct Case {
        int level;
        int price;
        const char* label;
    };
    for (const Case c : {Case{1, 20000, "$20K"}, Case{2, 30000, "$30K"}, Case{3, 50000, "$50K"}}) {
        MenuWorld t(0, 25000);
        t.store.set_int("Level", c.level);
        t.open_gates(2);
        t.step(2);
        EXPECT_FALSE(t.shown(4)) << "two money gates: not yet";
        EXPECT_FALSE(t.shown(3));
        t.open_gates(3);
        // The first frame shows the button and stores its price, the second writes that price to
        // the label.
        t.step(2);
        EXPECT_TRUE(t.shown(4));
        EXPECT_EQ(t.store.get_int("nextMap"), c.price);
        EXPECT_EQ(t.prices[4]->text, c.label);
        EXPECT_EQ(t.open(4), 25000 >= c.price) << c.level;
        EXPECT_EQ(t.prices[4]->color, 25000 >= c.price ? kWhite : kBlack);
        EXPECT_TRUE(t.shown(2)) << "the income button stays";
    }
}

TEST(UpgradeMenu, TheIncomeButtonIsGatedByItsPriceOnEveryRoad) {
    for (int road = 0; road < 3; ++road) {
        // One below the price of 25, so the same button is seen locked and, after adding a single
        // unit, open.
        MenuWorld t(road, 24);
        EXPECT_FALSE(t.open(2)) << road;
        EXPECT_EQ(t.prices[2]->color, kBlack);
        t.store.set_int("Money", 25);
        t.step();
        EXPECT_TRUE(t.open(2)) << road;
        EXPECT_EQ(t.prices[2]->color, kWhite);
    }
}

TEST(UpgradeMenu, OnTheSecondRoadTheFifthGateSwapsIncomeForTheRoadButton) {
    MenuWorld t(1, 9999);
    // One gate short of the end of this road's stage, so income is still on sale.
    t.open_gates(4);
    t.step();
    EXPECT_TRUE(t.shown(2));
    t.open_gates(5);
    t.step(2);
    EXPECT_FALSE(t.shown(2));
    EXPECT_TRUE(t.shown(3));
    EXPECT_EQ(t.store.get_int("addRoad"), 10000);
    EXPECT_EQ(t.prices[3]->text, "$10000");
    // With 9999 the button is visible but locked; the price of 10000 must be reached in full.
    EXPECT_FALSE(t.open(3));
    t.store.set_int("Money", 10000);
    t.step();
    EXPECT_TRUE(t.open(3));
}

// A map with a first-road price set (the three-road level) ends its first stage with the road to
// the second instead of the next map, so a game started on road 0 reaches the other roads.
TEST(UpgradeMenu, WithAFirstRoadPriceTheThirdGateOnRoadZeroOffersTheSecondRoad) {
    MenuWorld t(0, 3999);
    // With this price set, the third gate leads to the second road; without it, as in the other
    // road-0 tests, the same gate offers the next map.
    t.manager->first_road_price = 4000;
    t.open_gates(3);
    t.step(2);
    EXPECT_TRUE(t.shown(3));
    EXPECT_FALSE(t.shown(4)) << "no next map from the first road";
    EXPECT_FALSE(t.shown(2)) << "the stage's incomes are used up";
    EXPECT_EQ(t.store.get_int("addRoad"), 4000);
    EXPECT_EQ(t.prices[3]->text, "$4000");
    EXPECT_FALSE(t.open(3));
    t.store.set_int("Money", 4000);
    t.step();
    ASSERT_TRUE(t.open(3));
    // Costs all of the 4000. The income price is set to the 500 at which the second road starts.
    t.manager->addRoad();
    t.step();
    EXPECT_EQ(t.store.get_int("CurrentPath"), 1);
    EXPECT_EQ(t.player->stageLevel, StageLevel::Level02);
    EXPECT_EQ(t.store.get_int("Money"), 0);
    EXPECT_EQ(t.store.get_int("income"), 500);
    // Three gates are still open, but this road's stage ends only at five, so the end condition of
    // the first road no longer applies.
    EXPECT_TRUE(t.shown(2)) << "the second road sells incomes again";
    EXPECT_FALSE(t.shown(3));
}

TEST(UpgradeMenu, OnTheThirdRoadTheSeventhGateOffersTheLastNextMap) {
    MenuWorld t(2, 500000);
    // Level 2 costs 300000 from the third road, against 30000 from the first: the price depends on
    // the road as well as the level.
    t.store.set_int("Level", 2);
    t.open_gates(6);
    t.step();
    EXPECT_TRUE(t.shown(2));
    t.open_gates(7);
    t.step();
    EXPECT_FALSE(t.shown(2));
    EXPECT_FALSE(t.shown(3));
    EXPECT_TRUE(t.shown(4));
    EXPECT_EQ(t.store.get_int("nextMap"), 300000);
}

TEST(UpgradeMenu, TheSceneStartTakesTheStageAndSceneryFromTheStoredRoad) {
    struct Case {
        int road;
        StageLevel stage;
        std::array<bool, 3> scenery;
    };
    // Sceneries add up in this scene: road 1 shows the first two and road 2 all three, so a later
    // road must not hide the earlier ones.
    for (const Case c : {Case{0, StageLevel::Level01, {true, false, false}},
                         Case{1, StageLevel::Level02, {true, true, false}},
                         Case{2, StageLevel::Level03, {true, true, true}}}) {
        MenuWorld t(c.road);
        EXPECT_EQ(t.player->stageLevel, c.stage);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(t.sceneries[i]->active_self(), c.scenery[i]) << c.road << i;
        EXPECT_EQ(t.shown(3), c.road != 0) << "road 0 hides the road and next-map buttons";
    }
}

// --- Purchases ----------------------------------------------------------------------------------

TEST(UpgradeMenu, BuyingIncomeChargesTheShownPriceAndRaisesItByTheStagesStep) {
    struct Case {
        int road, step;
    };
    // The step depends on the road, not on the current price: from 75 the new prices are 125, 175
    // and 275.
    for (const Case c : {Case{0, 50}, Case{1, 100}, Case{2, 200}}) {
        MenuWorld t(c.road, 1000);
        t.store.set_int("income", 75);
        t.store.set_int("CurrentIncome", 2);
        // Lets the manager take over the price of 75 as the one shown. The purchase charges that
        // price, so 1000 becomes 925.
        t.step();
        EXPECT_EQ(t.prices[2]->text, "$75");
        const std::size_t sounds = t.audio().played().size();
        t.manager->addIncome();
        EXPECT_EQ(t.store.get_int("Money"), 925) << "the price on the label, not the raised one";
        EXPECT_EQ(t.store.get_int("income"), 75 + c.step);
        EXPECT_EQ(t.store.get_int("CurrentIncome"), 3);
        EXPECT_EQ(t.audio().played().size(), sounds + 1);
        t.step();
        EXPECT_TRUE(t.gates[3]->active_self()) << "the next frame opens the next gate";
    }
}

TEST(UpgradeMenu, AddingTheRoadMovesEveryVehicleAtItsDistanceAndResetsTheIncomePrice) {
    MenuWorld t(1, 20000);
    t.store.set_int("addRoad", 10000);
    t.put_on_road(1, 1);
    t.put_on_road(2, 1);
    // Gives the vehicles some distance, so that a move which restarted them at the beginning of
    // the new road would be noticed.
    t.run(1.0f);
    std::vector<lt::Object*> fleet = {t.fleet(1)[0], t.fleet(2)[0]};
    const float distance = fleet[0]->get_component<PathFollower>()->distance_travelled();
    t.manager->addRoad();
    EXPECT_EQ(t.store.get_int("CurrentPath"), 2);
    EXPECT_EQ(t.store.get_int("Money"), 10000);
    EXPECT_EQ(t.store.get_int("income"), 3000);
    EXPECT_EQ(t.player->stageLevel, StageLevel::Level03);
    for (lt::Object* l : t.sceneries) EXPECT_TRUE(l->active_self());
    EXPECT_TRUE(t.shown(2));
    EXPECT_FALSE(t.shown(3));
    t.step();
    for (lt::Object* car : fleet) {
        EXPECT_EQ(car->get_component<PathFollower>()->followedPath.get(), t.roads[2]);
        // The third road lies at z = 20, so the position shows that the vehicle itself has moved
        // over, not only its path pointer.
        EXPECT_NEAR(car->transform().position().z, 20.0f, 1e-3);
    }
    // The roads run along x, so x equals the distance travelled. One frame at speed 2 adds 2 / 60,
    // about 0.033.
    EXPECT_NEAR(fleet[0]->transform().position().x, distance + 2.0f / 60.0f, 1e-3);
    t.manager->spawn_vehicle(1);
    t.step();
    EXPECT_EQ(t.fleet(1).back()->get_component<PathFollower>()->followedPath.get(), t.roads[2])
        << "later vehicles take the new road";
}

TEST(UpgradeMenu, AStoredRoadPastTheLastOneRunsOnTheLastRoad) {
    // Index 5 is beyond the last road, roads[2]. It must be limited before use, or the lookup
    // would run past the end of the list.
    MenuWorld t(5);
    t.put_on_road(1, 1);
    t.step();
    EXPECT_EQ(t.fleet(1)[0]->get_component<PathFollower>()->followedPath.get(), t.roads[2]);
}

TEST(UpgradeMenu, TheNextMapResetsTheFleetAndPricesAndLoadsTheNextLevel) {
    MenuWorld t(0, 40000);
    t.store.set_int("Level", 2);
    t.store.set_int("nextMap", 30000);
    // Filled with non-zero values so that the zeros checked below can only come from the reset.
    for (const char* key : {"Car02", "Car03", "Car04", "Car05", "CurrentIncome"}) t.store.set_int(key, 4);
    t.store.set_float("Checkout02", 2.5f);
    t.manager->nextMap();
    EXPECT_EQ(t.store.get_int("Money"), 10000);
    // The new map starts with one tier-1 vehicle and none of the higher tiers, and again on road
    // 0.
    EXPECT_EQ(t.store.get_int("Car01"), 1);
    for (const char* key : {"Car02", "Car03", "Car04", "Car05", "CurrentIncome", "CurrentPath"})
        EXPECT_EQ(t.store.get_int(key), 0) << key;
    EXPECT_EQ(t.store.get_int("mergeCar"), 50);
    EXPECT_EQ(t.store.get_int("income"), 50);
    EXPECT_EQ(t.store.get_int("addCar"), 10);
    EXPECT_EQ(t.store.get_float("Checkout02"), 5.0f);
    EXPECT_EQ(t.store.get_int("CurrentLevelH"), 1);
    EXPECT_EQ(t.store.get_int("CustomerCapacity03"), 1);
    EXPECT_EQ(t.store.get_int("FirstTime"), 1) << "not a new game";
    EXPECT_TRUE(t.loading->active_self()) << "the level component shows its loading panel";
    EXPECT_FALSE(t.update_ui->active_self());
    // The reset and the charge happen in the call, but the level number is read only after the two
    // seconds of loading have passed.
    t.run(2.1f);
    EXPECT_EQ(t.store.get_int("Level"), 3) << "the level flow moves on after 2 s";
}

TEST(UpgradeMenu, OnTheLastLevelTheNextMapOnlyShowsTheNoticeForThreeSeconds) {
    MenuWorld t(0, 400000);
    t.store.set_int("Level", 3);
    t.store.set_int("nextMap", 300000);
    t.manager->nextMap();
    // The price of 300000 would be covered, but on the last level the call ends at the notice: no
    // charge and no loading panel.
    EXPECT_EQ(t.store.get_int("Money"), 400000);
    EXPECT_TRUE(t.update_ui->active_self());
    EXPECT_FALSE(t.loading->active_self());
    t.run(2.9f);
    EXPECT_TRUE(t.update_ui->active_self());
    t.run(0.2f);
    EXPECT_FALSE(t.update_ui->active_self());
    // Opens the notice a second time, so that closing the panel has something to close before the
    // three seconds are up.
    t.manager->nextMap();
    t.manager->closeMainMenu2();
    EXPECT_FALSE(t.update_ui->active_self()) << "closing the panel closes the notice too";
}

TEST(UpgradeMenu, CounterSpeedUpsShortenTheIntervalUntilLevelEight) {
    MenuWorld t(0, 1000);
    t.store.set_float("Checkout01", 5.0f);
    t.store.set_int("CurrentLevelF", 1);
    t.manager->openMainMenu2();
    // Seven purchases take 0.5 s and 100 money each: 5.0 - 3.5 = 1.5 s, level 1 + 7 = 8, and 1000
    // - 700 = 300.
    for (int i = 0; i < 7; ++i) {
        // The button's state is renewed once a frame, so it has to be stepped before each check.
        t.step();
        ASSERT_TRUE(t.speed_ups[0]->interactable) << "level " << i + 1;
        t.manager->SpeedUpFries();
    }
    EXPECT_EQ(t.store.get_float("Checkout01"), 1.5f);
    EXPECT_EQ(t.store.get_int("CurrentLevelF"), 8);
    EXPECT_EQ(t.store.get_int("Money"), 300);
    t.step();
    // The remaining 300 would pay for another step, so it is the level that closes the button, not
    // the money.
    EXPECT_FALSE(t.speed_ups[0]->interactable) << "closed above level 7";
    EXPECT_EQ(t.speed_up_labels[0]->text, "Level 8");
    EXPECT_EQ(t.speed_up_labels[0]->color, kBlack);
}

// On every road, not only the first: a counter at its last level closes its button, and a press
// that comes anyway (a button bound elsewhere) neither shortens the interval below 1.5 s nor charges.
TEST(UpgradeMenu, OnEveryRoadACounterAtItsLastLevelIsClosedAndAPressChangesNothing) {
    for (int road : {0, 1, 2}) {
        SCOPED_TRACE(road);
        MenuWorld t(road, 1000);
        t.store.set_float("Checkout01", 1.5f);
        t.store.set_int("CurrentLevelF", 8);
        t.manager->openMainMenu2();
        t.step();
        EXPECT_FALSE(t.speed_ups[0]->interactable);
        EXPECT_EQ(t.speed_up_labels[0]->text, "Level 8");
        EXPECT_EQ(t.speed_up_labels[0]->color, kBlack);
        // The call goes past the locked button, so the method has to check the level itself.
        // Without that, the interval would fall to 1.0 s and 100 would be charged.
        t.manager->SpeedUpFries();
        EXPECT_EQ(t.store.get_float("Checkout01"), 1.5f);
        EXPECT_EQ(t.store.get_int("CurrentLevelF"), 8);
        EXPECT_EQ(t.store.get_int("Money"), 1000);
    }
}

TEST(UpgradeMenu, ASpeedUpButtonAppearsWithItsQueueAndNeedsAHundred) {
    MenuWorld t(0, 99);
    t.manager->openMainMenu2();
    t.step();
    EXPECT_FALSE(t.speed_ups[0]->interactable) << "below 100";
    EXPECT_FALSE(t.speed_ups[1]->object().active_self()) << "its queue is not open: left as the scene has it";
    // Exactly enough for both purchases below: 30 for the merge and 100 for the speed-up. After
    // the merge the second button is open with 100 to the unit.
    t.store.set_int("Money", 130);
    // Matches the three vehicles placed next, since the merge lowers this count. The scene start
    // is over, so the chain does not release them as well.
    t.store.set_int("Car01", 3);
    t.put_on_road(1, 3);
    t.step();
    EXPECT_TRUE(t.speed_ups[0]->interactable);
    // Merging three of tier 1 also raises the income level from 0 to 1, the level at which the
    // second queue is open.
    t.manager->mergeCars();  // opens the hamburger queue
    t.step();
    EXPECT_TRUE(t.speed_ups[1]->object().active_self()) << "the frame after the first tier-2 merge";
    EXPECT_TRUE(t.speed_ups[1]->interactable);
    t.store.set_float("Checkout02", 5.0f);
    t.store.set_int("CurrentLevelH", 1);
    t.manager->SpeedUpHamburger();
    EXPECT_EQ(t.store.get_float("Checkout02"), 4.5f);
    EXPECT_EQ(t.store.get_int("CurrentLevelH"), 2);
    EXPECT_EQ(t.store.get_int("Money"), 0) << "a flat 100 (after the merge's 30)";
}

}  // namespace
}  // namespace game::test
