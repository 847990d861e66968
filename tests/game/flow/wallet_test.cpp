// The wallet: its label forms, negative balances, the earnings snapshot and saturation.
#include <gtest/gtest.h>

#include "game/flow/score_manager.h"
#include "game/register_game.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

// Checks the wallet by writing balances into the store, running frames and reading the label. The
// wallet is not handed its label; it finds it by the object's name in the first frame, so tests of
// the text step once before relying on it. Adding and spending change the store at once, while the
// short label form and the clearing of a negative balance come with the next frame.
struct WalletWorld : lt::test::TestWorld {
    ScoreManager* wallet;
    lt::Text* label;
    WalletWorld() : TestWorld(lt::GameModule{&register_game_types}) {
        lt::Object* text = world->create_object("ScoreText");
        label = text->add_component<lt::Text>();
        wallet = world->create_object("Wallet")->add_component<ScoreManager>();
    }
};

TEST(Wallet, LabelFormsByBalance) {
    struct Case {
        int money;
        const char* text;
    };
    // The short form starts at 10000: thousands rounded to one decimal, with a trailing .0
    // dropped. So 12345 gives 12.3, 99999 gives 99.999 and thus 100, and 999999 gives 1000.
    const Case cases[] = {{0, "$0"},           {9999, "$9999"},     {10000, "$10 K"},  {12345, "$12.3 K"},
                          {99999, "$100 K"},   {999999, "$1000 K"}};
    for (const auto& c : cases) {
        WalletWorld t;
        t.store.set_int("Money", c.money);
        t.step();
        EXPECT_EQ(t.label->text, c.text) << c.money;
    }
}

TEST(Wallet, FindsItsLabelByNameAndKeepsTheFullTextAboveAMillion) {
    WalletWorld t;
    t.store.set_int("Money", 999000);
    t.step();
    EXPECT_EQ(t.wallet->scoreText.get(), t.label) << "found by the name ScoreText";
    t.wallet->inreaseMoney(1000);
    EXPECT_EQ(t.label->text, "$1000000");
    // Further frames must not rewrite the label at this balance, so the text from the add stays.
    t.step(3);
    EXPECT_EQ(t.label->text, "$1000000") << "above 999999 the last written text stays";
    t.store.set_int("Money", 12000);
    t.wallet->inreaseMoney(345);
    EXPECT_EQ(t.label->text, "$12345") << "an add writes the full number";
    t.step();
    EXPECT_EQ(t.label->text, "$12.3 K") << "and the next frame the short form";
}

TEST(Wallet, ANegativeBalanceShowsForOneFrameThenClears) {
    WalletWorld t;
    t.store.set_int("Money", 40);
    t.step();
    // Spending is not refused when the money runs short: 40 - 100 leaves -60 in the store.
    t.wallet->decreaseMoney(100);
    EXPECT_EQ(t.store.get_int("Money"), -60);
    // In this one frame the label takes the -60 and the store is then set to 0, so $0 appears a
    // frame later.
    t.step();
    EXPECT_EQ(t.label->text, "$-60");
    EXPECT_EQ(t.store.get_int("Money"), 0);
    t.step();
    EXPECT_EQ(t.label->text, "$0");
}

TEST(Wallet, EarningsSnapshotEveryTenSecondsAndRunningTotal) {
    WalletWorld t;
    t.step();
    t.wallet->inreaseMoney(25);
    t.wallet->inreaseMoney(5);
    EXPECT_EQ(t.store.get_int("moneyM1"), 30);
    EXPECT_EQ(t.store.get_int("Money"), 30);
    t.wallet->decreaseMoney(10);
    EXPECT_EQ(t.store.get_int("moneyM1"), 30) << "spending does not lower the running total";
    t.step(597);  // 598 frames: under 10 s
    EXPECT_EQ(t.store.get_int("moneyM2"), 0);
    // Brings the count to 601 frames, just past 10 s, when the running total of 30 is copied to
    // moneyM2. The balance is 20 by then, so the two cannot be confused.
    t.step(3);
    EXPECT_EQ(t.store.get_int("moneyM2"), 30);
}

TEST(Wallet, SaturatesInsteadOfWrapping) {
    WalletWorld t;
    t.store.set_int("Money", 2147483000);
    t.store.set_int("moneyM1", 2147483000);
    // The sum would be 2147484000, 353 above the largest int, so both keys stop at the limit.
    t.wallet->inreaseMoney(1000);
    EXPECT_EQ(t.store.get_int("Money"), 2147483647);
    EXPECT_EQ(t.store.get_int("moneyM1"), 2147483647);
    t.store.set_int("Money", -2147483000);
    t.wallet->decreaseMoney(1000);
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value has no
    // plain int literal.
    EXPECT_EQ(t.store.get_int("Money"), -2147483647 - 1);
    t.step();
    EXPECT_EQ(t.store.get_int("Money"), 0);
}

}  // namespace
}  // namespace game
