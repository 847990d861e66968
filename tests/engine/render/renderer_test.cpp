// The renderer on small worlds built in code: the picture is the right way round, shapes are seen
// from every side, instancing keeps draw calls flat, and shadows, ribbons, world text, particles and
// the UI (fills, tints, text) land where their components say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/particles/particle_system.h"
#include "engine/path/path_creator.h"
#include "engine/look/camera.h"
#include "engine/look/light.h"
#include "engine/look/mesh_renderer.h"
#include "engine/look/path_ribbon.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "tests/engine/render/offscreen_fixture.h"

namespace lt::test {
namespace {

// Builds a fresh world for each picture, draws it through the suite's shared offscreen renderer
// and judges the result by sampling pixels or counting those of a given colour. Positions are
// chosen so that the expected pixel can be worked out by hand, and the pure blue background tells
// covered pixels from empty ones. The renderer's statistics describe the latest draw, so a test
// reads them right after the picture they belong to. UI tests add a canvas to the same scene and
// work in reference units, ten to a pixel on their usual screen.
constexpr Color kBackground{0.0f, 0.0f, 1.0f, 1.0f};

struct Scene3D {
    // Declared before the world, which is constructed from it; members are built in this order and
    // destroyed in reverse, so the store outlives the world.
    Store store;
    World world{store};
    Camera* camera = nullptr;
    Scene3D() {
        // Types are registered and a scene made active before the first object is created and
        // given components.
        register_everything(world);
        world.set_active_scene(std::make_unique<Scene>());
        Object* cam = world.create_object("Main Camera");
        cam->set_tag("MainCamera");
        camera = cam->add_component<Camera>();
        camera->background = kBackground;
    }
    MeshRenderer* add(const std::string& name, MeshKind kind, vec3 at, Color color, vec3 size = vec3(1.0f)) {
        return add_mesh(world, name, kind, at, color, size);
    }
};

// Compares red, green and blue but not alpha. The wanted colour is rounded to the nearest byte, so
// 0.5 becomes 128, and each channel may be off by the tolerance in either direction.
bool near_color(const std::uint8_t* px, Color c, int tolerance) {
    const int want[3] = {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(px[i]) - want[i]) > tolerance) return false;
    return true;
}

// These limits are kBackground with a margin of 7 per channel; change the two together.
bool is_background(const std::uint8_t* px) { return px[0] < 8 && px[1] < 8 && px[2] > 247; }

class RendererTest : public OffscreenTest {};

TEST_F(RendererTest, RightIsRightAndUpIsUp) {
    // The camera at the origin looks along +Z: +X must come out on the right, +Y at the top.
    Scene3D s;
    s.add("Right", MeshKind::box, {2, 0, 8}, {1, 0, 0, 1});
    s.add("Up", MeshKind::box, {0, 2, 8}, {0, 1, 0, 1});
    const Picture p = draw(s.world, {64, 64});
    int right_red = 0, left_red = 0, top_green = 0, bottom_green = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t* px = p.pixel(x, y);
            // Each channel has a loose lower limit because shading may leave a face well below
            // full brightness, while the other two must stay dark, which rules out the blue
            // background.
            const bool red = px[0] > 60 && px[1] < 30 && px[2] < 30, green = px[1] > 60 && px[0] < 30 && px[2] < 30;
            (x >= 32 ? right_red : left_red) += red;
            (y < 32 ? top_green : bottom_green) += green;
        }
    EXPECT_GT(right_red, 20);
    EXPECT_EQ(left_red, 0);
    EXPECT_GT(top_green, 20);
    EXPECT_EQ(bottom_green, 0);
}

