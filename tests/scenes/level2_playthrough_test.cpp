// The three-road vehicle level played through by a simple greedy player, from the store a new
// player brings from the first level: the first-launch grant and "Level" 2. Twice a second it
// presses the most valuable bottom-bar button it can afford, every few seconds it opens the counter
// speed-ups and takes what it can, and every second it taps the town to speed the fleet up. The run
// ends with the next-map purchase, which must come within a reasonable play time, and on the way
// every button must have been usable at least once. It plays well over an hour of simulated time at
// 1/30 s a frame and takes a minute or two of wall time, so CTest runs it under the label
// "playthrough" (`ctest -LE playthrough` leaves it out).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/scenes/level2_world.h"

namespace game {
namespace {

constexpr float kDt = 1.0f / 30.0f;
constexpr double kDecideEvery = 0.5;   // seconds between two bar decisions
constexpr double kSpeedUpsEvery = 5.0;  // seconds between two visits of the speed-up panel
constexpr double kTapEvery = 1.0;
constexpr double kGiveUpAfter = 3.0 * 3600.0;

// The bar in the order the player prefers: the map first, then what grows income most.
constexpr std::array<const char*, 5> kBar = {
    "Canvas/BottomBar/nextMap", "Canvas/BottomBar/addRoad", "Canvas/BottomBar/mergeCars",
    "Canvas/BottomBar/addIncome", "Canvas/BottomBar/addCar"};
constexpr std::array<const char*, 3> kSpeedUps = {"Canvas/MainMenu2/SpeedUpFries",
                                                  "Canvas/MainMenu2/SpeedUpHamburger",
                                                  "Canvas/MainMenu2/SpeedUpPizza"};

struct AutoPlayer : Level2 {
    AutoPlayer()
        : Level2({{"Money", 1200}, {"NewTruck01", 1000}, {"NewTruck02", 1000}, {"NewTruck03", 1000},
                  {"TimesLaunched", 1}, {"Level", 2}}) {}

