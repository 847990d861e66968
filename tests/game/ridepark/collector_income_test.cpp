// Tests of the collectors and their stand layouts.
#include <gtest/gtest.h>

#include <optional>

#include "game/ridepark/collector_income.h"
#include "game/ridepark/stand_layout.h"
#include "game/vehicles/car_type.h"
#include "tests/game/ridepark/park_world.h"

namespace game::test {
namespace {

// Checks where collectors put their items and when they make them and hand them over. The layout
// test calls stand_place directly, while the others run a CollectorWorld and watch the held count
// and the stand's children. In those runs the collector reads its interval from the store as it
// goes, adds an item at the next place until its capacity is reached, and gives the last one to a
// passing clicker of its own tier. Each world has its store keys and collector fields set before
// the first frame.
TEST(StandLayout, EachTypeHasItsPlacesAndTypeThreeStacksOnTheSecondMap) {
    struct Case {
        int type, level, n;
        std::optional<lt::vec3> place;
    };
    // Types 1 and 2 fill rows of two: item 6 of type 1 is second in the third row, so x is -1.0
    // and z is 2 x 0.5 = 1.0. On level 2 type 3 rises 0.25 per item, which puts item 9 at 2.25.
    // Numbers start at 1; 0, a seventh item in a six-place layout and an unknown type give no
    // place.
    const Case cases[] = {
        {1, 1, 1, lt::vec3(-0.5f, 0, 0)},      {1, 1, 2, lt::vec3(-1.0f, 0, 0)},
        {1, 2, 3, lt::vec3(-0.5f, 0, 0.5f)},   {1, 1, 6, lt::vec3(-1.0f, 0, 1.0f)},
        {2, 1, 1, lt::vec3(0.5f, 0, 0)},       {2, 1, 4, lt::vec3(1.0f, 0, -0.5f)},
        {2, 3, 5, lt::vec3(0.5f, 0, -1.0f)},   {3, 1, 1, lt::vec3(0, 0.25f, 0.75f)},
        {3, 3, 4, lt::vec3(-0.75f, 0.25f, 1.5f)}, {3, 1, 6, lt::vec3(-1.5f, 0.25f, 1.5f)},
        {3, 2, 1, lt::vec3(0, 0.25f, 0)},      {3, 2, 6, lt::vec3(0, 1.5f, 0)},
        {3, 2, 9, lt::vec3(0, 2.25f, 0)},  // the column has no end
        {1, 1, 7, std::nullopt},               {2, 2, 0, std::nullopt},
        {3, 3, 7, std::nullopt},               {4, 1, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<lt::vec3> got = stand_place(c.type, c.level, c.n);
        ASSERT_EQ(got.has_value(), c.place.has_value()) << "type " << c.type << " level " << c.level << " n " << c.n;
        if (got) {
            EXPECT_EQ(*got, *c.place) << "type " << c.type << " level " << c.level << " n " << c.n;
        }
    }
}

// One collector with its stand, one item template per type, and clickers of two tiers.
struct CollectorWorld : ParkBase {
    CollectorIncome* collector = nullptr;
    lt::Object* stand = nullptr;
    // Where the trigger sits, and so the spot a clicker is moved to for a pass.
    const lt::vec3 at{0.0f, 0.0f, 20.0f};

    CollectorWorld(int type, int capacity) {
        add_wallet();
        // The level picks the type-3 layout; 1 gives the six places on the floor, and a test that
        // wants the column stores 2.
        store.set_int("Level", 1);
        for (const char* key : {"Checkout01", "Checkout02", "Checkout03"}) store.set_float(key, 5.0f);
        lt::Object* o = trigger("Collector", at, {2, 2, 2});
        collector = o->add_component<CollectorIncome>();
        stand = object("Stand", o);
        stand->transform().set_local_position({0.0f, 1.0f, 0.0f});
        for (int kind = 1; kind <= 3; ++kind) {
            lt::Object* item = make_template("Item" + std::to_string(kind));
            item->set_tag("Item");
            collector->Order.push_back(lt::TemplateRef{item});
        }
        collector->itemStandTransform = stand;
        collector->collectorType = type;
        collector->collectorCapasity = capacity;
    }

    // A clicker parked far away, with an empty hold point.
    CarType* clicker(int tier) {
        lt::Object* o = object("Clicker0" + std::to_string(tier));
        o->set_tag("Clicker0" + std::to_string(tier));
        o->transform().set_position({500.0f, 500.0f, 500.0f});
        // The clicker needs a collider of its own for the collector's trigger to notice it.
        o->add_component<lt::BoxCollider>();
        auto* agent = o->add_component<CarType>();
        agent->carType = tier;
        agent->holdPoint = object("HoldPoint", o);
        agent->holdPoint.get()->transform().set_local_position({0.0f, 1.0f, 0.0f});
        agent->pointCheck = object("PointCheck", o);
        return agent;
    }
    std::size_t on_stand() const { return stand->transform().child_count(); }
    // Counts items anywhere in the world, so one that was made but never put on the stand would
    // show up here and not in on_stand.
    std::size_t items() { return live_with_tag(*world, "Item").size(); }
};

TEST(CollectorIncome, ATypeTwoCollectorFillsItsStandEveryFiveSecondsAndThenPauses) {
    CollectorWorld t(2, 4);
    std::vector<double> made;
    int known = 0;
    // Thirty seconds of frames. The stand is full at 20 s, and the ten seconds left would fit two
    // more items if production did not pause.
    for (int f = 0; f < 30 * 60; ++f) {
        t.step();
        if (t.collector->hangerHoldingNo > known) made.push_back(t.now());
        known = t.collector->hangerHoldingNo;
    }
    ASSERT_EQ(made.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(made[i], 5.0 * static_cast<double>(i + 1), 0.02) << i;
    ASSERT_EQ(t.on_stand(), 4u);
    EXPECT_EQ(t.items(), 4u) << "nothing is made while the stand is full";
    const lt::vec3 places[4] = {{0.5f, 0, 0}, {1.0f, 0, 0}, {0.5f, 0, -0.5f}, {1.0f, 0, -0.5f}};
    for (std::size_t i = 0; i < 4; ++i) {
        const lt::Transform& item = t.stand->transform().child(i)->transform();
        EXPECT_EQ(item.local_position(), places[i]) << i;
        EXPECT_EQ(item.local_rotation(), lt::identity_rotation()) << i;
    }
}

TEST(CollectorIncome, APassingClickerOfItsTierTakesTheTopItemAndProductionResumes) {
    CollectorWorld t(2, 4);
    CarType* wrong = t.clicker(1);
    CarType* right = t.clicker(2);
    // Items come at 5, 10, 15 and 20 s, so the stand has just filled up and its last child is the
    // newest item.
    t.run(20.5f);
    ASSERT_EQ(t.collector->hangerHoldingNo, 4);
    lt::Object* top = t.stand->transform().child(3);

    t.pass(wrong->object(), t.at);
    EXPECT_EQ(t.collector->hangerHoldingNo, 4) << "a tier-1 clicker takes nothing from a type-2 collector";
    EXPECT_EQ(wrong->holdPoint.get()->transform().child_count(), 0u);

    t.pass(right->object(), t.at);
    // Read after the pass, which takes six frames or 0.1 s, so the item left the stand slightly
    // earlier than this. The tolerance of 0.15 below covers that.
    const double handed = t.now();
    EXPECT_EQ(t.collector->hangerHoldingNo, 3);
    EXPECT_EQ(t.on_stand(), 3u);
    ASSERT_EQ(right->holdPoint.get()->transform().child_count(), 1u);
    EXPECT_EQ(right->holdPoint.get()->transform().child(0), top) << "last in, first out";
    t.run(0.3f);
    EXPECT_EQ(top->transform().local_position(), lt::vec3(0.0f, 0.5f, 0.0f))
        << "landed at the carrier's count as it is when the jump ends";

    t.pass(right->object(), t.at);
    EXPECT_EQ(t.collector->hangerHoldingNo, 3) << "a full clicker takes nothing";

    // The timer held the small remainder of the fourth item while the stand was full.
    int known = 3;
    // Stays 0 until an item is made, which also ends the loop. The wait includes the 0.3 s run and
    // the second pass above, so eight seconds is ample for a five-second interval.
    double next = 0.0;
    for (int f = 0; f < 8 * 60 && next == 0.0; ++f) {
        t.step();
        if (t.collector->hangerHoldingNo > known) next = t.now();
    }
    EXPECT_NEAR(next - handed, 5.0, 0.15);
}

TEST(CollectorIncome, AShorterIntervalCountsFromTheNextFrame) {
    CollectorWorld t(1, 4);
    // 276 frames at 60 per second is 4.6 s, short of the stored 5.0 but already past the 4.5 set
    // next. If the interval were fixed when an item was begun, nothing would appear in the
    // following frame.
    t.step(276);  // 4.6 s on the type-1 timer
    ASSERT_EQ(t.collector->hangerHoldingNo, 0);
    t.store.set_float("Checkout01", 4.5f);
    t.step();
    EXPECT_EQ(t.collector->hangerHoldingNo, 1);
    EXPECT_EQ(t.stand->transform().child(0)->transform().local_position(), lt::vec3(-0.5f, 0, 0));
}

TEST(CollectorIncome, TypeThreeStacksAColumnOnTheSecondMap) {
    CollectorWorld t(3, 8);
    t.store.set_int("Level", 2);
    t.store.set_float("Checkout03", 1.5f);
    // Eight items at 1.5 s need 12.0 s. The capacity of 8 goes beyond the six floor places, and
    // the eighth item sits at 8 x 0.25 = 2.0.
    t.run(12.2f);
    ASSERT_EQ(t.on_stand(), 8u);
    EXPECT_EQ(t.stand->transform().child(7)->transform().local_position(), lt::vec3(0.0f, 2.0f, 0.0f));
}

// A stored interval of 0 (never seeded, or shortened past every floor) would make one item and
// then leave the timer NaN for good; the collector waits for a usable interval instead.
TEST(CollectorIncome, AnIntervalOfZeroMakesNothingUntilItIsUsable) {
    CollectorWorld t(1, 4);
    t.store.set_float("Checkout01", 0.0f);
    t.run(2.0f);
    EXPECT_EQ(t.items(), 0u);
    EXPECT_TRUE(t.world->log().contains(
        "Collector: stored \"Checkout01\" is 0; the collector produces nothing until it is above 0"));
    // 1.6 s holds one interval of 1.5 s. Exactly one item shows that the timer still works and
    // that the two idle seconds were not saved up, which would have made a second.
    t.store.set_float("Checkout01", 1.5f);
    t.run(1.6f);
    EXPECT_EQ(t.items(), 1u);
}

}  // namespace
}  // namespace game::test