TEST_F(RendererTest, EveryShapeIsSeenFromEverySide) {
    // Culling keeps the faces that face the camera: from each of six directions the shape covers
    // the middle of the picture.
    const vec3 eyes[] = {{0, 0, -5}, {0, 0, 5}, {-5, 0, 0}, {5, 0, 0}, {0, 5, 0.01f}, {0, -5, 0.01f}};
    for (MeshKind kind : {MeshKind::box, MeshKind::rounded_box, MeshKind::cylinder, MeshKind::cone, MeshKind::sphere}) {
        Scene3D s;
        s.add("Shape", kind, {0, 0, 0}, {1, 1, 0, 1});
        for (const vec3& eye : eyes) {
            s.camera->transform().set_position(eye);
            // The eyes above and below are shifted by 0.01 in z, so the view is not exactly
            // vertical, where an up vector along y would give no sideways direction.
            s.camera->transform().look_at(vec3(0.0f));
            const Picture p = draw(s.world, {32, 32});
            EXPECT_FALSE(is_background(p.pixel(16, 16))) << "kind " << int(kind) << " from " << eye.x << "," << eye.y << "," << eye.z;
            // The corner must stay empty, or a shape that filled the whole picture would pass the
            // check at the centre.
            EXPECT_TRUE(is_background(p.pixel(1, 1)));
        }
    }
}

TEST_F(RendererTest, InstancingKeepsDrawCallsFlatAsUnitsMultiply) {
    auto calls_for = [&](int units) {
        Scene3D s;
        s.camera->transform().set_position({0, 30, -30});
        s.camera->transform().look_at(vec3(0.0f));
        for (int i = 0; i < units; ++i) {
            // Units fill rows of 20 along x: unit 0 stands at (-10, 0, -5) and unit 199 at (9, 0,
            // 4).
            const vec3 at(static_cast<float>(i % 20) - 10.0f, 0, static_cast<float>(i / 20) - 5.0f);
            s.add("Body", MeshKind::box, at, {1, 0.5f, 0.2f, 1}, {0.8f, 0.5f, 0.8f})->shadow = true;
            s.add("Wheel", MeshKind::cylinder, at + vec3(0, 0.5f, 0), {0.2f, 0.2f, 0.2f, 1}, vec3(0.3f));
        }
        draw(s.world, {64, 64});
        // The lambda's return type is a plain value, so this copies the statistics; the figures
        // for 10 units are not overwritten by the draw for 200.
        return renderer().stats();
    };
    const RenderStats few = calls_for(10), many = calls_for(200);
    // 200 bodies and 200 wheels; the bodies' shadows are not part of this count.
    EXPECT_EQ(many.instances, 400);
    EXPECT_LE(many.draw_calls, few.draw_calls + 2) << "one call per shape and detail, not per unit";
    EXPECT_LT(many.draw_calls, 8);
}

TEST_F(RendererTest, HiddenThingsAreNotDrawn) {
    Scene3D s;
    // One object is hidden through its component and the other through the object itself. Both
    // stand straight ahead of the camera, so either one would cover the centre pixel if drawn.
    MeshRenderer* off = s.add("Disabled", MeshKind::box, {0, 0, 5}, {1, 0, 0, 1});
    off->set_enabled(false);
    s.add("Inactive", MeshKind::sphere, {0, 0, 5}, {1, 0, 0, 1})->object().set_active(false);
    const Picture p = draw(s.world, {32, 32});
    EXPECT_TRUE(is_background(p.pixel(16, 16)));
    // Hidden meshes have to be left out before instances are counted, not merely end up invisible.
    EXPECT_EQ(renderer().stats().instances, 0);
}

