// Pictures of a world with no window and no display: an EGL offscreen context, the renderer and a
// framebuffer of the screen's size. Used by `laptown-headless --screenshot`, golden tests and
// benchmarks.
#pragma once

#include <memory>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/math.h"
#include "engine/render/picture.h"

namespace lt {

class EglOffscreen;
class Renderer;
class RenderSystem;
class RenderTarget;
class World;

// The font the renderer bakes: the game's assets first, then the copy in the source tree (so
// tools run on test data folders that ship no fonts still draw text).
std::optional<std::string> read_game_font(const Assets& assets, std::string* error);

class OffscreenRenderer {
public:
    ~OffscreenRenderer();
    // Null, with the reason in *error, when no offscreen GL ES 3.0 context can be made or the
    // renderer cannot run on it. samples > 1 multisamples the picture.
    static std::unique_ptr<OffscreenRenderer> create(const Assets& assets, glm::ivec2 size, int samples,
                                                     std::string* error);

    Renderer& renderer() { return *renderer_; }
    RenderTarget& target() { return *target_; }
    const EglOffscreen& context() const { return *context_; }

    // Adds a RenderSystem to the world that draws only when a capture is asked.
    RenderSystem& install(World& world);
    // Draws the world now and returns the picture.
    Picture render(World& world);

private:
    OffscreenRenderer() = default;
    std::unique_ptr<EglOffscreen> context_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<RenderTarget> target_;
};

}  // namespace lt
