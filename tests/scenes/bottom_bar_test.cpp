// The bottom bars of the shipped levels after a relaunch: whatever road and income the store
// holds, each slot shows one control, the one its stage offers, and a scripted press of a control
// that is not on show does nothing (it never presses what stands in the same slot).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/scenes/shipped_level.h"
#include "tests/support/tool_run.h"

namespace game {
namespace {

struct Relaunch {
    const char* name;
    int level;
    int path;    // stored "CurrentPath"
    int income;  // stored "CurrentIncome"
    std::vector<int> fleet;  // stored "Car01".."Car05"
    const char* offered;     // the one of income, road and next map on show
};

// The three controls that share the right of the bar take turns: exactly one is on show.
TEST(BottomBar, ARelaunchOnAnyRoadShowsTheStagesOwnControlInEachSlot) {
    const Relaunch cases[] = {
        {"road 0, first gates", 2, 0, 0, {1}, "addIncome"},
        {"road 0, third gate", 2, 0, 2, {1}, "addRoad"},
        {"road 1, before its fifth gate", 2, 1, 2, {1}, "addIncome"},
        {"road 1, fifth gate", 2, 1, 4, {1}, "addRoad"},
        {"road 2, before its seventh gate", 2, 2, 3, {1}, "addIncome"},
        {"road 2, seventh gate", 2, 2, 6, {1}, "nextMap"},
        {"stage 1", 3, 0, 0, {1}, "addIncome"},
        {"stage 5, every gate", 3, 0, 10, {1, 0, 0, 0, 1}, "nextMap"},
    };
    for (const Relaunch& c : cases) {
        ShippedLevel t(c.level, [&](lt::Store& s) {
            for (const auto& [key, value] : {std::pair{"FirstTime", 1}, {"Level", c.level}, {"Money", 1000000},
                                             {"NewTruck01", 1000}, {"NewTruck02", 1000}, {"NewTruck03", 1000}})
                s.set_int(key, value);
            s.set_int("CurrentPath", c.path);
            s.set_int("CurrentIncome", c.income);
            for (std::size_t tier = 0; tier < c.fleet.size(); ++tier) s.set_int(kTierTags[tier], c.fleet[tier]);
        });
        for (int f = 0; f < 3 * 60; ++f) {
            t.world->step(1.0f / 60.0f);
            if (f % 15 != 0) continue;
            // From the first frame on, while the fleet comes back, never two at once.
            int shown = 0;
            for (const char* control : {"addIncome", "addRoad", "nextMap"}) shown += t.shown(std::string("Canvas/BottomBar/") + control);
            ASSERT_LE(shown, 1) << c.name << " at frame " << f;
        }
        for (const char* control : {"addCar", "mergeCars", "addIncome", "addRoad", "nextMap"})
            EXPECT_EQ(t.shown(std::string("Canvas/BottomBar/") + control), control == std::string(c.offered) ||
                                                                          control == std::string("addCar") ||
                                                                          control == std::string("mergeCars"))
                << c.name << ": " << control;
    }
}

TEST(BottomBar, TheParksRoadAndNextMapStayHiddenUntilTheRidesAreOpen) {
    for (int path : {0, 1, 2}) {
        ShippedLevel t(1, [&](lt::Store& s) {
            s.set_int("FirstTime", 1);
            s.set_int("Level", 1);
            s.set_int("CurrentPath", path);
            // The rides still to be paid for (a point whose price reads 0 opens by itself).
            s.set_int("Luna01", 1500);
            s.set_int("Luna02", 500);
            s.set_int("Luna03", 3000);
        });
        t.run(1.0f);
        EXPECT_FALSE(t.shown("WalkHUD/BottomBar/addRoad")) << "road " << path;
        EXPECT_FALSE(t.shown("WalkHUD/BottomBar/nextMap")) << "road " << path;
    }
}

class ScriptedBar : public lt::test::ToolTest {
protected:
    // Level 2 relaunched with the store given, a script of presses run for `seconds`.
    lt::test::ToolRun play(const std::vector<std::string>& sets, const std::string& script, const char* seconds = "3") {
        std::vector<std::string> args{"--scene", "2", "--store", ":memory:", "--fresh", "--seconds", seconds,
                                      "--input", write_scratch("input.json", script), "--dump-store"};
        for (const std::string& set : sets) args.insert(args.end(), {"--set", set});
        return run(args);
    }
    static int key(const lt::test::ToolRun& r, const char* name) {
        const auto dump = nlohmann::json::parse(r.out);
        return dump.contains(name) ? dump[name]["int"].get<int>() : 0;
    }
};

// The road button and the next map share a slot: a press of whichever is hidden used to land on
// the other one and buy it.
TEST_F(ScriptedBar, APressOfTheHiddenControlOfASlotBuysNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> store;
        const char* target;
        std::string said;
        int path_after;
    };
    const std::vector<std::string> rich = {"FirstTime=1", "Level=2", "Money=500000", "NewTruck01=1000",
                                           "NewTruck02=1000", "NewTruck03=1000"};
    const auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), rich.begin(), rich.end());
        return more;
    };
    const Case cases[] = {
        {"road 1 before its fifth gate: neither is on show", with({"CurrentPath=1", "CurrentIncome=2"}), "addRoad",
         "laptown-headless: --input: \"press\" addRoad at 1 s did nothing: it is hidden\n", 1},
        {"road 2 at its seventh gate: the next map is on show", with({"CurrentPath=2", "CurrentIncome=6"}), "addRoad",
         "laptown-headless: --input: \"press\" addRoad at 1 s did nothing: it is hidden\n", 2},
        {"road 1 at its fifth gate: the road is on show", with({"CurrentPath=1", "CurrentIncome=4"}), "nextMap",
         "laptown-headless: --input: \"press\" nextMap at 1 s did nothing: it is hidden\n", 1},
    };
    for (const Case& c : cases) {
        const auto r = play(c.store, R"([{"at": 1, "press": ")" + std::string(c.target) + R"("}])");
        ASSERT_EQ(r.status, 0) << c.name << "\n" << r.err;
        EXPECT_EQ(r.err, c.said) << c.name;
        EXPECT_EQ(key(r, "CurrentPath"), c.path_after) << c.name;
        EXPECT_EQ(key(r, "Level"), 2) << c.name;
        EXPECT_EQ(key(r, "Money"), 500000 + key(r, "moneyM1")) << c.name << ": nothing was charged";
    }
    // The control on show takes its press: the road on road 1, bought for its shown price.
    const auto r = play(with({"CurrentPath=1", "CurrentIncome=4"}), R"([{"at": 1, "press": "addRoad"}])");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(key(r, "CurrentPath"), 2);
    EXPECT_EQ(key(r, "Money"), 500000 - 10000 + key(r, "moneyM1"));
}

}  // namespace
}  // namespace game