TEST_F(RendererTest, BlobShadowFallsOnTheGroundAwayFromTheSun) {
    // Seen from straight above, with the sun low in the -X sky: the unit's blob lies on the
    // ground to its +X side.
    auto ground_at = [&](bool shadow, vec3 point) {
        Scene3D s;
        s.camera->transform().set_position({0, 10, 0});
        s.camera->transform().set_euler_angles({90, 0, 0});
        s.add("Ground", MeshKind::plane, {0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}, {20, 1, 20});
        MeshRenderer* unit = s.add("Unit", MeshKind::box, {0, 0.5f, 0}, {1, 0, 0, 1});
        unit->shadow = shadow;
        Object* sun = s.world.create_object("Sun");
        // From the origin this aims the light along (1, -1, 0), down and towards +X, so a shadow
        // is thrown to +X.
        sun->transform().look_at({1, -1, 0});
        sun->add_component<Light>()->shadow_strength = 0.5f;
        const Picture p = draw(s.world, {128, 128});
        const vec3 at = s.camera->world_to_screen(point, {128, 128});
        const std::uint8_t* px = p.pixel(static_cast<int>(at.x), static_cast<int>(at.y));
        // The sum of the three channels, 0 to 765, serves as brightness.
        return int(px[0]) + px[1] + px[2];
    };
    // The box spans x from -0.5 to 0.5, so both points are bare ground, a quarter unit clear of
    // its sides.
    const vec3 beside(0.75f, 0, 0), other_side(-0.75f, 0, 0);
    EXPECT_LT(ground_at(true, beside), ground_at(false, beside) - 150);
    // Exact equality: the blob may not darken the sunward side even by one step.
    EXPECT_EQ(ground_at(true, other_side), ground_at(false, other_side));
}

TEST_F(RendererTest, RibbonFollowsItsPathAndItsEdits) {
    Scene3D s;
    s.camera->transform().set_position({0, 10, 0});
    s.camera->transform().set_euler_angles({90, 0, 0});
    Object* road = s.world.create_object("Road");
    auto* path = road->add_component<PathCreator>();
    path->anchors = {{-10, 0, 0}, {10, 0, 0}};
    path->rebuild();
    auto* ribbon = road->add_component<PathRibbon>();
    ribbon->width = 1.0f;
    ribbon->color = {1, 1, 1, 1};
    s.world.step(1.0f / 60.0f);  // the ribbon starts and subscribes to edits
    // Collects the rows of the middle column that are white. The background already has full blue,
    // so red and green are what tell the road from it.
    auto white_rows = [&] {
        const Picture p = draw(s.world, {64, 64});
        std::vector<int> rows;
        for (int y = 0; y < 64; ++y)
            if (p.pixel(32, y)[0] > 200 && p.pixel(32, y)[2] > 200 && p.pixel(32, y)[1] > 200) rows.push_back(y);
        return rows;
    };
    const auto before = white_rows();
    ASSERT_FALSE(before.empty());
    EXPECT_LE(before.front(), 32);
    EXPECT_GE(before.back(), 31);
    // Moving the path 3 units forward (+Z, the top of a downward picture) moves the road up.
    path->set_anchor(0, {-10, 0, 3});
    // The world is not stepped again before the next picture, so the new shape has to come from
    // the edits themselves.
    path->set_anchor(1, {10, 0, 3});
    const auto after = white_rows();
    ASSERT_FALSE(after.empty());
    EXPECT_LT(after.back(), before.front());
}

TEST_F(RendererTest, WorldTextSitsWhereItsAlignmentSays) {
    // Upper-left alignment puts the text's top-left corner at the object: the text lies right of
    // and below it.
    Scene3D s;
    Object* label = s.world.create_object("Price");
    label->transform().set_position({0, 0, 10});
    auto* text = label->add_component<Text3D>();
    text->text = "$250";
    text->font_size = 20;
    text->color = {1, 1, 1, 1};
    text->alignment = TextAlignment::upper_left;
    const Picture p = draw(s.world, {64, 64});
    int quadrant[4] = {};
    // The index adds 1 for the right half and 2 for the lower half, so a pixel at (40, 50) counts
    // in quadrant 3. The label lies on the camera's axis and projects to the centre, where the
    // four meet.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (p.pixel(x, y)[0] > 128) ++quadrant[(x >= 32 ? 1 : 0) + (y >= 32 ? 2 : 0)];
    EXPECT_GT(quadrant[3], 20) << "lower right";
    EXPECT_EQ(quadrant[0] + quadrant[1] + quadrant[2], 0);
}

