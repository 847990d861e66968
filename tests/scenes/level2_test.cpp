// The three-road vehicle level (build index 2) played as a new player would: from an empty store,
// money flows from the first gate pass; with the first-launch grant the bottom bar buys and merges.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/paths/path_follower.h"
#include "game/restaurant/customer.h"
#include "game/vehicles/car_type.h"
#include "tests/scenes/level2_world.h"

namespace game {
namespace {

TEST(Level2, AFreshStoreStartsANewGameAndTheFirstGatePaysWithinASecond) {
    Level2 t;
    ASSERT_EQ(t.world->active_scene()->name, "level2");
    t.run(1.0f);
    EXPECT_EQ(t.fleet(1), 1u) << "the new game's first vehicle";
    EXPECT_EQ(t.store.get_int("FirstTime"), 1);
    EXPECT_GE(t.store.get_int("Money"), 1) << "the first gate sits just past the spawn point";
    EXPECT_FALSE(t.button("Canvas/BottomBar/addCar")->interactable) << "nothing is affordable yet";
    EXPECT_FALSE(t.world->find_path("Canvas/BottomBar/nextMap")->active_self());
    EXPECT_TRUE(t.world->find_path("Canvas/ClickHand")->active_self());

    int last = t.store.get_int("Money");
    for (int lap = 0; lap < 4; ++lap) {
        t.run(15.0f);
        const int now = t.store.get_int("Money");
        EXPECT_GT(now, last) << "every lap passes the open gate";
        last = now;
    }
    EXPECT_EQ(t.store.get_int("moneyM1"), last);
    EXPECT_EQ(t.label("LevelFrame/FrameCanvas/TopBar/ScoreText"), "$" + std::to_string(last));
    EXPECT_NE(t.label("LevelFrame/FrameCanvas/TopBar/MoneyRate"), "$ 0 / sec") << "the measured income shows";
    std::string said;
    for (const auto& c : t.complaints) said += "\n  " + c;
    EXPECT_TRUE(t.complaints.empty()) << said;
}

TEST(Level2, TheBottomBarBuysMergesAndUpgradesThroughTheInterface) {
    Level2 t;
    t.store.set_int("Money", 1200);  // the first-launch grant the boot scene makes
    t.run(2.0f);
    ASSERT_TRUE(t.button("Canvas/BottomBar/addCar")->interactable);
    EXPECT_EQ(t.label("Canvas/BottomBar/addCar/CurrentAddV"), "$20");
    const int before = t.store.get_int("Money");
    t.press("Canvas/BottomBar/addCar");
    EXPECT_EQ(t.store.get_int("Car01"), 2);
    EXPECT_LE(t.store.get_int("Money"), before - 20 + 1);
    t.run(3.0f);
    EXPECT_EQ(t.fleet(1), 2u) << "the bought vehicle left the spawn queue";
    EXPECT_EQ(t.label("Canvas/BottomBar/addCar/CurrentAddV"), "$50");

    t.press("Canvas/BottomBar/addCar");
    t.run(3.0f);
    ASSERT_EQ(t.fleet(1), 3u);
    ASSERT_TRUE(t.button("Canvas/BottomBar/mergeCars")->interactable);
    t.press("Canvas/BottomBar/mergeCars");
    EXPECT_EQ(t.fleet(1), 0u);
    EXPECT_EQ(t.fleet(2), 1u);
    EXPECT_TRUE(t.world->find_path("Restaurant/HamburgerQueue")->active_self());
    EXPECT_TRUE(t.world->find_path("Gates/Gate2")->active_self()) << "income level 1 opens the second gate";

    t.press("Canvas/openMainMenu2");
    ASSERT_TRUE(t.world->find_path("Canvas/MainMenu2")->active_self());
    EXPECT_TRUE(t.world->find_path("Canvas/MainMenu2/SpeedUpHamburger")->active_self());
    t.press("Canvas/MainMenu2/SpeedUpFries");
    EXPECT_EQ(t.store.get_float("Checkout01"), 4.5f);
    EXPECT_EQ(t.label("Canvas/MainMenu2/SpeedUpFries/Level"), "Level 2");
    t.press("Canvas/MainMenu2/closeMainMenu2");
    EXPECT_FALSE(t.world->find_path("Canvas/MainMenu2")->active_self());

    t.press("Canvas/BottomBar/addIncome");
    EXPECT_EQ(t.store.get_int("CurrentIncome"), 2);
    EXPECT_TRUE(t.world->find_path("Gates/Gate3")->active_self());
    t.run(0.1f);
    EXPECT_TRUE(t.world->find_path("Canvas/BottomBar/addRoad")->active_self())
        << "three gates end the first stage with the road to the second";
    EXPECT_FALSE(t.world->find_path("Canvas/BottomBar/nextMap")->active_self());
    EXPECT_EQ(t.label("Canvas/BottomBar/addRoad/CurrentAddRoadV"), "$5000");
    EXPECT_FALSE(t.button("Canvas/BottomBar/addRoad")->interactable);
    EXPECT_TRUE(t.complaints.empty());
}

// The idle loop of the restaurant: the fries counter makes fries, the passing tier-1 vehicle picks
// one up on its loader and delivers it at the fries order point ("order1" rises), and a customer of
// the fries queue is served at the head of the queue and pays for its menu ("order1" falls, money
// comes in) before walking off.
TEST(Level2, AVehicleDeliversFriesAndAServedCustomerPays) {
    Level2 t;
    t.store.set_int("Money", 1200);  // the first-launch grant the boot scene makes
    bool carried = false, delivered = false, served = false, paid = false;
    int stock = t.store.get_int("order1");
    for (int f = 0; f < 120 * 60 && !(delivered && paid); ++f) {
        t.world->step(1.0f / 60.0f);
        for (CarType* agent : t.world->find_all<CarType>()) {
            const lt::Object* hold = agent->holdPoint.get();
            // A vehicle's loader (tier 1) holds an item; the customers' hands are of no tier.
            if (agent->carType == 1 && hold && hold->transform().child_count() > 0) carried = true;
        }
        for (Customer* customer : t.world->find_all<Customer>()) {
            const lt::Object* hold = customer->holdPoint.get();
            if (hold && hold->transform().child_count() > 0) served = true;
        }
        const int now = t.store.get_int("order1");
        if (now > stock) {
            EXPECT_TRUE(carried) << "a delivery without a vehicle having carried an item";
            delivered = true;
        }
        if (now < stock) {
            EXPECT_TRUE(served) << "a payment without a customer having been served";
            paid = true;
        }
        stock = now;
    }
    EXPECT_TRUE(delivered) << "no vehicle delivered to the fries order point";
    EXPECT_TRUE(paid) << "no customer of the fries queue paid";
    EXPECT_GT(t.store.get_int("Money"), 1200);
    EXPECT_TRUE(t.complaints.empty()) << (t.complaints.empty() ? "" : t.complaints.front());
}

// Each road carries the fleet its stage's cap allows and keeps it flowing: the vehicles run at
// nearly their full speed, and the spawn zone is clear often enough that a purchase leaves the
// queue within a few seconds, whenever it is made. (A road too short for its cap jams into a
// bumper-to-bumper ring through the spawn zone, and bought vehicles wait there for good.)
TEST(Level2, EveryRoadKeepsAFleetAtItsCapFlowingPastAClearSpawnZone) {
    struct Case {
        int road;
        int cap;
    };
    constexpr float kDt = 1.0f / 30.0f;
    for (const Case c : {Case{0, 12}, Case{1, 12}, Case{2, 15}}) {
        Level2 t({{"FirstTime", 1}, {"Level", 2}, {"CurrentPath", c.road}, {"Car01", c.cap},
                  {"NewTruck01", 1000}, {"NewTruck02", 1000}, {"NewTruck03", 1000}});
        auto* manager = t.world->find_first<CarManager>();
        t.run(0.7f + 0.5f * static_cast<float>(c.cap) + 12.0f, kDt);  // released, and spread out
        ASSERT_EQ(t.fleet(1), static_cast<std::size_t>(c.cap)) << "road " << c.road;

        // The longest a purchase made at any frame would wait: the queue needs half a second of
        // clear spawn zone.
        std::vector<bool> clear;
        double speed = 0.0;
        int samples = 0;
        for (int f = 0; f < static_cast<int>(20.0f / kDt); ++f) {
            t.world->step(kDt);
            clear.push_back(!manager->isAddCar);
            for (lt::Object* car : live_with_tag(*t.world, "Car01")) {
                speed += car->get_component<PathFollowerBase>()->speed;
                ++samples;
            }
        }
        double worst = 0.0;
        for (std::size_t from = 0; from < clear.size(); ++from) {
            double clear_time = 0.0;
            std::size_t f = from;
            while (f < clear.size() && clear_time < 0.5 - 1e-6) clear_time += clear[f++] ? kDt : 0.0;
            if (clear_time < 0.5 - 1e-6) break;  // the end of the watch, not a wait
            worst = std::max(worst, (f - from) * static_cast<double>(kDt));
        }
        EXPECT_LT(worst, 3.0) << "road " << c.road << ": a purchase could wait " << worst << " s";
        EXPECT_GT(speed / samples, 1.8) << "road " << c.road << ": the fleet crawls";
    }
}

}  // namespace
}  // namespace game
