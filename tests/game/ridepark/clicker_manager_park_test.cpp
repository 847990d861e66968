// Tests of the ride park manager's park half.
#include <gtest/gtest.h>

#include "game/ridepark/ride_table.h"
#include "tests/game/ridepark/park_world.h"

namespace game::test {
namespace {

// Checks how the park's manager turns stored counts, prices and speeds into carts, seats and
// labels in a running scene. Tests mostly seed the store of a ParkWorld first and step once so the
// manager starts from those values, then select a ride, call a manager method or tap the screen,
// and step again. Results are read from the store, which outlives a launch, and from the live
// objects and labels. The manager also caches the current prices and ride, so whether a frame runs
// between two calls decides which price is charged and which ride gets the seat.
TEST(RideParkSeeding, ANewGameSeedsTheStoreInOrderAndPlacesOneClicker) {
    ParkWorld t;
    t.store.set_int("Money", 1200);  // the first-launch grant is replaced
    t.store.set_int("addC", 2);      // the + seeds add to what is stored
    t.store.set_int("mergeCar", 1);
    t.store.set_int("income", 3);
    t.step();
    const std::vector<lt::Object*> clickers = t.tagged("Clicker01");
    ASSERT_EQ(clickers.size(), 1u);
    EXPECT_EQ(clickers[0]->transform().parent(), t.clickers);
    EXPECT_EQ(clickers[0]->get_component<PathFollower>()->followedPath.get(), t.roads[0]);

    struct Seed {
        const char* key;
        int value;
    };
    // Three of these depend on the values stored above: addC is 2 + 5 = 7, mergeCar is 1 + 30 = 31
    // and income is 3 + 25 = 28. Money reads 500 rather than 1700 because its seed overwrites.
    const Seed ints[] = {{"Money", 500},         {"addC", 7},          {"priceC01", 1},  {"priceC02", 1},
                         {"priceC03", 1},        {"Price01", 250},     {"Price02", 10},  {"Price03", 500},
                         {"Speed01", 300},       {"Speed02", 50},      {"Speed03", 1000}, {"Luna01", 1500},
                         {"Luna02", 500},        {"Luna03", 3000},     {"mergeCar", 31}, {"income", 28},
                         {"CurrentLevelF", 1},   {"CurrentLevelH", 1}, {"CurrentLevelP", 1},
                         {"CustomerCapacity01", 7}, {"CustomerCapacity02", 7}, {"CustomerCapacity03", 7},
                         {"FirstTime", 1}};
    for (const Seed& s : ints) EXPECT_EQ(t.store.get_int(s.key), s.value) << s.key;
    for (const char* key : {"speedC01", "speedC02", "speedC03"}) EXPECT_EQ(t.store.get_float(key), 0.5f) << key;
    for (const char* key : {"Checkout01", "Checkout02", "Checkout03"}) EXPECT_EQ(t.store.get_float(key), 5.0f) << key;
    EXPECT_EQ(t.player->stageLevel, StageLevel::Level01);
    // Entries 3 and 4 are the addRoad and nextMap buttons, which a new game hides in its first
    // frame.
    EXPECT_FALSE(t.menus[3]->object().active_self());
    EXPECT_FALSE(t.menus[4]->object().active_self());
}

TEST(RideParkSeeding, AnEarlierSeederLeavesTheParkKeysAlone) {
    ParkWorld t;
    // This flag alone marks the store as seeded. The park keys are then left unwritten, so
    // priceC01 still reads 0 and no first clicker is placed.
    t.store.set_int("FirstTime", 1);
    t.store.set_int("Money", 1200);
    t.step();
    EXPECT_EQ(t.store.get_int("Money"), 1200);
    EXPECT_EQ(t.store.get_int("priceC01"), 0);
    EXPECT_TRUE(t.tagged("Clicker01").empty());
}

// The time each new capsule of a ride appeared, with its heading.
struct Seen {
    double at;
    // Degrees about the vertical axis, 0 facing +Z, with negative angles wrapped up by 360, so a
    // seat at 225 is not reported as -135.
    float heading;
};
// Steps frame by frame and records the children that appear past the previous count. This relies
// on new capsules being appended last on the hub. Capsules present before the call are not
// reported, and a seat leaving in the same frame as one arrives would hide the arrival.
std::vector<Seen> watch_hub(ParkWorld& t, int ride, float seconds) {
    std::vector<Seen> seen;
    std::size_t known = t.on_hub(ride).size();
    for (int f = 0; f < static_cast<int>(seconds * 60.0f); ++f) {
        t.step();
        const std::vector<lt::Object*> now = t.on_hub(ride);
        for (std::size_t i = known; i < now.size(); ++i) seen.push_back({t.now(), heading(*now[i])});
        known = now.size();
    }
    return seen;
}

TEST(CapsuleBuilder, ThreePurchasesWithinASecondAppearHalfASecondApartAroundTheHub) {
    ParkWorld t;
    t.seed_existing_game(1000);
    t.step();
    t.at_ride(1);
    t.step(2);
    ASSERT_EQ(t.manager->CurrentAddValue, 5);
    const std::size_t sounds = t.audio().played().size();
    // No frame runs between the three presses, so CurrentAddValue stays at 5 while the stored addC
    // climbs by 50 a press: 5 + 150 = 155, but the charge is 3 x 5 and 1000 becomes 985. The seats
    // are merely queued in Income01 here; the builder takes them from there later.
    for (int i = 0; i < 3; ++i) t.manager->addClicker();
    EXPECT_EQ(t.store.get_int("Income01"), 3);
    EXPECT_EQ(t.store.get_int("addC"), 155);
    EXPECT_EQ(t.store.get_int("Money"), 985) << "each purchase charges the price shown when it was pressed";
    EXPECT_EQ(t.audio().played().size(), sounds + 3);

    const std::vector<Seen> seen = watch_hub(t, 1, 2.0f);
    ASSERT_EQ(seen.size(), 3u);
    // Ride 1 spaces its seats 60 degrees apart and seat n is turned to 60 x n, so the first seat
    // stands at 60, not at 0.
    const float headings[3] = {60.0f, 120.0f, 180.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(seen[i].heading, headings[i], 0.01f) << "capsule " << i + 1;
        // Only the gaps are checked, since the wait before the first capsule depends on where the
        // builder is in its half-second cycle.
        if (i > 0) {
            EXPECT_NEAR(seen[i].at - seen[i - 1].at, 0.5, 0.02) << "capsule " << i + 1;
        }
    }
    // Capsules share the hub's own position, and their rotation is what spreads them around the
    // ride.
    for (lt::Object* c : t.on_hub(1)) {
        EXPECT_TRUE(c->compare_tag("Capsule"));
        EXPECT_NEAR(glm::length(c->transform().position() - t.hubs[0]->transform().position()), 0.0f, 1e-4f);
    }
    EXPECT_EQ(t.store.get_int("currentLunaNum11"), 3);
    EXPECT_EQ(t.store.get_int("Income01"), 0);
    // The manager's field holds the number the next seat will get, one more than the stored count
    // of built seats.
    EXPECT_EQ(t.manager->currentLunaNum11, 4);
}

TEST(CapsuleBuilder, APurchaseWhoseRideIsNoLongerCurrentIsUsedUpWithoutACapsule) {
    ParkWorld t;
    t.seed_existing_game(1000);
    t.step();
    t.at_ride(1);
    t.manager->addClicker();
    // Set without a frame in between, so the purchase is already queued for ride 1 when the
    // builder first looks and finds ride 2 current.
    t.manager->currentLuna = 2;  // the avatar walked to ride 2 before the builder's turn
    t.run(1.5f);
    EXPECT_TRUE(t.on_hub(1).empty());
    EXPECT_TRUE(t.on_hub(2).empty());
    EXPECT_EQ(t.store.get_int("Income01"), 0);
    EXPECT_EQ(t.store.get_int("currentLunaNum11"), 0);
}

TEST(CapsuleBuilder, WithNoRideSelectedAPurchaseIsChargedButNotRecorded) {
    ParkWorld t;
    t.seed_existing_game(100);
    t.step();
    // Written directly so that the charge is known: 100 - 5 = 95. The stored price still rises by
    // its step of 50, from 5 to 55.
    t.manager->CurrentAddValue = 5;
    t.manager->addClicker();
    for (const char* key : {"Income01", "Income02", "Income03"}) EXPECT_EQ(t.store.get_int(key), 0) << key;
    EXPECT_EQ(t.store.get_int("addC"), 55);
    EXPECT_EQ(t.store.get_int("Money"), 95);
}

TEST(CapsuleRestore, ARelaunchRebuildsEachRideFromItsHighestCapsuleDown) {
    struct Case {
        int ride;
        int stored;
        std::vector<float> headings;  // in the order they appear
        double first_at;
        double interval;
    };
    // Ride 2 spaces seats by 45 degrees, so four stored seats come back at 4 x 45 = 180 down to
    // 45. The first time is the 0.2 s delay plus one interval plus a frame or two: 0.2 + 0.5 +
    // 1/60 is about 0.717 for ride 2, and 0.2 + 1.2 + 2/60 is about 1.433 for ride 3.
    const Case cases[] = {
        // From 0.2 s after the scene start, one capsule per restore interval.
        {2, 4, {180.0f, 135.0f, 90.0f, 45.0f}, 0.717, 0.5},
        {3, 2, {0.0f, 0.0f}, 1.433, 1.2},  // ride 3's seats are not turned
        {1, 0, {}, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        ParkWorld t;
        t.seed_existing_game();
        t.store.set_int(kRides[c.ride - 1].built_key.name, c.stored);
        // Six seconds leaves room for surplus capsules to show up: the last expected one comes at
        // about 2.2 s on ride 2 and 2.6 s on ride 3.
        const std::vector<Seen> seen = watch_hub(t, c.ride, 6.0f);
        // Must stop the test on a mismatch, because the loop below indexes the expected headings
        // by what was seen.
        ASSERT_EQ(seen.size(), c.headings.size()) << "ride " << c.ride;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_NEAR(seen[i].heading, c.headings[i], 0.01f) << "ride " << c.ride << " capsule " << i;
            EXPECT_NEAR(seen[i].at, c.first_at + c.interval * static_cast<double>(i), 0.03) << "ride " << c.ride;
        }
        EXPECT_FALSE(t.manager->isLuna01 || t.manager->isLuna02 || t.manager->isLuna03) << "every restore ended";
        EXPECT_EQ(t.store.get_int(kRides[c.ride - 1].built_key.name), c.stored) << "the restore writes nothing";
    }
}

// Seats bought in the last half second before the game closed are still waiting for the builder
// at the next launch, when no ride is current yet: each is built on its own ride, after the ones
// the restore brings back (they were paid for; before, the builder used them up for nothing).
TEST(CapsuleRestore, SeatsStillWaitingAtARelaunchAreBuiltOnTheirOwnRides) {
    ParkWorld t;
    t.seed_existing_game();
    t.store.set_int("currentLunaNum11", 2);
    t.store.set_int("Income01", 1);
    t.store.set_int("Income03", 2);
    // Long enough for the restore and the waiting seats together. Ride 1 ends with 2 restored + 1
    // waiting = 3, and ride 3 with 0 + 2 = 2.
    t.run(4.0f);
    EXPECT_EQ(t.on_hub(1).size(), 3u);
    EXPECT_EQ(t.on_hub(3).size(), 2u);
    EXPECT_TRUE(t.on_hub(2).empty());
    EXPECT_EQ(t.store.get_int("currentLunaNum11"), 3);
    EXPECT_EQ(t.store.get_int("currentLunaNum33"), 2);
    for (const char* key : {"Income01", "Income02", "Income03"}) EXPECT_EQ(t.store.get_int(key), 0) << key;
    // The seats were built without a ride being selected, and building them must not select one.
    EXPECT_EQ(t.manager->currentLuna, 0);
}

TEST(CapsuleRestore, TheNextPurchaseAfterARestoreTakesTheNextNumber) {
    ParkWorld t;
    t.seed_existing_game(100);
    t.store.set_int("currentLunaNum22", 4);
    // The fourth restored seat appears at about 2.2 s, so the restore is over before the purchase
    // is made. The new seat is number 5 and faces 5 x 45 = 225 degrees.
    t.run(3.0f);
    ASSERT_EQ(t.on_hub(2).size(), 4u);
    t.at_ride(2);
    t.step();
    t.manager->addClicker();
    const std::vector<Seen> seen = watch_hub(t, 2, 1.0f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].heading, 225.0f, 0.01f);
    EXPECT_EQ(t.store.get_int("currentLunaNum22"), 5);
}

TEST(RideUpgrades, TicketAndSpeedUpgradesRaiseTheCurrentRideAndChargeTheShownCost) {
    ParkWorld t;
    t.seed_existing_game(2000);
    t.step();
    t.at_ride(2);
    // This frame loads ride 2's stored costs into the manager's current values, which the presses
    // below charge.
    t.step();
    ASSERT_EQ(t.manager->CurrentPriceValue, 10);
    ASSERT_EQ(t.manager->CurrentSpeedValue, 50);
    EXPECT_EQ(t.prices[1]->text, "$10");
    EXPECT_EQ(t.prices[2]->text, "$50");
    t.manager->increasePrice();
    t.manager->increaseSpeed();
    EXPECT_EQ(t.store.get_int("Price02"), 110);
    EXPECT_EQ(t.store.get_int("priceC02"), 2);
    EXPECT_EQ(t.store.get_int("Speed02"), 150);
    // Written as a sum so that it rounds like the stored value and can be compared exactly.
    EXPECT_EQ(t.store.get_float("speedC02"), 0.5f + 0.1f);
    EXPECT_EQ(t.store.get_int("Money"), 2000 - 10 - 50);
    for (const char* key : {"priceC01", "priceC03"}) EXPECT_EQ(t.store.get_int(key), 1) << key;
    t.step();
    EXPECT_EQ(t.prices[1]->text, "$110");
    EXPECT_EQ(t.hub_anim(2)->speed, 0.6f) << "the hub plays at the new turning speed";

    // With no ride selected the press is charged and changes nothing else.
    t.manager->currentLuna = 0;
    // No frame has run since the ride was deselected, so the cached cost is still ride 2's new 110
    // and that is what is charged.
    t.manager->increasePrice();
    EXPECT_EQ(t.store.get_int("Price02"), 110);
    EXPECT_EQ(t.store.get_int("Money"), 2000 - 10 - 50 - 110);
}

TEST(ClickerMerge, FourTierOneClickersMergeIntoOneTierTwoAndOneLeftOver) {
    ParkWorld t;
    t.seed_existing_game(500);
    t.store.set_int("Clicker01", 4);
    t.step();
    std::vector<lt::Object*> four;
    for (int i = 0; i < 4; ++i) four.push_back(t.put_clicker(1));
    t.run(0.5f);
    const float travelled = four[0]->get_component<PathFollower>()->distance_travelled();
    // Set right before the press with no frame between, so the merge costs 40 and 500 becomes 460.
    // The mergeCar key was not seeded and starts at 0, so its rise to 60 is the step itself.
    t.manager->CurrentMergeValue = 40;
    t.manager->mergeClicker();
    t.step();

    // Three carts make one. The first is promoted, the next two are removed and the fourth is left
    // over, which takes the stored tier-1 count from 4 to 1 and tier 2 from 0 to 1.
    ASSERT_EQ(t.tagged("Clicker02").size(), 1u);
    ASSERT_EQ(t.tagged("Clicker01").size(), 1u);
    lt::Object* survivor = t.tagged("Clicker02")[0];
    EXPECT_EQ(survivor, four[0]);
    EXPECT_EQ(t.tagged("Clicker01")[0], four[3]);
    EXPECT_EQ(survivor->get_component<CarType>()->carType, 2);
    // One frame has passed since the distance was read, at a speed of 2 units per second. A
    // survivor respawned at the start of the road would fail here.
    EXPECT_NEAR(survivor->get_component<PathFollower>()->distance_travelled(), travelled + 2.0f / 60.0f, 1e-3f)
        << "the survivor keeps its place on the road";
    const lt::Transform& st = survivor->transform();
    // The new body is attached last. Its template carries the Clicker02 tag and a path follower;
    // left on the copy, the tag would count the cart twice and the follower would drive the body
    // separately from its cart.
    lt::Object* body = st.child(st.child_count() - 1);
    EXPECT_EQ(body->name(), "Body2");
    EXPECT_TRUE(body->compare_tag("Untagged"));
    EXPECT_EQ(body->get_component<PathFollower>(), nullptr);
    for (lt::Object* c : st.children()) EXPECT_NE(c->name(), "Body") << "the tier-1 body is gone";
    EXPECT_EQ(t.store.get_int("Clicker01"), 1);
    EXPECT_EQ(t.store.get_int("Clicker02"), 1);
    EXPECT_EQ(t.store.get_int("mergeCar"), 60);
    EXPECT_EQ(t.store.get_int("CurrentIncome"), 1);
    EXPECT_TRUE(t.queues[1]->active_self());
    EXPECT_FALSE(t.queues[2]->active_self());
    EXPECT_EQ(t.tagged("Smoke").size(), 1u);
    EXPECT_EQ(t.store.get_int("Money"), 460);
    t.run(0.3f);
    EXPECT_EQ(survivor->transform().local_scale(), lt::vec3(1.0f)) << "the bounce ends at its own size";
}

// The scene's own carts were never counted in the store, so a merge of them must not leave the
// stored count owing carts.
TEST(ClickerMerge, TheStoredCountNeverGoesBelowZero) {
    struct Case {
        int stored;
        int after;
    };
    // Three carts are merged in each case: 0 - 3 and 2 - 3 are held at 0, while 5 - 3 leaves 2.
    for (const Case c : {Case{0, 0}, Case{2, 0}, Case{5, 2}}) {
        ParkWorld t;
        t.seed_existing_game(500);
        t.store.set_int("Clicker01", c.stored);
        t.step();
        for (int i = 0; i < 3; ++i) t.put_clicker(1);
        t.manager->CurrentMergeValue = 40;
        t.manager->mergeClicker();
        t.step();
        ASSERT_EQ(t.tagged("Clicker02").size(), 1u);
        EXPECT_EQ(t.store.get_int("Clicker01"), c.after) << "stored " << c.stored;
        EXPECT_EQ(t.store.get_int("Clicker02"), 1);
    }
}

TEST(ClickerMerge, ThreeTierTwoClickersMakeATierThreeAndOpenThePizzaQueue) {
    ParkWorld t;
    t.seed_existing_game(500);
    t.store.set_int("CurrentIncome", 1);
    t.step();
    for (int i = 0; i < 3; ++i) t.put_clicker(2);
    // A single tier-1 cart is too few to merge, so the tier-2 group alone accounts for the result.
    // CurrentIncome goes from 1 to 2, and that opens the queue at index 2.
    t.put_clicker(1);
    t.manager->mergeClicker();
    t.step();
    EXPECT_EQ(t.tagged("Clicker03").size(), 1u);
    EXPECT_EQ(t.tagged("Clicker02").size(), 0u);
    EXPECT_EQ(t.store.get_int("CurrentIncome"), 2);
    EXPECT_TRUE(t.queues[2]->active_self());
}

TEST(ClickerMerge, TwoOfEachTierOnlyRaisesTheMergePrice) {
    ParkWorld t;
    t.seed_existing_game(500);
    t.step();
    // Two of a tier is one short of a merge. The stored price still goes up by 60, but no money is
    // taken and no cart changes.
    for (int i = 0; i < 2; ++i) {
        t.put_clicker(1);
        t.put_clicker(2);
    }
    t.manager->CurrentMergeValue = 40;
    t.manager->mergeClicker();
    t.step();
    EXPECT_EQ(t.store.get_int("mergeCar"), 60);
    EXPECT_EQ(t.tagged("Clicker01").size(), 2u);
    EXPECT_EQ(t.tagged("Clicker02").size(), 2u);
    EXPECT_EQ(t.store.get_int("Money"), 500);
    EXPECT_EQ(t.store.get_int("CurrentIncome"), 0);
}

TEST(RideSpeedUp, ATapSpeedsTheCurrentRideUpForAQuarterSecond) {
    ParkWorld t;
    t.seed_existing_game();
    t.store.set_float("speedC03", 0.7f);
    std::vector<lt::Object*> seats;
    t.step();
    // Spawned straight onto the hub rather than bought, so no price or seat count is touched. Ride
    // 3's seats have their own animators, which run at twice the hub's speed: 1.4 for 0.7 and 2.4
    // for 1.2.
    for (int i = 0; i < 2; ++i) seats.push_back(t.world->spawn(t.capsules[2], t.hubs[2]));
    t.at_ride(3);
    t.step();
    EXPECT_EQ(t.hub_anim(3)->speed, 0.7f);
    EXPECT_EQ(t.wallet->speed, 1);
    // The tap adds 0.5 to the stored turning speed, 0.7 + 0.5 = 1.2, and doubles the wallet's
    // speed from 1 to 2. Running 0.3 s afterwards passes the quarter second and both fall back.
    t.tap({540.0f, 600.0f});
    t.step();
    EXPECT_EQ(t.hub_anim(3)->speed, 1.2f);
    for (lt::Object* s : seats) EXPECT_EQ(s->get_component<lt::Animator>()->speed, 2.4f);
    EXPECT_EQ(t.wallet->speed, 2);
    EXPECT_EQ(t.hub_anim(1)->speed, 0.5f) << "only the current ride is driven; ride 1 keeps its last speed";
    t.run(0.3f);
    EXPECT_EQ(t.hub_anim(3)->speed, 0.7f);
    for (lt::Object* s : seats) EXPECT_EQ(s->get_component<lt::Animator>()->speed, 1.4f);
    EXPECT_EQ(t.wallet->speed, 1);
}

TEST(RideSpeedUp, WithNoRideSelectedAllThreeHubsTurnAtTheirStoredSpeeds) {
    ParkWorld t;
    t.seed_existing_game();
    t.store.set_float("speedC02", 0.9f);
    // The manager drives the three hubs together while no ride is current, so each takes its
    // stored speed.
    t.step(2);
    EXPECT_EQ(t.hub_anim(1)->speed, 0.5f);
    EXPECT_EQ(t.hub_anim(2)->speed, 0.9f);
    EXPECT_EQ(t.hub_anim(3)->speed, 0.5f);
    t.tap({540.0f, 600.0f});
    t.step();
    EXPECT_EQ(t.wallet->speed, 2);
    EXPECT_EQ(t.hub_anim(2)->speed, 0.9f) << "a tap without a current ride changes no playback speed";
}

TEST(RideSpeedUp, ATapOnTheMenuNeitherSpeedsUpNorDismissesTheTapHint) {
    ParkWorld t;
    t.seed_existing_game();
    t.step();
    t.at_ride(1);
    t.step();
    EXPECT_TRUE(t.click_hand->active_self());
    // The finger lands on a button, so the press belongs to the menu and must not count as a tap
    // on the park. The same gesture at an empty spot below does count, which shows that the
    // position makes the difference.
    t.tap(t.centre_of(t.menus[1]));
    t.step();
    EXPECT_EQ(t.wallet->speed, 1);
    EXPECT_EQ(t.hub_anim(1)->speed, 0.5f);
    EXPECT_EQ(t.store.get_int("ClickHand"), 0);
    EXPECT_TRUE(t.click_hand->active_self());

    t.tap({540.0f, 600.0f});
    t.step();
    EXPECT_EQ(t.store.get_int("ClickHand"), 1);
    t.step();
    EXPECT_FALSE(t.click_hand->active_self()) << "the tap hint never shows again";
}

TEST(RideParkHints, WalkHereShowsWithRideTwoUntilTheAvatarFirstStandsAtAControlPoint) {
    ParkWorld t;
    t.seed_existing_game();
    t.step();
    EXPECT_FALSE(t.come_here->active_self());
    t.rides[1]->set_active(true);
    t.step();
    EXPECT_TRUE(t.come_here->active_self());
    t.at_ride(2);
    t.step();
    EXPECT_FALSE(t.come_here->active_self());
    EXPECT_TRUE(t.click_hand->active_self());
    EXPECT_EQ(t.store.get_int("ComeHere"), 1);
    // No tap was made, so the tap hint has not been used up; it hides because the avatar left the
    // control point. The walk hint stays away because ComeHere is now 1.
    t.player->playerstatus = PlayerStatus::OutOrder;
    t.step();
    EXPECT_FALSE(t.come_here->active_self()) << "dismissed for good";
    EXPECT_FALSE(t.click_hand->active_self());
}

TEST(RideParkHints, TheOrderHintShowsForTenSecondsOnceAndNeverAgain) {
    ParkWorld t;
    t.seed_existing_game();
    t.step();
    EXPECT_FALSE(t.look_order->active_self());
    t.store.set_int("order1", 1);
    t.step();
    EXPECT_TRUE(t.look_order->active_self());
    // The hint has been up for one frame already. 9.8 s stays just inside its ten seconds and the
    // further 0.3 s goes just past them.
    t.run(9.8f);
    EXPECT_TRUE(t.look_order->active_self());
    t.run(0.3f);
    EXPECT_FALSE(t.look_order->active_self());
    EXPECT_EQ(t.store.get_int("LookOrder"), 1);
    // order1 is still 1, so the LookOrder flag is what keeps the hint from returning.
    t.run(1.0f);
    EXPECT_FALSE(t.look_order->active_self());

    // A relaunch: the stored flag keeps it away.
    ParkWorld again;
    again.seed_existing_game();
    again.store.set_int("LookOrder", 1);
    again.store.set_int("order1", 3);
    again.step(2);
    EXPECT_FALSE(again.look_order->active_self());
}

TEST(RideParkIncome, TheRateLabelShowsWhatTheWalletEarnedInItsLastWindow) {
    ParkWorld t;
    t.seed_existing_game();
    t.step();
    EXPECT_EQ(t.rate->text, "$ 0 / sec");
    t.wallet->inreaseMoney(45);
    // The wallet closes its window after ten seconds. At 9.9 s the 45 is still being gathered and
    // the label keeps its old text; 0.2 s later the window has closed and the sum is shown.
    t.run(9.9f);
    EXPECT_EQ(t.rate->text, "$ 0 / sec");
    t.run(0.2f);
    EXPECT_EQ(t.manager->LapProfit, 45.0f);
    EXPECT_EQ(t.rate->text, "$ 45 / sec");
}

}  // namespace
}  // namespace game::test