TEST_F(RendererTest, ParticlesAreDrawnWhereTheyFly) {
    Scene3D s;
    Object* o = s.world.create_object("Burst");
    o->transform().set_position({0, 0, 8});
    auto* ps = o->add_component<ParticleSystem>();
    // With no automatic start, no speed and a tiny radius, the three particles emitted below are
    // the only ones and stay at the object, in the middle of the picture.
    ps->play_on_start = false;
    ps->start_speed = 0;
    ps->start_size = 1.0f;
    ps->radius = 0.01f;
    ps->start_color = {1, 0, 0, 1};
    ps->emit(3);
    const Picture p = draw(s.world, {32, 32});
    EXPECT_TRUE(near_color(p.pixel(16, 16), {1, 0, 0, 1}, 2));
    EXPECT_TRUE(is_background(p.pixel(2, 2)));
}

// A screen canvas at the reference resolution, shown on a 108 x 192 screen (a tenth).
struct UiScene : Scene3D {
    Object* canvas;
    UiScene() {
        world.input().set_screen_size({108, 192});
        canvas = world.create_object("Canvas");
        canvas->add_component<Canvas>();
        canvas->add_component<CanvasScaler>();
    }
    // Position is the offset from the canvas centre with y up, in reference units. At a tenth, {0,
    // 600} lands 60 pixels above the centre row 96, at row 36, and a size of {800, 200} covers 80
    // x 20 pixels. Without a parent the element goes directly under the canvas.
    Object* element(const std::string& name, vec2 position, vec2 size, Object* parent = nullptr) {
        Object* o = world.create_object(name, parent ? parent : canvas);
        auto* r = o->add_component<RectTransform>();
        r->anchored_position = position;
        r->size_delta = size;
        return o;
    }
};

TEST_F(RendererTest, ImagesShowTheirFillAndButtonsTintTheirGraphic) {
    UiScene s;
    Object* bar = s.element("Bar", {0, 600}, {800, 200});
    auto* fill = bar->add_component<lt::Image>();
    fill->color = {1, 0, 0, 1};
    fill->image_type = ImageType::filled;
    fill->fill_method = FillMethod::horizontal;
    fill->fill_amount = 0.5f;
    Object* pie = s.element("Pie", {0, 0}, {600, 600});
    auto* radial = pie->add_component<lt::Image>();
    radial->color = {0, 1, 0, 1};
    radial->image_type = ImageType::filled;
    radial->fill_method = FillMethod::radial;
    radial->fill_amount = 0.25f;  // the top-right quarter
    Object* button = s.element("mergeCars", {0, -600}, {600, 200});
    button->add_component<lt::Image>()->color = {1, 1, 1, 1};
    auto* b = button->add_component<Button>();
    b->interactable = false;
    b->disabled_color = {0.5f, 0.5f, 0.5f, 1.0f};
    s.world.step(1.0f / 60.0f);
    const Picture p = draw(s.world, {108, 192});
    // Bar: x in [14, 94], y in [26, 46]; filled from the left to the middle.
    EXPECT_TRUE(near_color(p.pixel(30, 36), {1, 0, 0, 1}, 2));
    EXPECT_TRUE(is_background(p.pixel(80, 36)));
    // Pie: 60 x 60 around the centre (54, 96).
    EXPECT_TRUE(near_color(p.pixel(70, 80), {0, 1, 0, 1}, 2));
    // The samples sit 16 pixels from the pie's centre both ways, well inside its square, so an
    // empty one means unfilled rather than outside.
    EXPECT_TRUE(is_background(p.pixel(38, 80)));
    EXPECT_TRUE(is_background(p.pixel(70, 112)));
    // The button's white graphic shows the disabled tint.
    EXPECT_TRUE(near_color(p.pixel(54, 156), {0.5f, 0.5f, 0.5f, 1}, 2));
    // Drawn again without a step, so the tint must follow the flag at once.
    b->interactable = true;
    EXPECT_TRUE(near_color(draw(s.world, {108, 192}).pixel(54, 156), {1, 1, 1, 1}, 2));
}

