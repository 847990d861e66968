// Walking the avatar with the stick: direction and speed, when the stick shows and the avatar
// moves, what it carries, and the control points it steps into.
#include <gtest/gtest.h>

#include <string>

#include "game/avatar/control_point.h"
#include "game/base/ride_park.h"
#include "tests/game/avatar/avatar_world.h"

namespace game::test {
namespace {

constexpr lt::vec2 kAt{540, 1200};  // where the finger lands; the base is 200 px wide (radius 100)
constexpr float kDt = lt::test::TestWorld::kDt;

// On the ground, walks.x is -by.x and walks.z is by.y, both divided by the length of by. The
// Diagonal row travels (30, 40), length 50, so the avatar walks (-0.6, 0, 0.8).
struct WalkCase {
    const char* name;
    lt::vec2 by;      // the finger's travel in screen pixels (y grows downwards)
    lt::vec3 walks;   // the unit direction the avatar walks in
};

class AvatarWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(AvatarWalk, AgainstTheStickAtFullSpeedWhateverTheDeflection) {
    const WalkCase& c = GetParam();
    AvatarWorld t;
    t.walker->speed = 2.0f;
    t.pc->playerstate = PlayerState::Playing;
    t.step();
    t.push(kAt, c.by);  // the second of these frames walks the first step
    const lt::vec3 walked = t.avatar->transform().position();
    EXPECT_NEAR(glm::length(walked), 2.0f * kDt, 1e-5f) << "one frame at full speed";

    t.step(179);  // holding the finger still keeps the direction
    const lt::vec3 p = t.avatar->transform().position();
    // One walking frame from push and 179 held ones make 180. The tolerance is a hundred times
    // wider than for the single frame because rounding adds up over them.
    EXPECT_NEAR(p.x, c.walks.x * 2.0f * 180 * kDt, 1e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f) << "no vertical motion";
    EXPECT_NEAR(p.z, c.walks.z * 2.0f * 180 * kDt, 1e-3f);
    EXPECT_GT(glm::dot(t.avatar->transform().forward(), c.walks), 0.999f) << "turned toward the walk";

