// Tests of a small ride park scene loaded from data.
#include <gtest/gtest.h>

#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/restaurant/customer.h"
#include "game/ridepark/collector_income.h"
#include "game/ridepark/land_point.h"
#include "tests/game/ridepark/park_world.h"

namespace game::test {
namespace {

struct ParkScene : ParkBase {
    ParkScene() {
        world->scenes().set_assets(std::make_shared<lt::Assets>(std::string(LT_SOURCE_DIR) + "/tests/fixtures/ridepark"));
        std::string why;
        EXPECT_TRUE(world->scenes().read_build_list(&why)) << why;
        std::vector<std::string> errors;
        EXPECT_TRUE(world->scenes().load_now(1, &errors)) << (errors.empty() ? "" : errors.front());
        step();
    }
    lt::Object* at(const std::string& path) { return world->find_path(path); }
    ClickerManager& manager() { return *world->find_first<ClickerManager>(); }
    PlayerController& player() { return *world->find_first<PlayerController>(); }
};

TEST(ParkScene, ARiderBoughtASeatPaysOnceAroundTheRideAndGetsOffAtTheLandPoint) {
    ParkScene t;
    ASSERT_EQ(t.store.get_int("Money"), 500) << "a new game";
    t.manager().currentLuna = 1;
    t.player().playerstatus = PlayerStatus::InOrder;
    t.step(2);
    auto* add = t.at("Canvas/addClicker")->get_component<lt::Button>();
    ASSERT_TRUE(add->interactable);
    const lt::vec2 centre = add->get_component<lt::RectTransform>()->screen_rect()->center();
    t.world->input().finger_down(0, centre);
    t.step();
    t.world->input().finger_up(0, centre);
    t.step();
    EXPECT_EQ(t.store.get_int("Money"), 495) << "the button is bound to addClicker";
    t.run(0.5f);
    lt::Object* hub = t.at("Luna01Parent");
    ASSERT_EQ(hub->transform().child_count(), 1u);

    // Seat a customer, as an order point does, on the seat's model.
    lt::Object* capsule = hub->transform().child(0);
    lt::Object* model = capsule->transform().child(0);
    LandPoint* land = t.at("LandPoint")->get_component<LandPoint>();
    lt::Object* rider = t.world->spawn(land->Customers[0].get(), model->transform().position(),
                                       lt::identity_rotation(), capsule);
    rider->get_component<PathFollower>()->set_enabled(false);
    rider->set_tag("CustomerInLuna");
    lt::ObjectRef seated(rider);

    // The hub turns at 45°/s: the income point is a quarter turn on from where the seat started,
    // two seconds after the scene start, and the land point half a turn on.
    t.run(1.5f);
    EXPECT_EQ(t.store.get_int("Money"), 496) << "a ticket of 1";
    ASSERT_EQ(t.tagged("Popup").size(), 1u);
    EXPECT_EQ(t.tagged("Popup")[0]->transform().child(1)->get_component<lt::Text3D>()->text, "$1");
    t.run(3.0f);
    EXPECT_FALSE(seated.get()) << "off at the land point with the one pass of its credit";
    const std::vector<lt::Object*> walkers = t.tagged("Customer");
    ASSERT_EQ(walkers.size(), 1u);
    EXPECT_NEAR(walkers[0]->transform().position().z, 30.0f, 1e-3f) << "on the exit path";
    EXPECT_TRUE(t.tagged("Popup").empty());
}

TEST(ParkScene, TheFirstClickerPicksUpAnItemFromTheCollectorOnItsRoad) {
    ParkScene t;
    const std::vector<lt::Object*> clickers = t.tagged("Clicker01");
    ASSERT_EQ(clickers.size(), 1u);
    auto* agent = clickers[0]->get_component<CarType>();
    auto* collector = t.at("Collector")->get_component<CollectorIncome>();
    t.run(8.5f);
    EXPECT_EQ(collector->hangerHoldingNo, 1);
    t.run(3.0f);  // the clicker reaches the collector about 9 s out, the second item comes at 10 s
    EXPECT_EQ(agent->holdPoint.get()->transform().child_count(), 1u);
    EXPECT_EQ(collector->hangerHoldingNo, 1);
    EXPECT_TRUE(agent->EmployeeFull);
}

}  // namespace
}  // namespace game::test
