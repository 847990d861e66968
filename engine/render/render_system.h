// The renderer's place in the frame: a System that draws the world at step 7, onto the screen,
// into a picture, or both.
#pragma once

#include <memory>
#include <optional>

#include "engine/render/picture.h"
#include "engine/world/world.h"

namespace lt {

class Renderer;
class RenderTarget;

class RenderSystem : public System {
public:
    Service service() const override { return Service::drawing; }
    explicit RenderSystem(Renderer& renderer);
    ~RenderSystem() override;

    // Draw every frame into framebuffer 0 (a window's) at this size; {0, 0}: not to the screen.
    // On a software renderer the frame is drawn into a framebuffer of our own and copied to the
    // window's, which lets it start from the still layer (see still_layer.h) for the price of
    // the copy.
    void set_screen(glm::ivec2 size) { screen_ = size; }
    // The next draw also paints into the target and keeps the picture for take_capture().
    void capture_next(RenderTarget& target) { capture_target_ = &target; }
    bool capture_pending() const { return capture_target_ != nullptr; }
    std::optional<Picture> take_capture();

    void draw(World& world) override;

    Renderer& renderer() { return renderer_; }
    // Frames drawn to the screen or into a picture.
    std::uint64_t frames_drawn() const { return frames_drawn_; }

private:
    Renderer& renderer_;
    glm::ivec2 screen_{0, 0};
    bool through_own_ = false;
    std::unique_ptr<RenderTarget> screen_target_;
    RenderTarget* capture_target_ = nullptr;
    std::optional<Picture> capture_;
    std::uint64_t frames_drawn_ = 0;
};

// Draws the world once into the target and returns the picture (outside a frame: screenshots on a
// key, or of a world that has not been stepped).
Picture render_picture(Renderer& renderer, RenderTarget& target, World& world);

}  // namespace lt
