// The vehicle agent: deliveries to order points by type, what they pay and when, and what happens
// to a delivery whose vehicle is merged away within the second.
#include <gtest/gtest.h>

#include "game/restaurant/order_point.h"
#include "tests/game/vehicles/fleet_world.h"

namespace game::test {
namespace {

// Drives the vehicle agent through physics steps in scenes built by code and reads the outcome
// from the saved store. The fixture adds a wallet, three popup templates and builders for units
// and order points to the shared world. The delivery tests start a unit clear of the order point,
// step twice so it takes stock of its load, then move it onto the trigger and let time run. Order
// counts change at contact, money about a second later, so the two are checked at separate
// moments. The last test sets the touch flag by hand to exercise slowing.
struct DeliveryWorld : GameWorld {
    ScoreManager* wallet;
    std::array<lt::Object*, 3> popups{};
    DeliveryWorld() {
        wallet = object("Wallet")->add_component<ScoreManager>();
        for (int i = 0; i < 3; ++i) popups[i] = make_template("Popup" + std::to_string(i + 1));
    }
    // A unit of the tier at `at`, carrying `items` items.
    CarType* unit(int tier, lt::vec3 at, int items = 1) {
        lt::Object* o = object("Unit");
        o->set_tag(kTierTags[tier - 1]);
        o->transform().set_position(at);
        lt::Object* hold = object("HoldPoint", o);
        // Items are plain children of the hold point, so the tests read the remaining load from
        // its child count.
        for (int i = 0; i < items; ++i) object("Item", hold);
        o->add_component<lt::BoxCollider>();
        auto* agent = o->add_component<CarType>();
        agent->carType = tier;
        agent->holdPoint = hold;
        agent->pointCheck = object("PointCheck", o);
        // Popups go in by ascending tier, so index 0 is "Popup1"; the tests look up a unit's popup
        // by that name.
        for (lt::Object* p : popups) agent->MoneyValue1.push_back(lt::TemplateRef{p});
        return agent;
    }
    lt::Object* order_point(int type, lt::vec3 at, const char* tag = "OrderPoint") {
        lt::Object* o = object("OrderPoint");
        o->set_tag(tag);
        o->transform().set_position(at);
        auto* box = o->add_component<lt::BoxCollider>();
        box->is_trigger = true;
        // Reaches one unit to either side of the centre, so a unit waiting at x = 20 is well clear
        // and one at x = 0.5 is inside.
        box->size = {2, 2, 2};
        o->add_component<OrderPoint>()->orderPointType = type;
        return o;
    }
    lt::Object* find_popup(int tier) { return world->find("Popup" + std::to_string(tier)); }
};

TEST(VehicleAgent, AFullUnitDeliversToAnOrderPointOfItsTypeAndIsPaidASecondLater) {
    struct Case {
        int tier;
        const char* key;
        lt::vec3 offset;
        int pay;
    };
    const Case cases[] = {{1, "order1", {2.75f, 1, -1.5f}, 5},
                          {2, "order2", {0, 1, -1.5f}, 15},
                          {3, "order3", {0, 1, -1.5f}, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE("tier " + std::to_string(c.tier));
        DeliveryWorld t;
        CarType* agent = t.unit(c.tier, {20, 0, 0});
        t.order_point(c.tier, {0, 0, 0});
        t.step(2);
        EXPECT_TRUE(agent->EmployeeFull);
        EXPECT_EQ(agent->EmployeeCapacity, 1);
        EXPECT_EQ(agent->itemHoldingNo, 1);
        // Off the order point's centre on purpose: the tier 1 popup is expected at x = 0.5 + 2.75
        // = 3.25, which shows that the offset counts from the vehicle.
        const lt::vec3 at{0.5f, 0, 0};
        agent->transform().set_position(at);
        t.step(2);
        EXPECT_EQ(t.store.get_int(c.key), 1);
        EXPECT_EQ(agent->holdPoint.get()->transform().child_count(), 0u) << "the item is gone";
        EXPECT_FALSE(agent->EmployeeFull);
        lt::Object* popup = t.find_popup(c.tier);
        ASSERT_NE(popup, nullptr);
        EXPECT_NEAR(glm::distance(popup->transform().position(), at + c.offset), 0.0f, 1e-4);
        EXPECT_EQ(popup->transform().parent(), nullptr);
        EXPECT_EQ(t.store.get_int("Money"), 0) << "the delivery itself pays nothing";
        // The two runs bracket the payment: still unpaid after 0.9 s, paid by 1.05 s.
        t.run(0.9f);
        EXPECT_EQ(t.store.get_int("Money"), 0);
        t.run(0.15f);
        EXPECT_EQ(t.store.get_int("Money"), c.pay);
        EXPECT_EQ(t.store.get_int("moneyM1"), c.pay);
        EXPECT_EQ(t.find_popup(c.tier), nullptr);
    }
}

TEST(VehicleAgent, NoDeliveryWithoutAnItemOrToAnotherType) {
    struct Case {
        const char* why;
        int tier, items, point_type;
        const char* point_tag;
    };
    // Each row breaks one condition. In the tier 4 row the types match, so the tier alone is what
    // prevents the delivery.
    const Case cases[] = {{"another type", 2, 1, 1, "OrderPoint"},
                          {"empty", 1, 0, 1, "OrderPoint"},
                          {"tiers 4 and 5 never deliver", 4, 1, 4, "OrderPoint"},
                          {"not tagged as an order point", 1, 1, 1, "Untagged"}};
    for (const Case& c : cases) {
        DeliveryWorld t;
        CarType* agent = t.unit(c.tier, {20, 0, 0}, c.items);
        t.order_point(c.point_type, {0, 0, 0}, c.point_tag);
        t.step(2);
        agent->transform().set_position({0, 0, 0});
        // Longer than the one-second pay delay, so a late payment would show up as well.
        t.run(1.5f);
        for (const char* key : {"order1", "order2", "order3", "order4", "Money"})
            EXPECT_EQ(t.store.get_int(key), 0) << c.why << ": " << key;
        EXPECT_EQ(static_cast<int>(agent->holdPoint.get()->transform().child_count()), c.items) << c.why;
    }
}

TEST(VehicleAgent, ASecondOrderPointInTheSameFrameFindsTheItemAlreadyGiven) {
    DeliveryWorld t;
    CarType* agent = t.unit(1, {20, 0, 0});
    t.order_point(1, {0, 0, 0});
    t.order_point(1, {0.5f, 0, 0});
    t.step(2);
    // The triggers span x from -1 to 1 and from -0.5 to 1.5, so 0.25 lies in both. With one item
    // aboard, a double delivery would give a count of 2 and 10 in money.
    agent->transform().set_position({0.25f, 0, 0});
    t.run(1.5f);
    EXPECT_EQ(t.store.get_int("order1"), 1);
    EXPECT_EQ(t.store.get_int("Money"), 5);
}

TEST(VehicleAgent, AUnitMergedAwayWithinTheSecondIsNotPaidAndTakesItsPopupAlong) {
    DeliveryWorld t;
    CarType* agent = t.unit(2, {20, 0, 0});
    t.order_point(2, {0, 0, 0});
    t.step(2);
    agent->transform().set_position({0, 0, 0});
    t.step(2);
    ASSERT_NE(t.find_popup(2), nullptr);
    t.world->destroy(&agent->object());
    // The popup has no parent, so it does not vanish through the hierarchy; its removal has to
    // follow from the unit's end.
    t.step();
    EXPECT_EQ(t.find_popup(2), nullptr);
    t.run(1.5f);
    EXPECT_EQ(t.store.get_int("Money"), 0);
    EXPECT_EQ(t.store.get_int("order2"), 1) << "the delivery itself counted";
}

// Something close ahead slows the unit: its follower is set to speed 1, whichever follower the
// unit has at the time (one put on after the first was taken off included), and none is no fault.
TEST(VehicleAgent, SomethingAheadSlowsTheFollowerTheUnitHasNow) {
    struct Case {
        const char* why;
        bool first, replaced;
    };
    const Case cases[] = {{"the same follower all along", true, false},
                          {"the follower taken off and another put on", true, true},
                          {"a follower put on later", false, true},
                          {"no follower", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DeliveryWorld t;
        CarType* agent = t.unit(1, {20, 0, 0});
        lt::Object& unit = agent->object();
        // Held by the base type because the replacement below is a different follower class.
        PathFollowerBase* follower = c.first ? unit.add_component<PathFollower>() : nullptr;
        t.step(2);
        agent->isTouch = true;
        t.step();
        if (follower) {
            EXPECT_EQ(follower->speed, 1.0f);
        }
        if (c.replaced) {
            if (follower) t.world->destroy(follower);
            t.step();
            follower = unit.add_component<PathFollower2>();
            t.step();
            // The new follower starts at its own speed, so the 1 checked below can come only from
            // the second touch.
            EXPECT_EQ(follower->speed, 5.0f);
            agent->isTouch = true;
            t.step();
            EXPECT_EQ(follower->speed, 1.0f);
        }
        EXPECT_FALSE(agent->isTouch) << "nothing is ahead of it";
    }
}

}  // namespace
}  // namespace game::test
