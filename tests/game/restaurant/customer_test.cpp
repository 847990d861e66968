// Customers: the queue rule, waiting and giving up at an order point, paying for the menu, the
// menu choice from the ride park's open queues, and scenes with missing pieces.
#include <gtest/gtest.h>

#include <set>

#include "game/base/ride_park.h"
#include "game/restaurant/customer.h"
#include "tests/game/restaurant/restaurant_world.h"

namespace game::test {
namespace {

TEST(CustomerQueue, StopsBehindSomebodyAheadAndWalksOnWhenTheWayClears) {
    RestaurantWorld t;
    lt::PathCreator* road = t.road("Road", {0, 0, 0}, {30, 0, 0});
    // The probe sits close enough to overlap the customer's own body: that never counts as ahead.
    Customer* c = t.customer(road, "Customer", nullptr, 0.5f);
    t.blocker({2, 0, 0}, lt::LayerTable::kDefault);
    lt::Object* ahead = t.blocker({6, 0, 0}, t.customer_layer);

    // 60 frames at 3 units a second are 3 units, which takes the customer beyond the blocker at x
    // = 2.
    t.step(60);
    EXPECT_GT(c->transform().position().x, 2.5f) << "only the probe's layers count: walked past the Default one";
    EXPECT_FLOAT_EQ(RestaurantWorld::speed_of(*c), 3.0f);
    EXPECT_TRUE(RestaurantWorld::walking(*c));

    // After 180 frames an unhindered customer would be near x = 9, so standing short of 6 shows
    // that it was held.
    t.step(120);
    const float x = c->transform().position().x;
    EXPECT_TRUE(c->isTouch);
    EXPECT_FLOAT_EQ(RestaurantWorld::speed_of(*c), 0.0f);
    EXPECT_FALSE(RestaurantWorld::walking(*c));
    // This expects a stop near 6 - 0.5 - 0.7 = 4.8, where 0.5 is the probe distance given above.
    // One frame of walking is 0.05, so the tolerance allows three frames.
    EXPECT_NEAR(x, 6.0f - 0.5f - 0.7f, 0.15f) << "stops where the probe first touches the one ahead";
    t.step(60);
    EXPECT_FLOAT_EQ(c->transform().position().x, x);

    t.world->destroy(ahead);
    // A few frames are allowed for the destroyed object to drop out of the probe's contacts and
    // for the walk to start again.
    t.step(3);
    EXPECT_FALSE(c->isTouch);
    EXPECT_FLOAT_EQ(RestaurantWorld::speed_of(*c), 3.0f);
    EXPECT_TRUE(RestaurantWorld::walking(*c));
    EXPECT_GT(c->transform().position().x, x);
}

TEST(CustomerQueue, AnUntaggedCustomerStandsStill) {
    RestaurantWorld t;
    Customer* c = t.customer(t.road("Road", {0, 0, 0}, {30, 0, 0}), "Untagged");
    t.step(30);
    EXPECT_FLOAT_EQ(RestaurantWorld::speed_of(*c), 0.0f);
    EXPECT_FALSE(RestaurantWorld::walking(*c));
    // The tolerance leaves room for one frame at 3 units a second, 0.05, before the queue rule
    // sets the speed to 0.
    EXPECT_NEAR(c->transform().position().x, 0.0f, 0.06f);
}

// A queue block in miniature: a root, an order point on the path and the end of the path.
struct QueueBlock {
    lt::Object* root;
    lt::Object* order_point;
    lt::PathCreator* road;
    // The order point is made a child of root so that a customer leaving it can be handed back to
    // root. The end trigger at x = 12 lies well before the road's own end at 30, so reaching it is
    // what removes a customer.
    explicit QueueBlock(RestaurantWorld& t) {
        root = t.world->create_object("Queue");
        order_point = t.trigger("OrderPoint", "OrderPoint", {5, 0.8f, 0}, {1, 2, 2}, root);
        t.trigger("End", "CustomerEnd", {12, 0.8f, 0}, {1, 2, 2});
        road = t.road("Road", {0, 0, 0}, {30, 0, 0});
    }
};

TEST(CustomerWaiting, WaitsTenSecondsAtTheOrderPointThenWalksOnAndLeavesAtTheEnd) {
    RestaurantWorld t;
    QueueBlock q(t);
    Customer* c = t.customer(q.road, "Customer", q.root);
    // The raw pointer is no use once the customer is destroyed. The Ref turns false at that moment
    // and can still be asked.
    lt::Ref<Customer> ref(c);

    int entered = -1;
    // Entry is seen by the change of parent. 120 frames allow 6 units of walking, enough to reach
    // the order point at x = 5, and -1 afterwards means it was never entered.
    for (int f = 1; f <= 120 && entered < 0; ++f) {
        t.step();
        if (c->transform().parent() == q.order_point) entered = f;
    }
    ASSERT_GT(entered, 0) << "became a child of the order point on entering it";
    // A second and a half after entry one whole second has been counted, and the customer has had
    // time to come to rest.
    t.step(90);
    const float stood = c->transform().position().x;
    EXPECT_LT(stood, 4.5f);
    EXPECT_TRUE(c->isWait);
    EXPECT_FLOAT_EQ(RestaurantWorld::speed_of(*c), 0.0f);
    EXPECT_FALSE(RestaurantWorld::walking(*c));
    EXPECT_EQ(c->CustomerWaitCount, 1);

    int cancelled = -1;
    // Numbering goes on from the 90 frames already run, so f - entered is the full wait in frames.
    // The limit of 700 leaves slack above the 600 expected.
    for (int f = entered + 91; f <= entered + 700 && cancelled < 0; ++f) {
        // The count is taken before the step to show that the cancel falls in the same frame in
        // which it goes from 9 to 10.
        const int before = c->CustomerWaitCount;
        t.step();
        if (c->CustomerCancel) {
            cancelled = f;
            EXPECT_EQ(before, 9);
            EXPECT_EQ(c->CustomerWaitCount, 10) << "cancels once ten whole seconds are counted, not at nine";
        } else {
            EXPECT_FLOAT_EQ(c->transform().position().x, stood) << "held at the order point, frame " << f;
        }
    }
    ASSERT_GT(cancelled, 0);
    EXPECT_NEAR(cancelled - entered, 600, 6) << "about ten seconds of waiting";

    t.step(2);
    EXPECT_FLOAT_EQ(RestaurantWorld::speed_of(*c), 3.0f);
    EXPECT_TRUE(RestaurantWorld::walking(*c));
    // 45 frames at 3 units a second are 2.25 units, enough to carry the customer out of the order
    // point and past x = 6.
    t.step(45);
    EXPECT_GT(c->transform().position().x, 6.0f);
    EXPECT_EQ(c->transform().parent(), q.root) << "after leaving, a child of the order point's parent";
    EXPECT_TRUE(c->isWait) << "stays set until the customer is full";
    EXPECT_EQ(c->orderEnd, 0) << "a customer who gives up pays nothing";

    // 150 frames are 7.5 units. From beyond x = 6 that passes the end trigger at 12.
    t.step(150);
    EXPECT_FALSE(ref) << "destroyed on reaching the end of the path";
}

TEST(CustomerWaiting, AFullCustomerIsNotHeldAtTheOrderPoint) {
    RestaurantWorld t;
    // A full customer pays at once, so this test needs a wallet to receive the money.
    t.wallet();
    QueueBlock q(t);
    Customer* c = t.customer(q.road, "Customer", q.root);
    c->CustomerCapacity = 0;  // full with nothing held
    c->orderMenuNum = 1;
    // 100 frames are 5 units, which puts the customer at the centre of the order point. It has
    // been taken in as a child but keeps its speed.
    t.step(100);
    EXPECT_EQ(c->transform().parent(), q.order_point);
    EXPECT_FLOAT_EQ(RestaurantWorld::speed_of(*c), 3.0f);
    t.step(60);
    EXPECT_GT(c->transform().position().x, 6.0f) << "walked through";
    EXPECT_EQ(c->CustomerWaitCount, 0);
    EXPECT_EQ(t.store.get_int("Money"), 10) << "paid once";
}

TEST(CustomerWaiting, OnlyQueueCustomersAreTakenInAndLetOutByOrderPoints) {
    RestaurantWorld t;
    QueueBlock q(t);
    Customer* rider = t.customer(q.road, "CustomerInLuna", q.root);
    // The rider is inside the trigger at x = 5 by now, so an unchanged parent means that the order
    // point left it alone and not that it never got there.
    t.step(100);
    EXPECT_EQ(rider->transform().parent(), q.root) << "a rider passing an order point stays where it is";
}

TEST(CustomerPayment, PaysItsMenuOnceWithAPopupAndServesTheStock) {
    struct Case {
        int menu;
        int money;
        int order1, order2, order3;  // stock after paying, from 5, 5, 0
        const char* popup;
    };
    // Menu n takes one from each of the stocks 1 to n. Menu 2 therefore turns 5, 5, 0 into 4, 4, 0
    // and adds 30 to the money.
    const Case cases[] = {
        {1, 10, 4, 5, 0, "Pop10"},
        {2, 30, 4, 4, 0, "Pop30"},
        {3, 90, 4, 4, -1, "Pop90"},  // served while none was delivered: the stock goes below 0
        {4, 0, 5, 5, 0, nullptr},    // no such menu: nothing paid, but done
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.menu);
        RestaurantWorld t;
        t.wallet();
        // order3 is left unset and reads as 0, so serving menu 3 brings it to -1.
        t.store.set_int("order1", 5);
        t.store.set_int("order2", 5);
        Customer* c = t.customer(nullptr);
        c->transform().set_position({2, 0, 3});
        // With a capacity of 0 the customer is full while holding nothing, so it pays in the first
        // step.
        c->CustomerCapacity = 0;
        c->orderMenuNum = k.menu;
        // The popups stand in menu order, the one for menu 1 first, because the menu number
        // selects the entry.
        for (const char* name : {"Pop10", "Pop30", "Pop90"}) c->MoneyValue.push_back({t.popup_template(name)});

        t.step();
        EXPECT_EQ(c->orderEnd, 1);
        EXPECT_TRUE(c->CustomerFull);
        EXPECT_EQ(t.store.get_int("Money"), k.money);
        EXPECT_EQ(t.store.get_int("moneyM1"), k.money);
        EXPECT_EQ(t.store.get_int("order1"), k.order1);
        EXPECT_EQ(t.store.get_int("order2"), k.order2);
        EXPECT_EQ(t.store.get_int("order3"), k.order3);
        const auto popups = t.world->find_with_tag("Popup");
        if (!k.popup) {
            EXPECT_TRUE(popups.empty());
            continue;
        }
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0]->name(), k.popup);
        // The popup appears one unit above the customer, who has no path and so still stands at
        // (2, 0, 3).
        EXPECT_EQ(popups[0]->transform().position(), lt::vec3(2, 1, 3));
        // The popup is not a child of the customer, so its life is not tied to the customer
        // through the hierarchy.
        EXPECT_EQ(popups[0]->transform().parent(), nullptr);

