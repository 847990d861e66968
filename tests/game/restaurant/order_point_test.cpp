// Order points: seating a waiting customer on a passing free ride seat, the seat's taken flag,
// remembering trays, and laying items out on the stand.
#include <gtest/gtest.h>

#include "game/restaurant/capsule.h"
#include "game/restaurant/order_point.h"
#include "tests/game/restaurant/restaurant_world.h"

namespace game::test {
namespace {

// A quaternion and its negative are the same rotation, hence the absolute value. The dot product
// is the cosine of half the angle between the two, so 0.9999 allows about 1.6 degrees.
bool same_rotation(lt::quat a, lt::quat b) { return std::abs(glm::dot(a, b)) > 0.9999f; }

// An order point with a trigger volume at the origin, customers waiting as its children, and seats
// parked ten units away. A seat carries its model as one child; a rider becomes the second, and
// that is how a taken seat is told from a free one.
struct SeatWorld : RestaurantWorld {
    lt::Object* point = trigger("OrderPoint", "OrderPoint", {0, 0, 0}, {2, 2, 2});
    OrderPoint* order_point = point->add_component<OrderPoint>();

    // A customer waiting at the order point (a child of it), as the queue leaves them.
    lt::Object* waiting(const std::string& name, lt::vec3 at) {
        // Parented on creation, so the order of the calls is the order of waiting: the first one
        // made is the first to be seated.
        lt::Object* o = world->create_object(name, point);
        o->set_tag("Customer");
        o->transform().set_position(at);
        o->add_component<PathFollower>();
        return o;
    }
    // A ride seat away from the order point: its model as the one child, a solid body.
    lt::Object* seat(const std::string& tag = "Capsule", bool with_capsule = true) {
        lt::Object* o = world->create_object("Seat");
        o->set_tag(tag);
        o->transform().set_position({10, 0, 0});
        world->create_object("Model", o);
        o->add_component<lt::SphereCollider>()->radius = 0.3f;
        if (with_capsule) o->add_component<Capsule>();
        return o;
    }
    // One lap. The frames spent outside at the end are needed so that the next call is a fresh
    // entry into the volume.
    void pass_through(lt::Object* s) {
        s->transform().set_position({0, 0, 0});
        step(3);
        s->transform().set_position({10, 0, 0});
        step(3);
    }
};

// The order point's LunaType picks the pose of the rider. Types 1 to 3 set a fixed local pose,
// while 0 has none and must leave the customer where it stood in the world.
TEST(OrderPointSeating, AFreeSeatTakesTheFirstWaitingCustomerAsARiderPosedByRide) {
    struct Case {
        int luna;
        bool posed;
        lt::vec3 position, euler;
    };
    const Case cases[] = {
        {1, true, {0, -1, 0}, {0, 90, 0}},
        {2, true, {0, 0, 0}, {0, 90, 0}},
        {3, true, {0, 0, 0}, {90, 0, 0}},
        {0, false, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.luna);
        SeatWorld t;
        t.order_point->LunaType = k.luna;
        lt::Object* first = t.waiting("First", {0.5f, 0, 0});
        lt::Object* second = t.waiting("Second", {-0.5f, 0, 0});
        lt::Object* s = t.seat();
        t.step();
        EXPECT_FALSE(s->get_component<Capsule>()->isCapsule) << "only its model";

        // Off the origin, so local and world positions differ: the unposed rider keeps world x
        // 0.5, which is 0.3 relative to the seat.
        s->transform().set_position({0.2f, 0, 0});
        t.step(3);
        EXPECT_EQ(first->transform().parent(), s);
        EXPECT_TRUE(first->compare_tag("CustomerInLuna"));
        // The component stays on the rider, but switched off.
        EXPECT_FALSE(first->get_component<PathFollower>()->enabled());
        if (k.posed) {
            EXPECT_EQ(first->transform().local_position(), k.position);
            EXPECT_TRUE(same_rotation(first->transform().local_rotation(), lt::euler_to_quat(k.euler)));
        } else {
            EXPECT_NEAR(glm::distance(first->transform().position(), lt::vec3(0.5f, 0, 0)), 0.0f, 1e-5f)
                << "kept where it stood";
        }
        EXPECT_EQ(second->transform().parent(), t.point) << "one rider per seat";
        EXPECT_TRUE(second->compare_tag("Customer"));
        // Now it holds the model and the rider; with the model alone it was false above.
        EXPECT_TRUE(s->get_component<Capsule>()->isCapsule);
    }
}

// The taken flag is not for good. It follows the seat's children, so destroying the rider makes
// the seat free for the next customer.
TEST(OrderPointSeating, ATakenSeatPassesWithoutTakingAnyone) {
    SeatWorld t;
    lt::Object* first = t.waiting("First", {0.5f, 0, 0});
    lt::Object* second = t.waiting("Second", {-0.5f, 0, 0});
    lt::Object* s = t.seat();
    t.step();
    t.pass_through(s);
    ASSERT_EQ(first->transform().parent(), s);
    // Each lap is a new entry, so the second customer has three chances to be taken by mistake.
    for (int lap = 0; lap < 3; ++lap) t.pass_through(s);
    EXPECT_EQ(second->transform().parent(), t.point) << "none on later passes while the rider sits";

    // The rider gets off (a land point destroys it): the seat is free again on the next pass.
    t.world->destroy(first);
    t.step(2);  // gone at the end of the first frame, counted by the seat in the second
    t.pass_through(s);
    EXPECT_EQ(second->transform().parent(), s);
}

// A seat needs both the right tag and a Capsule component. The cases drop one thing at a time, and
// the last pass shows that the waiting customer could have been seated all along.
TEST(OrderPointSeating, SeatsPassAnEmptyOrderPointAndOnlySeatsAreSeated) {
    SeatWorld t;
    lt::Object* s = t.seat("Capsule2");
    t.pass_through(s);
    EXPECT_EQ(s->transform().child_count(), 1u) << "nobody waiting";

    lt::Object* first = t.waiting("First", {0.5f, 0, 0});
    // Has a Capsule component like a real seat, so it is the tag that rules it out.
    lt::Object* cart = t.seat("Clicker01");
    t.pass_through(cart);
    EXPECT_EQ(first->transform().parent(), t.point) << "not a seat";

    // The other way round: the tag is right but the component is missing, which is reported with
    // the seat's name and seats nobody.
    lt::Object* bare = t.seat("Capsule", false);
    t.pass_through(bare);
    EXPECT_EQ(first->transform().parent(), t.point);
    EXPECT_EQ(t.warnings(), (std::vector<std::string>{"OrderPoint: OrderPoint.Capsule on seat Seat"}));

    t.pass_through(s);
    EXPECT_EQ(first->transform().parent(), s) << "the ride 3 seats are tagged Capsule2";
}

TEST(OrderPointTray, RemembersTheLastTrayThatEntered) {
    SeatWorld t;
    lt::Object* tray = t.seat("Tray", false);
    t.pass_through(tray);
    // The tray has already left the volume by now, so leaving does not clear what was remembered.
    EXPECT_EQ(t.order_point->Tray.get(), tray);
}

TEST(OrderPointItems, LaysItemsOutInRowsWhileTheCapacityAllows) {
    SeatWorld t;
    lt::Object* stand = t.world->create_object("Stand");
    // Away from the origin, so a place set in world space instead of relative to the stand would
    // show.
    stand->transform().set_position({3, 0, 3});
    t.order_point->itemStandTransform = stand;
    // More than the eleven items added, so it is the number of places and not the capacity that
    // runs out.
    t.order_point->collectorCapasity = 20;
    // Three items per row along -z, 0.5 apart, then 0.5 further in x. The tenth extends the third
    // row to z -2 instead of starting a fourth.
    const lt::vec3 places[] = {{0, 0, -0.5f}, {0, 0, -1.0f}, {0, 0, -1.5f}, {0.5f, 0, -0.5f},
                               {0.5f, 0, -1.0f}, {0.5f, 0, -1.5f}, {1, 0, -0.5f}, {1, 0, -1.0f},
                               {1, 0, -1.5f}, {1, 0, -2.0f}};
    for (int k = 1; k <= 11; ++k) {
        SCOPED_TRACE(k);
        lt::Object* item = t.world->create_object("Item");
        item->transform().set_position({-7, 1, 2});
        // A turn to undo: the item must end up aligned with the stand, even the eleventh, which is
        // not moved.
        item->transform().set_euler_angles({0, 30, 0});
        t.order_point->AddItem(item->transform());
        EXPECT_EQ(t.order_point->hangerHoldingNo, k);
        EXPECT_EQ(item->transform().parent(), stand);
        EXPECT_TRUE(same_rotation(item->transform().local_rotation(), lt::identity_rotation()));
        if (k <= 10)
            EXPECT_EQ(item->transform().local_position(), places[k - 1]);
        else
            EXPECT_NEAR(glm::distance(item->transform().position(), lt::vec3(-7, 1, 2)), 0.0f, 1e-4f)
                << "beyond ten places: counted, not moved";
    }
}

// An item is taken while the count is not above the capacity. With 2, the counts 0, 1 and 2 let
// one in and 3 does not, so the fourth item is left alone.
TEST(OrderPointItems, TakesOneMoreThanTheCapacityAndThenIgnoresItems) {
    SeatWorld t;
    lt::Object* stand = t.world->create_object("Stand");
    t.order_point->itemStandTransform = stand;
    t.order_point->collectorCapasity = 2;
    for (int i = 0; i < 4; ++i) t.order_point->AddItem(t.world->create_object("Item")->transform());
    EXPECT_EQ(t.order_point->hangerHoldingNo, 3);
    EXPECT_EQ(stand->transform().child_count(), 3u);

    t.order_point->collectorCapasity = std::numeric_limits<int>::max();
    // Count and capacity are equal, so the item passes the capacity check and the count is raised
    // at the largest int, where a plain increment would overflow.
    t.order_point->hangerHoldingNo = std::numeric_limits<int>::max();
    t.order_point->AddItem(t.world->create_object("Item")->transform());
    EXPECT_EQ(t.order_point->hangerHoldingNo, std::numeric_limits<int>::max()) << "saturates, never wraps";
}

}  // namespace
}  // namespace game::test
