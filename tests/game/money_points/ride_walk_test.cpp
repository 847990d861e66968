// A small ride park scene built from the avatar, stick, money point, control point and finish line
// templates: it loads wired up, and a scripted run walks the avatar with the stick onto the money
// point, pays it off, and goes on to the control point.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/scripted_input.h"
#include "engine/look/camera.h"
#include "engine/look/register_render.h"
#include "engine/ui/graphics.h"
#include "game/avatar/control_point.h"
#include "game/avatar/dynamic_joystick.h"
#include "game/avatar/foot_print.h"
#include "game/avatar/player_controller.h"
#include "game/avatar/player_rotation.h"
#include "game/flow/game_manager.h"
#include "game/flow/score_manager.h"
#include "game/register_game.h"
#include "game/restaurant/money_point.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

struct RideWalk : lt::test::TestWorld {
    std::vector<std::string> complaints;  // warnings and errors of the run

    RideWalk() : TestWorld(lt::GameModule{&register_game_types}) {
        // The lookup keeps the render types from being registered a second time when the world
        // already has them.
        if (!world->types().find("MeshRenderer")) lt::register_render(world->types());
        // The sink is set before any scene loads, so complaints raised during loading are
        // collected too. It captures this, so the fixture has to stay where it was built while the
        // world can still log. Each line is copied into a string because a string_view does not
        // own its text.
        world->log().set_sink([this](lt::LogLevel level, std::string_view line) {
            if (level != lt::LogLevel::info) complaints.emplace_back(line);
        });
        world->scenes().set_assets(std::make_shared<lt::Assets>(std::string(LT_SOURCE_DIR)));
        // The build list holds a single scene, which is why load() asks for index 0.
        world->scenes().set_build({"tests/game/money_points/ride_walk.json"});
    }
    // Loading is kept apart from the constructor so that a test can put values in the store first.
    // A fatal assertion returns only from this function, so the calling test runs on after a
    // failed load.
    void load() {
        std::vector<std::string> errors;
        const bool loaded = world->scenes().load_now(0, &errors);
        std::string listed;
        for (const auto& e : errors) listed += "\n  " + e;
        ASSERT_TRUE(loaded) << listed;
    }
    lt::Object* at(const std::string& path) const { return world->find_path(path); }
    // Needs a loaded scene that holds a PlayerController, because the result of the search is
    // dereferenced at once.
    PlayerController& player() { return *world->find_first<PlayerController>(); }
    std::string said() const {
        std::string out;
        for (const auto& c : complaints) out += "\n  " + c;
        return out;
    }
};

TEST(RideWalkScene, LoadsWithEveryTemplateWiredUp) {
    RideWalk t;
    // The amount is stored before loading, so the label and the empty bar checked below belong to
    // a point with all of its 500 still to pay.
    t.store.set_int("Luna02", 500);
    t.load();
    t.step();

    lt::Object* avatar = t.at("Avatar");
    ASSERT_NE(avatar, nullptr);
    EXPECT_TRUE(avatar->compare_tag("Player"));
    auto* walker = avatar->get_component<PlayerRotation>();
    ASSERT_NE(walker, nullptr);
    // Comparing pointers shows that the scene's references resolved to these very components and
    // not to others of the same type.
    EXPECT_EQ(walker->joyStick.get(), t.at("AvatarStickCanvas/Stick")->get_component<DynamicJoystick>());
    EXPECT_EQ(walker->controller.get(), avatar->get_component<lt::CharacterController>());
    EXPECT_EQ(walker->player_controller(), &t.player());
    EXPECT_NE(avatar->get_component_in_children<lt::Animator>(), nullptr);
    EXPECT_FALSE(t.at("AvatarStickCanvas/Stick")->active_self()) << "no stick before play";

    auto* point = t.at("MoneyPointLuna02")->get_component<MoneyPoint>();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->ObjName, "Luna02");
    EXPECT_EQ(point->OpenObj.get(), t.at("Ride2"));
    EXPECT_EQ(t.at("MoneyPointLuna02/MoneyCount")->get_component<lt::Text3D>()->text, "$500");
    EXPECT_EQ(t.at("MoneyPointLuna02/Bar/ScroolBar")->get_component<lt::Image>()->fill_amount, 0.0f);

    EXPECT_EQ(t.at("ControlPoint2")->get_component<ControlPoint>()->ControlPointNum, 2);
    EXPECT_TRUE(t.at("ControlPoint2")->compare_tag("ControlPoint"));
    EXPECT_EQ(t.at("ControlPoint2/Label")->get_component<lt::Text3D>()->text, "2");

    // Two more seconds of running give warnings that come only from later frames a chance to show
    // up.
    t.step(120);
    EXPECT_TRUE(t.complaints.empty()) << t.said();
}

