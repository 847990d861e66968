// Where UI elements land on the screen: the scaler's factor, anchors and pivots, nesting, world canvases.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "tests/engine/ui/ui_world.h"

namespace lt::test {
namespace {

void expect_rect(const std::optional<UiRect>& got, UiRect want, const std::string& what) {
    ASSERT_TRUE(got.has_value()) << what;
    EXPECT_NEAR(got->min.x, want.min.x, 1e-3) << what;
    EXPECT_NEAR(got->min.y, want.min.y, 1e-3) << what;
    EXPECT_NEAR(got->max.x, want.max.x, 1e-3) << what;
    EXPECT_NEAR(got->max.y, want.max.y, 1e-3) << what;
}

struct ScaleCase {
    vec2 screen;
    float match;
    float expected;
};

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
    scaler.ui_scale_mode = ScaleMode::constant_pixel_size;
    scaler.scale_factor = 2.0f;
    EXPECT_FLOAT_EQ(scaler.scale_for({300, 300}), 2.0f);
}

struct LayoutCase {
    const char* name;
    vec2 screen;
    float match;
    vec2 anchor_min, anchor_max, pivot, anchored_position, size_delta;
    UiRect expected;  // pixels, origin top-left
};

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, AnchorsPivotAndScalerGiveTheScreenRectangle) {
    const LayoutCase& c = GetParam();
    UiWorld t(c.screen);
    t.canvas->get_component<CanvasScaler>()->match_width_or_height = c.match;
    Object* o = t.box("E", t.canvas);
    auto* r = o->get_component<RectTransform>();
    r->anchor_min = c.anchor_min;
    r->anchor_max = c.anchor_max;
    r->pivot = c.pivot;
    r->anchored_position = c.anchored_position;
    r->size_delta = c.size_delta;
    expect_rect(r->screen_rect(), c.expected, c.name);
}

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
    Object* parent = t.box("Panel", t.canvas, {0, 0}, {400, 400});
    parent->get_component<RectTransform>()->pivot = {0, 0};  // its bottom-left corner at the centre
    Object* child = t.box("Row", parent, {0, 0}, {-20, -20});
    auto* row = child->get_component<RectTransform>();
    row->anchor_min = {0, 0};
    row->anchor_max = {1, 0.5f};
    Object* plain = t.world->create_object("Fill", child);  // no RectTransform: takes the row's rectangle

    expect_rect(parent->get_component<RectTransform>()->screen_rect(), {{540, 560}, {940, 960}}, "panel");
    expect_rect(row->screen_rect(), {{550, 770}, {930, 950}}, "row");
    expect_rect(screen_rect_of(*placement_of(*plain, {1080, 1920}), {1080, 1920}), {{550, 770}, {930, 950}}, "fill");

    // A scale pulse on the panel grows it and its children about the panel's pivot.
    parent->transform().set_local_scale({2, 2, 1});
    expect_rect(parent->get_component<RectTransform>()->screen_rect(), {{540, 160}, {1340, 960}}, "scaled panel");
    expect_rect(row->screen_rect(), {{560, 580}, {1320, 940}}, "scaled row");

    // Pixels convert into an element's own units, relative to its pivot, and back.
    const auto local = row->screen_to_local({560, 940});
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

TEST(Layout, WorldCanvasIsPlacedByItsTransformAndSeenThroughTheCamera) {
    UiWorld t;
    Object* cam_object = t.world->create_object("Main Camera");
    cam_object->set_tag("MainCamera");
    Camera* cam = cam_object->add_component<Camera>();
    Object* board = t.world->create_object("Board");
    board->transform().set_position({0, 0, 10});
    board->add_component<Canvas>()->render_mode = RenderMode::world;
    board->add_component<RectTransform>()->size_delta = {4, 2};
    Object* tag = t.box("Tag", board, {1, 0}, {1, 1});

    const vec2 screen{1080, 1920};
    const vec3 px = cam->world_to_screen({1, 0, 10}, screen);
    const auto r = tag->get_component<RectTransform>()->screen_rect();
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->center().x, px.x, 0.5);
    EXPECT_NEAR(r->center().y, px.y, 0.5);
    EXPECT_GT(r->center().x, 540) << "+x of the canvas is to the right on the screen";

    float distance = 0;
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
