// The money gates: what each tier pays, the popups and their removal, the star pulse, and what a
// gate ignores.
#include <gtest/gtest.h>

#include "game/vehicles/money_col.h"
#include "tests/game/vehicles/fleet_world.h"

namespace game::test {
namespace {

// Builds a small world around one trigger gate and checks what passing vehicles do to the stored
// money, the popups and the star animator. A test places a vehicle outside the gate, steps the
// world, then moves it inside so that the gate sees an entry, and reads the results from the
// store, the scene objects and the animator. The fixture wires the gate before the first step, and
// each case builds its own world, so balances start from nothing.
struct GateWorld : GameWorld {
    ScoreManager* wallet;
    lt::Animator* star;
    MoneyCol* gate;
    std::array<lt::Object*, 5> popups{};
    explicit GateWorld(bool wired = true) {
        wallet = object("Wallet")->add_component<ScoreManager>();
        lt::Object* icon = object("StarIcon");
        star = icon->add_component<lt::Animator>();
        auto* stars = icon->add_component<StarCoinManager>();
        stars->StarImgAnim = star;
        lt::Object* g = object("Gate");
        g->set_tag("Income");
        auto* box = g->add_component<lt::BoxCollider>();
        box->is_trigger = true;
        box->size = {1, 3, 6};
        gate = g->add_component<MoneyCol>();
        // An unwired gate keeps no star manager and an empty popup list, while the wallet and the
        // star's animator still exist.
        if (!wired) return;
        gate->starManager = stars;
        for (int i = 0; i < 5; ++i) {
            popups[i] = make_template("Money" + std::to_string(i + 1));
            // Order matters: index 0 holds "Money1", so tier n finds its popup at n - 1.
            gate->MoneyValue.push_back(lt::TemplateRef{popups[i]});
        }
    }
    // Also makes the objects that are not vehicles, so the tag is the only difference between
    // them.
    lt::Object* vehicle(std::string_view tag, lt::vec3 at) {
        lt::Object* o = object("Vehicle");
        o->set_tag(tag);
        o->add_component<lt::BoxCollider>();
        o->transform().set_position(at);
        return o;
    }
    // Counts by exact name, so a shown popup must carry its template's name; the templates
    // themselves are not counted.
    std::size_t popups_shown(int tier) {
        std::size_t n = 0;
        for (lt::Object* o : world->scene_objects()) n += o->name() == "Money" + std::to_string(tier);
        return n;
    }
};

TEST(MoneyGate, EachTierPaysItsAmountWithAPopupAtTheVehicleAndAStarPulse) {
    const int pay[5] = {1, 5, 25, 125, 625};
    for (int tier = 1; tier <= 5; ++tier) {
        SCOPED_TRACE("tier " + std::to_string(tier));
        GateWorld t;
        lt::Object* car = t.vehicle(kTierTags[tier - 1], {5, 0, 0});
        t.step(2);
        // The gate's box reaches 0.5 from its centre in x and 3 in z, so this point is inside, and
        // off centre to tell the vehicle's position from the gate's.
        car->transform().set_position({0.2f, 0, 1});
        t.step(2);
        EXPECT_EQ(t.store.get_int("Money"), pay[tier - 1]);
        EXPECT_EQ(t.store.get_int("moneyM1"), pay[tier - 1]);
        ASSERT_EQ(t.popups_shown(tier), 1u);
        lt::Object* popup = t.world->find("Money" + std::to_string(tier));
        EXPECT_NEAR(glm::distance(popup->transform().position(), lt::vec3(0.2f, 0, 1)), 0.0f, 0.05f);
        EXPECT_TRUE(t.star->get_bool("isAddScore"));
        t.run(0.2f);
        EXPECT_FALSE(t.star->get_bool("isAddScore")) << "off 0.2 s later";
        EXPECT_EQ(t.popups_shown(tier), 1u);
        // 0.2 + 0.85 = 1.05 s since the entry, just past the popup's second.
        t.run(0.85f);
        EXPECT_EQ(t.popups_shown(tier), 0u) << "removed a second after it showed";
        EXPECT_EQ(t.store.get_int("Money"), pay[tier - 1]) << "staying inside or leaving pays nothing more";
        car->transform().set_position({9, 0, 0});
        t.run(0.5f);
        EXPECT_EQ(t.store.get_int("Money"), pay[tier - 1]);
    }
}

TEST(MoneyGate, TwoVehiclesPayTwiceAndEachPopupLastsItsOwnSecond) {
    GateWorld t;
    lt::Object* a = t.vehicle("Car03", {5, 0, 0});
    lt::Object* b = t.vehicle("Car03", {-5, 0, 0});
    t.step(2);
    a->transform().set_position({0, 0, 2});
    t.step(2);
    t.run(0.5f);
    b->transform().set_position({0, 0, -2});
    t.step(2);
    EXPECT_EQ(t.store.get_int("Money"), 50);
    EXPECT_EQ(t.popups_shown(3), 2u);
    // The first popup is now about 1.1 s old and the second about 0.6 s, so one shared timer would
    // fail here.
    t.run(0.6f);
    EXPECT_EQ(t.popups_shown(3), 1u) << "the first pass's popup went, the second's stays";
    t.run(0.5f);
    EXPECT_EQ(t.popups_shown(3), 0u);
}

TEST(MoneyGate, AnythingButAVehicleIsIgnored) {
    for (const char* tag : {"Player", "Untagged", "Customer", "Clicker01"}) {
        GateWorld t;
        lt::Object* o = t.vehicle(tag, {5, 0, 0});
        t.step(2);
        o->transform().set_position({0, 0, 0});
        t.run(0.5f);
        EXPECT_EQ(t.store.get_int("Money"), 0) << tag;
        // Catches a gate that pays nothing but still leaves delayed work queued.
        EXPECT_EQ(t.world->scheduler().names_owned_by(*t.gate).size(), 0u) << tag;
        EXPECT_FALSE(t.star->get_bool("isAddScore"));
    }
}

TEST(MoneyGate, AGateWithoutPopupsOrStarStillPaysAndSaysSoOnce) {
    GateWorld t(false);
    lt::Object* car = t.vehicle("Car02", {5, 0, 0});
    t.step(2);
    // Driving out makes the next move a new entry, so two passes at 5 each give 10, and a note
    // logged per pass would count 2.
    for (int pass = 0; pass < 2; ++pass) {
        car->transform().set_position({0, 0, 0});
        t.step(3);
        car->transform().set_position({5, 0, 0});
        t.step(3);
    }
    EXPECT_EQ(t.store.get_int("Money"), 10);
    int notes = 0;
    for (const std::string& line : t.world->log().lines()) notes += line.find("MoneyCol.MoneyValue") != std::string::npos;
    EXPECT_EQ(notes, 1);
}

}  // namespace
}  // namespace game::test
