// The still layer: frames that start from the copy of what stood still are the same pictures as
// frames drawn in full, whatever changes after the layer was made; and the bookkeeping that decides
// what the layer holds.
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/path/path_creator.h"
#include "engine/look/camera.h"
#include "engine/look/light.h"
#include "engine/look/mesh_renderer.h"
#include "engine/look/path_ribbon.h"
#include "engine/render/still_layer.h"
#include "tests/engine/render/offscreen_fixture.h"

namespace lt::test {
namespace {

constexpr glm::ivec2 kSize{96, 160};
constexpr int kSettle = static_cast<int>(StillLayer::kSettleFrames);

// A small town seen from above and behind: a ground, a road, houses, and a van that drives
// through and behind them, so what moves is partly hidden by what stands still.
struct Town {
    Store store;
    World world{store};
    Camera* camera = nullptr;
    Object* sun = nullptr;
    PathCreator* road = nullptr;
    MeshRenderer* house = nullptr;
    MeshRenderer* van = nullptr;
    float van_x = -4.0f;

    Town() {
        register_everything(world);
        world.set_active_scene(std::make_unique<Scene>());
        Object* cam = world.create_object("Main Camera");
        cam->set_tag("MainCamera");
        cam->transform().set_position({0, 9, -12});
        cam->transform().look_at(vec3(0.0f));
        camera = cam->add_component<Camera>();
        sun = world.create_object("Sun");
        sun->transform().set_euler_angles({50, -30, 0});
        sun->add_component<Light>();
        add("Ground", MeshKind::plane, {0, 0, 0}, {0.5f, 0.8f, 0.4f, 1}, {30, 1, 30});
        house = add("House", MeshKind::rounded_box, {-1, 1, 1}, {0.9f, 0.5f, 0.4f, 1}, {2, 2, 2});
        add("Roof", MeshKind::cone, {-1, 2.5f, 1}, {0.8f, 0.2f, 0.2f, 1}, {2.4f, 1, 2.4f});
        add("Tree", MeshKind::sphere, {2.5f, 1, 2}, {0.2f, 0.6f, 0.3f, 1}, vec3(1.5f));
        Object* o = world.create_object("Road");
        road = o->add_component<PathCreator>();
        road->anchors = {{-6, 0, -2}, {0, 0, -3}, {6, 0, -2}};
        road->rebuild();
        o->add_component<PathRibbon>()->width = 1.2f;
        van = add("Van", MeshKind::box, {van_x, 0.5f, 2}, {0.2f, 0.4f, 0.9f, 1}, {1.2f, 1, 0.8f});
        world.step(1.0f / 60.0f);  // the ribbon starts
    }
    MeshRenderer* add(const std::string& name, MeshKind kind, vec3 at, Color color, vec3 size) {
        return add_mesh(world, name, kind, at, color, size);
    }
    // The van moves on every frame: it never joins the layer.
    void drive() {
        van_x += 0.05f;
        van->transform().set_position({van_x, 0.5f, 2});
    }
};

class StillLayerTest : public OffscreenTest {
protected:
    // A second renderer on the same context that always draws in full.
    Renderer& full_renderer() {
        if (!full_) {
            std::string why;
            full_ = Renderer::create(gl(), renderer().font(), &why);
            EXPECT_NE(full_, nullptr) << why;
            full_->set_still_layer(false);
        }
        return *full_;
    }
    // The frame as the layer draws it, and the same world drawn in full.
    void expect_same_as_full(Town& town, const std::string& when) {
        const Picture layered = draw(town.world, kSize);
        const RenderStats layered_stats = renderer().stats();
        auto target = RenderTarget::create(gl(), kSize.x, kSize.y, 1, nullptr);
        const Picture full = render_picture(full_renderer(), *target, town.world);
        const PictureDiff d = compare_pictures(full, layered);
        EXPECT_EQ(d.differing_pixels, 0u) << when << ": differ by up to " << d.max_channel_delta
                                          << " (layer held " << layered_stats.still << ")";
    }
    // Frames until the layer is in use.
    void settle(Town& town) {
        for (int i = 0; i <= kSettle + 1; ++i) {
            town.drive();
            draw(town.world, kSize);
        }
        ASSERT_GT(renderer().stats().still, 0) << "the layer should be in use by now";
    }
    std::unique_ptr<Renderer> full_;
};

TEST_F(StillLayerTest, FramesFromTheLayerAreTheFramesDrawnInFull) {
    struct Change {
        const char* name;
        std::function<void(Town&)> apply;
    };
    const Change changes[] = {
        {"nothing changes", [](Town&) {}},
        {"a house moves", [](Town& t) { t.house->transform().set_position({-1.5f, 1, 1}); }},
        {"a house changes colour", [](Town& t) { t.house->color = {0.1f, 0.1f, 0.1f, 1}; }},
        {"a house is switched off", [](Town& t) { t.house->set_enabled(false); }},
        {"a house is deactivated", [](Town& t) { t.house->object().set_active(false); }},
        {"a house is destroyed", [](Town& t) {
             t.world.destroy(&t.house->object());
             t.world.step(1.0f / 60.0f);
         }},
        {"a tree is planted", [](Town& t) { t.add("Tree2", MeshKind::sphere, {0.5f, 1, 3}, {0.1f, 0.5f, 0.2f, 1}, vec3(1)); }},
        {"the camera moves", [](Town& t) { t.camera->transform().set_position({0.5f, 9, -12}); }},
        {"the sun turns", [](Town& t) { t.sun->transform().set_euler_angles({40, -30, 0}); }},
        {"the road is edited", [](Town& t) { t.road->set_anchor(1, {0, 0, -4}); }},
    };
    for (const Change& c : changes) {
        Town town;
        settle(town);
        expect_same_as_full(town, std::string(c.name) + ", before");
        ASSERT_GT(renderer().stats().still, 0);
        c.apply(town);
        town.drive();
        expect_same_as_full(town, std::string(c.name) + ", on the frame of the change");
        // Long enough for the layer to be made again with the change in it.
        for (int i = 0; i <= 2 * kSettle; ++i) {
            town.drive();
            draw(town.world, kSize);
        }
        expect_same_as_full(town, std::string(c.name) + ", once settled again");
    }
}

TEST_F(StillLayerTest, IsNotUsedWhereItsCopyWouldNotBeExact) {
    // A multisampled picture cannot take a one-sample copy; it is drawn in full every frame.
    Town town;
    settle(town);
    auto target = RenderTarget::create(gl(), kSize.x, kSize.y, 4, nullptr);
    ASSERT_NE(target, nullptr);
    for (int i = 0; i <= 2 * kSettle; ++i) {
        town.drive();
        // Meanwhile a house moves, unseen by the layer.
        if (i == kSettle) town.house->transform().set_position({-2, 1, 1});
        target->bind();
        renderer().render(town.world, kSize);
        EXPECT_EQ(renderer().stats().still, 0);
    }
    // Back on a picture that takes the copy: the layer made before the house moved is not used.
    expect_same_as_full(town, "after frames the layer did not watch");
}

TEST_F(StillLayerTest, ASettledLayerIsNotDrawnAgainWhileOnlyMovingThingsMove) {
    Town town;
    settle(town);
    int redrawn = 0;
    for (int i = 0; i < 4 * kSettle; ++i) {
        town.drive();
        draw(town.world, kSize);
        redrawn += renderer().stats().still_redrawn ? 1 : 0;
        EXPECT_GT(renderer().stats().still, 0);
    }
    EXPECT_EQ(redrawn, 0);
}

// The bookkeeping alone, without drawing.
StillLayer::Look look_at(float x) {
    StillLayer::Look l;
    l.model = glm::translate(mat4(1.0f), vec3(x, 0, 0));
    l.color = vec4(1.0f);
    return l;
}

TEST(StillLayerBookkeeping, TakesWhatSettledAndLetsGoOfWhatMoves) {
    StillLayer layer;
    const StillLayer::View view;
    auto frame = [&](float house_x, float van_x) {
        layer.begin(view);
        layer.note(1, look_at(house_x));
        layer.note(2, look_at(van_x));
        return layer.decide(true);
    };
    float van = 0.0f;
    for (int i = 0; i < kSettle; ++i) EXPECT_EQ(frame(0.0f, van += 1.0f), StillLayer::Use::none) << "frame " << i;
    EXPECT_EQ(frame(0.0f, van += 1.0f), StillLayer::Use::redraw_and_copy);
    EXPECT_TRUE(layer.holds(1));
    EXPECT_FALSE(layer.holds(2));
    EXPECT_EQ(frame(0.0f, van += 1.0f), StillLayer::Use::copy);
    // The house moves: the layer shows it where it was, so it is not used, and not made again
    // until something has settled and the house is not in it.
    EXPECT_EQ(frame(0.5f, van += 1.0f), StillLayer::Use::none);
    EXPECT_FALSE(layer.holds(1));
    // Nothing can be copied into the framebuffer: no layer, whatever settled.
    for (int i = 0; i < 4 * kSettle; ++i) {
        layer.begin(view);
        layer.note(1, look_at(0.5f));
        EXPECT_EQ(layer.decide(false), StillLayer::Use::none);
    }
}

// Frames an item must stay as `look` before the layer holds it.
int frames_until_held(StillLayer& layer, std::uint64_t serial, const StillLayer::Look& look) {
    const StillLayer::View view;
    for (int still = 0; still < 100 * kSettle; ++still) {
        layer.begin(view);
        layer.note(serial, look);
        layer.decide(true);
        if (layer.holds(serial)) return still;
    }
    return -1;
}

TEST(StillLayerBookkeeping, WhatStopsAndGoesWaitsLongerEachTime) {
    // A customer in a queue: still for a while, then a step. The layer is made again less and
    // less often for it, instead of after every step.
    StillLayer layer;
    std::vector<int> joined_after;
    for (int step = 1; step <= 4; ++step) joined_after.push_back(frames_until_held(layer, 7, look_at(float(step))));
    for (std::size_t i = 1; i < joined_after.size(); ++i) EXPECT_GT(joined_after[i], joined_after[i - 1]);
    // A change of detail alone is the camera's doing (it came closer), not the item moving.
    StillLayer other;
    StillLayer::Look look = look_at(0.0f);
    const int first = frames_until_held(other, 8, look);
    look.shape[1] = 1;
    EXPECT_EQ(frames_until_held(other, 8, look), first);
}

}  // namespace
}  // namespace lt::test
