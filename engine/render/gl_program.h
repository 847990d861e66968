// A linked GLSL program, and the counts of a frame that the renderer's passes add to.
#pragma once

#include <string>
#include <string_view>

#include "engine/platform/gl/gl_api.h"

namespace lt {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    GlProgram(GlProgram&& o) noexcept;
    GlProgram& operator=(GlProgram&& o) noexcept;

    // Compiles the two shader bodies after the context's version line; false with the
    // compiler's log in *error.
    bool build(const GlApi& gl, std::string_view name, const char* vertex_body, const char* fragment_body,
               std::string* error);

    GLuint id() const { return id_; }
    GLint uniform(const char* name) const { return gl_ ? gl_->glGetUniformLocation(id_, name) : -1; }
    void use() const { gl_->glUseProgram(id_); }

private:
    const GlApi* gl_ = nullptr;
    GLuint id_ = 0;
};

// Counts the draw calls of a frame.
struct RenderStats {
    int draw_calls = 0;
    int instances = 0;   // meshes drawn (each instance of an instanced draw counts)
    int triangles = 0;
    int quads = 0;       // text, UI and particle quads
    bool notice = false; // the world's notice line was drawn over everything
    int still = 0;       // meshes and ribbons shown by copying the still layer instead of drawing
    bool still_redrawn = false;  // the still layer was drawn again this frame
};

}  // namespace lt
