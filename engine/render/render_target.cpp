// Offscreen framebuffers.
#include "engine/render/render_target.h"

#include <algorithm>
#include <cstring>

namespace lt {

// Owns a framebuffer backed by renderbuffers: callers draw into it, then read its pixels back to
// the CPU or blit its colour into another framebuffer. A multisampled target has a second,
// single-sample framebuffer, because glReadPixels cannot read multisampled storage; reading first
// resolves into that one. Targets come from the factory, which hands back either a complete one or
// null. The destructor can also release a half-built target, since GL ignores zero names when
// deleting.
RenderTarget::~RenderTarget() {
    const GLuint fbos[] = {draw_fbo_, resolve_fbo_};
    const GLuint rbs[] = {colour_, depth_, resolve_colour_};
    gl_.glDeleteFramebuffers(2, fbos);
    gl_.glDeleteRenderbuffers(3, rbs);
}

// The unique_ptr owns the target before any GL name exists, so the failure return frees whatever
// was made by then. Framebuffer and renderbuffer 0 are bound on return, not what the caller had
// bound.
std::unique_ptr<RenderTarget> RenderTarget::create(const GlApi& gl, int width, int height, int samples,
                                                   std::string* error) {
    std::unique_ptr<RenderTarget> t(new RenderTarget(gl));
    t->width_ = width;
    t->height_ = height;
    GLint max_samples = 1;
    gl.glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    // Asking for 8 where the context allows 4 gives 4; asking for 0 or 1 gives 1.
    t->samples_ = samples > 1 ? std::min(samples, static_cast<int>(max_samples)) : 1;
    auto storage = [&](GLuint rb, GLenum format, int n) {
        gl.glBindRenderbuffer(GL_RENDERBUFFER, rb);
        if (n > 1)
            gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, format, width, height);
        else
            gl.glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    };
    gl.glGenFramebuffers(1, &t->draw_fbo_);
    gl.glGenRenderbuffers(1, &t->colour_);
    gl.glGenRenderbuffers(1, &t->depth_);
    storage(t->colour_, GL_RGBA8, t->samples_);
    storage(t->depth_, GL_DEPTH_COMPONENT24, t->samples_);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, t->draw_fbo_);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t->colour_);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t->depth_);
    bool ok = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Only colour gets a resolve buffer, as read() blits nothing else.
    if (ok && t->samples_ > 1) {
        gl.glGenFramebuffers(1, &t->resolve_fbo_);
        gl.glGenRenderbuffers(1, &t->resolve_colour_);
        storage(t->resolve_colour_, GL_RGBA8, 1);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, t->resolve_fbo_);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t->resolve_colour_);
        ok = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        if (error)
            *error = "cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                     " RGBA8 framebuffer with 24-bit depth";
        return nullptr;
    }
    return t;
}

void RenderTarget::bind() const {
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, draw_fbo_);
    gl_.glViewport(0, 0, width_, height_);
}

void RenderTarget::copy_colour_to(GLuint to) const {
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, draw_fbo_);
    gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    // Both rectangles have the same size, which GL demands of a blit from multisampled storage.
    gl_.glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, to);
}

Picture RenderTarget::read() const {
    Picture image(width_, height_);
    GLuint from = draw_fbo_;
    if (samples_ > 1) {
        gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, draw_fbo_);
        gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo_);
        gl_.glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        from = resolve_fbo_;
    }
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, from);
    gl_.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> rows(image.rgba.size());
    gl_.glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's rows start at the bottom.
    const std::size_t stride = static_cast<std::size_t>(width_) * 4;
    // With a height of 3, picture rows 0, 1 and 2 come from GL rows 2, 1 and 0.
    for (int y = 0; y < height_; ++y)
        std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * stride,
                    rows.data() + static_cast<std::size_t>(height_ - 1 - y) * stride, stride);
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    // Drawing into the target can go on after a read.
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, draw_fbo_);
    return image;
}

}  // namespace lt
