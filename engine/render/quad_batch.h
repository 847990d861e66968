// Coloured quads drawn in few calls: UI panels, glyphs from the font atlas, particles.
//
// Quads come in groups of one kind (an image's shape, a label's glyphs) in drawing order. Each kind
// has its own shader, so a panel's pixels never pay for a texture read nor a glyph's for a rounded
// edge; flush() draws one call per run of a kind. For flat UI it may also move a group past later
// groups it does not overlap, so that all panels of a layer draw together and then all labels: the
// picture is the same as drawing in order, with a handful of calls for a whole screen.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gl_program.h"

namespace lt {

enum class QuadKind : std::uint8_t { plain, rounded, glyph };

struct QuadVertex {
    vec3 position{0.0f};
    vec2 uv{0.0f};     // glyphs: where in the atlas
    vec4 color{1.0f};
    vec4 shape{0.0f};  // rounded: this corner from the rectangle's centre, and its half size
    float radius = 0.0f;  // rounded: the corner radius
};

class QuadBatch {
public:
    ~QuadBatch();
    bool init(const GlApi& gl, std::string* error);

    // Starts a group: the quads added until the next begin() draw together, in order.
    void begin(QuadKind kind);
    // A quad of four corners in order around it (the quad's (-, -), (+, -), (+, +), (-, +)
    // corners in its own axes).
    void add(const QuadVertex (&corners)[4]);
    void add_triangle(const QuadVertex& a, const QuadVertex& b, const QuadVertex& c);
    bool empty() const { return vertices_.empty(); }

    // Draws everything added since the last flush with the matrix, the atlas bound to unit 0. With
    // `reorder` (groups in one flat space, as a screen canvas is) groups may move as described above.
    void flush(const mat4& matrix, GLuint atlas, RenderStats& stats, bool reorder);

private:
    struct Group {
        QuadKind kind;
        std::size_t first = 0, count = 0;  // vertices
        vec2 min{0.0f}, max{0.0f};          // bounds in x, y
        int layer = 0;
    };
    struct Program {
        GlProgram program;
        GLint u_matrix = -1, u_atlas = -1;
    };

    const GlApi* gl_ = nullptr;
    Program programs_[3];  // by QuadKind
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::size_t index_capacity_ = 0;  // quads the index buffer covers
    std::vector<QuadVertex> vertices_;
    std::vector<Group> groups_;
    std::vector<QuadVertex> ordered_;  // scratch for flush
};

}  // namespace lt
