// Where UI elements land on the screen: the scaler's factor, anchors and pivots, nesting, world canvases.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/look/camera.h"
#include "tests/engine/ui/ui_world.h"

namespace lt::test {
namespace {

// Builds small UI worlds, sets anchors, pivots, scale and insets on their elements, and compares
// the pixel rectangles that come out with rectangles worked out by hand. Canvas units run y up
// from the bottom-left, while the expected pixels run y down from the top-left, so a bar on the
// bottom edge has the largest y values. Most rectangles are read through screen_rect(), which
// gives an empty optional when an element cannot be placed, and pass through this helper with a
// label that names the case. The rectangles are read straight after the fields are set, with no
// frame stepped in between.
void expect_rect(const std::optional<UiRect>& got, UiRect want, const std::string& what) {
    // A fatal check leaves this helper but not the test that called it, so an empty rectangle is
    // reported once, is not dereferenced below, and the caller goes on to its next check.
    ASSERT_TRUE(got.has_value()) << what;
    EXPECT_NEAR(got->min.x, want.min.x, 1e-3) << what;
    EXPECT_NEAR(got->min.y, want.min.y, 1e-3) << what;
    EXPECT_NEAR(got->max.x, want.max.x, 1e-3) << what;
    EXPECT_NEAR(got->max.y, want.max.y, 1e-3) << what;
}

// One screen size in pixels, the blend between width (0) and height (1), and the pixels per canvas
// unit that should follow.
struct ScaleCase {
    vec2 screen;
    float match;
    float expected;
};

// The factor is the screen's width or height over the reference's, here 1080x1920. At 1080x2400,
// width gives 1 and height gives 2400/1920 = 1.25. The blend averages logarithms: 2160x960 is
// twice as wide and half as high, so a match of 0.5 gives 1, where a plain average would give
// 1.25.
TEST(CanvasScaler, FitsTheReferenceResolutionByWidthHeightOrALogBlend) {
    const ScaleCase cases[] = {
        {{1080, 1920}, 0.0f, 1.0f},  {{540, 960}, 0.5f, 0.5f},   {{1080, 2400}, 0.0f, 1.0f},
        {{1080, 2400}, 1.0f, 1.25f}, {{2160, 960}, 0.5f, 1.0f},  {{1440, 2560}, 0.0f, 4.0f / 3.0f},
        {{1080, 2400}, 7.0f, 1.25f},  // beyond 1 counts as 1
    };
    CanvasScaler scaler;
    for (const ScaleCase& c : cases) {
        scaler.match_width_or_height = c.match;
        EXPECT_NEAR(scaler.scale_for(c.screen), c.expected, 1e-5) << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
    // In this mode the screen size and the match left over from the last case no longer count:
    // fitting 300x300 to the reference would give a factor well below 1, yet the result is
    // scale_factor itself.
    scaler.ui_scale_mode = ScaleMode::constant_pixel_size;
    scaler.scale_factor = 2.0f;
    EXPECT_FLOAT_EQ(scaler.scale_for({300, 300}), 2.0f);
}

// One element placed directly on the canvas. The name also becomes part of the generated test's
// name, so it must be unique in the table and hold just letters, digits and underscores.
struct LayoutCase {
    const char* name;
    vec2 screen;
    float match;
    vec2 anchor_min, anchor_max, pivot, anchored_position, size_delta;
    UiRect expected;  // pixels, origin top-left
};

class Layout : public testing::TestWithParam<LayoutCase> {};

// The anchors mark out a part of the parent, size_delta is added to the size of that part, and the
// pivot is the point of the element that anchored_position moves. The scaler then turns units into
// pixels. BottomBarTallByHeight, for example, has a factor of 1.25, so its 200 units become 250
// pixels and its top edge is at 2400 - 250 = 2150.
TEST_P(Layout, AnchorsPivotAndScalerGiveTheScreenRectangle) {
    const LayoutCase& c = GetParam();
    UiWorld t(c.screen);
    t.canvas->get_component<CanvasScaler>()->match_width_or_height = c.match;
    // The helper's default position and size are placeholders here, as every layout field it sets
    // is overwritten below.
    Object* o = t.box("E", t.canvas);
    auto* r = o->get_component<RectTransform>();
    r->anchor_min = c.anchor_min;
    r->anchor_max = c.anchor_max;
    r->pivot = c.pivot;
    r->anchored_position = c.anchored_position;
    r->size_delta = c.size_delta;
    expect_rect(r->screen_rect(), c.expected, c.name);
}

// The factor of a 1440 pixel wide screen fitted by width to 1080 units. TopRightLarger uses it to
// turn its 20, 120 and 220 unit distances into pixels.
constexpr float k43 = 4.0f / 3.0f;
INSTANTIATE_TEST_SUITE_P(
    Cases, Layout,
    testing::Values(
        // A bottom bar: full width, 200 units tall, on the bottom edge.
        LayoutCase{"BottomBar", {1080, 1920}, 0, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 200}, {{0, 1720}, {1080, 1920}}},
        LayoutCase{"BottomBarHalfScreen", {540, 960}, 0, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 200}, {{0, 860}, {540, 960}}},
        LayoutCase{"BottomBarTallByWidth", {1080, 2400}, 0, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 200}, {{0, 2200}, {1080, 2400}}},
        LayoutCase{"BottomBarTallByHeight", {1080, 2400}, 1, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 200}, {{0, 2150}, {1080, 2400}}},
        // A fixed button hung from the top-right corner, 20 units in.
        LayoutCase{"TopRight", {1080, 1920}, 0, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100}, {{860, 20}, {1060, 120}}},
        LayoutCase{"TopRightLarger", {1440, 2560}, 0, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100},
                   {{1440 - 220 * k43, 20 * k43}, {1440 - 20 * k43, 120 * k43}}},
        // Its top-left corner (the pivot) 100 right of and 50 below the centre.
        LayoutCase{"PivotTopLeft", {1080, 1920}, 0, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {100, -50}, {300, 100},
                   {{640, 1010}, {940, 1110}}},
        // The upper half, 20 units in from every edge.
        LayoutCase{"StretchedWithMargins", {1080, 1920}, 0, {0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40},
                   {{20, 20}, {1060, 940}}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(Layout, ChildrenFollowTheirParentsRectangleAndScale) {
    UiWorld t;
    // With the pivot moved to the bottom-left corner on the next line, the 400 unit square reaches
    // right and up from the screen's centre (540, 960), which gives x 540 to 940 and y 560 to 960.
    Object* parent = t.box("Panel", t.canvas, {0, 0}, {400, 400});
    parent->get_component<RectTransform>()->pivot = {0, 0};  // its bottom-left corner at the centre
    Object* child = t.box("Row", parent, {0, 0}, {-20, -20});
    auto* row = child->get_component<RectTransform>();
    // The row spans the panel's full width and lower half, 400 by 200 units. Its size_delta of -20
    // leaves 380 by 180 around the same centre, (740, 860) in pixels.
    row->anchor_min = {0, 0};
    row->anchor_max = {1, 0.5f};
    Object* plain = t.world->create_object("Fill", child);  // no RectTransform: takes the row's rectangle

    expect_rect(parent->get_component<RectTransform>()->screen_rect(), {{540, 560}, {940, 960}}, "panel");
    expect_rect(row->screen_rect(), {{550, 770}, {930, 950}}, "row");
    expect_rect(screen_rect_of(*placement_of(*plain, {1080, 1920}), {1080, 1920}), {{550, 770}, {930, 950}}, "fill");

    // A scale pulse on the panel grows it and its children about the panel's pivot.
    parent->transform().set_local_scale({2, 2, 1});
    // The pivot corner at (540, 960) stays put while the sides double to 800 pixels. The row's
    // margins double as well, from 10 pixels to 20.
    expect_rect(parent->get_component<RectTransform>()->screen_rect(), {{540, 160}, {1340, 960}}, "scaled panel");
    expect_rect(row->screen_rect(), {{560, 580}, {1320, 940}}, "scaled row");

    // Pixels convert into an element's own units, relative to its pivot, and back.
    const auto local = row->screen_to_local({560, 940});
    // The scaled row has its pivot at pixel (940, 760). The point is 380 pixels left of it and 180
    // below, and dividing by the scale of 2 gives -190 and, with y up, -90.
    ASSERT_TRUE(local);
    EXPECT_NEAR(local->x, -190, 1e-3);
    EXPECT_NEAR(local->y, -90, 1e-3);
    const auto pivot = row->screen_position();
    ASSERT_TRUE(pivot);
    EXPECT_NEAR(pivot->x, 940, 1e-3);
    EXPECT_NEAR(pivot->y, 760, 1e-3);

    Object* loose = t.world->create_object("Loose");
    EXPECT_FALSE(loose->add_component<RectTransform>()->screen_rect()) << "no canvas encloses it";
}

// The insets are in the order left, top, right, bottom. The two rectangles are where the corner
// button and the bottom bar should be drawn.
struct SafeAreaCase {
    const char* name;
    Input::Insets insets;  // pixels
    bool keeps_to_it;      // the canvas's safe_area
    UiRect top_right, bottom_bar;
};

// A phone's notch and home bar push the elements anchored to the edges inward, on a canvas that keeps
// to the safe area, and only there; taps find them where they are drawn. The canvas is at scale 1
// (1080x1920), so units are pixels.
TEST(Layout, ACanvasThatKeepsToTheSafeAreaPlacesItsEdgesInsideTheInsets) {
    // Where both elements land without insets. The other cases shift these edges: a right inset of
    // 120 moves the button from 860 to 740, and insets of 80 and 120 narrow the bar to 80 to 960.
    const UiRect corner{{860, 20}, {1060, 120}}, bar{{0, 1720}, {1080, 1920}};
    const SafeAreaCase cases[] = {
        {"no insets", {}, true, corner, bar},
        {"notch and home bar", {0, 90, 0, 60}, true, {{860, 110}, {1060, 210}}, {{0, 1660}, {1080, 1860}}},
        {"held sideways", {80, 0, 120, 40}, true, {{740, 20}, {940, 120}}, {{80, 1680}, {960, 1880}}},
        {"a canvas that covers the whole screen", {0, 90, 0, 60}, false, corner, bar},
        // Nonsense from a browser counts as no inset.
        {"negative and not a number", {-30, std::nanf(""), INFINITY, -1}, true, corner, bar},
    };
    for (const SafeAreaCase& c : cases) {
        // A new world for each case keeps the insets and the click count of one case out of the
        // next.
        UiWorld t;
        t.canvas->get_component<Canvas>()->safe_area = c.keeps_to_it;
        t.world->input().set_safe_insets(c.insets);
        auto* button = t.button("Corner", t.canvas, {-20, -20}, {200, 100});
        auto* r = button->object().get_component<RectTransform>();
        r->anchor_min = r->anchor_max = r->pivot = {1, 1};
        Object* strip = t.box("Bar", t.canvas, {0, 0}, {0, 200});
        auto* b = strip->get_component<RectTransform>();
        b->anchor_min = {0, 0};
        b->anchor_max = {1, 0};
        b->pivot = {0.5f, 0};
        expect_rect(r->screen_rect(), c.top_right, std::string(c.name) + ": top right");
        expect_rect(b->screen_rect(), c.bottom_bar, std::string(c.name) + ": bottom bar");
        // The tap aims at the expected rectangle, not the one read back, so hit testing has to
        // apply the insets just as drawing does.
        t.tap(c.top_right.center());
        EXPECT_EQ(button->clicks, 1) << c.name << ": a tap where it is drawn presses it";
    }
}

TEST(Layout, InsetsThatMeetLeaveALineInsteadOfARectangleTurnedInsideOut) {
    UiWorld t({1000, 1000});
    auto* canvas = t.canvas->get_component<Canvas>();
    canvas->safe_area = true;
    // A reference equal to the screen makes the scale 1, so canvas units and pixels are the same
    // numbers in the checks below.
    t.canvas->get_component<CanvasScaler>()->reference_resolution = {1000, 1000};
    t.world->input().set_safe_insets({600, 0, 1400, 0});  // 2000 px of insets on a 1000 px screen
    // The 1000 pixels of width are split in the ratio 600 to 1400, that is 300 from the left and
    // 700 from the right, so both edges meet at x = 300. The height has no insets and stays whole.
    const UiPlacement p = canvas_placement(*canvas, {1000, 1000});
    EXPECT_FLOAT_EQ(p.canvas_rect().min.x, 300.0f) << "shared as the insets are, 3 to 7";
    EXPECT_FLOAT_EQ(p.canvas_rect().max.x, 300.0f);
    EXPECT_FLOAT_EQ(p.canvas_rect().min.y, 0.0f);
    EXPECT_FLOAT_EQ(p.canvas_rect().max.y, 1000.0f);
}

TEST(Layout, WorldCanvasIsPlacedByItsTransformAndSeenThroughTheCamera) {
    UiWorld t;
    Object* cam_object = t.world->create_object("Main Camera");
    cam_object->set_tag("MainCamera");
    Camera* cam = cam_object->add_component<Camera>();
    Object* board = t.world->create_object("Board");
    board->transform().set_position({0, 0, 10});
    board->add_component<Canvas>()->render_mode = RenderMode::world;
    // The canvas has no scaler, so its units are world units: a board 4 wide and 2 high, with the
    // tag's centre one unit right of the middle, at world (1, 0, 10).
    board->add_component<RectTransform>()->size_delta = {4, 2};
    Object* tag = t.box("Tag", board, {1, 0}, {1, 1});

    const vec2 screen{1080, 1920};
    // The camera's own projection of the tag's centre is the reference, so the test does not
    // depend on the field of view.
    const vec3 px = cam->world_to_screen({1, 0, 10}, screen);
    const auto r = tag->get_component<RectTransform>()->screen_rect();
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->center().x, px.x, 0.5);
    EXPECT_NEAR(r->center().y, px.y, 0.5);
    EXPECT_GT(r->center().x, 540) << "+x of the canvas is to the right on the screen";

    float distance = 0;
    // The way back: the same pixel must hit the board at (1, 0) in canvas units. The distance runs
    // along the slanted ray from the camera at the origin, sqrt(1 + 100), or about 10.05, and not
    // the depth of 10.
    const auto back = screen_to_canvas(*board->get_component<Canvas>(), {px.x, px.y}, screen, &distance);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->x, 1, 1e-3);
    EXPECT_NEAR(back->y, 0, 1e-3);
    EXPECT_NEAR(distance, std::sqrt(101.0f), 1e-3);

    board->transform().set_position({0, 0, -10});
    EXPECT_FALSE(tag->get_component<RectTransform>()->screen_rect()) << "behind the camera";
}

}  // namespace
}  // namespace lt::test
