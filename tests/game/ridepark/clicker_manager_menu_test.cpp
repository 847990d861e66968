// Tests of the ride park manager's menu half.
#include <gtest/gtest.h>

#include "game/ridepark/gate_by_merge.h"
#include "game/ridepark/ride_table.h"
#include "tests/game/ridepark/park_world.h"

namespace game::test {
namespace {

// Drives the manager's menu rules and purchase methods, then reads the buttons, labels and stored
// values they leave behind. The usual order is to seed the store, step, pick a ride with at_ride
// and step again, because the rules write to the buttons during a step. Purchase tests call the
// manager's methods directly, as a press would, and check the store straight after. Button and
// price arrays share an index: 0 adds a capsule, 1 raises the ticket and 2 the speed. Table-driven
// tests build a new world for each case, so nothing carries over.
const lt::Color kWhite{1, 1, 1, 1};
const lt::Color kBlack{0, 0, 0, 1};

TEST(RideParkMenu, TheAddButtonClosesAtEachRidesCapsuleCap) {
    struct Case {
        int ride;
        int built;  // stored capsules, so the next number is built + 1
        bool open;
    };
    // The last capsule that can be bought is number 5 on ride 1 and number 7 on rides 2 and 3.
    // With 4 built on ride 1 the next is 5 and the button is open; with 5 built the next is 6 and
    // it is closed.
    const Case cases[] = {{1, 4, true}, {1, 5, false}, {2, 6, true}, {2, 7, false}, {3, 6, true}, {3, 7, false}};
    for (const Case& c : cases) {
        ParkWorld t;
        // A large balance, so that only the cap can close the button.
        t.seed_existing_game(100000);
        t.store.set_int(kRides[c.ride - 1].built_key.name, c.built);
        t.step();
        t.at_ride(c.ride);
        t.step();
        const std::string what = "ride " + std::to_string(c.ride) + " next capsule " + std::to_string(c.built + 1);
        EXPECT_EQ(t.menus[0]->interactable, c.open) << what;
        // The add_max object and the price swap places: one of them is shown at a time.
        EXPECT_EQ(t.add_max->active_self(), !c.open) << what;
        EXPECT_EQ(t.prices[0]->object().active_self(), c.open) << what;
        EXPECT_EQ(t.prices[0]->color, c.open ? kWhite : kBlack) << what;
        EXPECT_EQ(t.manager->CurrentAddValue, 5) << what;
    }
}

TEST(RideParkMenu, TheTicketButtonOpensWhenTheBalanceReachesItsCost) {
    ParkWorld t;
    t.seed_existing_game(400);
    t.store.set_int("Price02", 510);
    t.step();
    t.at_ride(2);
    t.step();
    EXPECT_FALSE(t.menus[1]->interactable);
    EXPECT_EQ(t.prices[1]->color, kBlack);
    EXPECT_EQ(t.prices[1]->text, "$510");
    // Exactly the price, so the comparison has to include equality. The balance is written
    // straight to the store, which shows that the rule reads it again on a later step.
    t.store.set_int("Money", 510);
    t.step();
    EXPECT_TRUE(t.menus[1]->interactable);
    EXPECT_EQ(t.prices[1]->color, kWhite);
}

TEST(RideParkMenu, TheSpeedButtonIsHiddenOnRideThreeAndBackOnRideOne) {
    ParkWorld t;
    t.seed_existing_game(100000);
    t.step();
    t.at_ride(3);
    t.step();
    EXPECT_FALSE(t.menus[2]->object().active_self());
    // Changes the ride while the button is hidden, so the rule itself has to turn the object back
    // on.
    t.manager->currentLuna = 1;
    t.step();
    EXPECT_TRUE(t.menus[2]->object().active_self());
    EXPECT_TRUE(t.menus[2]->interactable);
}

TEST(RideParkMenu, FifteenSpeedUpgradesCloseTheSpeedButtonWhateverTheBalance) {
    ParkWorld t;
    // With prices from 300 to 1700 the fifteen upgrades come to 15000, so the balance cannot be
    // what closes the button.
    t.seed_existing_game(1000000);
    t.step();
    t.at_ride(1);
    for (int upgrade = 1; upgrade <= 15; ++upgrade) {
        t.step();
        ASSERT_TRUE(t.menus[2]->interactable) << "before upgrade " << upgrade;
        // Each press follows a step that found the button open, so the upgrade limit is not
        // reached early.
        t.manager->increaseSpeed();
    }
    t.step();
    // An exact comparison. The stored value carries the rounding of repeated float additions and
    // lies just above 2, so a change in the step or in the order of the additions can break this
    // line.
    EXPECT_EQ(t.store.get_float("speedC01"), 2.0000002f);
    EXPECT_FALSE(t.menus[2]->interactable);
    EXPECT_EQ(t.prices[2]->color, kBlack);
    EXPECT_EQ(t.store.get_int("Speed01"), 300 + 15 * 100);
}

TEST(RideParkMenu, WithoutACurrentRideOrAfterTheFirstStageTheButtonsKeepTheirState) {
    ParkWorld t;
    t.seed_existing_game(0);
    // With a balance of 0 the rules would close this button if they ran; it stays open because no
    // ride is current.
    t.menus[1]->interactable = true;  // as the scene gave it
    t.step(2);
    EXPECT_TRUE(t.menus[1]->interactable);
    EXPECT_EQ(t.prices[1]->text, "scene text");
    EXPECT_EQ(t.prices[2]->text, "scene text");

    t.at_ride(1);
    t.step();
    EXPECT_FALSE(t.menus[1]->interactable);
    t.player->stageLevel = StageLevel::Level02;
    // Enough money to open the button under the first stage's rules, so its staying closed shows
    // that they no longer run.
    t.store.set_int("Money", 100000);
    t.step();
    EXPECT_FALSE(t.menus[1]->interactable) << "the rules run in stage Level01 only";
}

TEST(RideParkMenu, PriceLabelsShowTheCapsulePriceAndTheNextMapInThousands) {
    ParkWorld t;
    t.seed_existing_game(0);
    t.store.set_int("nextMap", 30000);
    t.step();
    EXPECT_EQ(t.next_map_label->text, "scene text") << "the next-map button is hidden on road 0";
    // Shown by hand, since the label is written only while it is visible.
    t.menus[4]->object().set_active(true);
    t.step();
    EXPECT_EQ(t.next_map_label->text, "$30K");
    t.at_ride(1);
    t.step(2);
    EXPECT_EQ(t.prices[0]->text, "$5");
    // Hides just the label and then changes the price. The old text proves that the write was
    // skipped, as 50000 would read "$50K".
    t.next_map_label->object().set_active(false);
    t.store.set_int("nextMap", 50000);
    t.step();
    EXPECT_EQ(t.next_map_label->text, "$30K") << "a hidden label is not written";
}

TEST(RideParkMenu, MoneyPointsOpenWithTheRidesAndStayOpen) {
    ParkWorld t;
    t.seed_existing_game();
    t.step();
    for (lt::Object* p : t.money_points) EXPECT_FALSE(p->active_self());
    // The indices cross over: rides[1] opens money_points[0], and rides[0] opens money_points[2].
    t.rides[1]->set_active(true);
    t.step();
    EXPECT_TRUE(t.money_points[0]->active_self());
    EXPECT_FALSE(t.money_points[2]->active_self());
    t.rides[0]->set_active(true);
    t.step();
    EXPECT_TRUE(t.money_points[2]->active_self());
    EXPECT_FALSE(t.money_points[1]->active_self()) << "the middle point is not the park's";
    // Switching both rides off must not close the points again: a point latches open once its ride
    // has been seen active.
    t.rides[0]->set_active(false);
    t.rides[1]->set_active(false);
    t.step();
    EXPECT_TRUE(t.money_points[0]->active_self());
    EXPECT_TRUE(t.money_points[2]->active_self());
}

// As in the vehicle towns: the price on the label, with the stored price raised by the stage's step.
TEST(RideParkMenu, AnIncomePurchaseChargesTheShownPriceAndRaisesItByItsStagesStep) {
    struct Case {
        StageLevel stage;
        int raised;
    };
    // The steps are 50, 100 and 200 on a price of 75, giving 125, 175 and 275.
    const Case cases[] = {{StageLevel::Level01, 125}, {StageLevel::Level02, 175}, {StageLevel::Level03, 275}};
    for (const Case& c : cases) {
        ParkWorld t;
        t.seed_existing_game(1000);
        t.store.set_int("income", 75);
        t.store.set_int("CurrentPath", 1);  // the stage stays as the test sets it
        t.step();
        t.player->stageLevel = c.stage;
        t.manager->addIncome();
        EXPECT_EQ(t.store.get_int("income"), c.raised);
        EXPECT_EQ(t.store.get_int("CurrentIncome"), 1);
        // The charge is the 75 shown before the press, so the price must be taken before it is
        // raised.
        EXPECT_EQ(t.store.get_int("Money"), 1000 - 75);
    }
}

TEST(RideParkMenu, AddingARoadMovesEveryClickerAtItsDistanceAndEndsTheFirstStage) {
    ParkWorld t;
    t.seed_existing_game(20000);
    t.store.set_int("addRoad", 10000);
    t.step();
    lt::Object* a = t.put_clicker(1);
    lt::Object* b = t.put_clicker(2);
    t.at_ride(1);
    t.run(1.0f);
    // Remembered rather than assumed, because the later check is that the state does not change,
    // whichever it was.
    const bool add_open = t.menus[0]->interactable;
    t.manager->addRoad();
    EXPECT_EQ(t.store.get_int("CurrentPath"), 1);
    EXPECT_EQ(t.store.get_int("income"), 500);
    EXPECT_EQ(t.store.get_int("Money"), 10000);
    EXPECT_EQ(t.player->stageLevel, StageLevel::Level02);
    EXPECT_TRUE(t.sceneries[1]->active_self());
    EXPECT_FALSE(t.sceneries[2]->active_self());
    // Both clickers must be moved to the new road, not just the one on the current ride.
    for (lt::Object* c : {a, b}) EXPECT_EQ(c->get_component<PathFollower>()->followedPath.get(), t.roads[1]);
    t.step();
    EXPECT_NEAR(a->transform().position().z, 10.0f, 1e-3f) << "on road 1";
    // One second at 2 units a second, plus one more frame of 2/60, gives about 2.03. A clicker
    // that restarted on the new road would be near the beginning of it instead.
    EXPECT_NEAR(a->transform().position().x, 2.0f + 2.0f / 60.0f, 0.05f) << "at its travelled distance";

    // An empty balance would close the button if the first stage's rules still ran.
    t.store.set_int("Money", 0);
    t.step();
    EXPECT_EQ(t.menus[0]->interactable, add_open) << "the buttons keep their last state";

    t.manager->addRoad();
    EXPECT_EQ(t.store.get_int("income"), 3000);
    EXPECT_EQ(t.player->stageLevel, StageLevel::Level03);
    EXPECT_TRUE(t.sceneries[2]->active_self());
    // The park never hides the road purchase: a further press leaves the clickers on the last road.
    t.manager->addRoad();
    // The counter goes on to 3 though the last road has index 2, so it needs limiting before it is
    // used as a road index.
    EXPECT_EQ(t.store.get_int("CurrentPath"), 3);
    EXPECT_EQ(a->get_component<PathFollower>()->followedPath.get(), t.roads[2]);
    // One more step, so the per-frame code also runs with the counter past the last road.
    t.step();
}

TEST(RideParkMenu, TheNextMapResetsTheMapKeysKeepsTheRideKeysAndLoadsTheNextLevel) {
    ParkWorld t;
    t.seed_existing_game(50000);
    t.store.set_int("Level", 1);
    t.store.set_int("nextMap", 20000);
    t.store.set_int("currentLunaNum11", 3);
    t.store.set_int("Income02", 2);
    // Seeded away from its reset value, as are Clicker02 and the first customer capacity, so that
    // the reset can be seen: 905 must become 10.
    t.store.set_int("addC", 905);
    t.store.set_int("Clicker02", 4);
    t.store.set_int("CustomerCapacity01", 2);
    t.step();
    t.manager->nextMap();
    // 50000 less the map price of 20000.
    EXPECT_EQ(t.store.get_int("Money"), 30000);
    EXPECT_EQ(t.store.get_int("addC"), 10);
    EXPECT_EQ(t.store.get_int("Clicker01"), 1);
    EXPECT_EQ(t.store.get_int("Clicker02"), 0);
    EXPECT_EQ(t.store.get_int("Car01"), 1) << "the vehicle town it opens starts with one vehicle";
    EXPECT_EQ(t.store.get_int("addCar"), 10) << "and its price";
    EXPECT_EQ(t.store.get_int("mergeCar"), 50);
    EXPECT_EQ(t.store.get_int("income"), 50);
    for (const char* key : {"CustomerCapacity01", "CustomerCapacity02", "CustomerCapacity03"})
        EXPECT_EQ(t.store.get_int(key), 7) << key;
    // Ride progress outlives the change of map; resetting this key or the next would lose what the
    // player has built up.
    EXPECT_EQ(t.store.get_int("currentLunaNum11"), 3);
    EXPECT_EQ(t.store.get_int("Income02"), 2);
    EXPECT_EQ(t.store.get_int("priceC01"), 1);
    EXPECT_TRUE(t.loading->active_self()) << "the level component shows its loading screen";
    EXPECT_FALSE(t.update_ui->active_self());

    // Level 3 has no next map: the press costs nothing and shows update_ui in place of the loading
    // screen, and the notice is gone 3.1 seconds later.
    ParkWorld last;
    last.seed_existing_game(50000);
    last.store.set_int("Level", 3);
    last.store.set_int("nextMap", 20000);
    last.step();
    last.manager->nextMap();
    EXPECT_EQ(last.store.get_int("Money"), 50000);
    EXPECT_TRUE(last.update_ui->active_self());
    EXPECT_FALSE(last.loading->active_self());
    last.run(3.1f);
    EXPECT_FALSE(last.update_ui->active_self());
}

// The park does not close the speed-up buttons, so the press itself stops at the vehicle menu's
// floor of 1.5 s: eight levels, 5.0 s down to 1.5 s. Below it, and at 0, the collectors would stall.
TEST(RideParkMenu, CounterSpeedUpsStopAtOneAndAHalfSeconds) {
    struct Case {
        // A pointer to member lets one test body press all three buttons; it is called through ->*
        // on the manager.
        void (ClickerManager::*press)();
        const char* interval;
        const char* level;
    };
    const Case cases[] = {{&ClickerManager::SpeedUpFries, "Checkout01", "CurrentLevelF"},
                          {&ClickerManager::SpeedUpHamburger, "Checkout02", "CurrentLevelH"},
                          {&ClickerManager::SpeedUpPizza, "Checkout03", "CurrentLevelP"}};
    for (const Case& c : cases) {
        ParkWorld t;
        t.seed_existing_game(5000);
        t.store.set_int(c.level, 1);
        t.step();
        // Seven presses take 0.5 s each, from 5.0 down to 1.5, and raise the level from 1 to 8.
        // The last three must change nothing, so 700 is charged and not 1000.
        for (int press = 0; press < 10; ++press) (t.manager->*c.press)();
        // Halves are exact in binary floating point, so equality is enough here.
        EXPECT_EQ(t.store.get_float(c.interval), 1.5f) << c.interval;
        EXPECT_EQ(t.store.get_int(c.level), 8) << c.level;
        EXPECT_EQ(t.store.get_int("Money"), 5000 - 7 * 100) << "presses at the floor are not charged";
    }

    ParkWorld unseeded;  // an interval never written reads 0: nothing to shorten
    // Only this key is written, so the interval reads 0. A press must leave it there rather than
    // take it below zero.
    unseeded.store.set_int("FirstTime", 1);
    unseeded.step();
    unseeded.manager->SpeedUpFries();
    EXPECT_EQ(unseeded.store.get_float("Checkout01"), 0.0f);
    EXPECT_EQ(unseeded.store.get_int("CurrentLevelF"), 0);
}

TEST(RideParkMenu, TheSpeedUpPanelOpensAndCloses) {
    ParkWorld t;
    t.seed_existing_game();
    t.step();
    t.manager->openMainMenu2();
    EXPECT_TRUE(t.panel->active_self());
    // Switched on by hand, so that closing has something to hide: it must take down this object as
    // well as the panel.
    t.update_ui->set_active(true);
    t.manager->closeMainMenu2();
    EXPECT_FALSE(t.panel->active_self());
    EXPECT_FALSE(t.update_ui->active_self());
}

// The park's merge button asks for what a merge needs: three carts of a mergeable tier, and the
// price. Gated by money alone it took the press and did nothing once the carts were merged up.
TEST(RideParkMenu, TheMergeButtonIsOfferedOnlyWhenAMergeCanBeMadeAndPaid) {
    struct Case {
        const char* name;
        int money, tier1, tier2, tier3;
        bool open;
    };
    // A merge needs three carts of the same tier, 1 or 2. Two of each makes four carts but no
    // trio, and the three at tier 3 cannot go higher. The last row has its trio but is one short
    // of the price of 50.
    const Case cases[] = {
        {"three of tier 1", 50, 3, 0, 0, true},
        {"three of tier 2", 50, 1, 3, 0, true},
        {"two of each", 5000, 2, 2, 0, false},
        {"merged up to tier 3", 5000, 1, 2, 3, false},
        {"enough carts, too little money", 49, 4, 0, 0, false},
    };
    for (const Case& c : cases) {
        ParkWorld t;
        t.seed_existing_game(c.money);
        lt::Object* bar = t.object("Merge");
        auto* button = bar->add_component<lt::Button>();
        auto* label = t.object("Price", bar)->add_component<lt::Text>();
        // The gate is given the label and the price but no button; it works on the Button of its
        // own object.
        auto* gate = bar->add_component<GateByMerge>();
        gate->price = 50;
        // Only the first pair has to spell out its type; the braces after it take theirs from it.
        gate->label = label;
        for (const auto& [tier, count] : {std::pair{1, c.tier1}, {2, c.tier2}, {3, c.tier3}})
            for (int i = 0; i < count; ++i) t.put_clicker(tier);
        // The carts must be in place before this step, in which the gate sets the button and the
        // label colour.
        t.step();
        EXPECT_EQ(button->interactable, c.open) << c.name;
        EXPECT_EQ(label->color, c.open ? lt::Color::white() : lt::Color::black()) << c.name;
    }
}

}  // namespace
}  // namespace game::test
