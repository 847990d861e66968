// A framebuffer of our own (RGBA8 colour, 24-bit depth, optionally multisampled) to draw into and
// read back: screenshots and golden images come from here, never from a window's framebuffer,
// whose bytes vary with the window system.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/gl/gl_api.h"
#include "engine/render/picture.h"

namespace lt {

class RenderTarget {
public:
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Null, with the reason in *error, when the context cannot make it. samples <= 1: no multisampling.
    static std::unique_ptr<RenderTarget> create(const GlApi& gl, int width, int height, int samples = 1,
                                                std::string* error = nullptr);

    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }
    // Binds it for drawing and sets the viewport to all of it.
    void bind() const;
    // The picture, row 0 at the top, alpha forced opaque.
    Picture read() const;
    // Copies the colour into the framebuffer `to` (0: the window's) at the same size, and leaves
    // `to` bound.
    void copy_colour_to(GLuint to) const;

private:
    explicit RenderTarget(const GlApi& gl) : gl_(gl) {}
    const GlApi& gl_;
    int width_ = 0, height_ = 0, samples_ = 1;
    GLuint draw_fbo_ = 0, resolve_fbo_ = 0;
    GLuint colour_ = 0, depth_ = 0, resolve_colour_ = 0;
};

}  // namespace lt