    const lt::quat facing = t.avatar->transform().rotation();
    // up() steps a frame itself and p was taken before it, so even the frame of the release must
    // not move the avatar. The facing is compared exactly.
    t.up(kAt + c.by);
    t.step(10);
    EXPECT_NEAR(glm::distance(t.avatar->transform().position(), p), 0.0f, 1e-6f) << "released: stands";
    EXPECT_EQ(t.avatar->transform().rotation(), facing) << "and keeps facing where it went";
}

// Travels of 20, 100 and 300 pixels lie inside, on and beyond the radius of 100 and must all give
// the same speed. The names become parts of gtest names, so they must be unique and hold no spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Sticks, AvatarWalk,
    testing::Values(WalkCase{"SlightPushRight", {20, 0}, {-1, 0, 0}}, WalkCase{"FullPushRight", {100, 0}, {-1, 0, 0}},
                    WalkCase{"PastTheRim", {300, 0}, {-1, 0, 0}}, WalkCase{"UpTheScreen", {0, -60}, {0, 0, -1}},
                    WalkCase{"Diagonal", {30, 40}, {-0.6f, 0, 0.8f}}),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

struct StateCase {
    const char* name;
    PlayerState state;
    PlayerStatus status;
    bool shown;  // the stick's object after the frame
    bool walks;
};

class AvatarStickByState : public testing::TestWithParam<StateCase> {};

// The finger stays down through the 30 frames, so the state set by the case stops the walk, not a
// released stick. The walker keeps its default speed, hence a loose bound of 0.1 instead of a
// computed distance.
TEST_P(AvatarStickByState, ShowsTheStickAndWalksOnlyInPlay) {
    const StateCase& c = GetParam();
    AvatarWorld t;
    t.pc->playerstate = PlayerState::Playing;
    t.step();
    t.push(kAt, {100, 0});
    const lt::vec3 before = t.avatar->transform().position();
    t.pc->playerstate = c.state;
    t.pc->playerstatus = c.status;
    t.step(30);
    EXPECT_EQ(t.stick_area->active_self(), c.shown);
    EXPECT_EQ(glm::distance(t.avatar->transform().position(), before) > 0.1f, c.walks);
}

// Showing and walking are separate: in Finish and on entering a counter the stick is visible while
// the avatar stands. InControlPoint appears twice because the status decides there: InOrder hides
// the stick, OutOrder leaves it shown.
INSTANTIATE_TEST_SUITE_P(
    States, AvatarStickByState,
    testing::Values(StateCase{"Prepare", PlayerState::Prepare, PlayerStatus::OutOrder, false, false},
                    StateCase{"Playing", PlayerState::Playing, PlayerStatus::OutOrder, true, true},
                    // hidden and shown again within the frame
                    StateCase{"PlayingInOrder", PlayerState::Playing, PlayerStatus::InOrder, true, true},
                    StateCase{"SettledAtACounter", PlayerState::InControlPoint, PlayerStatus::InOrder, false, false},
                    // the two seconds before the director settles the avatar: visible, without effect
                    StateCase{"EnteringACounter", PlayerState::InControlPoint, PlayerStatus::OutOrder, true, false},
                    StateCase{"Finish", PlayerState::Finish, PlayerStatus::OutOrder, true, false}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

struct HoldCase {
    const char* name;
    int carried;         // children of the hold point
    bool grass;          // inGrassArea
    int counted_before;  // itemHoldingNo at the start of the frame
    bool hold_after;     // isHold after one frame of play (it starts true)
    int counted_after;
};

class AvatarCarry : public testing::TestWithParam<HoldCase> {};

// A frame tests the old count against zero, then replaces it by the number of the hold point's
// children. With 2 children and an old count of 0, isHold is cleared although something is
// carried, and the count becomes 2.
TEST_P(AvatarCarry, AnEmptyHoldPointClearsIsHoldUnlessInTheGrass) {
    const HoldCase& c = GetParam();
    AvatarWorld t;
    for (int i = 0; i < c.carried; ++i) t.world->create_object("Item" + std::to_string(i), t.hold);
    t.walker->inGrassArea = c.grass;
    t.walker->itemHoldingNo = c.counted_before;
    t.pc->isHold = true;
    t.pc->playerstate = PlayerState::Playing;
    t.step();
    EXPECT_EQ(t.pc->isHold, c.hold_after);
    EXPECT_EQ(t.walker->itemHoldingNo, c.counted_after);
}

// The test is for exactly zero: -3 leaves isHold true, and the frame sets the count to 0, so the
// following frame outside the grass would clear it as in the first row.
INSTANTIATE_TEST_SUITE_P(
    Loads, AvatarCarry,
    testing::Values(HoldCase{"EmptyHandsClearAtOnce", 0, false, 0, false, 0},
                    HoldCase{"InTheGrassItStays", 0, true, 0, true, 0},
                    HoldCase{"CarryingTwoItStays", 2, false, 2, true, 2},
                    // the count tested is last frame's, refreshed after the test
                    HoldCase{"AFreshCountOfZeroClearsOnce", 2, false, 0, false, 2},
                    HoldCase{"ANegativeCountIsRepaired", 0, false, -3, true, 0}),
    [](const testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

TEST(AvatarCarry, TheCountFollowsTheHoldPointOnlyInPlay) {
    AvatarWorld t;
    t.world->create_object("Box", t.hold);
    // The box is already in place during this frame, so the 0 comes from the state Prepare and not
    // from an empty hold point.
    t.step();
    EXPECT_EQ(t.walker->itemHoldingNo, 0) << "not counted before play";
    t.pc->playerstate = PlayerState::Playing;
    t.step();
    EXPECT_EQ(t.walker->itemHoldingNo, 1);
    t.world->create_object("Box2", t.hold);
    t.step();
    EXPECT_EQ(t.walker->itemHoldingNo, 2);
}

// --- Control points ---------------------------------------------------------------------------

// Stands in for the ride park's manager: the avatar sees the park only as a RidePark.
struct StandInPark : RidePark {
    int currentLuna = 0;
    bool queue_open(std::size_t) const override { return false; }
    void select_ride(int ride) override { currentLuna = ride; }
};

StandInPark* add_ride_park(AvatarWorld& t) {
    // The type is registered once per world, with RidePark as its base, so that a lookup for a
    // RidePark can match it.
    if (!t.world->types().find("StandInPark")) t.world->types().add<StandInPark>("StandInPark").base<RidePark>();
    return t.world->create_object("RidePark")->add_component<StandInPark>();
}

struct PointCase {
    const char* name;
    const char* tag;
    bool marker;  // carries a ControlPoint component
    int number;
    int live_camera;  // 1 to 4 for vcam1 to vcam4
    PlayerState state;
    int ride;
};

class AvatarControlPoint : public testing::TestWithParam<PointCase> {};

TEST_P(AvatarControlPoint, StepsIntoTheCheckoutOfItsNumber) {
    const PointCase& c = GetParam();
    AvatarWorld t;
    t.add_director();
    StandInPark* park = add_ride_park(t);
    lt::Object* point = t.world->create_object("ControlPoint");
    point->set_tag(c.tag);
    // The point is placed ten units from the avatar, so the first three frames run outside it and
    // the ASSERT can fix vcam1 as the starting camera; the avatar is then moved in while already
    // playing.
    point->transform().set_position({0, 0, 10});
    auto* volume = point->add_component<lt::BoxCollider>();
    volume->is_trigger = true;
    volume->size = {2, 2, 2};
    if (c.marker) point->add_component<ControlPoint>()->ControlPointNum = c.number;
    t.pc->playerstate = PlayerState::Playing;
    t.step(3);
    ASSERT_EQ(t.live_camera(), 1);

    t.avatar->transform().set_position({0, 0, 10});
    t.step(3);
    EXPECT_EQ(t.live_camera(), c.live_camera);
    EXPECT_EQ(t.pc->playerstate, c.state);
    EXPECT_EQ(park->currentLuna, c.ride);
    // The condition groups as (marker or tag not starting with C) ? 0 : 1. Only
    // TaggedWithoutMarker has both parts false, so it alone expects the warning, and just once
    // over the three frames.
    EXPECT_EQ(t.warnings_containing("has no ControlPoint component"), c.marker || c.tag[0] != 'C' ? 0 : 1);
    if (c.state == PlayerState::InControlPoint) {
        // Together with the frames already stepped since entering, these must carry the clock past
        // the two seconds.
        t.step(121);
        EXPECT_EQ(t.pc->playerstatus, PlayerStatus::InOrder) << "settled two seconds later";
        EXPECT_FALSE(t.stick_area->active_self());
    }
}

// Numbers 1 to 3 map to the camera one higher and to the ride of the same number: 2 gives vcam3
// and ride 2. 0 and 4 lie just outside and change nothing. NotTagged carries the valid number 2,
// so the tag alone keeps it out.
INSTANTIATE_TEST_SUITE_P(
    Points, AvatarControlPoint,
    testing::Values(PointCase{"NumberZero", "ControlPoint", true, 0, 1, PlayerState::Playing, 0},
                    PointCase{"One", "ControlPoint", true, 1, 2, PlayerState::InControlPoint, 1},
                    PointCase{"Two", "ControlPoint", true, 2, 3, PlayerState::InControlPoint, 2},
                    PointCase{"Three", "ControlPoint", true, 3, 4, PlayerState::InControlPoint, 3},
                    PointCase{"NumberFour", "ControlPoint", true, 4, 1, PlayerState::Playing, 0},
                    PointCase{"NotTagged", "Untagged", true, 2, 1, PlayerState::Playing, 0},
                    PointCase{"TaggedWithoutMarker", "ControlPoint", false, 0, 1, PlayerState::Playing, 0}),
    [](const testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

TEST(AvatarControlPoint, WithoutARideParkOnlyTheCheckoutHappens) {
    AvatarWorld t;
    t.add_director();
    lt::Object* point = t.world->create_object("ControlPoint");
    point->set_tag("ControlPoint");
    // The point is left at its default position, where the avatar also stands, so the overlap
    // exists from the first frame and no move is needed.
    point->add_component<lt::BoxCollider>()->is_trigger = true;
    point->add_component<ControlPoint>()->ControlPointNum = 3;
    t.pc->playerstate = PlayerState::Playing;
    t.step(3);
    EXPECT_EQ(t.live_camera(), 4);
    EXPECT_EQ(t.pc->playerstate, PlayerState::InControlPoint);
    EXPECT_EQ(t.warnings_containing("ClickerManager"), 0);
}

TEST(AvatarWalkFaults, MissingPiecesAreSkippedAndSaidOnce) {
    AvatarWorld t;
    lt::Object* lone = t.world->create_object("Lone");
    auto* walker = lone->add_component<PlayerRotation>();
    t.pc->playerstate = PlayerState::Playing;
    t.step(5);
    // Five frames and a count of 1 mean one warning per field, not one per frame.
    EXPECT_EQ(t.warnings_containing("Lone: PlayerRotation.joyStick"), 1);
    EXPECT_EQ(t.warnings_containing("Lone: PlayerRotation.HoldPoint"), 1);
    walker->joyStick = t.stick;
    t.push(kAt, {100, 0});
    t.step(3);
    EXPECT_EQ(t.warnings_containing("Lone: PlayerRotation.controller"), 1);
    // Only four frames have followed the pushed stick by now, so the check asks for a turn toward
    // -x and not for a finished one.
    EXPECT_GT(glm::dot(lone->transform().forward(), lt::vec3(-1, 0, 0)), 0.0f) << "still turns";
}

}  // namespace
}  // namespace game::test
