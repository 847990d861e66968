// The avatar component: its declared shape in scene data, the finish keys at scene start, and the
// freeze at the end of a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/tweens.h"
#include "tests/game/avatar/avatar_world.h"

namespace game::test {
namespace {

// Only the presence of each name is tested: a field's type or default is not, and a registered
// field absent from the table goes unnoticed.
TEST(AvatarShape, EveryDeclaredFieldIsRegisteredUnderItsName) {
    struct Shape {
        const char* type;
        std::vector<const char*> fields;
    };
    const Shape shapes[] = {
        {"PlayerController",
         {"rb", "FootprintSpacer", "LastFootprint", "WhichFoot", "LeftPrefab", "RightPrefab", "TouchingGround",
          "FootstepSmoke", "mValue", "CargoPoint", "StackBalance", "CargoObj", "cargoCount", "cargoCapacity",
          "coinsManager", "speed", "gravity", "velocity", "walkPoint", "walkPointRange", "controller", "pathFollower",
          "minRotation", "maxRotation", "currentRotation", "vMil", "movementDelay", "isHold", "playerstate",
          "playerstatus", "stageLevel"}},
        {"PlayerRotation",
         {"player", "joyStick", "controller", "whatIsPlatform", "perceptionPoint", "perceptionRadius", "itemPositions",
          "HoldPoint", "capasityText", "Scythe", "holdCapsity", "itemHoldingNo", "speed", "lookSpeed", "gravity",
          "velocity", "inGrassArea"}},
        {"DynamicJoystick", {"move", "player", "handle_range", "dead_zone", "axis_options", "move_threshold"}},
        {"JoyStick", {"moveThreshold", "pad", "move", "moveSpeed", "player", "baseRect", "cam", "canvas", "fixedPosition"}},
        {"FootPrint", {"Lifetime", "mark", "OrigSize"}},
        {"FootStepSmoke", {"partSys", "pathFollower", "durationDW", "particleDuration"}},
        {"FollowBox", {"pathFollower", "pathFollower2"}},
        {"WheelArm", {"pointCheck", "checkDistance", "whatIsArm", "isTouch"}},
        {"ControlPoint", {"ControlPointNum"}},
        {"FinishCol", {"player"}},
    };
    AvatarWorld t;
    for (const Shape& s : shapes) {
        const lt::TypeInfo* type = t.world->types().find(s.type);
        // A missing type ends the test, as its null pointer could not be asked for fields; a
        // missing field is only recorded and the loop goes on.
        ASSERT_NE(type, nullptr) << s.type;
        for (const char* f : s.fields) EXPECT_NE(type->field(f), nullptr) << s.type << "." << f;
    }
    EXPECT_TRUE(t.world->types().find("DynamicJoystick")->is_a(*t.world->types().find("Joystick")))
        << "found wherever the engine's stick is looked for";
}

TEST(AvatarShape, AFreshAvatarReportsTheStartOfARun) {
    // No frame is stepped, so these are the values set at construction.
    AvatarWorld t;
    EXPECT_EQ(t.pc->playerstate, PlayerState::Prepare);
    EXPECT_EQ(t.pc->playerstatus, PlayerStatus::OutOrder);
    EXPECT_EQ(t.pc->stageLevel, StageLevel::Level01);
    EXPECT_FALSE(t.pc->isHold);
}

TEST(AvatarStart, ClearsTheFinishKeysAndRefillsTheCargoCount) {
    AvatarWorld t;
    // Nonzero values go in first, since a later 0 proves a reset only if the key held something
    // else.
    t.store.set_int("FinishScore", 40);
    t.store.set_int("FinishScore3X", 120);
    t.store.set_int("Profit", 7);
    t.store.set_int("TotalScore", 300);
    t.pc->cargoCount = 3;
    t.step();
    EXPECT_EQ(t.store.get_int("FinishScore"), 0);
    EXPECT_EQ(t.store.get_int("FinishScore3X"), 0);
    EXPECT_EQ(t.store.get_int("Profit"), 0);
    EXPECT_EQ(t.store.get_int("TotalScore"), 300) << "the accumulated total is kept";
    EXPECT_EQ(t.pc->cargoCount, 12);
}

// Tweens on the avatar, a direct child and a grandchild, each noting its completion.
struct TweenedAvatar {
    bool own_done = false, child_done = false, grandchild_done = false;
    lt::Object* grandchild = nullptr;
    // The callbacks write through this, so the object must stay at its address while the world
    // steps. The targets form a chain, the avatar, HoldPoint under it and Hand under HoldPoint,
    // which tells ending the direct children's tweens from ending the whole subtree's.
    explicit TweenedAvatar(AvatarWorld& t) {
        grandchild = t.world->create_object("Hand", t.hold);
        lt::tween_move(*t.avatar, {0, 0, 5}, 1.0f).on_complete([this] { own_done = true; });
        lt::tween_scale(*t.hold, {2, 2, 2}, 1.0f).on_complete([this] { child_done = true; });
        lt::tween_scale(*grandchild, {2, 2, 2}, 1.0f).on_complete([this] { grandchild_done = true; });
    }
};

struct FreezeCase {
    PlayerState state;
    bool frozen;
};

class AvatarFreeze : public testing::TestWithParam<FreezeCase> {};

// Each check compares a condition with c.frozen, so one body serves both outcomes: for Died the
// speed must be 0, for Playing it must not.
TEST_P(AvatarFreeze, OnlyTheEndStatesStopMusicBodyFollowerAndTweens) {
    const FreezeCase c = GetParam();
    AvatarWorld t;
    GameManager* director = t.add_director();
    t.step();
    TweenedAvatar tweens(t);
    t.body->velocity = {1, 0, 0};
    t.follower->speed = 3.0f;
    t.pc->playerstate = c.state;
    t.step();
    EXPECT_EQ(director->backSong.get()->active_self(), !c.frozen) << "the music object is switched off";
    EXPECT_EQ(t.body->velocity == lt::vec3(0.0f), c.frozen);
    EXPECT_EQ(t.follower->speed == 0.0f, c.frozen);

    // Another component sets a speed in between: it does not outlast the next frame.
    t.follower->speed = 4.0f;
    // A freeze done once on entering the state would leave these new values standing; zeros after
    // the next frame show that it is applied again.
    t.body->velocity = {0, 0, 2};
    t.step();
    EXPECT_EQ(t.follower->speed == 0.0f, c.frozen);
    EXPECT_EQ(t.body->velocity == lt::vec3(0.0f), c.frozen);

    // The tweens last one second; the grandchild's completion shows that these frames are enough,
    // so a false flag means an ended tween and not one still running.
    t.step(90);
    EXPECT_EQ(tweens.own_done, !c.frozen);
    EXPECT_EQ(tweens.child_done, !c.frozen);
    EXPECT_TRUE(tweens.grandchild_done) << "only the direct children's tweens end";
}

// PreFinish and AfterFinish are among the states that do not freeze, in spite of their names.
INSTANTIATE_TEST_SUITE_P(States, AvatarFreeze,
                         testing::Values(FreezeCase{PlayerState::Died, true}, FreezeCase{PlayerState::Finish, true},
                                         FreezeCase{PlayerState::Final, true}, FreezeCase{PlayerState::Prepare, false},
                                         FreezeCase{PlayerState::Playing, false},
                                         FreezeCase{PlayerState::InControlPoint, false},
                                         FreezeCase{PlayerState::PreFinish, false},
                                         FreezeCase{PlayerState::AfterFinish, false},
                                         FreezeCase{PlayerState::Ads, false}));

// The state is left alone, so the removal of the component and not a freeze ends the tweens. The
// instantiated cases above run as States/AvatarFreeze, so this plain suite of the same name does
// not clash.
TEST(AvatarFreeze, RemovingTheComponentEndsItsTweensWithoutCallbacks) {
    AvatarWorld t;
    t.step();
    TweenedAvatar tweens(t);
    t.step();
    t.world->destroy(t.pc);
    t.step(90);
    EXPECT_FALSE(tweens.own_done);
    EXPECT_FALSE(tweens.child_done);
    EXPECT_TRUE(tweens.grandchild_done);
}

TEST(AvatarFreeze, WithoutBodyFollowerOrDirectorItSkipsThoseStepsAndSaysSoOnce) {
    AvatarWorld t;
    // Lone has the component and nothing it works on, while the fixture's avatar has its own
    // PlayerController in the same world. The "Lone: " prefix in the searched texts keeps that
    // one's warnings out of the counts.
    lt::Object* lone = t.world->create_object("Lone");
    auto* pc = lone->add_component<PlayerController>();
    bool done = false;
    t.step();
    lt::tween_move(*lone, {1, 0, 0}, 0.5f).on_complete([&] { done = true; });
    pc->playerstate = PlayerState::Finish;
    // The tween needs half a second, so left alone it would complete within these frames. They
    // also repeat the freeze, so a count of 1 below means one warning per missing piece, not one
    // per frame.
    t.step(60);
    EXPECT_FALSE(done) << "the tweens still end";
    for (const char* field : {"Lone: PlayerController.rb", "Lone: PlayerController.pathFollower",
                              "Lone: PlayerController.GameManager.intance"})
        EXPECT_EQ(t.warnings_containing(field), 1) << field;
}

}  // namespace
}  // namespace game::test
