// The ride park (build index 1), the first level a new player sees, played through its interface:
// walking with the stick onto money points and control points, buying seats, riders paying, the
// snack bar's dragged orders, and the way on to the next park.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/audio_system.h"
#include "engine/physics/physics.h"
#include "engine/look/camera.h"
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

    // A park whose carousel was opened earlier, with snacks of every kind in stock.
    static void snacks_in_stock(lt::Store& s) {
        s.set_int("FirstTime", 1);
        s.set_int("Luna02", 0);
        for (const char* k : {"order1", "order2", "order3"}) s.set_int(k, 3);
        for (const char* k : {"Checkout01", "Checkout02", "Checkout03"}) s.set_float(k, 5.0f);
    }
    // Serves at the carousel long enough for the counter to lay a snack of each kind and a tray,
    // then walks up to the snack bar, whose close-up looks along -Z, tilted down at the counter.
    void come_to_the_snack_bar() {
        run(0.2f);
        start_playing();
        walk_to({3.2f, 0.0f, -1.0f});
        run(2.0f + 1.6f);
        for (const char* spot : {"SnackBar/Spot1", "SnackBar/Spot2", "SnackBar/Spot3", "SnackBar/TrayPoint"})
            ASSERT_EQ(find(spot)->transform().child_count(), 1u) << spot;
        press("RideTop/Leave");
        ASSERT_EQ(player().playerstate, PlayerState::Playing);
        walk_to({0.0f, 0.0f, 5.0f});
        walk_to({-3.0f, 0.0f, 5.0f});
        run(0.5f);
        ASSERT_EQ(live_camera(), "Cams/SnackBarCam");
    }
    lt::Object* snack_on_spot(int kind) { return find("SnackBar/Spot" + std::to_string(kind))->transform().child(0); }
    lt::Object* tray() { return find("SnackBar/TrayPoint")->transform().child(0); }
    lt::Object* slot(int kind) { return tray()->transform().child(static_cast<std::size_t>(kind - 1)); }
    // The middle of a snack's body on the screen, where a finger takes it.
    lt::vec2 grab_point(const lt::Object& snack) {
        const lt::vec3 middle = snack.get_component<lt::Collider>()->current_shape().center;
        const lt::vec3 p = lt::Camera::main(*world)->world_to_screen(middle, world->input().screen_size());
        return {p.x, p.y};
    }
    // Moves a finger that is down to `to` in ten frames.
    void slide(int finger, lt::vec2 from, lt::vec2 to) {
        for (int i = 1; i <= 10; ++i) {
            world->input().finger_move(finger, from + (to - from) * (static_cast<float>(i) / 10.0f));
            run(1.0f / 60.0f);
        }
    }
    // Picks a snack up where it is on the screen, carries it through `way` and lets go at the end.
    // A snack picked up high or low on the close-up's tilted view runs a little ahead of or behind
    // the finger, so at an end on the screen the finger moves on, as a player's would, until the
    // snack is there.
    void drag(lt::Object& snack, std::initializer_list<lt::vec2> way) {
        lt::vec2 at = grab_point(snack);
        world->input().finger_down(0, at);
        run(1.0f / 60.0f);
        for (const lt::vec2 to : way) {
            slide(0, at, to);
            at = to;
        }
        const lt::vec2 end = at, screen = world->input().screen_size();
        if (end.x >= 0.0f && end.y >= 0.0f && end.x < screen.x && end.y < screen.y) {
            for (int look = 0; look < 4 && glm::length(end - on_screen(snack)) > 2.0f; ++look) {
                const lt::vec2 to = at + (end - on_screen(snack));
                slide(0, at, to);
                at = to;
            }
        }
        world->input().finger_up(0, at);
        run(1.0f / 60.0f);
    }
    std::size_t played(const std::string& clip) {
        std::size_t n = 0;
        for (const auto& p : dynamic_cast<lt::NullAudioBackend&>(world->system<lt::AudioSystem>()->backend()).played())
            n += p.clip == clip;
        return n;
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

TEST(Level1, ServedSnacksStayInTheirSlotsAndASnackCarriedAcrossTheTrayMarksNone) {
    Park t(1, Park::snacks_in_stock);
    t.come_to_the_snack_bar();
    lt::Object* fries = t.snack_on_spot(1);
    lt::Object* pizza = t.snack_on_spot(3);
    // The pizza brushes over the fries' and the burger's slots before it is let go over its own.
    t.drag(*pizza, {t.on_screen(*t.slot(1)), t.on_screen(*t.slot(2)), t.on_screen(*t.slot(3))});
    t.drag(*fries, {t.on_screen(*t.tray())});
    t.run(2.0f);  // past the order's half second and a flight home
    OrderPoint* order = t.world->find_first<OrderPoint>();
    EXPECT_FALSE(order->order1);
    EXPECT_TRUE(order->order2);
    EXPECT_FALSE(order->order3);
    struct Served {
        lt::Object* snack;
        int kind;
    };
    for (const Served& s : {Served{fries, 1}, Served{pizza, 3}}) {
        SCOPED_TRACE(s.kind);
        EXPECT_EQ(s.snack->transform().parent(), t.slot(s.kind)) << "still in its slot";
        EXPECT_LT(glm::distance(s.snack->transform().position(), t.slot(s.kind)->transform().position()), 0.06f);
        EXPECT_TRUE(t.slot(s.kind)->get_component<OrderCheck>()->isFull);
    }
    EXPECT_FALSE(t.slot(2)->get_component<OrderCheck>()->isFull) << "brushed, not served";
    EXPECT_EQ(t.played("order_done"), 0u) << "no serve was refused";

    // The burger ends the round: a tip, and the served tray goes with its snacks.
    const int money = t.store.get_int("Money");
    lt::Object* burger = t.snack_on_spot(2);
    t.drag(*burger, {t.on_screen(*t.tray())});
    t.run(0.6f);
    EXPECT_EQ(burger->transform().parent(), t.slot(2));
    t.run(1.0f);
    EXPECT_GE(t.store.get_int("Money"), money + 30);
    EXPECT_EQ(t.find("SnackBar/TrayPoint")->transform().child_count(), 0u);
    EXPECT_EQ(t.world->find_with_tag("Order").size(), 0u) << "the served snacks went with their tray";
    EXPECT_EQ(t.played("order_done"), 0u);
    EXPECT_TRUE(t.complaints.empty()) << t.said();
}

TEST(Level1, NoFingerThatBeganOnASnackWalksTheAvatar) {
    struct Case {
        const char* what;
        bool together;  // both fingers come down in one frame; otherwise the second taps while the first carries
    };
    for (const Case& c : {Case{"a second finger taps another snack", false}, Case{"two fingers land on two snacks", true}}) {
        SCOPED_TRACE(c.what);
        Park t(1, Park::snacks_in_stock);
        t.come_to_the_snack_bar();
        const lt::vec3 standing = t.avatar().transform().position();
        const lt::vec2 fries = t.on_screen(*t.snack_on_spot(1));
        const lt::vec2 burger = t.on_screen(*t.snack_on_spot(2));
        t.world->input().finger_down(0, fries);
        if (c.together) t.world->input().finger_down(1, burger);
        t.run(1.0f / 60.0f);
        if (!c.together) {
            t.slide(0, fries, fries + lt::vec2(60.0f, 0.0f));
            t.world->input().finger_down(1, burger);
            t.run(1.0f / 60.0f);
            t.world->input().finger_up(1, burger);
            t.run(1.0f / 60.0f);
        }
        // The fingers sweep far across the screen for a second.
        for (int f = 1; f <= 60; ++f) {
            const float k = static_cast<float>(f) / 60.0f;
            t.world->input().finger_move(0, fries + lt::vec2(-300.0f, 400.0f) * k);
            if (c.together) t.world->input().finger_move(1, burger + lt::vec2(250.0f, 350.0f) * k);
            t.run(1.0f / 60.0f);
            ASSERT_FALSE(t.shown("AvatarStickCanvas/Stick/Base")) << "frame " << f;
        }
        EXPECT_LT(glm::length(t.avatar().transform().position() - standing), 1e-3f);
        t.world->input().finger_up(0, fries);
        if (c.together) t.world->input().finger_up(1, burger);
        t.run(0.2f);

        // A thumb on open ground afterwards still walks it.
        t.hold_drag(kStickAt, {0.0f, 1.0f}, 120.0f, 0.5f);
        EXPECT_GT(glm::length(t.avatar().transform().position() - standing), 1.0f);
    }
}

TEST(Level1, ASnackDraggedPastTheScreensEdgeStaysInReachAndIsServedAfterwards) {
    Park t(1, Park::snacks_in_stock);
    t.come_to_the_snack_bar();
    const lt::vec2 screen = t.world->input().screen_size();
    lt::Object* fries = t.snack_on_spot(1);
    struct Exit {
        const char* edge;
        lt::vec2 beyond;
    };
    // Each carry starts where the last one left the fries; the last goes down past the counter's
    // front, into the ground.
    for (const Exit& e : {Exit{"left", {-400.0f, 700.0f}}, Exit{"top left", {-300.0f, -300.0f}}, Exit{"top", {400.0f, -500.0f}},
                          Exit{"right", {screen.x + 400.0f, 700.0f}}, Exit{"bottom", {screen.x - 150.0f, screen.y + 300.0f}}}) {
        SCOPED_TRACE(e.edge);
        t.drag(*fries, {e.beyond});
        t.run(0.5f);
        // A finger on the middle of the fries finds them.
        const lt::vec2 pixel = t.grab_point(*fries);
        ASSERT_TRUE(pixel.x > 0.0f && pixel.x < screen.x && pixel.y > 0.0f && pixel.y < screen.y) << pixel.x << ", " << pixel.y;
        const auto hit = lt::raycast(*t.world, lt::Camera::main(*t.world)->screen_point_to_ray(pixel, screen),
                                     std::numeric_limits<float>::infinity(), lt::LayerMask::everything());
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(&hit->collider->object(), fries) << hit->collider->object().path() << " is in front";
        EXPECT_EQ(fries->transform().parent(), t.find("SnackBar/Spot1")) << "not served on the way";
    }
    // Where it was left a finger takes it again, to the tray.
    t.drag(*fries, {t.on_screen(*t.tray())});
    t.run(0.6f);
    EXPECT_EQ(fries->transform().parent(), t.slot(1));
    EXPECT_FALSE(t.world->find_first<OrderPoint>()->order1);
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
