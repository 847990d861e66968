// The reward at the end of a run: the count-up of the tripled finish score into the total, and the
// rewarded next level that pays three times the run score and moves on 4 s later.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_system.h"
#include "engine/ui/press.h"
#include "game/flow/coins_manager_finish.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_spawner.h"
#include "game/flow/score_manager.h"
#include "game/register_game.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

// The small level of tests/fixtures/flow, with the level frame's finish panel shown.
struct RewardWorld : lt::test::TestWorld {
    // "Level" is stored before the scene loads, so the scene starts with a known level number. The
    // finish panel is then switched on directly, which spares the tests the finish state and its
    // delay.
    RewardWorld() : TestWorld(lt::GameModule{&register_game_types}) {
        world->scenes().set_assets(std::make_shared<lt::Assets>(std::string(LT_SOURCE_DIR) + "/tests/fixtures/flow"));
        std::string why;
        EXPECT_TRUE(world->scenes().read_build_list(&why)) << why;
        store.set_int("Level", 1);
        std::vector<std::string> errors;
        EXPECT_TRUE(world->scenes().load_now(1, &errors)) << (errors.empty() ? "" : errors.front());
        step();
        at("LevelFrame/PanelCanvas/finishUI")->set_active(true);
    }
    lt::Object* at(const std::string& path) { return world->find_path(path); }
    CoinsManagerFinish& coins() { return *at("LevelFrame/PanelCanvas/finishUI/CoinsManagerFinish")->get_component<CoinsManagerFinish>(); }
    // The reward coin is made as a child of the manager, so the number of children is the number
    // of coins on show.
    std::size_t coins_on_show() { return at("LevelFrame/PanelCanvas/finishUI/CoinsManagerFinish")->transform().child_count(); }
    // Counts the tick sounds since the world was made, so a test has to compare against a count
    // taken before its own action.
    int ticks() {
        int n = 0;
        for (const auto& p : dynamic_cast<lt::NullAudioBackend&>(world->system<lt::AudioSystem>()->backend()).played())
            n += p.clip == "tick";
        return n;
    }
    double now() const { return world->time().now; }
};

TEST(RewardCountUp, MovesTheTripledScoreInStepsOfAHundredAndCallsBackAfterTheLast) {
    struct Case {
        int tripled;
        std::vector<int> steps;  // "FinishScore3X" after each step
        double callback_after;   // seconds after the start
    };
    // While 200 or more is left, a step moves 100; 150 or 130 goes in one piece, so 250 gives 150
    // and then 0. Below 30 nothing moves and the callback comes at once. Otherwise it comes 0.1 s
    // after the last step: 300 has steps at 0, 0.1 and 0.2 s and calls back at 0.3 s.
    const Case cases[] = {
        {300, {200, 100, 0}, 0.3}, {130, {0}, 0.1}, {250, {150, 0}, 0.2}, {30, {0}, 0.1}, {29, {}, 0.0}, {0, {}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tripled);
        RewardWorld t;
        t.store.set_int("TotalScore", 1000);
        t.store.set_int("FinishScore3X", c.tripled);
        const int ticks_before = t.ticks();
        // A negative time means that the callback has not come yet. Zero would not do as the mark,
        // since it could be a real time.
        double called_at = -1.0;
        const double started = t.now();
        t.coins().StartCoinMoveRewarded({0, 0, 0}, [&] { called_at = t.now(); });
        EXPECT_FALSE(t.at("LevelFrame/PanelCanvas/finishUI/ScoreTxt")->active_self()) << "the plain score is hidden";

        // The first step runs at once; the others one every 0.1 s.
        std::vector<int> seen;
        int last = c.tripled;
        // The store is read before the first step of the world, so a move made inside
        // StartCoinMoveRewarded itself is seen too. The callback is checked after that read, so
        // the last change is recorded before the loop ends. The 60 frames are a limit of one
        // second, against 0.3 s for the longest case.
        for (int f = 0; f < 60; ++f) {
            if (const int now = t.store.get_int("FinishScore3X"); now != last) seen.push_back(last = now);
            if (called_at >= 0.0) break;
            EXPECT_EQ(t.coins_on_show(), 1u) << "the coin shows while it counts";
            t.step();
        }
        EXPECT_EQ(seen, c.steps);
        ASSERT_GE(called_at, 0.0) << "no callback";
        // Half a frame of tolerance means that the callback must fall on the exact frame.
        EXPECT_NEAR(called_at - started, c.callback_after, 0.5 * lt::test::TestWorld::kDt);
        // From 30 up the whole amount changes sides. Below that both numbers stay as they were, so
        // the score is neither paid nor lost.
        const bool moved = c.tripled >= 30;
        EXPECT_EQ(t.store.get_int("TotalScore"), 1000 + (moved ? c.tripled : 0));
        EXPECT_EQ(t.store.get_int("FinishScore3X"), moved ? 0 : c.tripled);
        EXPECT_EQ(t.ticks() - ticks_before, static_cast<int>(c.steps.size())) << "one tick per step";
        t.step();
        EXPECT_EQ(t.coins_on_show(), 0u) << "the coin goes with the callback";
    }
}

