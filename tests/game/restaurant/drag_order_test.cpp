// Dragging prepared items with one finger: pick-up, carrying at the item's depth, dropping, and the
// per-item probe's bookkeeping.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/tween/tweens.h"
#include "game/avatar/player_controller.h"
#include "game/restaurant/drag_controller.h"
#include "game/restaurant/drag_order.h"
#include "tests/game/restaurant/restaurant_world.h"

namespace game::test {
namespace {

const lt::vec2 kScreen{800, 600};

struct DragWorld : RestaurantWorld {
    PlayerController* player = world->create_object("Player")->add_component<PlayerController>();
    lt::Camera* camera = nullptr;
    DragController* drag = world->create_object("Drag")->add_component<DragController>();
    DragWorld() {
        player->playerstate = PlayerState::Playing;
        world->input().set_screen_size(kScreen);
        lt::Object* cam = world->create_object("Camera");
        cam->set_tag("MainCamera");
        cam->transform().set_position({0, 2, 10});
        cam->transform().set_euler_angles({0, 180, 0});  // looking along world -Z
        camera = cam->add_component<lt::Camera>();
    }
    lt::Object* thing(const std::string& tag, lt::vec3 at) {
        lt::Object* o = world->create_object(tag);
        o->set_tag(tag);
        o->transform().set_position(at);
        o->add_component<lt::SphereCollider>()->radius = 0.5f;
        return o;
    }
    lt::vec2 pixel(const lt::Object* o) const {
        const lt::vec3 s = camera->world_to_screen(o->transform().position(), kScreen);
        return {s.x, s.y};
    }
};

TEST(DragStep, TheItemFollowsTheFingerAtItsDepthWithoutAJump) {
    DragWorld t;
    lt::Object* item = t.thing("Order", {1, 1.5f, -2});
    t.step();
    const lt::vec2 grab = t.pixel(item) + lt::vec2(6, -4);  // off the item's centre
    t.world->input().finger_down(0, grab);
    t.step();
    ASSERT_TRUE(t.drag->dragging);
    t.world->input().finger_move(0, grab);
    t.step();
    EXPECT_NEAR(glm::distance(item->transform().position(), lt::vec3(1, 1.5f, -2)), 0.0f, 1e-4f)
        << "the grab point is kept";

    struct Move {
        lt::vec2 by;
    };
    lt::vec2 finger = grab;
    for (const Move& m : {Move{{80, 0}}, Move{{0, 50}}, Move{{-130, -90}}}) {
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
    EXPECT_EQ(item->transform().position(), left_at) << "it stays where it was let go";
}

TEST(DragStep, ASecondFingerDropsTheItemWhereItIs) {
    DragWorld t;
    lt::Object* item = t.thing("Order", {0, 2, 0});
    t.step();
    t.world->input().finger_down(0, t.pixel(item));
    t.step();
    ASSERT_TRUE(t.drag->dragging);
    t.world->input().finger_down(1, {10, 10});
    t.step();
    EXPECT_FALSE(t.drag->dragging);
    const lt::vec3 at = item->transform().position();
    t.world->input().finger_up(1, {10, 10});
    t.world->input().finger_move(0, t.pixel(item) + lt::vec2(100, 0));
    t.step(3);
    EXPECT_EQ(item->transform().position(), at) << "the remaining finger did not pick it up again";
}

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
        const lt::vec2 at = row.miss ? lt::vec2(5, 5) : t.pixel(item);
        t.world->input().finger_down(0, at);
        t.step();
        t.world->input().finger_move(0, at + lt::vec2(100, 50));
        t.step();
        EXPECT_FALSE(t.drag->dragging);
        EXPECT_EQ(item->transform().position(), lt::vec3(0, 2, 0));
    }
}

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

TEST(DragStep, ACarriedItemThatIsDestroyedEndsTheDrag) {
    DragWorld t;
    lt::Object* item = t.thing("Order", {0, 2, 0});
    t.step();
    lt::vec2 finger = t.pixel(item);
    t.world->input().finger_down(0, finger);
    t.step();
    t.world->destroy(item);
    t.step();
    t.world->input().finger_move(0, finger + lt::vec2(30, 0));
    t.step();
    EXPECT_FALSE(t.drag->dragging);
}

TEST(DragStep, WithoutAnAvatarNothingHappensAndItIsSaidOnce) {
    DragWorld t;
    t.world->destroy(&t.player->object());
    lt::Object* item = t.thing("Order", {0, 2, 0});
    t.step();
    t.world->input().finger_down(0, t.pixel(item));
    t.step(3);
    EXPECT_FALSE(t.drag->dragging);
    EXPECT_EQ(t.warnings(),
              (std::vector<std::string>{"Drag: DragController: player (PlayerController) is missing; skipped"}));
}

struct ProbeWorld : RestaurantWorld {
    int item_layer = *world->layers().intern("Item");
    lt::Object* holder = world->create_object("Holder");
    lt::Object* dragged = world->create_object("Dragged", holder);
    DragOrder* probe = nullptr;
    ProbeWorld() {
        dragged->transform().set_local_position({0.5f, 0, 0});
        probe = dragged->add_component<DragOrder>();
        probe->TrayCheck = world->create_object("Check", dragged);
        probe->TrayCheckRadius = 0.3f;
        probe->whatIsTray.bits = 1u << item_layer;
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

TEST(DragOrderProbe, NotesItemsAndEndsTheDragASecondAfterNoSingleFingerIsDown) {
    ProbeWorld t;
    t.holder->transform().set_position({3, 0, 0});
    t.step();
    EXPECT_EQ(t.probe->startPos, lt::vec3(0.5f, 0, 0)) << "its local position";
    t.thing("Tray", {3.5f, 0, 0});
    t.world->input().finger_down(0, {10, 10});
    t.step(10);
    EXPECT_EQ(t.probe->OrderPosCount, 0) << "only items count";
    t.thing("Order", {3.5f, 0.1f, 0});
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
    t.world->destroy(t.probe);
    t.step();
    EXPECT_EQ(lt::find_tweens(*t.world)->running(), 0u);
}

}  // namespace
}  // namespace game::test
