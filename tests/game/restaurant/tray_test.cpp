// Trays and the serving counter: the tray's entry counts and probe, and the order collector's
// restock of items in stock and of trays while the player serves.
#include <gtest/gtest.h>

#include "game/avatar/player_controller.h"
#include "game/restaurant/order_collector.h"
#include "game/restaurant/tray.h"
#include "tests/game/restaurant/restaurant_world.h"

namespace game::test {
namespace {

// Steps trays and serving counters through counted frames at 60 a second, to pin down when their
// timers fire. TrayWorld builds one tray with a trigger box two units wide and a smaller probe at
// its centre, so an object can be on the tray yet outside the probe. CounterWorld wires a
// collector to a serving player, three spots and a tray point, and its tests count the children
// that appear there. Stock is set through the store, and most checks come in pairs, just before
// and just after a timer is due.
struct TrayWorld : RestaurantWorld {
    int item_layer = *world->layers().intern("Item");
    lt::Object* tray_object = world->create_object("Tray");
    Tray* tray = nullptr;
    TrayWorld() {
        tray_object->set_tag("Tray");
        auto* box = tray_object->add_component<lt::BoxCollider>();
        box->is_trigger = true;
        box->size = {2, 0.4f, 2};
        tray = tray_object->add_component<Tray>();
        tray->TrayCheck = world->create_object("Check", tray_object);
        tray->TrayCheckRadius = 0.3f;
        // The field is a bit mask, not a layer number: layer 5 would give 32. Objects from thing()
        // use the same layer, so the probe can find them.
        tray->whatIsTray.bits = 1u << item_layer;
    }
    lt::Object* thing(const std::string& tag, lt::vec3 at) {
        lt::Object* o = world->create_object(tag);
        o->set_tag(tag);
        o->set_layer(item_layer);
        o->transform().set_position(at);
        o->add_component<lt::SphereCollider>()->radius = 0.1f;
        return o;
    }
};

TEST(TrayCounts, EachEntryCountsTwoSecondsLaterAndEachExitAtOnce) {
    TrayWorld t;
    lt::Object* item = t.thing("Order", {0, 0, 0});
    // At x = 0.8 it is inside the box, which reaches to 1, but its near edge at 0.7 is beyond the
    // probe radius of 0.3. It counts as an entry without being what the probe finds.
    lt::Object* point = t.thing("OrderPoint", {0.8f, 0, 0});
    t.step(3);
    EXPECT_TRUE(t.tray->isNumber) << "an item tagged Order entered";
    EXPECT_EQ(t.tray->orderPoint.get(), point);
    // 3 + 116 = 119 frames, just under two seconds; the next four steps pass the 120th.
    t.step(116);
    EXPECT_EQ(t.tray->NumberBackCount, 0) << "not before two seconds";
    t.step(4);
    EXPECT_EQ(t.tray->NumberBackCount, 2) << "one per entry, whatever entered";

    point->transform().set_position({20, 0, 0});
    t.step(3);
    EXPECT_EQ(t.tray->NumberBackCount, 1);
    item->transform().set_position({0.8f, 0, 0.8f});  // still on the tray, out of its probe
    t.step(2);
    EXPECT_FALSE(t.tray->isNumber) << "the probe finds nothing";
}

TEST(TrayProbe, AnItemLeftOnTheTrayEndsTheDragTwoSecondsAfterTheFingerLifts) {
    TrayWorld t;
    t.tray->isDrag = true;
    t.thing("Order", {0, 0, 0});
    t.world->input().finger_down(0, {100, 100});
    // 200 frames are over three seconds, so the two-second wait cannot be running while the finger
    // is down.
    t.step(200);
    EXPECT_TRUE(t.tray->isDrag) << "one finger down: still dragging";

    t.world->input().finger_up(0, {100, 100});
    // 110 frames are about 1.8 seconds and the 15 after them make 125, just past two. The wait
    // therefore counts from the lift, not from the item's arrival.
    t.step(110);
    EXPECT_TRUE(t.tray->isDrag);
    t.step(15);
    EXPECT_FALSE(t.tray->isDrag);

    // Two fingers count as none.
    t.tray->isDrag = true;
    t.world->input().finger_down(1, {100, 100});
    t.world->input().finger_down(2, {200, 100});
    t.step(125);
    EXPECT_FALSE(t.tray->isDrag);
}

// Members are initialised in declaration order, so counter must stay above collector, which is
// added to it.
struct CounterWorld : RestaurantWorld {
    PlayerController* player = world->create_object("Player")->add_component<PlayerController>();
    lt::Object* counter = world->create_object("Counter");
    OrderCollector* collector = counter->add_component<OrderCollector>();
    lt::Object* spots[3];
    CounterWorld() {
        player->playerstatus = PlayerStatus::InOrder;
        counter->transform().set_euler_angles({0, 45, 0});  // spots turned: copies still come unrotated
        for (int i = 0; i < 3; ++i) {
            spots[i] = world->create_object("Spot" + std::to_string(i + 1), counter);
            // World coordinates, set after the counter has been turned. Placed before the turn,
            // the spots would swing round with their parent.
            spots[i]->transform().set_position({static_cast<float>(i + 1), 1, 0});
            collector->OrderTrans.push_back(spots[i]);
            // OrderTrans and Orders run in parallel: index 0 holds the spot and the one-template
            // list for kind 1.
            collector->Orders.push_back({make_template("Item" + std::to_string(i + 1))});
        }
        collector->TrayPoint = world->create_object("TrayPoint", counter);
        collector->TrayPoint.get()->transform().set_position({0, 1, -2});
        collector->Tray = {make_template("TrayCopy")};
    }
    // Kinds start at 1 and the array at 0, so kind 3 reads spots[2].
    std::size_t on(int kind) const { return spots[kind - 1]->transform().child_count(); }
    std::size_t trays() const { return collector->TrayPoint.get()->transform().child_count(); }
};

TEST(CounterRestock, LaysOutItemsInStockEveryOneAndAHalfSecondsAndTraysEveryHalf) {
    CounterWorld t;
    t.store.set_int("order1", 1);
    t.store.set_int("order3", 2);
    t.step(29);
    EXPECT_EQ(t.trays(), 0u);
    t.step();
    ASSERT_EQ(t.trays(), 1u) << "frame 30";
    const lt::Object* tray = t.collector->TrayPoint.get()->transform().child(0);
    EXPECT_EQ(tray->name(), "TrayCopy");
    EXPECT_NEAR(glm::distance(tray->transform().position(), lt::vec3(0, 1, -2)), 0.0f, 1e-5f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_TRUE(std::abs(glm::dot(tray->transform().rotation(), lt::identity_rotation())) > 0.9999f);

    // 30 + 60 = 90 frames leave the spot empty, and the single step after them fills it.
    t.step(60);
    EXPECT_EQ(t.on(1), 0u);
    t.step();
    ASSERT_EQ(t.on(1), 1u) << "frame 91";
    EXPECT_EQ(t.on(2), 0u) << "kind 2 is not in stock";
    EXPECT_EQ(t.on(3), 1u);
    const lt::Object* item = t.spots[0]->transform().child(0);
    EXPECT_EQ(item->name(), "Item1");
    EXPECT_NEAR(glm::distance(item->transform().position(), t.spots[0]->transform().position()), 0.0f, 1e-5f);
    EXPECT_TRUE(std::abs(glm::dot(item->transform().rotation(), lt::identity_rotation())) > 0.9999f);

    // Time for two more restocks, so a count of 1 shows that an occupied spot is left alone.
    t.step(200);
    EXPECT_EQ(t.on(1), 1u) << "one item per spot";
    EXPECT_EQ(t.trays(), 1u);

    // Kind 2 comes into stock: its timer stood still meanwhile, so it takes a full 1.5 s.
    t.store.set_int("order2", 1);
    t.step(89);
    EXPECT_EQ(t.on(2), 0u);
    t.step(2);
    EXPECT_EQ(t.on(2), 1u);

    // Taking the item frees the spot; the next follows 1.5 s of emptiness later.
    t.world->destroy(t.spots[0]->transform().child(0));
    t.step(89);
    EXPECT_EQ(t.on(1), 0u);
    t.step(3);
    EXPECT_EQ(t.on(1), 1u);
}

TEST(CounterRestock, NothingWhileThePlayerIsNotServing) {
    CounterWorld t;
    t.store.set_int("order1", 3);
    t.player->playerstatus = PlayerStatus::OutOrder;
    t.step(300);
    EXPECT_EQ(t.on(1), 0u);
    EXPECT_EQ(t.trays(), 0u);
    // The 300 idle frames must not have produced a tray; one is due 30 frames after serving
    // starts.
    t.player->playerstatus = PlayerStatus::InOrder;
    t.step(30);
    EXPECT_EQ(t.trays(), 1u) << "from the moment the player serves";
}

TEST(CounterRestock, WithoutAnAvatarNothingHappensAndItIsSaidOnce) {
    CounterWorld t;
    t.world->destroy(&t.player->object());
    t.store.set_int("order1", 3);
    t.step(300);
    EXPECT_EQ(t.on(1), 0u);
    // Comparing the whole list proves that 300 steps gave one note rather than one a frame, and
    // that no other reference was missing.
    EXPECT_EQ(t.warnings(),
              (std::vector<std::string>{"Counter: OrderCollector.player (PlayerController)"}));
}

}  // namespace
}  // namespace game::test
