// Drawing at step 7 of the frame.
#include "engine/render/render_system.h"

#include "engine/render/render_target.h"
#include "engine/render/renderer.h"

namespace lt {

Picture render_picture(Renderer& renderer, RenderTarget& target, World& world) {
    target.bind();
    renderer.render(world, {target.width(), target.height()});
    return target.read();
}

void RenderSystem::draw(World& world) {
    if (capture_target_) {
        capture_ = render_picture(renderer_, *capture_target_, world);
        capture_target_ = nullptr;
        ++frames_drawn_;
    }
    if (screen_.x > 0 && screen_.y > 0) {
        renderer_.gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
        renderer_.render(world, screen_);
        ++frames_drawn_;
    }
}

std::optional<Picture> RenderSystem::take_capture() {
    std::optional<Picture> out;
    out.swap(capture_);
    return out;
}

}  // namespace lt