        t.step(59);
        EXPECT_EQ(t.world->count_with_tag("Popup"), 1u);
        t.step(2);
        EXPECT_EQ(t.world->count_with_tag("Popup"), 0u) << "removed a second later";
        t.step(60);
        EXPECT_EQ(t.store.get_int("Money"), k.money) << "paid once only";
    }
}

TEST(CustomerPayment, TheStockSaturatesInsteadOfWrapping) {
    RestaurantWorld t;
    t.wallet();
    t.store.set_int("order1", std::numeric_limits<int>::min());
    Customer* c = t.customer(nullptr);
    c->CustomerCapacity = 0;
    c->orderMenuNum = 1;
    t.step();
    // Taking one from the lowest int would overflow, which is undefined for signed numbers. The
    // stock stays at the lowest value instead.
    EXPECT_EQ(t.store.get_int("order1"), std::numeric_limits<int>::min());
}

TEST(CustomerPayment, APopupLeavesWithACustomerWhoLeavesWithinTheSecond) {
    RestaurantWorld t;
    t.wallet();
    Customer* c = t.customer(nullptr);
    c->CustomerCapacity = 0;
    c->orderMenuNum = 1;
    c->MoneyValue = {{t.popup_template("Pop10")}};
    t.step();
    ASSERT_EQ(t.world->count_with_tag("Popup"), 1u);
    // Only one frame of the popup's second has passed. It has no parent to go down with, so it has
    // to be removed expressly when its customer goes.
    t.world->destroy(&c->object());
    t.step();
    EXPECT_EQ(t.world->count_with_tag("Popup"), 0u) << "its removal would have ended with the customer";
}

