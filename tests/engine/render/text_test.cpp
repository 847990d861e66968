// Text as a player reads it: world labels that turn to the camera as their facing says and keep a
// least size on the screen, letters that dip into the ground drawn whole, the back of a sign hidden
// by its board, a rim that stays when the letters are taken out, and the record of every drawn text
// that checking tools read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/look/camera.h"
#include "engine/look/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "tests/engine/render/offscreen_fixture.h"

namespace lt::test {
namespace {

constexpr glm::ivec2 kSize{96, 96};

struct TextScene {
    Store store;
    World world{store};
    Camera* camera = nullptr;
    TextScene() {
        register_everything(world);
        world.set_active_scene(std::make_unique<Scene>());
        world.input().set_screen_size(vec2(kSize));
        Object* cam = world.create_object("Main Camera");
        cam->set_tag("MainCamera");
        camera = cam->add_component<Camera>();
        camera->background = {0, 0, 1, 1};
    }
    Text3D* label(const std::string& text, vec3 at, vec3 euler = vec3(0.0f)) {
        Object* o = world.create_object("Label");
        o->transform().set_position(at);
        o->transform().set_euler_angles(euler);
        auto* t = o->add_component<Text3D>();
        t->text = text;
        t->font_size = 20;
        t->color = {1, 1, 1, 1};
        return t;
    }
    MeshRenderer* box(vec3 at, vec3 size, Color color) {
        Object* o = world.create_object("Box");
        o->transform().set_position(at);
        auto* m = o->add_component<MeshRenderer>();
        m->mesh = MeshKind::box;
        m->size = size;
        m->color = color;
        return m;
    }
};

bool white(const std::uint8_t* px) { return px[0] > 200 && px[1] > 200 && px[2] > 200; }

int count(const Picture& p, bool (*is)(const std::uint8_t*)) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) n += is(p.pixel(x, y));
    return n;
}

class TextTest : public OffscreenTest {
protected:
    // Pixels where letters show, whatever lies behind them: the picture with the letters masked
    // against the one without them.
    int letter_pixels(World& world) {
        renderer().set_glyph_mode(Renderer::GlyphMode::hidden);
        const Picture without = draw(world, kSize);
        renderer().set_glyph_mode(Renderer::GlyphMode::masked);
        const Picture masked = draw(world, kSize);
        renderer().set_glyph_mode(Renderer::GlyphMode::normal);
        int n = 0;
        for (std::size_t i = 0; i < without.rgba.size(); i += 4) {
            int differ = 0;
            for (std::size_t c = 0; c < 3; ++c) differ = std::max(differ, std::abs(int(without.rgba[i + c]) - int(masked.rgba[i + c])));
            n += differ > 96;
        }
        return n;
    }
    // The texts the renderer drew in one picture.
    std::vector<DrawnText> drawn(World& world) {
        renderer().set_text_recording(true);
        draw(world, kSize);
        renderer().set_text_recording(false);
        return renderer().drawn_texts();
    }
};

// A label placed facing a camera that stands in front of it or behind it: fixed ones read mirrored
// from behind (the back of a sign), readable ones turn round, billboards face the camera from
// anywhere, also from above.
TEST_F(TextTest, WorldLabelsReadTheRightWayRoundAsTheirFacingSays) {
    struct Case {
        const char* name;
        TextFacing facing;
        vec3 eye;
        bool mirrored;
    };
    const Case cases[] = {
        {"fixed from the front", TextFacing::fixed, {0, 0, -6}, false},
        {"fixed from behind", TextFacing::fixed, {0, 0, 6}, true},
        {"readable from behind", TextFacing::readable, {0, 0, 6}, false},
        {"readable from the side", TextFacing::readable, {5, 0, 3}, false},
        {"billboard from behind", TextFacing::billboard, {0, 0, 6}, false},
        {"billboard from above", TextFacing::billboard, {0, 6, 0.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextScene s;
        s.label("Reads", {0, 0, 0})->facing = c.facing;
        s.camera->transform().set_position(c.eye);
        s.camera->transform().look_at(vec3(0.0f));
        const auto texts = drawn(s.world);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].mirrored, c.mirrored);
        EXPECT_FALSE(texts[0].upside_down);
        EXPECT_GT(texts[0].max.x - texts[0].min.x, 10.0f) << "in sight, across the middle";
    }
}

