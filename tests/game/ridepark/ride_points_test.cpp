// Tests of the income points and land points.
#include <gtest/gtest.h>

#include "engine/ui/graphics.h"
#include "game/restaurant/customer.h"
#include "game/ridepark/income_point.h"
#include "game/ridepark/land_point.h"
#include "tests/game/ridepark/park_world.h"

namespace game::test {
namespace {

// One ride's track: an income point and a land point of ride 2, a popup template with its label
// as second child, two walking customer templates and the exit path.
struct RideTrack : ParkBase {
    ScoreManager* wallet = nullptr;
    lt::Object* popup = nullptr;
    // Indexed by customer kind minus one, so walkers[0] is the template for kind 1 and walkers[1]
    // the one for kind 2.
    std::array<lt::Object*, 2> walkers{};
    lt::PathCreator* exit = nullptr;
    IncomePoint* income = nullptr;
    LandPoint* land = nullptr;
    const lt::vec3 income_at{10.0f, 0.0f, 0.0f};
    const lt::vec3 land_at{-10.0f, 2.0f, 0.0f};

    RideTrack() {
        wallet = add_wallet();
        // Has to be in the store before the first step, because the income point reads its ticket
        // into moneyV at the scene start.
        store.set_int("priceC02", 3);
        popup = make_template("RiderPopup");
        popup->set_tag("Popup");
        // Made before the label so that the label ends up as child(1), the index the popup tests
        // read the text from.
        make_template("Coin", popup);
        built<lt::Text3D>(*make_template("Label", popup));
        for (int kind = 1; kind <= 2; ++kind) {
            walkers[kind - 1] = make_template("Walker" + std::to_string(kind));
            walkers[kind - 1]->set_tag("Customer");
            built<PathFollower>(*walkers[kind - 1])->set_enabled(false);  // as a rider's was
        }
        exit = park_road(*this, "ExitPath", 30.0f);

        // The stored price above is priceC02 and this point's LunaNum is 2; the tests rely on the
        // two belonging together.
        income = trigger("IncomePoint", income_at)->add_component<IncomePoint>();
        income->LunaNum = 2;
        land = trigger("LandPoint", land_at)->add_component<LandPoint>();
        land->LunaNum = 2;
        land->Path = exit;
        // Pushed in order of kind, which lets a rider of kind 2 leave as Walker2. A kind above 2
        // finds no entry here.
        for (lt::Object* w : walkers) land->Customers.push_back(lt::TemplateRef{w});
    }