    double now() const { return world->time().now; }
    void frame() { world->step(kDt); }
    bool usable(const char* path) {
        const lt::Object* o = world->find_path(path);
        const lt::Button* b = o ? o->get_component<lt::Button>() : nullptr;
        return b && shown(path) && b->interactable;
    }
    bool shown(const char* path) {
        const lt::Object* o = world->find_path(path);
        return o && o->active_in_hierarchy();
    }
    int price_of(std::size_t bar) {
        static constexpr const char* kKeys[] = {"nextMap", "addRoad", "mergeCar", "income", "addCar"};
        return store.get_int(kKeys[bar]);
    }
    // Presses through the event system, as a finger would, and lets the tap go through.
    void tap_button(const char* path) {
        std::string why;
        ASSERT_EQ(lt::press(*world, path, &why), lt::PressResult::tapped) << path << ": " << why;
        frame();
        frame();
    }
    // A tap on the town, away from the interface: it starts play and speeds the fleet up.
    void tap_town() {
        const lt::vec2 at{540.0f, 900.0f};
        world->input().finger_down(0, at);
        frame();
        world->input().finger_up(0, at);
        frame();
    }
};

TEST(Level2Playthrough, AGreedyPlayerReachesEveryButtonAndBuysTheNextMap) {
    AutoPlayer t;
    std::array<double, kBar.size()> bar_at{}, speed_up_at{};
    bar_at.fill(-1.0);
    speed_up_at.fill(-1.0);
    std::array<int, kBar.size()> presses{};
    double next_decision = 0.5, next_panel = 3.0, next_tap = 0.2, bought_map_at = -1.0;
    double first_income_at = -1.0;
    const bool trace = std::getenv("LT_PLAYTHROUGH_TRACE") != nullptr;

    while (t.now() < kGiveUpAfter && bought_map_at < 0.0) {
        t.frame();
        if (first_income_at < 0.0 && t.store.get_int("moneyM1") > 0) first_income_at = t.now();
        for (std::size_t i = 0; i < kBar.size(); ++i)
            if (bar_at[i] < 0.0 && t.usable(kBar[i])) bar_at[i] = t.now();

        // LT_PLAYTHROUGH_TRACE=1 prints the economy once a simulated minute, for balancing.
        if (trace && static_cast<int>(t.now() / kDt) % 1800 == 0)
            std::printf("t=%5.0f path %d income %d money %d earned %d cars %zu/%zu/%zu addCar %d merge %d\n", t.now(),
                        t.store.get_int("CurrentPath"), t.store.get_int("CurrentIncome"), t.store.get_int("Money"),
                        t.store.get_int("moneyM1"), t.fleet(1), t.fleet(2), t.fleet(3), t.store.get_int("addCar"),
                        t.store.get_int("mergeCar"));
        if (t.now() >= next_tap) {
            t.tap_town();
            next_tap += kTapEvery;
        }
        if (t.now() >= next_decision) {
            next_decision += kDecideEvery;
            // It saves for the most valuable button on show that it cannot afford yet: meanwhile
            // it buys only what costs at most a tenth of that.
            int goal = 0;
            for (std::size_t i = 0; i < kBar.size(); ++i) {
                if (t.usable(kBar[i])) {
                    if (goal > 0 && t.price_of(i) * 10 > goal) continue;
                    if (i == 0) bought_map_at = t.now();
                    t.tap_button(kBar[i]);
                    ++presses[i];
                    break;
                }
                if (goal == 0 && t.shown(kBar[i]) && t.price_of(i) > t.store.get_int("Money")) goal = t.price_of(i);
            }
        }
        if (bought_map_at < 0.0 && t.now() >= next_panel) {
            next_panel += kSpeedUpsEvery;
            t.tap_button("Canvas/openMainMenu2");
            for (std::size_t k = 0; k < kSpeedUps.size(); ++k) {
                if (!t.usable(kSpeedUps[k])) continue;
                if (speed_up_at[k] < 0.0) speed_up_at[k] = t.now();
                t.tap_button(kSpeedUps[k]);
            }
            t.tap_button("Canvas/MainMenu2/closeMainMenu2");
        }
    }

    std::printf("[ playthrough ] money from %.2f s; buttons first usable at (s):", first_income_at);
    for (std::size_t i = 0; i < kBar.size(); ++i) std::printf(" %s %.0f", kBar[i] + 17, bar_at[i]);
    for (std::size_t k = 0; k < kSpeedUps.size(); ++k) std::printf(" %s %.0f", kSpeedUps[k] + 16, speed_up_at[k]);
    std::printf("; presses: map %d road %d merge %d income %d car %d; next map bought at %.0f s (%.1f min)\n",
                presses[0], presses[1], presses[2], presses[3], presses[4], bought_map_at, bought_map_at / 60.0);
    RecordProperty("next_map_seconds", static_cast<int>(bought_map_at));

    EXPECT_GE(first_income_at, 0.0);
    EXPECT_LT(first_income_at, 2.0) << "money flows from the first seconds";
    for (std::size_t i = 0; i < kBar.size(); ++i) EXPECT_GE(bar_at[i], 0.0) << kBar[i] << " never usable";
    for (std::size_t k = 0; k < kSpeedUps.size(); ++k)
        EXPECT_GE(speed_up_at[k], 0.0) << kSpeedUps[k] << " never usable";
    ASSERT_GE(bought_map_at, 0.0) << "the next map was not bought within " << kGiveUpAfter << " s";
    EXPECT_LT(bought_map_at, 90.0 * 60.0) << "the level takes more than an hour and a half";

    EXPECT_TRUE(t.shown("Scenery/Road2Scenery/TruckPlaza/NewTruck01")) << "the truck ending is offered on the third road";

    // The purchase resets the fleet for the new map and moves the level on two seconds later.
    EXPECT_EQ(t.store.get_int("Car01"), 1);
    EXPECT_EQ(t.store.get_int("CurrentPath"), 0);
    for (int f = 0; f < 90; ++f) t.frame();
    EXPECT_EQ(t.store.get_int("Level"), 3);
    std::string said;
    for (const auto& c : t.complaints) said += "\n  " + c;
    EXPECT_TRUE(t.complaints.empty()) << said;
}

}  // namespace
}  // namespace game
