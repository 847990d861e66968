// The on-screen stick: where its base appears, what input a drag gives, and what release resets.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/ui/ui_world.h"

namespace lt::test {
namespace {

// A full-screen touch area with the stick; its base is 200 units wide (radius 100), its knob 80.
template <class Stick = Joystick>
struct StickWorld : UiWorld {
    // The object under test: the platform's Joystick by default, or a stick derived from it.
    Stick* stick;
    RectTransform* base;
    RectTransform* knob;
    explicit StickWorld(vec2 screen = {1080, 1920}) : UiWorld(screen) {
        Object* area = box("Stick", canvas, {0, 0}, {0, 0});
        // Anchors at opposite corners with no extra size stretch the area over the whole canvas.
        area->get_component<RectTransform>()->anchor_min = {0, 0};
        area->get_component<RectTransform>()->anchor_max = {1, 1};
        // Fully transparent, yet still a graphic, so fingers anywhere on the area hit the stick.
        area->add_component<Image>()->color = {1, 1, 1, 0};
        // Adding the base lets a derived stick be found as a Joystick; a type that is already
        // registered is left alone.
        if (!world->types().find(typeid(Stick)))  // a game stick, as a game subsystem registers it
            world->types().add<Stick>("TestStick").template base<Joystick>();
        stick = area->add_component<Stick>();
        base = image("Base", area, {0, 0}, {200, 200})->get_component<RectTransform>();
        knob = image("Knob", &base->object(), {0, 0}, {80, 80})->get_component<RectTransform>();
        stick->background = base;
        stick->handle = knob;
    }
    // Falls back to (-1, -1), a point off the screen, so a missing position fails the comparison
    // instead of crashing the test.
    vec2 base_centre() const { return base->screen_position().value_or(vec2(-1)); }
};

void expect_near(vec2 got, vec2 want, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

struct StickCase {
    const char* name;
    vec2 screen;
    float dead_zone;
    float move_threshold;
    AxisOptions axis;
    float handle_range;
    vec2 drag_by;     // pixels from where the finger came down (screen y grows downwards)
    vec2 input;       // expected, y up
    vec2 base_moved;  // pixels the base slid
};

class Stick : public testing::TestWithParam<StickCase> {};

TEST_P(Stick, DragGivesTheInputAndReleaseResetsIt) {
    const StickCase& c = GetParam();
    StickWorld<> t(c.screen);
    t.stick->dead_zone = c.dead_zone;
    t.stick->move_threshold = c.move_threshold;
    t.stick->axis_options = c.axis;
    t.stick->handle_range = c.handle_range;
    // The base is visible when built; the stick hides it during this first frame.
    t.step();
    EXPECT_FALSE(t.base->object().active_self()) << "hidden until a finger lands";

    const vec2 at{300, 700};
    t.down(at);
    EXPECT_TRUE(t.base->object().active_in_hierarchy());
    expect_near(t.base_centre(), at, 1e-3f, "the base appears centred under the finger");
    EXPECT_EQ(t.stick->direction(), vec2(0));

    // The drag runs from the press point, where the base is centred, so drag_by is also the
    // finger's offset from the base's first centre.
    t.move(at + c.drag_by);
    expect_near(t.stick->direction(), c.input, 1e-5f, "input");
    EXPECT_FLOAT_EQ(t.stick->horizontal(), t.stick->direction().x);
    EXPECT_FLOAT_EQ(t.stick->vertical(), t.stick->direction().y);
    EXPECT_LE(glm::length(t.stick->direction()), 1.0f + 1e-6f);
    expect_near(t.base_centre(), at + c.base_moved, 1e-2f, "base");
    // The knob moves in canvas units, not pixels: an input of 0.5 with a range of 0.5 puts it 0.5
    // * 100 * 0.5 = 25 units out, whatever the screen size.
    expect_near(t.knob->anchored_position, c.input * 100.0f * c.handle_range, 1e-3f, "knob");

    // Lifting the finger clears the input, hides the base and centres the knob.
    t.up(at + c.drag_by);
    EXPECT_EQ(t.stick->direction(), vec2(0));
    EXPECT_FALSE(t.base->object().active_self());
    EXPECT_EQ(t.knob->anchored_position, vec2(0));

    // Given as a share of the screen so that it stays inside the smaller one too: (351, 748.8)
    // there and (702, 1497.6) on the larger.
    const vec2 again = c.screen * vec2(0.65f, 0.78f);
    t.down(again);
    expect_near(t.base_centre(), again, 1e-3f, "the next press places the base afresh");
}

constexpr vec2 kPhone{1080, 1920};
constexpr vec2 kHalf{540, 960};  // canvas scale 0.5: the 100-unit radius is 50 pixels
constexpr AxisOptions kBoth = AxisOptions::both;
// The threshold counts in radii. A drag of 300 pixels with radius 100 and threshold 1 leaves 200
// over, and the base slides that far. On the diagonal, (300, 400) is 500 long, so 400 is left over
// and splits into (240, 320). With threshold 3, 150 pixels is only 1.5 radii, so the base stays
// and the input is cut to length 1. The dead zone row gives 15 / 100 = 0.15, below 0.2, hence
// zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stick,
    testing::Values(
        StickCase{"InsideTheDeadZone", kPhone, 0.2f, 1, kBoth, 1, {15, 0}, {0, 0}, {0, 0}},
        StickCase{"PartWay", kPhone, 0, 1, kBoth, 1, {50, 0}, {0.5f, 0}, {0, 0}},
        StickCase{"UpTheScreenIsPositive", kPhone, 0, 1, kBoth, 1, {0, -60}, {0, 0.6f}, {0, 0}},
        StickCase{"BeyondOneIsNormalised", kPhone, 0, 3, kBoth, 1, {0, 150}, {0, -1}, {0, 0}},
        StickCase{"BeyondTheThresholdTheBaseSlides", kPhone, 0, 1, kBoth, 1, {300, 0}, {1, 0}, {200, 0}},
        StickCase{"SlidesAlongTheDiagonal", kPhone, 0, 1, kBoth, 1, {300, 400}, {0.6f, -0.8f}, {240, 320}},
        StickCase{"NegativeThresholdCountsAsItsSize", kPhone, 0, -1, kBoth, 1, {300, 0}, {1, 0}, {200, 0}},
        StickCase{"HorizontalOnly", kPhone, 0, 1, AxisOptions::horizontal, 1, {30, 40}, {0.3f, 0}, {0, 0}},
        StickCase{"VerticalOnly", kPhone, 0, 1, AxisOptions::vertical, 1, {30, 40}, {0, -0.4f}, {0, 0}},
        StickCase{"HandleRangeShortensTheKnob", kPhone, 0, 1, kBoth, 0.5f, {50, 0}, {0.5f, 0}, {0, 0}},
        StickCase{"SmallerScreenPartWay", kHalf, 0, 1, kBoth, 1, {25, 0}, {0.5f, 0}, {0, 0}},
        StickCase{"SmallerScreenSlides", kHalf, 0, 1, kBoth, 1, {150, 0}, {1, 0}, {100, 0}}),
    [](const testing::TestParamInfo<StickCase>& info) { return std::string(info.param.name); });

TEST(Stick, OutsideACanvasReportsItOnceAndIgnoresFingers) {
    UiWorld t;
    Object* loose = t.world->create_object("LooseStick");
    auto* stick = loose->add_component<Joystick>();
    Object* base = t.world->create_object("Base", loose);
    stick->background = base->add_component<RectTransform>();
    t.step(3);
    const auto log = t.take_log();
    // Three frames pass but the line appears once, so it is not repeated on each update.
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string(Joystick::kNoCanvas)), 1);
    EXPECT_EQ(std::string(Joystick::kNoCanvas), "The Joystick is not placed inside a canvas");
    PointerEvent e;
    e.position = {500, 500};
    // The handlers are called directly, since without a canvas no finger would reach the stick
    // through the event system. They must cope and leave the input at zero.
    stick->on_pointer_down(e);
    stick->on_drag(e);
    EXPECT_EQ(stick->direction(), vec2(0));
}

// A game stick adds to the platform's in its own handlers, after the stick's step.
struct Walker : Joystick {
    std::vector<vec2> seen;
    void on_drag(const PointerEvent& e) override {
        // The base handler has to run first; otherwise direction() would still hold the input from
        // the previous event.
        Joystick::on_drag(e);
        seen.push_back(direction());
    }
};

TEST(Stick, ADerivedStickSeesTheNewInputInItsDrag) {
    StickWorld<Walker> t;
    t.step();
    t.down({300, 700});
    t.move({350, 700});
    // The press is centred on the base and gives zero; the move then gives 50 / 100 = 0.5.
    EXPECT_EQ(t.stick->seen, (std::vector<vec2>{{0, 0}, {0.5f, 0}})) << "the press counts as a drag";
    EXPECT_EQ(t.world->find_first<Joystick>(), t.stick) << "found as a Joystick";
}

}  // namespace
}  // namespace lt::test
