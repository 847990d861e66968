// Dragging prepared items with one finger: pick-up, carrying at the item's depth, dropping, and the
// per-item probe's bookkeeping.
#include <gtest/gtest.h>

#include <limits>

#include "engine/look/camera.h"
#include "engine/tween/tweens.h"
#include "game/avatar/player_controller.h"
#include "game/restaurant/drag_controller.h"
#include "game/restaurant/drag_order.h"
#include "tests/game/restaurant/restaurant_world.h"

namespace game::test {
namespace {

const lt::vec2 kScreen{800, 600};

// Base for the drag tests: an avatar in play, a drag controller, a main camera and scripted
// fingers. The camera stands at z 10 and looks along -Z, so an item at z -2 lies at depth 12.
// Nothing is looked up until the first step, so a test changes the scene first and steps
// afterwards.
struct DragWorld : RestaurantWorld {
    PlayerController* player = world->create_object("Player")->add_component<PlayerController>();
    lt::Camera* camera = nullptr;
    DragController* drag = world->create_object("Drag")->add_component<DragController>();
    DragWorld() {
        player->playerstate = PlayerState::Playing;
        // Must be the size pixel() projects with; otherwise a finger put at pixel(item) would not
        // land on the item.
        world->input().set_screen_size(kScreen);
        lt::Object* cam = world->create_object("Camera");
        cam->set_tag("MainCamera");
        cam->transform().set_position({0, 2, 10});
        cam->transform().set_euler_angles({0, 180, 0});  // looking along world -Z
        camera = cam->add_component<lt::Camera>();
    }
    // The tag doubles as the object's name. The sphere gives the pick-up ray something to hit, and
    // its radius lets a finger a few pixels off the centre still take the item.
    lt::Object* thing(const std::string& tag, lt::vec3 at) {
        lt::Object* o = world->create_object(tag);
        o->set_tag(tag);
        o->transform().set_position(at);
        o->add_component<lt::SphereCollider>()->radius = 0.5f;
        return o;
    }
    // Where the object's centre shows on the screen, in the same pixels the finger calls take; the
    // depth in s.z is dropped.
    lt::vec2 pixel(const lt::Object* o) const {
        const lt::vec3 s = camera->world_to_screen(o->transform().position(), kScreen);
        return {s.x, s.y};
    }
};

// The grab point is off the centre on purpose. If the controller centred the item under the
// finger, the item would jump by 6 and -4 pixels on pick-up and the first distance check would
// fail.
TEST(DragStep, TheItemFollowsTheFingerAtItsDepthWithoutAJump) {
    DragWorld t;
    lt::Object* item = t.thing("Order", {1, 1.5f, -2});
    t.step();
    const lt::vec2 grab = t.pixel(item) + lt::vec2(6, -4);  // off the item's centre
    t.world->input().finger_down(0, grab);
    t.step();
    ASSERT_TRUE(t.drag->dragging);
    // The finger "moves" to the pixel it is already on, so any shift of the item comes from the
    // pick-up itself.
    t.world->input().finger_move(0, grab);
    t.step();
    EXPECT_NEAR(glm::distance(item->transform().position(), lt::vec3(1, 1.5f, -2)), 0.0f, 1e-4f)
        << "the grab point is kept";

    struct Move {
        lt::vec2 by;
    };
    // Runs on from the grab point, not from the item's centre, so the grab offset stays the same
    // through all three moves; relative to grab the finger visits (80, 0), (80, 50) and (-50,
    // -40).
    lt::vec2 finger = grab;
    for (const Move& m : {Move{{80, 0}}, Move{{0, 50}}, Move{{-130, -90}}}) {
        // Differences are compared rather than positions, so the constant grab offset cancels out
        // and the item must shift by just what the finger did.
        const lt::vec2 before = t.pixel(item);
        finger += m.by;
        t.world->input().finger_move(0, finger);
        t.step();
        const lt::vec2 after = t.pixel(item);
        EXPECT_NEAR(after.x - before.x, m.by.x, 0.05f);
        EXPECT_NEAR(after.y - before.y, m.by.y, 0.05f);
        EXPECT_NEAR(item->transform().position().z, -2.0f, 1e-4f) << "at its own depth";
    }

    const lt::vec3 left_at = item->transform().position();
    t.world->input().finger_up(0, finger);
    t.step();
    EXPECT_FALSE(t.drag->dragging);
    t.step(5);
    // Compared exactly, without a tolerance: after the release nothing may write the position
    // again.
    EXPECT_EQ(item->transform().position(), left_at) << "it stays where it was let go";
}

// The finger is dragged far outside the screen and let go there. The item has to stop a margin
// inside the edge, and a new touch at the spot where it rests must pick it up.
TEST(DragStep, AFingerPastTheScreensEdgeLeavesTheItemOnTheEdgeWhereItCanBeTakenAgain) {
    struct Case {
        const char* what;
        float pitch;     // the camera's, degrees down
        lt::vec2 to;     // where the finger goes, pixels
        lt::vec2 edge;   // where the item's middle must stop (-1: anywhere on the screen on that axis)
    };
    // 0.04 * 600 = 24 pixels, so the item's middle stops at x 24 or 776 and at y 24 or 576. Screen
    // y grows downwards, which is why "top" expects the small value.
    const float m = 0.04f * kScreen.y;  // the margin: 4% of the shorter side
    for (const Case& c : {Case{"left", 0, {-900, 300}, {m, -1}}, Case{"right", 0, {1900, 250}, {kScreen.x - m, -1}},
                          Case{"top", 0, {420, -700}, {-1, m}}, Case{"bottom", 0, {380, 1600}, {-1, kScreen.y - m}},
                          Case{"corner", 0, {-400, -400}, {m, m}}, Case{"tilted camera, left", 20, {-900, 300}, {m, -1}},
                          Case{"tilted camera, bottom", 20, {380, 1600}, {-1, kScreen.y - m}}}) {
        SCOPED_TRACE(c.what);
        DragWorld t;
        // Turned before the item's pixel is computed, since the starting finger position depends
        // on the tilt.
        t.camera->transform().set_euler_angles({c.pitch, 180, 0});
        lt::Object* item = t.thing("Order", {0.5f, 1.5f, -2});
        t.step();
        // Exactly on the centre this time, so there is no grab offset and the item's middle itself
        // must end on the margin.
        lt::vec2 finger = t.pixel(item);
        t.world->input().finger_down(0, finger);
        t.step();
        ASSERT_TRUE(t.drag->dragging);
        // Eight equal strides, so the item is followed across the edge rather than in one leap; at
        // i = 8 the finger is exactly at c.to.
        for (int i = 1; i <= 8; ++i) {
            t.world->input().finger_move(0, finger + (c.to - finger) * (static_cast<float>(i) / 8.0f));
            t.step();
        }
        t.world->input().finger_up(0, c.to);
        t.step(2);
        const lt::vec2 at = t.pixel(item);
        for (int axis = 0; axis < 2; ++axis) {
            // A negative edge marks an axis the case does not pin down; there the middle just has
            // to lie within the margins, give or take half a pixel.
            if (c.edge[axis] >= 0.0f)
                EXPECT_NEAR(at[axis], c.edge[axis], 0.5f) << "axis " << axis;
            else
                EXPECT_TRUE(at[axis] >= m - 0.5f && at[axis] <= kScreen[axis] - m + 0.5f) << "axis " << axis << ": " << at[axis];
        }
        // With a tilted camera a constant depth along the view is no longer a constant world z, so
        // this holds for the level camera alone.
        if (c.pitch == 0) {
            EXPECT_NEAR(item->transform().position().z, -2.0f, 1e-3f) << "at its depth";
        }
        t.world->input().finger_down(0, at);
        t.step();
        EXPECT_TRUE(t.drag->dragging) << "a finger where it was left takes it again";
        t.world->input().finger_up(0, at);
        t.step();
    }
}

// Solid scenery in front of the item holds it back, while another item in front does not. The
// carry goes sideways behind the other item, then down behind the wall, then up again.
TEST(DragStep, AnItemStopsWhereSomethingSolidWouldHideItButPassesBehindOtherItems) {
    DragWorld t;
    lt::Object* wall = t.world->create_object("Wall");
    wall->set_layer(*t.world->layers().intern("Wall"));
    wall->transform().set_position({0, -1, 3});
    // The top of the box is at y 0 and its back face at z 2.9. The sight line from the camera at
    // (0, 2, 10) over that edge falls 2 in 7.1, so at z -2, 12 away, it is at 2 - 12 * 2 / 7.1 =
    // -1.38. The width of 20 leaves no way round the side.
    wall->add_component<lt::BoxCollider>()->size = {20, 2, 0.2f};  // hides y below about -1.4 at z -2
    lt::Object* other = t.thing("Order", {-1.2f, 1.5f, 0});       // another item, nearer the camera
    lt::Object* item = t.thing("Order", {1, 1.5f, -2});
    t.step();
    lt::vec2 finger = t.pixel(item);
    t.world->input().finger_down(0, finger);
    t.step();
    // For 400 pixels this makes 400 / 5 + 1 = 81 strides of just under 5. Small strides matter
    // because the stopping height is checked against a window of 0.25 units.
    const auto carry = [&](lt::vec2 by) {  // in steps of 5 pixels
        const int steps = static_cast<int>(glm::length(by) / 5.0f) + 1;
        for (int i = 0; i < steps; ++i) {
            finger += by / static_cast<float>(steps);
            t.world->input().finger_move(0, finger);
            t.step();
        }
    };
    carry(t.pixel(other) - t.pixel(item) + lt::vec2(60, 0));  // across, behind the other item
    // Behind the other item the carried one is at x -1.2 * 12 / 10 = -1.44, so being below -2.5
    // shows that it came out on the far side.
    EXPECT_LT(item->transform().position().x, -2.5f) << "items do not hold each other up";
    const float across = item->transform().position().y;
    carry({0, 400});  // down, behind the wall
    const float stopped = item->transform().position().y;
    EXPECT_GT(stopped, -1.45f);
    EXPECT_LT(stopped, -1.2f) << "it went down as far as it stayed in sight";
    // Looks through the item's pixel at all layers with no distance limit; the nearest hit must be
    // the item and not the wall, so a finger there could still reach it.
    const auto hit = lt::raycast(*t.world, t.camera->screen_point_to_ray(t.pixel(item), kScreen),
                                 std::numeric_limits<float>::infinity(), lt::LayerMask::everything());
    // Has to be an ASSERT, as the next line reads through the hit.
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->collider->object(), item);
    // The finger went on down while the item was held. Bringing it back by the same 400 pixels
    // must restore the old height, so the strides the item missed may not add up to an offset.
    carry({0, -400});
    EXPECT_NEAR(item->transform().position().y, across, 1e-3f) << "back in sight it follows the finger again";
}

// A drag needs exactly one finger. Lifting the extra one afterwards does not resume it, even
// though finger 0 never left the screen.
TEST(DragStep, ASecondFingerDropsTheItemWhereItIs) {
    DragWorld t;
    lt::Object* item = t.thing("Order", {0, 2, 0});
    t.step();
    t.world->input().finger_down(0, t.pixel(item));
    t.step();
    ASSERT_TRUE(t.drag->dragging);
    // Far from the item, which is on the camera's axis and so at the screen's centre (400, 300);
    // it is the number of fingers that ends the drag, not where they are.
    t.world->input().finger_down(1, {10, 10});
    t.step();
    EXPECT_FALSE(t.drag->dragging);
    const lt::vec3 at = item->transform().position();
    t.world->input().finger_up(1, {10, 10});
    t.world->input().finger_move(0, t.pixel(item) + lt::vec2(100, 0));
    t.step(3);
    EXPECT_EQ(item->transform().position(), at) << "the remaining finger did not pick it up again";
}

// Each row breaks one condition of a pick-up and keeps the others, so a failure names the check
// that was lost.
TEST(DragStep, NothingIsPickedUpOffPlayOrOffAnItem) {
    struct Row {
        const char* what;
        const char* tag;
        PlayerState state;
        bool miss;
    };
    for (const Row& row : {Row{"not playing", "Order", PlayerState::InControlPoint, false},
                           Row{"another tag", "Tray", PlayerState::Playing, false},
                           Row{"nothing under the finger", "Order", PlayerState::Playing, true}}) {
        SCOPED_TRACE(row.what);
        DragWorld t;
        t.player->playerstate = row.state;
        lt::Object* item = t.thing(row.tag, {0, 2, 0});
        t.step();
        // The item shows at the screen's centre (400, 300), so (5, 5) is well clear of it.
        const lt::vec2 at = row.miss ? lt::vec2(5, 5) : t.pixel(item);
        t.world->input().finger_down(0, at);
        t.step();
        t.world->input().finger_move(0, at + lt::vec2(100, 50));
        t.step();
        EXPECT_FALSE(t.drag->dragging);
        EXPECT_EQ(item->transform().position(), lt::vec3(0, 2, 0));
    }
}

// While the avatar is not in play the controller neither moves the item nor notices the lifted
// finger. The drag therefore ends on the first frame back in play, when it finds no finger down.
TEST(DragStep, LeavingPlayFreezesTheCarryUntilPlayResumesAndTheFingerLifts) {
    DragWorld t;
    lt::Object* item = t.thing("Order", {0, 2, 0});
    t.step();
    lt::vec2 finger = t.pixel(item);
    t.world->input().finger_down(0, finger);
    t.step();
    t.player->playerstate = PlayerState::InControlPoint;
    finger += lt::vec2(60, 0);
    t.world->input().finger_move(0, finger);
    t.step();
    EXPECT_EQ(item->transform().position(), lt::vec3(0, 2, 0));
    t.world->input().finger_up(0, finger);
    t.step();
    EXPECT_TRUE(t.drag->dragging) << "frozen";
    t.player->playerstate = PlayerState::Playing;
    t.step();
    EXPECT_FALSE(t.drag->dragging) << "no finger down";
}

// The item vanishes under the finger. The frames after that, including one with a finger move,
// must get by without the item and leave no drag behind.
TEST(DragStep, ACarriedItemThatIsDestroyedEndsTheDrag) {
    DragWorld t;
    lt::Object* item = t.thing("Order", {0, 2, 0});
    t.step();
    lt::vec2 finger = t.pixel(item);
    t.world->input().finger_down(0, finger);
    t.step();
    t.world->destroy(item);
    // Lets the destruction take effect before the finger moves again.
    t.step();
    t.world->input().finger_move(0, finger + lt::vec2(30, 0));
    t.step();
    EXPECT_FALSE(t.drag->dragging);
}

TEST(DragStep, WithoutAnAvatarNothingHappensAndItIsSaidOnce) {
    DragWorld t;
    // Gone before the first step, so the controller never finds it; t.player must not be used from
    // here on.
    t.world->destroy(&t.player->object());
    lt::Object* item = t.thing("Order", {0, 2, 0});
    t.step();
    t.world->input().finger_down(0, t.pixel(item));
    t.step(3);
    EXPECT_FALSE(t.drag->dragging);
    // The whole list is compared after several frames with a finger down, so a warning repeated on
    // each frame would fail as well.
    EXPECT_EQ(t.warnings(),
              (std::vector<std::string>{"Drag: DragController.player (PlayerController)"}));
}

// The per-item probe by itself, with no drag controller in the world. The dragged object hangs
// under a holder, so its local and world positions can differ.
struct ProbeWorld : RestaurantWorld {
    int item_layer = *world->layers().intern("Item");
    lt::Object* holder = world->create_object("Holder");
    lt::Object* dragged = world->create_object("Dragged", holder);
    DragOrder* probe = nullptr;
    ProbeWorld() {
        dragged->transform().set_local_position({0.5f, 0, 0});
        probe = dragged->add_component<DragOrder>();
        // A child of the dragged object, so the point where the probe looks for neighbours travels
        // with it.
        probe->TrayCheck = world->create_object("Check", dragged);
        probe->TrayCheckRadius = 0.3f;
        // The mask has one bit per layer, so this lets the probe see the item layer and nothing
        // else.
        probe->whatIsTray.bits = 1u << item_layer;
        // Set by hand, as nothing in this world starts a drag.
        probe->isDrag = true;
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

// The probe's end of drag is delayed: 50 steps after the finger lifts it is still on, after 65 it
// is off. While one finger is down it holds for longer than that second.
TEST(DragOrderProbe, NotesItemsAndEndsTheDragASecondAfterNoSingleFingerIsDown) {
    ProbeWorld t;
    t.holder->transform().set_position({3, 0, 0});
    t.step();
    // The holder stands at x 3, so a world position would have read 3.5 here.
    EXPECT_EQ(t.probe->startPos, lt::vec3(0.5f, 0, 0)) << "its local position";
    // On the layer the probe looks at and within its reach, so it is the tag that keeps it from
    // being counted.
    t.thing("Tray", {3.5f, 0, 0});
    t.world->input().finger_down(0, {10, 10});
    t.step(10);
    EXPECT_EQ(t.probe->OrderPosCount, 0) << "only items count";
    t.thing("Order", {3.5f, 0.1f, 0});
    // The item stays in reach for 90 frames and the count is still 1, so it is not added again on
    // each frame.
    t.step(90);
    EXPECT_EQ(t.probe->OrderPosCount, 1);
    EXPECT_TRUE(t.probe->isDrag) << "one finger down";
    t.world->input().finger_up(0, {10, 10});
    t.step(50);
    EXPECT_TRUE(t.probe->isDrag);
    t.step(15);
    EXPECT_FALSE(t.probe->isDrag);
}

TEST(DragOrderProbe, DestroyingItEndsTheTweensOnItAndItsChildren) {
    ProbeWorld t;
    t.step();
    lt::Object* child = t.world->create_object("Child", t.dragged);
    lt::tween_move(*t.dragged, {9, 9, 9}, 5.0f);
    lt::tween_move(*child, {9, 9, 9}, 5.0f);
    t.step();
    // Destroys the component and leaves its object alive; the tweens on the object and on its
    // child have to end all the same. At 5 seconds long they cannot have finished by themselves.
    t.world->destroy(t.probe);
    t.step();
    EXPECT_EQ(lt::find_tweens(*t.world)->running(), 0u);
}

}  // namespace
}  // namespace game::test