    // A seated customer: tagged as a rider, with its customer record (kept still for the test).
    Customer* rider(int credit, int kind = 1, const std::string& tag = "CustomerInLuna") {
        lt::Object* o = object("Rider");
        o->set_tag(tag);
        // Far from both points, so a new rider touches neither of them until a test calls pass.
        o->transform().set_position({500.0f, 500.0f, 500.0f});
        o->add_component<lt::SphereCollider>()->radius = 0.3f;
        auto* c = o->add_component<Customer>();
        // The points still read the credit, kind and popup from the disabled component, and the
        // land point still counts its credit down.
        c->set_enabled(false);
        c->CustomerCredit = credit;
        c->CustomerNum = kind;
        // The popup template comes with the rider; the tests set none on the income point itself.
        c->MoneyValue = {lt::TemplateRef{popup}};
        return c;
    }
    std::vector<lt::Object*> popups() { return live_with_tag(*world, "Popup"); }
    // Seated riders carry the tag CustomerInLuna and so are not counted here, whereas a customer
    // made with the plain Customer tag is.
    std::vector<lt::Object*> walking() { return live_with_tag(*world, "Customer"); }
};

TEST(IncomePoint, EveryPassPaysTheTicketReadAtThatPassWithAPopupForASecond) {
    RideTrack t;
    t.step();
    EXPECT_EQ(t.income->moneyV, 3) << "read at the scene start";
    Customer* c = t.rider(1);
    t.pass(c->object(), t.income_at);
    EXPECT_EQ(t.store.get_int("Money"), 3);
    EXPECT_EQ(t.store.get_int("moneyM1"), 3);
    ASSERT_EQ(t.popups().size(), 1u);
    lt::Object* shown = t.popups()[0];
    EXPECT_EQ(shown->transform().position(), t.income_at);
    EXPECT_EQ(shown->transform().parent(), nullptr);
    EXPECT_EQ(shown->transform().child(1)->get_component<lt::Text3D>()->text, "$3");

    // The waits are chosen around a popup life of one second. At the count after the next 0.6 the
    // first popup is at least 1.1 old and gone while the second is still shown, and another 0.5
    // ends the second too.
    t.run(0.5f);
    t.store.set_int("priceC02", 4);  // a ticket upgrade between two passes
    t.pass(c->object(), t.income_at);
    // 3 from the first pass plus 4 from the second. Paying the moneyV read at the start again
    // would give 6.
    EXPECT_EQ(t.store.get_int("Money"), 7);
    ASSERT_EQ(t.popups().size(), 2u);
    EXPECT_EQ(t.popups()[1]->transform().child(1)->get_component<lt::Text3D>()->text, "$4");
    t.run(0.6f);
    EXPECT_EQ(t.popups().size(), 1u) << "each popup goes a second after its own pass";
    t.run(0.5f);
    EXPECT_TRUE(t.popups().empty());
    EXPECT_EQ(c->CustomerCredit, 1) << "income points use up no passes";
}

TEST(LandPoint, ARiderOfCreditThreeGetsOffAtTheThirdPassAndAWalkerLeavesInItsPlace) {
    RideTrack t;
    t.step();
    Customer* c = t.rider(3, 2);
    // The land point destroys the rider, which leaves c dangling. This reference reads as null
    // from then on, so it is what tells whether the rider still exists.
    lt::ObjectRef rider(&c->object());
    // Each lap costs one credit, taken at the land point, so two laps bring 3 down to 1.
    for (int lap = 1; lap <= 2; ++lap) {
        t.pass(c->object(), t.income_at);
        t.pass(c->object(), t.land_at);
    }
    // Must come before c is read, since c is only valid while its object lives.
    ASSERT_TRUE(rider.get());
    EXPECT_EQ(c->CustomerCredit, 1);
    EXPECT_TRUE(t.walking().empty());

    t.pass(c->object(), t.income_at);
    t.pass(c->object(), t.land_at);
    EXPECT_FALSE(rider.get()) << "taken off the ride";
    EXPECT_EQ(t.store.get_int("Money"), 9) << "a ticket of 3 at each of its three laps";
    EXPECT_EQ(t.land->CustomerNum, 2);
    const std::vector<lt::Object*> walkers = t.walking();
    ASSERT_EQ(walkers.size(), 1u);
    EXPECT_EQ(walkers[0]->name(), "Walker2");
    auto* follower = walkers[0]->get_component<PathFollower>();
    EXPECT_TRUE(follower->enabled());
    EXPECT_EQ(follower->followedPath.get(), t.exit);
    EXPECT_EQ(follower->speed, 3.0f);
    // The land point sits at z 0, so a z of 30, the figure given to park_road, shows that the
    // follower has already moved the walker onto the path.
    EXPECT_NEAR(walkers[0]->transform().position().z, 30.0f, 1e-3f) << "walking along the exit path";
    EXPECT_LT(walkers[0]->transform().position().x, 0.5f) << "from its start";
}

TEST(LandPoint, TheWalkerStartsOneUnitLowerAndTowardsNegativeX) {
    RideTrack t;
    t.step();
    t.land->Path = nullptr;  // so the walker stays where it was placed
    Customer* c = t.rider(1, 1);
    t.pass(c->object(), t.land_at);
    const std::vector<lt::Object*> walkers = t.walking();
    ASSERT_EQ(walkers.size(), 1u);
    EXPECT_EQ(walkers[0]->name(), "Walker1");
    // With the point at (-10, 2, 0) the walker stands at (-11, 1, 0).
    EXPECT_EQ(walkers[0]->transform().position(), t.land_at + lt::vec3(-1.0f, -1.0f, 0.0f));
    EXPECT_EQ(walkers[0]->transform().rotation(), lt::identity_rotation());
}

TEST(RidePoints, AnyoneButARiderPassesBothPointsWithoutEffect) {
    RideTrack t;
    t.step();
    // Differs from a rider only in its tag. With a credit of 1, a land point that took it for a
    // rider would remove it on this pass.
    Customer* c = t.rider(1, 1, "Customer");
    t.pass(c->object(), t.income_at);
    t.pass(c->object(), t.land_at);
    EXPECT_EQ(t.store.get_int("Money"), 0);
    EXPECT_TRUE(t.popups().empty());
    EXPECT_EQ(c->CustomerCredit, 1);
    EXPECT_EQ(t.walking().size(), 1u) << "only the customer itself";
}

TEST(LandPoint, ARiderOfAKindWithoutAWalkerTemplateStillGetsOff) {
    RideTrack t;
    t.step();
    // Credit 1 makes the first pass the last one, and kind 5 lies beyond the two templates in
    // Customers.
    Customer* c = t.rider(1, 5);
    lt::ObjectRef rider(&c->object());
    t.pass(c->object(), t.land_at);
    EXPECT_FALSE(rider.get());
    EXPECT_TRUE(t.walking().empty());
    EXPECT_TRUE(t.world->log().contains(
        "LandPoint: LandPoint.Customers has no template for customer kind 5; the rider leaves without a walker"));
}

}  // namespace
}  // namespace game::test
