// The scene staging helpers: the camera rig, the offered control, the served rounds, the gate by
// price and the close-up zone.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics.h"
#include "engine/ui/controls.h"
#include "game/register_game.h"
#include "game/restaurant/order_point.h"
#include "game/scenery/scenery.h"
#include "tests/support/test_world.h"

namespace game::test {
namespace {

// Runs the scenery helpers in a small world: each test wires a component's public fields by hand,
// changes objects or stored values, steps the world and reads the outcome. Stepping between a
// change and its check is essential, because the helpers react while the world runs. The order
// round and the money gate also work through the store, which holds the snack stock and the
// wallet. Every test, and every frame rate or stock case within one, gets a fresh world, so
// nothing carries over.
struct SceneryWorld : lt::test::TestWorld {
    SceneryWorld() : TestWorld(lt::GameModule{&register_game_types}) {}
    void run(float seconds) {
        // The added half rounds to the nearest frame, so 0.4 seconds gives 24 frames even if the
        // float product falls just short of 24.
        for (int f = 0; f < static_cast<int>(seconds * 60.0f + 0.5f); ++f) world->step(1.0f / 60.0f);
    }
};

// The share of the way the rig covers must not depend on the frame rate.
TEST(FollowTarget, EasesTowardTheTargetAlikeAtAnyFrameRate) {
    float reached[2] = {};
    const float dts[2] = {1.0f / 30.0f, 1.0f / 120.0f};
    for (int i = 0; i < 2; ++i) {
        SceneryWorld t;
        lt::Object* target = t.world->create_object("Target");
        auto* rig = t.world->create_object("Rig")->add_component<FollowTarget>();
        rig->target = target;
        rig->offset = {0, 10, 0};
        // The first step places the rig without easing. It has to run before the target moves, or
        // the rig would start at the new place and leave nothing to measure.
        t.world->step(dts[i]);
        EXPECT_NEAR(rig->transform().position().y, 10.0f, 1e-4f) << "it starts on the spot";
        target->transform().set_position({4, 0, 0});
        // The same 0.2 seconds on both passes: 6 steps at 30 frames a second, 24 at 120.
        for (int f = 0; f < static_cast<int>(0.2f / dts[i] + 0.5f); ++f) t.world->step(dts[i]);
        reached[i] = rig->transform().position().x;
    }
    // Between half of the 4 units and all of them: clearly under way, but not yet arrived.
    EXPECT_GT(reached[0], 2.0f);
    EXPECT_LT(reached[0], 4.0f);
    EXPECT_NEAR(reached[0], reached[1], 0.05f);
}

TEST(ActivateWhenAllActive, ShowsTheTargetOnceEveryWatchedObjectIsActiveAndNeverHidesIt) {
    SceneryWorld t;
    lt::Object* a = t.world->create_object("A");
    lt::Object* b = t.world->create_object("B");
    b->set_active(false);
    lt::Object* offer = t.world->create_object("Offer");
    offer->set_active(false);
    auto* helper = t.world->create_object("Helper")->add_component<ActivateWhenAllActive>();
    helper->watched = {a, b};
    helper->target = offer;
    t.step(3);
    EXPECT_FALSE(offer->active_self());
    b->set_active(true);
    t.step();
    EXPECT_TRUE(offer->active_self());
    offer->set_active(false);  // something else hides it later: the helper has done its part
    a->set_active(false);
    t.step(3);
    EXPECT_FALSE(offer->active_self());
}

struct RoundCase {
    const char* name;
    // Written to all three order keys alike. It may be negative, as in the OwedStays case.
    int stock;       // of each kind, before the round ends
    int stock_after;
};

class OrderRoundServed : public testing::TestWithParam<RoundCase> {};

TEST_P(OrderRoundServed, PaysTakesTheServedSnacksFromTheStockClearsTheTrayAndAsksAgain) {
    const RoundCase& c = GetParam();
    SceneryWorld t;
    for (const char* k : {"order1", "order2", "order3"}) t.store.set_int(k, c.stock);
    auto* order = t.world->create_object("Wishes")->add_component<OrderPoint>();
    order->order1 = order->order2 = order->order3 = true;
    lt::Object* tray_point = t.world->create_object("TrayPoint");
    // As a child of the tray point, the tray shows through the child count whether it is still
    // there.
    lt::Object* tray = t.world->create_object("Tray", tray_point);
    auto* round = t.world->create_object("Round")->add_component<OrderRound>();
    round->order = order;
    round->trayPoint = tray_point;
    // The waits of 0.4 and then 0.2 seconds after the last wish fall on either side of this delay.
    round->rearmDelay = 0.5f;
    // Twice the delay, so a round that began with wishes still open would have shown by now.
    t.run(1.0f);
    EXPECT_EQ(tray_point->transform().child_count(), 1u) << "nothing happens while the order still wants something";
    order->order1 = order->order2 = false;
    t.run(1.0f);
    EXPECT_EQ(tray_point->transform().child_count(), 1u);
    order->order3 = false;  // the meal is served
    t.run(0.4f);
    EXPECT_EQ(t.store.get_int("order2"), c.stock) << "not before the delay";
    // Taken while the tray still exists; it reads as null once the tray is destroyed.
    lt::ObjectRef served(tray);
    t.run(0.2f);
    EXPECT_EQ(t.store.get_int("order1"), c.stock_after);
    EXPECT_EQ(t.store.get_int("order3"), c.stock_after);
    EXPECT_FALSE(served.get()) << "the served tray is cleared";
    EXPECT_TRUE(order->order1 && order->order2 && order->order3) << "the next meal";
    // Four times the delay. The wishes are open again, so no second round may start and the stock
    // must stay as it is.
    t.run(2.0f);
    EXPECT_EQ(t.store.get_int("order2"), c.stock_after) << "one round takes one of each kind once";
}

// A snack is taken only from a stock above zero: 3 becomes 2 and 1 becomes 0, while 0 and -2 stay.
// Clamping the result at zero would wrongly turn -2 into 0. The names become part of the test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Stocks, OrderRoundServed,
                         testing::Values(RoundCase{"InStock", 3, 2}, RoundCase{"LastOnes", 1, 0},
                                         RoundCase{"NeverBelowZero", 0, 0}, RoundCase{"OwedStays", -2, -2}),
                         [](const testing::TestParamInfo<RoundCase>& info) { return std::string(info.param.name); });

TEST(GateByMoney, OffersTheButtonOnlyWhenTheWalletHoldsThePrice) {
    SceneryWorld t;
    lt::Object* o = t.world->create_object("Buy");
    auto* button = o->add_component<lt::Button>();
    auto* gate = o->add_component<GateByMoney>();
    gate->price = 100;
    // One short of the price, then exactly the price: a wallet that equals the price is enough.
    t.store.set_int("Money", 99);
    t.step();
    EXPECT_FALSE(button->interactable);
    t.store.set_int("Money", 100);
    t.step();
    EXPECT_TRUE(button->interactable);
}

TEST(CameraZone, RaisesItsCameraWhileThePlayerStandsInIt) {
    SceneryWorld t;
    auto* cam = t.world->create_object("CloseUp")->add_component<lt::VirtualCamera>();
    lt::Object* zone = t.world->create_object("Zone");
    auto* box = zone->add_component<lt::BoxCollider>();
    box->is_trigger = true;
    // Centred on the origin, the box reaches 1 unit each way, so the player at x 10 is well
    // outside.
    box->size = {2, 2, 2};
    auto* z = zone->add_component<CameraZone>();
    z->camera = cam;
    lt::Object* player = t.world->create_object("Player");
    player->set_tag("Player");
    player->add_component<lt::SphereCollider>()->radius = 0.3f;
    player->transform().set_position({10, 0, 0});
    lt::Object* other = t.world->create_object("Visitor");
    // The same collider as the player's but without the Player tag, so the tag alone makes the
    // difference.
    other->add_component<lt::SphereCollider>()->radius = 0.3f;
    t.step(2);
    EXPECT_EQ(cam->priority, -1);
    other->transform().set_position({0, 0, 0});
    t.step(2);
    EXPECT_EQ(cam->priority, -1) << "only the player counts";
    player->transform().set_position({0, 0, 0});
    t.step(2);
    // The priority is 5 while the player is inside and returns to -1 after the player leaves.
    EXPECT_EQ(cam->priority, 5);
    player->transform().set_position({10, 0, 0});
    t.step(2);
    EXPECT_EQ(cam->priority, -1);
}

}  // namespace
}  // namespace game::test