TEST_F(RendererTest, TextIsDrawnInsideItsRectangleOverTheWorld) {
    UiScene s;
    // A black wall close to the camera hides the blue background, so the yellow text is judged
    // against black and has to be drawn over nearby geometry.
    s.add("Wall", MeshKind::box, {0, 0, 3}, {0, 0, 0, 1}, {20, 20, 1});
    Object* label = s.element("ScoreText", {0, 0}, {1000, 300});
    auto* t = label->add_component<Text>();
    t->text = "$ 12,500";
    t->font_size = 200;
    t->color = {1, 1, 0, 1};
    t->alignment = TextAlignment::middle_left;
    const Picture p = draw(s.world, {108, 192});
    // The label's 1000 x 300 units become 100 x 30 pixels around (54, 96): x from 4 to 103, y from
    // 81 to 110.
    int inside = 0, outside = 0;
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 108; ++x) {
            const std::uint8_t* px = p.pixel(x, y);
            if (px[0] > 128 && px[1] > 128 && px[2] < 64) (x >= 4 && x < 104 && y >= 81 && y < 111 ? inside : outside)++;
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    // Left aligned: the first ink is near the rectangle's left edge.
    int first_x = 108;
    // The break leaves only the inner loop; the changed first_x then ends the outer one. If no ink
    // is found it stays 108 and the check below fails.
    for (int x = 0; x < 108 && first_x == 108; ++x)
        for (int y = 81; y < 111; ++y)
            if (p.pixel(x, y)[0] > 128 && p.pixel(x, y)[2] < 64) {
                first_x = x;
                break;
            }
    EXPECT_LT(first_x, 10);
}

// The world's notice line sits over everything near the top, in the middle, and shrinks to fit a
// narrow screen rather than run off its sides; without a notice nothing of it is drawn.
TEST_F(RendererTest, NoticeIsDrawnOverTheTopOfTheGameAndFitsTheWidth) {
    UiScene s;
    Object* panel = s.element("Panel", {0, 0}, {1080, 1920});  // a screen-filling canvas panel under it
    panel->add_component<lt::Image>()->color = {1, 0, 0, 1};
    const Picture plain = draw(s.world, {108, 192});
    EXPECT_FALSE(renderer().stats().notice);
    struct Case {
        const char* text;
        glm::ivec2 screen;
    };
    for (const Case& c : {Case{"Progress is not being saved", {216, 384}},
                          Case{"Progress is not being saved, and this line is much longer than the screen", {108, 192}},
                          Case{"Progress is not being saved", {384, 216}}}) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y));
        // The previous case's notice is still set, so it is cleared before the reference picture;
        // the two pictures then differ by the notice alone.
        s.world.set_notice("");
        const Picture before = draw(s.world, c.screen);
        s.world.set_notice(c.text);
        const Picture after = draw(s.world, c.screen);
        EXPECT_TRUE(renderer().stats().notice);
        // Starts as an empty range: with no changed pixel, right stays at -1 and the assertion
        // after the loops stops the test.
        int left = c.screen.x, right = -1, bottom = -1, dark = 0;
        for (int y = 0; y < c.screen.y; ++y)
            for (int x = 0; x < c.screen.x; ++x) {
                if (std::memcmp(before.pixel(x, y), after.pixel(x, y), 3) == 0) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
                const std::uint8_t* px = after.pixel(x, y);
                dark += px[0] < 90 && px[1] < 90 && px[2] < 90 ? 1 : 0;
            }
        ASSERT_GE(right, 0) << "the notice is drawn";
        EXPECT_GT(left, 0) << "inside the screen";
        EXPECT_LT(right, c.screen.x - 1);
        // Equal margins make left + right equal to the width minus 1, e.g. 20 + 195 = 215 on a
        // screen 216 wide; a sum off by 2 is a centre off by one pixel.
        EXPECT_LE(std::abs(left + right - (c.screen.x - 1)), 2) << "in the middle";
        EXPECT_LT(bottom, c.screen.y / 3) << "near the top";
        EXPECT_GT(dark, 0) << "a dark pill over the red panel";
    }
    s.world.set_notice("");
    const Picture cleared = draw(s.world, {108, 192});
    EXPECT_EQ(std::memcmp(cleared.pixel(0, 0), plain.pixel(0, 0), 3), 0);
    EXPECT_FALSE(renderer().stats().notice);
}

}  // namespace
}  // namespace lt::test
