// Drawing at step 7 of the frame.
#include "engine/render/render_system.h"

#include "engine/render/render_target.h"
#include "engine/render/renderer.h"

namespace lt {

// Draws a world into a picture, onto the screen, or both in one draw(). A requested capture goes
// first, through render_picture(), and waits in capture_ for take_capture(); the screen follows,
// either directly or by way of screen_target_.
Picture render_picture(Renderer& renderer, RenderTarget& target, World& world) {
    target.bind();
    renderer.render(world, {target.width(), target.height()});
    return target.read();
}

RenderSystem::RenderSystem(Renderer& renderer) : renderer_(renderer), through_own_(renderer.software()) {}

// Defined here, where RenderTarget is complete, as the unique_ptr needs to delete it.
RenderSystem::~RenderSystem() = default;

void RenderSystem::draw(World& world) {
    if (capture_target_) {
        capture_ = render_picture(renderer_, *capture_target_, world);
        // One request gives one picture; the target has to live until this point.
        capture_target_ = nullptr;
        ++frames_drawn_;
    }
    if (screen_.x > 0 && screen_.y > 0) {
        const GlApi& gl = renderer_.gl();
        // The capture above bound its own target, and the GL_SAMPLES query below reads whichever
        // framebuffer is bound.
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // A multisampled window cannot take the copy.
        GLint samples = 0;
        if (through_own_) gl.glGetIntegerv(GL_SAMPLES, &samples);
        if (through_own_ && samples == 0) {
            if (!screen_target_ || screen_target_->width() != screen_.x || screen_target_->height() != screen_.y)
                screen_target_ = RenderTarget::create(gl, screen_.x, screen_.y, 1, nullptr);
            // A failed creation switches to direct drawing for good, starting with this frame.
            if (!screen_target_) through_own_ = false;
        }
        if (through_own_ && samples == 0) {
            screen_target_->bind();
            renderer_.render(world, screen_);
            screen_target_->copy_colour_to(0);
        } else {
            renderer_.render(world, screen_);
        }
        ++frames_drawn_;
    }
}

std::optional<Picture> RenderSystem::take_capture() {
    std::optional<Picture> out;
    // Swapping leaves capture_ empty, so a second call returns nothing until another capture is
    // drawn.
    out.swap(capture_);
    return out;
}

}  // namespace lt
