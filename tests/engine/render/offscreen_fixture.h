// Drawing in tests: the software-GL environment set from inside the test process, one offscreen
// renderer shared by a test suite, and small worlds with the look components registered.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "engine/core/assets.h"
#include "engine/lt.h"
#include "engine/host/host.h"
#include "engine/look/mesh_renderer.h"
#include "engine/render/offscreen.h"
#include "engine/render/render_system.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "game/register_game.h"
#include "tests/support/sample_types.h"

namespace lt::test {

// The environment under which pictures are byte-stable: Mesa's llvmpipe with two threads, GLES
// held to 3.0, no display. Set before the first GL call of the process (Mesa reads it then).
inline void use_software_gl() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
    setenv("LP_NUM_THREADS", "2", 1);
    setenv("EGL_PLATFORM", "surfaceless", 1);
}

// Registers what a scene of the game can hold and installs the engine's frame services.
inline void register_everything(World& world) {
    install_game(world, GameModule{&game::register_game_types}, {&test::register_sample_types});
}

// An object with a mesh of a kind, colour and size, placed at a point.
inline MeshRenderer* add_mesh(World& world, const std::string& name, MeshKind kind, vec3 at, Color color,
                              vec3 size = vec3(1.0f)) {
    Object* o = world.create_object(name);
    o->transform().set_position(at);
    auto* m = o->add_component<MeshRenderer>();
    m->mesh = kind;
    m->color = color;
    m->size = size;
    return m;
}

// One offscreen renderer for the whole suite: making a context and baking the font takes longer
// than drawing a small picture.
class OffscreenTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        use_software_gl();
        std::string why;
        offscreen_ = OffscreenRenderer::create(Assets(LT_SOURCE_DIR), {64, 64}, 1, &why).release();
        if (!offscreen_) setup_error_ = why;
    }
    static void TearDownTestSuite() {
        delete offscreen_;
        offscreen_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(offscreen_, nullptr) << "no offscreen renderer: " << setup_error_;
    }

    Renderer& renderer() { return offscreen_->renderer(); }
    const GlApi& gl() { return renderer().gl(); }
    // A picture of the world at a size.
    Picture draw(World& world, glm::ivec2 size) {
        auto target = RenderTarget::create(gl(), size.x, size.y, 1, nullptr);
        EXPECT_NE(target, nullptr);
        if (!target) return {};
        return render_picture(renderer(), *target, world);
    }
    bool on_llvmpipe() { return renderer().gl_renderer().find("llvmpipe") != std::string::npos; }

    static inline OffscreenRenderer* offscreen_ = nullptr;
    static inline std::string setup_error_;
};

}  // namespace lt::test