// A label with a least size on the screen: near the camera it keeps its own size, far away it
// grows until its em is that share of the screen's shorter side, and it grows about its place.
TEST_F(TextTest, ALabelFarAwayGrowsToItsLeastSizeOnTheScreen) {
    struct Case {
        const char* name;
        TextFacing facing;
        float eye_z;  // the camera on the label's axis, looking at it
        float min_screen_em;
        bool grows;
    };
    const Case cases[] = {
        {"near, with a least size it already has", TextFacing::fixed, -6, 0.1f, false},
        {"far, without a least size", TextFacing::fixed, -60, 0.0f, false},
        {"far, with a least size", TextFacing::fixed, -60, 0.1f, true},
        {"a billboard far away, seen from its back", TextFacing::billboard, 60, 0.1f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto em_at = [&](float min_screen_em) {
            TextScene s;
            Text3D* t = s.label("Far", {0, 0, 0});
            t->min_screen_em = min_screen_em;
            t->facing = c.facing;
            s.camera->transform().set_position({0, 0, c.eye_z});
            s.camera->transform().look_at(vec3(0.0f));
            const auto texts = drawn(s.world);
            EXPECT_EQ(texts.size(), 1u);
            return texts.empty() ? DrawnText{} : texts[0];
        };
        const DrawnText own = em_at(0.0f), seen = em_at(c.min_screen_em);
        if (c.grows) {
            EXPECT_NEAR(seen.em_pixels, c.min_screen_em * kSize.x, 0.05f * c.min_screen_em * kSize.x);
            EXPECT_GT(seen.em_pixels, 1.5f * own.em_pixels);
        } else {
            EXPECT_NEAR(seen.em_pixels, own.em_pixels, 0.01f);
        }
        EXPECT_NEAR((seen.min.x + seen.max.x) / 2.0f, (own.min.x + own.max.x) / 2.0f, 1.0f) << "about its place";
        EXPECT_NEAR((seen.min.y + seen.max.y) / 2.0f, (own.min.y + own.max.y) / 2.0f, 1.0f);
    }
}

// A sign laid on the ground, tilted back, sinks its descenders a little below the surface (as the
// park's lot signs do); they are drawn all the same: the letters cover as much of the picture as
// with the ground well below them.
TEST_F(TextTest, LettersThatDipIntoTheGroundAreDrawnWhole) {
    auto ink = [&](float ground_top) {
        TextScene s;
        s.camera->transform().set_position({0, 3, -3});
        s.camera->transform().look_at(vec3(0.0f));
        s.label("gypsy", {0, 0.1f, 0}, {60, 0, 0})->font_size = 10;
        s.box({0, ground_top - 0.5f, 0}, {20, 1, 20}, {0.2f, 0.6f, 0.2f, 1});
        return letter_pixels(s.world);
    };
    const int clear = ink(-1.0f), dipping = ink(0.0f);
    ASSERT_GT(clear, 100);
    EXPECT_NEAR(dipping, clear, clear / 50) << "descenders cut off by the ground";
}

// The back of a two-sided sign stays behind its board: only the face toward the camera shows,
// and it does not read mirrored.
TEST_F(TextTest, TheBackOfASignStaysBehindItsBoard) {
    TextScene s;
    s.camera->transform().set_position({0, 0, -6});
    s.camera->transform().look_at(vec3(0.0f));
    s.box({0, 0, 0}, {8, 3, 0.14f}, {0.8f, 0.2f, 0.2f, 1});
    Text3D* front = s.label("FRONT", {0, 0, -0.08f});
    front->font_size = 16;
    Text3D* back = s.label("BACK", {0, 0, 0.08f}, {0, 180, 0});
    back->font_size = 16;
    const Picture both = draw(s.world, kSize);
    back->set_enabled(false);
    const Picture front_only = draw(s.world, kSize);
    EXPECT_EQ(both.rgba, front_only.rgba) << "the back label shows through the board";
    EXPECT_GT(count(front_only, white), 20);
}

// A label's rim is part of what its letters are read against: without the letters it stays;
// with them masked, the letters show in the mask colour over it.
TEST_F(TextTest, ARimStaysWhenTheLettersAreTakenOut) {
    TextScene s;
    s.camera->transform().set_position({0, 0, -6});
    Text3D* t = s.label("Rim", {0, 0, 0});
    t->outline_color = {0, 0, 0, 1};
    t->outline_width = 0.1f;
    auto dark = [](const std::uint8_t* px) { return px[0] < 30 && px[1] < 30 && px[2] < 30; };
    auto magenta = [](const std::uint8_t* px) { return px[0] > 200 && px[1] < 60 && px[2] > 200; };
    const Picture normal = draw(s.world, kSize);
    renderer().set_glyph_mode(Renderer::GlyphMode::hidden);
    const Picture hidden = draw(s.world, kSize);
    renderer().set_glyph_mode(Renderer::GlyphMode::masked);
    const Picture masked = draw(s.world, kSize);
    renderer().set_glyph_mode(Renderer::GlyphMode::normal);
    EXPECT_GT(count(normal, white), 20);
    EXPECT_GT(count(normal, dark), 20) << "a rim round the letters";
    EXPECT_EQ(count(hidden, white), 0);
    EXPECT_GT(count(hidden, dark), count(normal, dark)) << "the rim fills in where the letters were";
    EXPECT_EQ(count(masked, white), 0);
    EXPECT_NEAR(count(masked, magenta), count(normal, white), count(normal, white) / 5);
}

// What the record says of a label on a screen canvas: its text, where its ink is (inside its
// rectangle), and its em on the screen, the font size the canvas's scale makes of it.
TEST_F(TextTest, TheRecordOfACanvasLabelGivesItsBoxAndItsEm) {
    struct Case {
        int font_size;
        glm::ivec2 screen;
    };
    for (const Case& c : {Case{40, {108, 192}}, Case{80, {108, 192}}, Case{40, {216, 384}}}) {
        SCOPED_TRACE(std::to_string(c.font_size) + " at " + std::to_string(c.screen.x));
        TextScene s;
        s.world.input().set_screen_size(vec2(c.screen));
        Object* canvas = s.world.create_object("Canvas");
        canvas->add_component<Canvas>();
        canvas->add_component<CanvasScaler>();  // 1080 x 1920 reference, matching the width
        Object* o = s.world.create_object("Price", canvas);
        auto* rt = o->add_component<RectTransform>();
        rt->size_delta = {800, 200};
        auto* t = o->add_component<Text>();
        t->text = "$ 250";
        t->font_size = c.font_size;
        t->color = {1, 1, 0, 1};
        renderer().set_text_recording(true);
        draw(s.world, c.screen);
        renderer().set_text_recording(false);
        const auto& texts = renderer().drawn_texts();
        ASSERT_EQ(texts.size(), 1u);
        const DrawnText& d = texts[0];
        EXPECT_EQ(d.text, "$ 250");
        EXPECT_EQ(d.path, "Canvas/Price");
        EXPECT_FALSE(d.world);
        const float scale = static_cast<float>(c.screen.x) / 1080.0f;
        EXPECT_NEAR(d.em_pixels, c.font_size * renderer().font().em_per_pixel_height() * scale, 0.01f);
        const auto rect = rt->screen_rect();
        ASSERT_TRUE(rect);
        EXPECT_GE(d.min.x, rect->min.x);
        EXPECT_LE(d.max.x, rect->max.x);
        EXPECT_GE(d.min.y, rect->min.y);
        EXPECT_LE(d.max.y, rect->max.y);
        EXPECT_GT(d.max.x - d.min.x, d.em_pixels) << "five characters wide";
        EXPECT_EQ(d.color, vec4(1, 1, 0, 1));
    }
}

}  // namespace
}  // namespace lt::test
