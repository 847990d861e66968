// The ride park (build index 1), the first level a new player sees, played through its interface:
// walking with the stick onto money points and control points, buying seats, riders paying, the
// snack bar's dragged orders, and the way on to the next park.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "game/avatar/player_controller.h"
#include "game/restaurant/order_check.h"
#include "game/restaurant/order_point.h"
#include "game/ridepark/clicker_manager.h"
#include "tests/scenes/shipped_level.h"

namespace game::test {
namespace {

constexpr lt::vec2 kStickAt{540.0f, 1300.0f};  // a thumb on the lower half of the screen, off the bar

struct Park : ShippedLevel {
    using ShippedLevel::ShippedLevel;

    lt::Object& avatar() { return *find("Avatar"); }
    PlayerController& player() { return *avatar().get_component<PlayerController>(); }
    ClickerManager& manager() { return *world->find_first<ClickerManager>(); }

    // Walks the avatar onto a ground point with the stick. The park's cameras look along world -Z,
    // so screen right is world -X and screen up is world -Z.
    void walk_to(lt::vec3 target, float speed = 4.0f) {
        const lt::vec3 from = avatar().transform().position();
        const lt::vec2 way{target.x - from.x, target.z - from.z};
        const float distance = std::sqrt(way.x * way.x + way.y * way.y);
        hold_drag(kStickAt, {-way.x, way.y}, 120.0f, distance / speed);
    }
    void start_playing() {
        tap({540.0f, 700.0f});
        ASSERT_EQ(player().playerstate, PlayerState::Playing);
    }
    std::string live_camera() {
        lt::Camera* main = lt::Camera::main(*world);
        for (const char* name : {"Cams/Overview", "Cams/Ride1Cam", "Cams/Ride2Cam", "Cams/Ride3Cam", "Cams/SnackBarCam"})
            if (glm::length(find(name)->transform().position() - main->transform().position()) < 1e-3f) return name;
        return "?";
    }
    lt::vec2 on_screen(const lt::Object& o) {
        const lt::vec3 p = lt::Camera::main(*world)->world_to_screen(o.transform().position(), world->input().screen_size());
        return {p.x, p.y};
    }
};

TEST(Level1, ANewPlayerOpensTheCarouselBuysASeatAndRidersPay) {
    Park t(1);
    t.run(0.5f);
    EXPECT_EQ(t.store.get_int("Money"), 500) << "the park's new game";
    EXPECT_EQ(t.world->find_with_tag("Clicker01").size(), 9u) << "eight carts on the snack road and the new game's";
    EXPECT_FALSE(t.shown("Rides/Ride2"));
    EXPECT_TRUE(t.shown("MoneyPoints/Luna02"));
    EXPECT_FALSE(t.shown("MoneyPoints/Luna01")) << "ride 1's point waits for ride 2";
    t.start_playing();

    t.walk_to({2.6f, 0.0f, 0.8f});
    t.run(1.5f);
    EXPECT_EQ(t.store.get_int("Luna02"), 0);
    EXPECT_EQ(t.store.get_int("Money"), 0);
    EXPECT_TRUE(t.shown("Rides/Ride2")) << "the paid point opens the carousel";
    EXPECT_EQ(t.find("MoneyPoints/Luna02"), nullptr);
    EXPECT_TRUE(t.shown("MoneyPoints/Luna01")) << "and offers the next ride";
    EXPECT_TRUE(t.shown("ComeHere"));
    EXPECT_NE(t.world->find("AvatarFootprint"), nullptr) << "footprints behind the walk";

    t.walk_to({3.2f, 0.0f, -1.0f});
    t.run(0.2f);
    EXPECT_EQ(t.player().playerstate, PlayerState::InControlPoint);
    EXPECT_EQ(t.manager().currentLuna, 2);
    EXPECT_EQ(t.live_camera(), "Cams/Ride2Cam");
    EXPECT_TRUE(t.shown("RideMenu"));
    EXPECT_FALSE(t.shown("WalkHUD"));
    t.run(2.0f);
    EXPECT_EQ(t.player().playerstatus, PlayerStatus::InOrder);
    EXPECT_FALSE(t.shown("ComeHere"));
    EXPECT_TRUE(t.shown("Hints/ClickHand"));
    EXPECT_FALSE(t.shown("AvatarStickCanvas/Stick")) << "no stick while serving at the ride";

    // The snack road's carts earn the first seat's $5.
    for (int s = 0; s < 40 && t.store.get_int("Money") < 5; ++s) t.run(1.0f);
    ASSERT_TRUE(t.button("RideMenu/BottomBar/addClicker")->interactable);
    EXPECT_EQ(t.label("RideMenu/BottomBar/addClicker/CurrentAddV"), "$5");
    t.press("RideMenu/BottomBar/addClicker");
    t.run(0.6f);
    int seats = 0;
    for (const lt::Object* c : t.find("Rides/Ride2/Luna02Parent")->transform().children()) seats += c->name() == "Ride2Seat";
    EXPECT_EQ(seats, 1);

    bool rode = false, paid = false;
    for (int f = 0; f < 40 * 60 && !(rode && paid); ++f) {
        t.world->step(1.0f / 60.0f);
        rode = rode || !t.world->find_with_tag("CustomerInLuna").empty();
        paid = paid || t.world->find("RiderPopup") != nullptr;
    }
    EXPECT_TRUE(rode) << "a visitor boards the seat at the order point";
    EXPECT_TRUE(paid) << "and pays a ticket at an income point";
    EXPECT_TRUE(t.complaints.empty()) << t.said();
}

TEST(Level1, LeavingAControlPointEarlyStillEndsInOrderFromThePendingStep) {
    Park t(1, [](lt::Store& s) {
        s.set_int("FirstTime", 1);
        s.set_int("Luna02", 0);
    });
    t.run(0.2f);
    t.start_playing();
    t.walk_to({3.2f, 0.0f, -1.0f});
    t.run(0.5f);
    ASSERT_EQ(t.player().playerstate, PlayerState::InControlPoint);
    t.press("RideTop/Leave");
    EXPECT_EQ(t.player().playerstate, PlayerState::Playing);
    EXPECT_EQ(t.player().playerstatus, PlayerStatus::OutOrder);
    EXPECT_EQ(t.live_camera(), "Cams/Overview");
    EXPECT_TRUE(t.shown("WalkHUD"));
    t.run(1.5f);
    EXPECT_EQ(t.player().playerstatus, PlayerStatus::InOrder) << "set by the step started on entering";
    EXPECT_TRUE(t.shown("AvatarStickCanvas/Stick")) << "during play the stick stays";
}

TEST(Level1, TheStickComesUnderTheThumbTheBarNeverMovesTheAvatarAndOffersOnlyWhatIsAffordable) {
    Park t(1);
    t.run(0.2f);
    t.start_playing();
    const lt::vec3 before = t.avatar().transform().position();
    EXPECT_TRUE(t.button("WalkHUD/BottomBar/mergeClicker")->interactable) << "$500 pays a $50 merge";
    t.store.set_int("Money", 40);
    t.run(1.0f / 60.0f);
    EXPECT_FALSE(t.button("WalkHUD/BottomBar/mergeClicker")->interactable) << "the park charges without looking";
    t.tap_on("WalkHUD/BottomBar/mergeClicker");
    EXPECT_EQ(t.world->find_with_tag("Clicker02").size(), 0u);
    t.press("WalkHUD/BottomBar/openMainMenu2");
    t.press("WalkHUD/MainMenu2/closeMainMenu2");
    EXPECT_LT(glm::length(t.avatar().transform().position() - before), 1e-4f);
    EXPECT_FALSE(t.shown("AvatarStickCanvas/Stick/Base"));

    const lt::vec2 thumb{300.0f, 1100.0f};
    t.world->input().finger_down(0, thumb);
    t.run(1.0f / 60.0f);
    ASSERT_TRUE(t.shown("AvatarStickCanvas/Stick/Base"));
    const lt::vec2 centre = t.find("AvatarStickCanvas/Stick/Base")->get_component<lt::RectTransform>()->screen_rect()->center();
    EXPECT_NEAR(centre.x, thumb.x, 1.0f);
    EXPECT_NEAR(centre.y, thumb.y, 1.0f);
    t.world->input().finger_up(0, thumb);
    t.run(1.0f / 60.0f);
    EXPECT_FALSE(t.shown("AvatarStickCanvas/Stick/Base"));
}

TEST(Level1, ItemsDraggedAtTheSnackBarFillTheTrayWithoutWalkingTheAvatar) {
    Park t(1, [](lt::Store& s) {
        s.set_int("FirstTime", 1);
        s.set_int("Luna02", 0);  // the carousel was opened earlier
        for (const char* k : {"order1", "order2", "order3"}) s.set_int(k, 3);
        for (const char* k : {"Checkout01", "Checkout02", "Checkout03"}) s.set_float(k, 5.0f);
    });
    t.run(0.2f);
    t.start_playing();
    t.walk_to({3.2f, 0.0f, -1.0f});
    t.run(2.0f + 1.6f);  // settled at the control point; the counter restocks meanwhile
    ASSERT_EQ(t.find("SnackBar/Spot1")->transform().child_count(), 1u) << "fries on the counter";
    ASSERT_EQ(t.find("SnackBar/TrayPoint")->transform().child_count(), 1u) << "a fresh tray";
    t.press("RideTop/Leave");
    ASSERT_EQ(t.player().playerstate, PlayerState::Playing);
    t.walk_to({0.0f, 0.0f, 5.0f});
    t.walk_to({-3.0f, 0.0f, 5.0f});  // up to the counter: its close-up looks straight along -Z
    t.run(0.5f);
    EXPECT_EQ(t.live_camera(), "Cams/SnackBarCam");

    lt::Object* tray = t.find("SnackBar/TrayPoint")->transform().child(0);
    const lt::vec3 standing = t.avatar().transform().position();
    const auto drag_onto_tray = [&](lt::Object& item) {
        const lt::vec2 from = t.on_screen(item);
        const lt::vec2 to = t.on_screen(*tray);
        t.world->input().finger_down(0, from);
        t.run(1.0f / 60.0f);
        EXPECT_FALSE(t.shown("AvatarStickCanvas/Stick/Base")) << "the finger is the item's, not the stick's";
        for (int i = 1; i <= 10; ++i) {
            t.world->input().finger_move(0, from + (to - from) * (static_cast<float>(i) / 10.0f));
            t.run(1.0f / 60.0f);
        }
        t.world->input().finger_up(0, to);
        t.run(0.6f);
    };
    lt::Object* fries = t.find("SnackBar/Spot1")->transform().child(0);
    drag_onto_tray(*fries);
    EXPECT_LT(glm::length(t.avatar().transform().position() - standing), 1e-3f);
    lt::Object* slot = tray->transform().child(0);
    ASSERT_EQ(slot->name(), "Slot1");
    EXPECT_EQ(fries->transform().parent(), slot) << "the fries snapped into their slot";
    OrderPoint* order = t.world->find_first<OrderPoint>();
    EXPECT_FALSE(order->order1) << "the order's fries are served";
    EXPECT_TRUE(order->order2);

    // The rest of the meal ends the round: a tip, one of each kind out of the stock, a fresh tray
    // and the next order.
    const int money = t.store.get_int("Money");
    ASSERT_EQ(t.find("SnackBar/Spot2")->transform().child_count(), 1u);
    ASSERT_EQ(t.find("SnackBar/Spot3")->transform().child_count(), 1u) << "nothing is served before it is dragged";
    lt::Object* burger = t.find("SnackBar/Spot2")->transform().child(0);
    drag_onto_tray(*burger);
    drag_onto_tray(*t.find("SnackBar/Spot3")->transform().child(0));
    t.run(1.6f);
    EXPECT_GE(t.store.get_int("Money"), money + 30) << "the tip (the carts may deliver meanwhile)";
    EXPECT_EQ(t.store.get_int("order2"), 2);
    EXPECT_TRUE(order->order1 && order->order2 && order->order3);
    ASSERT_EQ(t.find("SnackBar/TrayPoint")->transform().child_count(), 0u) << "the served tray is cleared";

    t.walk_to({-3.0f, 0.0f, 9.0f});
    t.run(0.5f);
    EXPECT_EQ(t.live_camera(), "Cams/Overview") << "walking away ends the close-up";
    EXPECT_TRUE(t.complaints.empty()) << t.said();
}

TEST(Level1, TheNextParkIsOfferedOnceAllThreeRidesAreOpen) {
    Park t(1, [](lt::Store& s) {
        s.set_int("FirstTime", 1);
        s.set_int("Level", 1);
        for (const char* k : {"Luna01", "Luna02", "Luna03"}) s.set_int(k, 0);
    });
    t.run(0.5f);
    EXPECT_TRUE(t.shown("Rides/Ride1"));
    EXPECT_TRUE(t.shown("Rides/Ride2"));
    EXPECT_TRUE(t.shown("Rides/Ride3"));
    ASSERT_TRUE(t.shown("WalkHUD/BottomBar/nextMap"));
    t.start_playing();
    t.press("WalkHUD/BottomBar/nextMap");
    for (int s = 0; s < 10 && t.world->active_scene()->build_index != 2; ++s) t.run(0.5f);
    EXPECT_EQ(t.world->active_scene()->build_index, 2) << "the vehicle town";
    EXPECT_EQ(t.store.get_int("Level"), 2);
    EXPECT_EQ(t.store.get_int("addC"), 10) << "the park's next-map reset";
    t.run(1.0f);
    EXPECT_EQ(t.world->find_with_tag("Car01").size(), 1u) << "the town opens with its first vehicle";
    EXPECT_EQ(t.label("Canvas/BottomBar/addCar/CurrentAddV"), "$10") << "at the new map's price, not $0";
}

}  // namespace
}  // namespace game::test