TEST(CustomerPayment, AHoldPointWithEnoughItemsMakesTheCustomerFull) {
    RestaurantWorld t;
    Customer* c = t.customer(nullptr);
    c->CustomerCapacity = 2;
    // Menu 4 pays nothing, so this test can do without a wallet.
    c->orderMenuNum = 4;
    // The items held are the children of the hold point. This is the first of the two needed, so
    // the customer is not full yet.
    t.world->create_object("Item", c->holdPoint.get());
    t.step(3);
    EXPECT_FALSE(c->CustomerFull);
    // Set by hand, since no order point is involved, to show that becoming full clears it.
    c->isWait = true;
    t.world->create_object("Item", c->holdPoint.get());
    t.step();
    EXPECT_TRUE(c->CustomerFull);
    EXPECT_FALSE(c->isWait) << "a full customer stops waiting";
    // This brings the count back to one, below the capacity. Being full is a state that lasts and
    // is not worked out anew from the items held.
    t.world->destroy(c->holdPoint.get()->transform().child(0));
    t.step(2);
    EXPECT_TRUE(c->CustomerFull) << "never cleared";
}

// Stands in for the ride park's manager: customers see the park only as a RidePark.
struct StandInPark : RidePark {
    std::vector<lt::ObjectRef> Queues;
    bool queue_open(std::size_t i) const override {
        // An index past the end or a reference whose object is gone counts as closed, so a
        // customer can ask about any queue number.
        return i < Queues.size() && Queues[i].get() && Queues[i].get()->active_in_hierarchy();
    }
    // Does nothing, because these tests only ask which queues are open.
    void select_ride(int) override {}
};