// A total near the top of the integers stops there instead of wrapping round to a debt.
TEST(RewardCountUp, ATotalAtTheLimitStaysThere) {
    RewardWorld t;
    // The total has room for 150 and is offered 300. The first hundred fits, the second reaches
    // the limit with 50 to spare and the third adds nothing, yet the finish score still counts
    // down to 0.
    t.store.set_int("TotalScore", std::numeric_limits<std::int32_t>::max() - 150);
    t.store.set_int("FinishScore3X", 300);
    t.coins().StartCoinMoveRewarded({0, 0, 0}, [] {});
    t.step(30);
    EXPECT_EQ(t.store.get_int("TotalScore"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(t.store.get_int("FinishScore3X"), 0);
}

TEST(RewardCountUp, TheCoinAnimatesWhileItCounts) {
    RewardWorld t;
    t.store.set_int("FinishScore3X", 300);
    t.coins().StartCoinMoveRewarded({0, 0, 0}, [] {});
    // The animator is read after one frame, while the count-up of 300 still has steps to go and
    // the coin exists.
    t.step();
    lt::Object* coin = t.at("LevelFrame/PanelCanvas/finishUI/CoinsManagerFinish/RewardCoin");
    ASSERT_NE(coin, nullptr);
    EXPECT_TRUE(coin->get_component<lt::Animator>()->get_bool("isCoinUI2"));
}

TEST(RewardNextLevel, PaysThreeTimesTheScoreOnceCountsUpAndMovesOnFourSecondsLater) {
    RewardWorld t;
    // The two payments have separate sources: Money grows by three times this score, 500 + 3 * 40
    // = 620, while TotalScore gets the stored "FinishScore3X" of 120.
    ScoreManager::intance.get()->score = 40;
    t.store.set_int("Money", 500);
    t.store.set_int("FinishScore3X", 120);
    t.store.set_int("TotalScore", 0);
    lt::Animator* icon = t.at("LevelFrame/FrameCanvas/TopBar/MoneyIcon")->get_component<lt::Animator>();
    // The address of an object in the current scene serves as a mark: as long as the path leads to
    // the same object, the level has not been replaced.
    const lt::Object* scene_marker = t.at("Ground");

    std::string why;
    ASSERT_EQ(lt::press(*t.world, "LevelFrame/PanelCanvas/finishUI/Get300", &why), lt::PressResult::tapped) << why;
    t.step(2);  // the click comes as the finger lifts
    const double pressed = t.now();
    EXPECT_EQ(t.store.get_int("Money"), 620);
    // The result only has to show that the button was found. What matters is that the money stays
    // at 620 afterwards.
    ASSERT_NE(lt::press(*t.world, "LevelFrame/PanelCanvas/finishUI/Get300", &why), lt::PressResult::no_target) << why;
    t.step(2);
    EXPECT_EQ(t.store.get_int("Money"), 620) << "a second press pays nothing more";

    bool icon_pulsed = false;
    // The pulse lasts just 0.1 s, so the flag is sampled on each frame and remembered. The 120
    // moves in a single step, which puts the pulse early in this wait. Stopping at 3.9 s leaves
    // time to see that the level has not changed yet.
    while (t.now() - pressed < 3.9) {
        t.step();
        icon_pulsed = icon_pulsed || icon->get_bool("isAddScore");
    }
    EXPECT_TRUE(icon_pulsed) << "the money icon pulses when the count-up ends";
    EXPECT_FALSE(icon->get_bool("isAddScore")) << "for 0.1 s";
    EXPECT_EQ(t.store.get_int("TotalScore"), 120);
    EXPECT_EQ(t.store.get_int("Level"), 1) << "not yet";
    EXPECT_EQ(t.at("Ground"), scene_marker);
    // 12 steps are 0.2 s, which takes the time to about 4.1 s, past the four seconds. The new
    // number is checked first and the scene three frames later.
    t.step(12);
    EXPECT_EQ(t.store.get_int("Level"), 2);
    t.step(3);
    EXPECT_NE(t.at("Ground"), scene_marker) << "the next level scene is loaded";
}

TEST(RewardNextLevel, AScoreOfZeroAddsNothingAndStillMovesOn) {
    RewardWorld t;
    t.store.set_int("Money", 500);
    // The method is called directly, without the button, and the score is left at its starting
    // value.
    t.world->find_first<LevelSpawner>()->RewardNextLevel();
    // 246 steps are 4.1 s, the four seconds and a small margin.
    t.step(4 * 60 + 6);
    EXPECT_EQ(t.store.get_int("Money"), 500);
    EXPECT_EQ(t.store.get_int("Level"), 2);
}

}  // namespace
}  // namespace game
