// The two sticks: the walking direction and animations of the dynamic stick, and the simpler
// JoyStick's pad, knob and walk animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/avatar/joy_stick.h"
#include "tests/game/avatar/avatar_world.h"

namespace game::test {
namespace {

constexpr lt::vec2 kAt{400, 1000};

// Something in the avatar's hands, so that play does not clear isHold.
void carry(AvatarWorld& t) {
    t.world->create_object("Box", t.hold);
    t.walker->itemHoldingNo = 1;
    t.pc->isHold = true;
}

struct DragCase {
    const char* name;
    bool holding;
    PlayerState state;
    lt::vec2 by;
    lt::vec3 move;
    // Animation parameters after the drag; isIdleTrans starts true, the others false.
    bool walk, transport, idle_trans;
};

class DynamicStickDrag : public testing::TestWithParam<DragCase> {};

TEST_P(DynamicStickDrag, GivesTheDirectionAndSwitchesTheWalkOrCarryAnimation) {
    const DragCase& c = GetParam();
    AvatarWorld t;
    if (c.holding) carry(t);
    t.pc->playerstate = c.state;
    t.animator->set_bool("isIdleTrans", true);
    t.step();
    t.push(kAt, c.by);
    EXPECT_NEAR(t.stick->move.x, c.move.x, 1e-6f);
    EXPECT_EQ(t.stick->move.y, 0.0f);
    EXPECT_NEAR(t.stick->move.z, c.move.z, 1e-6f);
    EXPECT_EQ(t.animator->get_bool("isWalk"), c.walk);
    EXPECT_EQ(t.animator->get_bool("isTransport"), c.transport);
    EXPECT_EQ(t.animator->get_bool("isIdleTrans"), c.idle_trans);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, DynamicStickDrag,
    testing::Values(
        DragCase{"Walking", false, PlayerState::Playing, {50, 0}, {1, 0, 0}, true, false, true},
        DragCase{"Carrying", true, PlayerState::Playing, {50, 0}, {1, 0, 0}, false, true, false},
        DragCase{"UpTheScreenIsForward", false, PlayerState::Playing, {0, -30}, {0, 0, 1}, true, false, true},
        DragCase{"HalfwayIsStillUnitLength", false, PlayerState::Playing, {-30, 40}, {-0.6f, 0, -0.8f}, true, false, true},
        DragCase{"AfterTheFinishOnlyTheDirection", false, PlayerState::Finish, {50, 0}, {1, 0, 0}, false, false, true},
        DragCase{"AtACounterOnlyTheDirection", true, PlayerState::InControlPoint, {50, 0}, {1, 0, 0}, false, false, true}),
    [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// The avatar walks against `move`; turned for the scene's camera, a push to the right still walks
// it toward the right of that camera's screen.
struct TurnCase {
    const char* name;
    float camera_yaw;
    lt::vec2 by;       // the finger, in screen pixels (y down)
    lt::vec3 walks;    // where the avatar goes: -move
};

class DynamicStickTurn : public testing::TestWithParam<TurnCase> {};

TEST_P(DynamicStickTurn, WalksWhereTheFingerPointsOnTheCamerasScreen) {
    const TurnCase& c = GetParam();
    AvatarWorld t;
    t.stick->cameraYaw = c.camera_yaw;
    t.pc->playerstate = PlayerState::Playing;
    t.step();
    t.push(kAt, c.by);
    EXPECT_NEAR(-t.stick->move.x, c.walks.x, 1e-5f);
    EXPECT_NEAR(-t.stick->move.z, c.walks.z, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, DynamicStickTurn,
    testing::Values(
        // Looking along -Z (the default): screen right is world -X, screen up is world -Z.
        TurnCase{"AlongMinusZRight", 180.0f, {50, 0}, {-1, 0, 0}},
        TurnCase{"AlongMinusZUp", 180.0f, {0, -50}, {0, 0, -1}},
        // Looking along +Z: screen right is world +X, screen up is world +Z.
        TurnCase{"AlongPlusZRight", 0.0f, {50, 0}, {1, 0, 0}},
        TurnCase{"AlongPlusZUp", 0.0f, {0, -50}, {0, 0, 1}},
        // Looking along +X: screen right is world -Z, screen up is world +X.
        TurnCase{"AlongPlusXRight", 90.0f, {50, 0}, {0, 0, -1}},
        TurnCase{"AlongPlusXUp", 90.0f, {0, -50}, {1, 0, 0}}),
    [](const testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

TEST(DynamicStickDrag, ASlightPushWalksButLeavesTheAnimationAlone) {
    AvatarWorld t(600.0f);  // radius 300 px: past the 10 px drag threshold, 12 px is an input of 0.04
    t.pc->playerstate = PlayerState::Playing;
    t.step();
    t.push(kAt, {12, 0});
    EXPECT_NEAR(t.stick->direction().x, 0.04f, 1e-6f);
    EXPECT_EQ(t.stick->move, lt::vec3(1, 0, 0)) << "unit length whatever the deflection";
    EXPECT_FALSE(t.animator->get_bool("isWalk"));
    t.step(59);
    EXPECT_NEAR(t.avatar->transform().position().x, -1.0f, 1e-3f) << "a second at full speed 1";
}

struct ReleaseCase {
    const char* name;
    bool holding;
    PlayerState state;
    bool walk, transport, idle_trans;
};

class DynamicStickRelease : public testing::TestWithParam<ReleaseCase> {};

TEST_P(DynamicStickRelease, StopsTheDirectionAndTheAnimationInAnyState) {
    const ReleaseCase& c = GetParam();
    AvatarWorld t;
    if (c.holding) carry(t);
    t.pc->playerstate = PlayerState::Playing;
    t.step();
    t.push(kAt, {60, 0});
    t.pc->playerstate = c.state;
    t.animator->set_bool("isWalk", true);
    t.animator->set_bool("isTransport", true);
    t.animator->set_bool("isIdleTrans", false);
    t.up(kAt + lt::vec2(60, 0));
    EXPECT_EQ(t.stick->move, lt::vec3(0.0f));
    EXPECT_EQ(t.animator->get_bool("isWalk"), c.walk);
    EXPECT_EQ(t.animator->get_bool("isTransport"), c.transport);
    EXPECT_EQ(t.animator->get_bool("isIdleTrans"), c.idle_trans);
}

INSTANTIATE_TEST_SUITE_P(
    Releases, DynamicStickRelease,
    testing::Values(ReleaseCase{"Walking", false, PlayerState::Playing, false, true, false},
                    ReleaseCase{"Carrying", true, PlayerState::Playing, true, false, true},
                    ReleaseCase{"CarryingAfterTheFinish", true, PlayerState::Finish, true, false, true},
                    ReleaseCase{"WalkingAtACounter", false, PlayerState::InControlPoint, false, true, false}),
    [](const testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

// Fingers that come down on an item (a collider on a pass-through layer, seen from the main camera)
// are the world's: none of them ever moves the stick, however many there are and in whatever order
// they come and go.
TEST(DynamicStickPassThrough, NoFingerThatBeganOnAnItemMovesTheStick) {
    enum class Second { none, taps, lands_together };  // the second finger, on the other item
    struct Case {
        const char* what;
        Second second;
        bool lost_lift;  // the stick was hidden when the first finger lifted, so it never heard of it
    };
    for (const Case& c : {Case{"a second finger taps another item", Second::taps, false},
                          Case{"two fingers land on two items", Second::lands_together, false},
                          Case{"a lift the hidden stick never heard of", Second::none, true}}) {
        SCOPED_TRACE(c.what);
        const bool together = c.second == Second::lands_together;
        AvatarWorld t;
        t.pc->playerstate = PlayerState::Playing;
        const int items = *t.world->layers().intern("Order");
        t.stick->passThroughLayers.bits = 1u << items;
        lt::Object* cam = t.world->create_object("Camera");
        cam->set_tag("MainCamera");
        cam->transform().set_position({0, 0, 10});
        cam->transform().set_euler_angles({0, 180, 0});
        auto* camera = cam->add_component<lt::Camera>();
        lt::vec2 on[2];
        for (int i = 0; i < 2; ++i) {
            lt::Object* item = t.world->create_object("Item");
            item->set_layer(items);
            item->transform().set_position({i == 0 ? 2.0f : -2.0f, 0, 0});
            item->add_component<lt::SphereCollider>()->radius = 0.5f;
            const lt::vec3 p = camera->world_to_screen(item->transform().position(), t.world->input().screen_size());
            on[i] = {p.x, p.y};
        }
        t.step();
        lt::Input& input = t.world->input();
        input.finger_down(0, on[0]);
        if (together) input.finger_down(1, on[1]);
        t.step();
        if (c.second == Second::taps) {
            input.finger_down(1, on[1]);
            t.step();
            input.finger_up(1, on[1]);
            t.step();
        }
        for (int f = 1; f <= 10; ++f) {
            input.finger_move(0, on[0] + lt::vec2(30.0f * f, 20.0f * f));
            if (together) input.finger_move(1, on[1] + lt::vec2(-25.0f * f, 30.0f * f));
            t.step();
            ASSERT_EQ(t.stick->move, lt::vec3(0.0f)) << "frame " << f;
            ASSERT_FALSE(t.base->object().active_self());
        }
        if (c.lost_lift) t.stick_area->set_active(false);
        input.finger_up(0, on[0] + lt::vec2(300, 200));
        if (together) input.finger_up(1, on[1]);
        t.step();
        t.stick_area->set_active(true);
        t.step();

        // The next finger on open ground, whatever its number, is the stick's.
        t.push(kAt, {60, 0});
        EXPECT_TRUE(t.base->object().active_self());
        EXPECT_EQ(t.stick->move, lt::vec3(1, 0, 0));
    }
}

// --- JoyStick -------------------------------------------------------------------------------

// A full-screen touch area carrying the JoyStick, its 200-unit pad (hidden) and the pad's knob.
struct PadStickWorld : AvatarWorld {
    JoyStick* pad_stick;
    lt::RectTransform* pad;
    lt::RectTransform* pad_knob;
    explicit PadStickWorld(lt::vec2 screen) {
        world->input().set_screen_size(screen);
        stick_area->set_active(false);  // the dynamic stick is not used here
        lt::Object* canvas = world->create_object("PadCanvas");
        canvas->add_component<lt::Canvas>()->sort_order = 1;
        canvas->add_component<lt::CanvasScaler>();
        lt::Object* area = world->create_object("PadStick", canvas);
        auto* r = area->add_component<lt::RectTransform>();
        r->anchor_min = {0, 0};
        r->anchor_max = {1, 1};
        r->size_delta = {0, 0};
        area->add_component<lt::Image>()->color = {1, 1, 1, 0};
        pad_stick = area->add_component<JoyStick>();
        lt::Object* pad_object = world->create_object("Pad", area);
        pad = pad_object->add_component<lt::RectTransform>();
        pad->size_delta = {200, 200};
        pad->anchored_position = {-300, -500};
        pad_object->add_component<lt::Image>();
        pad_object->set_active(false);
        lt::Object* knob_object = world->create_object("Knob", pad_object);
        pad_knob = knob_object->add_component<lt::RectTransform>();
        pad_knob->size_delta = {80, 80};
        knob_object->add_component<lt::Image>();
        pad_stick->pad = pad;
        pad_stick->player = avatar;
    }
};

class PadStick : public testing::TestWithParam<lt::vec2> {};

TEST_P(PadStick, ThePadAppearsUnderTheFingerAndTheKnobStaysOnItsRim) {
    const lt::vec2 screen = GetParam();
    const float scale = screen.x / 1080.0f;  // pixels per canvas unit
    PadStickWorld t(screen);
    t.step();
    EXPECT_FALSE(t.pad->object().active_self());
    EXPECT_EQ(t.pad_stick->baseRect.get(), t.pad_stick->object().get_component<lt::RectTransform>());

    const lt::vec2 at = screen * lt::vec2(0.3f, 0.6f);
    t.down(at);
    ASSERT_TRUE(t.pad->object().active_self());
    const lt::vec2 centre = t.pad->screen_position().value_or(lt::vec2(-1));
    EXPECT_NEAR(centre.x, at.x, 1e-2f);
    EXPECT_NEAR(centre.y, at.y, 1e-2f);
    EXPECT_FALSE(t.animator->get_bool("isWalk")) << "the press alone does not walk";

    t.move(at + lt::vec2(40, 0) * scale);  // inside the pad
    EXPECT_NEAR(t.pad_knob->anchored_position.x, 40.0f, 1e-3f);
    EXPECT_NEAR(t.pad_knob->anchored_position.y, 0.0f, 1e-3f);
    EXPECT_TRUE(t.animator->get_bool("isWalk"));

    t.move(at + lt::vec2(600, -800) * scale);  // far outside, up and to the right
    EXPECT_NEAR(t.pad_knob->anchored_position.x, 60.0f, 1e-3f) << "on the circle of half the pad's width";
    EXPECT_NEAR(t.pad_knob->anchored_position.y, 80.0f, 1e-3f);
    EXPECT_NEAR(t.pad_stick->move.x, 0.6f, 1e-5f);
    EXPECT_NEAR(t.pad_stick->move.z, 0.8f, 1e-5f);
    EXPECT_NEAR(glm::length(t.pad_stick->move), 1.0f, 1e-6f);
    const lt::vec2 still = t.pad->screen_position().value_or(lt::vec2(-1));
    EXPECT_NEAR(still.x, at.x, 1e-2f) << "the pad does not follow the finger";

    t.up(at + lt::vec2(600, -800) * scale);
    EXPECT_EQ(t.pad_knob->anchored_position, lt::vec2(0.0f));
    EXPECT_EQ(t.pad_stick->move, lt::vec3(0.0f));
    EXPECT_FALSE(t.animator->get_bool("isWalk"));
    EXPECT_FALSE(t.pad->object().active_self());
}

INSTANTIATE_TEST_SUITE_P(Screens, PadStick, testing::Values(lt::vec2(1080, 1920), lt::vec2(540, 960)));

TEST(PadStick, TheThresholdKeepsItsSizeAndThePadItsAuthoredPlace) {
    PadStickWorld t({1080, 1920});
    t.step();
    t.pad_stick->MoveThreshold(-2.5f);
    EXPECT_EQ(t.pad_stick->MoveThreshold(), 2.5f);
    EXPECT_EQ(t.pad_stick->ScreenPointToAnchoredPosition({540, 960}), lt::vec2(0.0f)) << "the area's centre";
    EXPECT_EQ(t.pad_stick->ScreenPointToAnchoredPosition({0, 1920}), lt::vec2(-540, -960));
}

// Both sticks say once, at start, that they need an enclosing canvas.
TEST(Sticks, OutsideACanvasTheyReportItOnce) {
    AvatarWorld t;
    lt::Object* loose = t.world->create_object("LooseSticks");
    loose->add_component<DynamicJoystick>();
    loose->add_component<JoyStick>();
    t.step(3);
    const auto log = t.take_log();
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("The Joystick is not placed inside a canvas")), 2);
}

}  // namespace
}  // namespace game::test