// A ride park whose queues 0, 1, 2 are open or not. Queue 2 is closed by deactivating its parent,
// so "open" means active in the hierarchy.
void add_ride_park(RestaurantWorld& t, bool q0, bool q1, bool q2) {
    // The type is added once per world and with RidePark as its base, so that a search for a
    // RidePark can find this class.
    if (!t.world->types().find("StandInPark")) t.world->types().add<StandInPark>("StandInPark").base<RidePark>();
    lt::Object* park = t.world->create_object("Park");
    lt::Object* q[] = {t.world->create_object("Q0", park), t.world->create_object("Q1", park),
                       t.world->create_object("Closed", park)};
    lt::Object* q2_object = t.world->create_object("Q2", q[2]);
    q[0]->set_active(q0);
    q[1]->set_active(q1);
    // Only the parent is switched off. Q2 keeps its own active flag, so a test of that flag alone
    // would wrongly take the queue for open.
    q[2]->set_active(q2);
    t.world->create_object("RidePark")->add_component<StandInPark>()->Queues = {q[0], q[1], q2_object};
}

TEST(CustomerMenu, ChoosesAMenuFromTheRideParksOpenQueues) {
    struct Case {
        const char* name;
        bool park, q0, q1, q2;
        std::set<int> menus;
    };
    // A choice is made only when the open queues are exactly the first one, the first two or all
    // three, and then it runs from menu 1 to that number. In other patterns, such as 0 and 2
    // without 1, the customer keeps the menu it came with.
    const Case cases[] = {
        {"all three open", true, true, true, true, {1, 2, 3}},
        {"fries and hamburger", true, true, true, false, {1, 2}},
        {"fries only", true, true, false, false, {1}},
        {"fries and pizza: kept", true, true, false, true, {2}},
        {"none open: kept", true, false, false, false, {2}},
        {"no ride park: kept", false, false, false, false, {2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RestaurantWorld t;
        if (k.park) add_ride_park(t, k.q0, k.q1, k.q2);
        std::vector<Customer*> customers;
        // If three menus are equally likely, the chance that 40 customers miss one of them is
        // below one in a million.
        for (int i = 0; i < 40; ++i) {
            Customer* c = t.customer(nullptr);
            c->orderMenuNum = 2;  // the template's own menu
            // The list fits menu 2, so a customer who keeps its menu passes the same check as one
            // who chose.
            c->orderType = {1, 2};
            customers.push_back(c);
        }
        t.step();
        std::set<int> seen;
        for (const Customer* c : customers) {
            seen.insert(c->orderMenuNum);
            std::vector<int> kinds;
            // The order list has to hold every kind from 1 up to the menu number: menu 3 gives 1,
            // 2, 3.
            for (int kind = 1; kind <= c->orderMenuNum; ++kind) kinds.push_back(kind);
            EXPECT_EQ(c->orderType, kinds) << "menu " << c->orderMenuNum;
            EXPECT_EQ(c->CustomerOrder, 1);
        }
        EXPECT_EQ(seen, k.menus);
    }
}

TEST(CustomerFaults, MissingPiecesAreSkippedAndSaidOnce) {
    RestaurantWorld t;
    // No hold point, probe, follower or animator: it never fills and stands where it is.
    lt::Object* bare = t.world->create_object("Bare");
    bare->set_tag("Customer");
    auto* b = bare->add_component<Customer>();
    // A capacity of 0 would make it full at once, but without a hold point there is nothing to
    // count, so it stays unfilled.
    b->CustomerCapacity = 0;
    // Full at once, but no wallet and no popup for its menu.
    lt::Object* payer = t.world->create_object("Payer");
    payer->set_tag("Customer");
    auto* p = payer->add_component<Customer>();
    p->holdPoint = t.world->create_object("Hold", payer);
    p->pointCheck = t.world->create_object("Check", payer);
    p->CustomerCapacity = 0;
    p->orderMenuNum = 3;
    p->MoneyValue = {{t.popup_template("Pop10")}};  // too short for menu 3

    // Two seconds of frames would repeat a warning many times if it were not held back after the
    // first.
    t.step(120);
    EXPECT_FALSE(b->CustomerFull);
    EXPECT_EQ(p->orderEnd, 1);
    // The missing wallet and popup are passed over one by one, and the stock is still served: 0 -
    // 1 = -1.
    EXPECT_EQ(t.store.get_int("order3"), -1) << "the rest of the payment still happens";
    const auto said = t.warnings();
    const std::vector<std::string> expected = {
        "Bare: Customer.holdPoint",     "Bare: Customer.pointCheck",
        "Bare: Customer.PathFollower",  "Bare: Customer.Animator",
        "Payer: Customer.PathFollower", "Payer: Customer.Animator",
        "Payer: Customer.ScoreManager", "Payer: Customer.MoneyValue",
    };
    // The sets are compared because the order of the warnings does not matter. A set hides
    // repeats, so the size is checked separately.
    EXPECT_EQ(std::set<std::string>(said.begin(), said.end()), std::set<std::string>(expected.begin(), expected.end()));
    EXPECT_EQ(said.size(), expected.size()) << "each said once";
}

}  // namespace
}  // namespace game::test