TEST(RideWalkScene, TheAvatarWalksWithTheStickOntoTheMoneyPointAndPaysItOff) {
    RideWalk t;
    t.store.set_int("Luna02", 500);
    // 2000 is more than the point costs, so the payment can finish and leaves 2000 - 500 = 1500.
    t.store.set_int("Money", 2000);
    t.load();
    // The avatar walks against the stick: dragging down the screen walks it along +Z onto the
    // point, dragging left walks it along +X onto the control point.
    std::string why;
    // Times are seconds of world time and positions are screen pixels. The tap comes first because
    // the stick is hidden until play starts. Each drag then moves 130 pixels from where the finger
    // went down, first down the screen from 1400 to 1530, later left from 540 to 410.
    auto script = lt::ScriptedInput::parse("ride_walk_input", R"([
        {"at": 0.2, "tap": [540, 700]},
        {"at": 0.5, "down": [540, 1400], "finger": 0},
        {"at": 0.6, "move": [540, 1530], "finger": 0},
        {"at": 2.05, "up": [540, 1530], "finger": 0},
        {"at": 4.0, "down": [540, 1400], "finger": 0},
        {"at": 4.1, "move": [410, 1400], "finger": 0},
        {"at": 6.0, "up": [410, 1400], "finger": 0}
    ])", &why);
    ASSERT_TRUE(script) << why;

    lt::Object* avatar = t.at("Avatar");
    lt::Animator* animator = avatar->get_component<lt::Animator>();
    // A Ref is held because the bar goes away with the money point once it is paid off. From then
    // on get() gives null and the per-frame check below is skipped, where a raw pointer would
    // dangle.
    const lt::Ref<lt::Image> bar(t.at("MoneyPointLuna02/Bar/ScroolBar")->get_component<lt::Image>());
    std::size_t most_prints = 0;
    bool walked_animated = false;
    int part_filled_frames = 0;
    // Runs frame by frame until the world clock reaches the given second. The 1e-9 keeps rounding
    // in the clock from adding a frame when it already stands at the target.
    auto run_until = [&](double seconds) {
        while (t.world->time().now + 1e-9 < seconds) {
            // Input is applied before the step and for the time that step will reach, so an event
            // takes effect in the frame in which it falls due.
            script->apply(t.world->time().now + lt::test::TestWorld::kDt, t.world->input(),
                          [](const lt::ScriptedEvent&) {});
            t.step();
            // The highest count of any frame is kept, so the later check does not depend on how
            // many prints are left at that moment.
            most_prints = std::max(most_prints, t.world->find_all<FootPrint>().size());
            walked_animated = walked_animated || animator->get_bool("isWalk");
            if (const lt::Image* fill = bar.get()) {
                // The stored value is what remains to be paid: with 200 left, 300 / 500 gives a
                // bar filled to 0.6.
                const float paid = static_cast<float>(500 - t.store.get_int("Luna02")) / 500.0f;
                EXPECT_NEAR(fill->fill_amount, paid, 1e-6f) << "the bar shows the part paid";
                // Adds 1 only for frames strictly between empty and full. A payment made in one go
                // would leave the count at 0.
                part_filled_frames += paid > 0.0f && paid < 1.0f;
            }
        }
    };

    // 0.4 s lies after the tap at 0.2 and before the finger goes down at 0.5, so the tap alone
    // accounts for the change of state.
    run_until(0.4);
    EXPECT_EQ(t.player().playerstate, PlayerState::Playing) << "the first tap starts play";
    EXPECT_TRUE(t.at("AvatarStickCanvas/Stick")->active_self());

    // Stops just after the finger lifts at 2.05, early enough to see the avatar standing on the
    // point with nothing paid yet.
    run_until(2.1);
    const lt::vec3 stood = avatar->transform().position();
    EXPECT_NEAR(stood.x, 0.0f, 1e-3f);
    EXPECT_NEAR(stood.z, 0.0f, 0.5f) << "on the point";
    EXPECT_TRUE(walked_animated);
    EXPECT_FALSE(animator->get_bool("isWalk")) << "released";
    EXPECT_GT(most_prints, 3u) << "footprints behind it";
    EXPECT_EQ(t.store.get_int("Luna02"), 500) << "still settling";

    // The next touch comes at 4.0, so the whole payment happens while nobody holds the stick.
    run_until(3.5);
    EXPECT_EQ(t.store.get_int("Luna02"), 0);
    EXPECT_EQ(t.store.get_int("Money"), 1500);
    EXPECT_EQ(t.at("MoneyPointLuna02"), nullptr) << "the point is gone";
    EXPECT_TRUE(t.at("Ride2")->active_self()) << "and the ride it guarded is open";
    EXPECT_GT(part_filled_frames, 20) << "the bar filled step by step";

    // The last event is at 6.0, which leaves two seconds for the arrival at the control point to
    // settle.
    run_until(8.0);
    EXPECT_EQ(t.player().playerstate, PlayerState::InControlPoint);
    EXPECT_EQ(t.player().playerstatus, PlayerStatus::InOrder);
    EXPECT_NEAR(avatar->transform().position().x, 5.0f, 0.3f) << "stopped as it stepped in";
    EXPECT_EQ(t.at("LevelFrame/Cameras/vcam3")->get_component<lt::VirtualCamera>()->priority, 1);
    EXPECT_FALSE(t.at("AvatarStickCanvas/Stick")->active_self()) << "settled at the counter: no stick";
    EXPECT_TRUE(t.complaints.empty()) << t.said();
}

}  // namespace
}  // namespace game
