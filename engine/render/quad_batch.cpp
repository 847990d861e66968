// Quad batches.
#include "engine/render/quad_batch.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

#include "engine/render/shaders.h"

namespace lt {

// Collects quads on the CPU and draws them in as few calls as their order allows. begin() opens a
// group, add() appends corners to it and widens its bounds, and flush() orders the groups, joins
// neighbours of one kind into runs, uploads the lot and draws a call per run. init() has to
// succeed before flush(), and the GlApi it is given must outlive the batch, since the destructor
// uses it.
QuadBatch::~QuadBatch() {
    // Without init() there is nothing to delete. If init() stopped at a shader, the names are
    // still 0, which GL ignores when deleting.
    if (!gl_) return;
    gl_->glDeleteVertexArrays(1, &vao_);
    const GLuint buffers[] = {vbo_, ibo_};
    gl_->glDeleteBuffers(2, buffers);
}

bool QuadBatch::init(const GlApi& gl, std::string* error) {
    gl_ = &gl;
    const char* fragments[3] = {shaders::kPlainFragment, shaders::kRoundedFragment, shaders::kGlyphFragment};
    const char* names[3] = {"plain quad", "rounded quad", "glyph"};
    for (int k = 0; k < 3; ++k) {
        Program& p = programs_[k];
        if (!p.program.build(gl, names[k], shaders::kQuadVertex, fragments[k], error)) return false;
        p.u_matrix = p.program.uniform("u_matrix");
        p.u_atlas = p.program.uniform("u_atlas");
    }
    gl.glGenVertexArrays(1, &vao_);
    gl.glGenBuffers(1, &vbo_);
    gl.glGenBuffers(1, &ibo_);
    gl.glBindVertexArray(vao_);
    gl.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array remembers this binding, so flush() can refill the index buffer after
    // binding just the vertex array.
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    auto attrib = [&](GLuint index, GLint n, std::size_t offset) {
        gl.glEnableVertexAttribArray(index);
        gl.glVertexAttribPointer(index, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    attrib(0, 3, offsetof(QuadVertex, position));
    attrib(1, 2, offsetof(QuadVertex, uv));
    attrib(2, 4, offsetof(QuadVertex, color));
    attrib(3, 4, offsetof(QuadVertex, shape));
    attrib(4, 1, offsetof(QuadVertex, radius));
    gl.glBindVertexArray(0);
    return true;
}

void QuadBatch::begin(QuadKind kind) {
    // Two begin() calls in a row leave an empty group behind; dropping it keeps it out of the
    // ordering.
    if (!groups_.empty() && groups_.back().count == 0) groups_.pop_back();
    Group g;
    g.kind = kind;
    g.first = vertices_.size();
    groups_.push_back(g);
}

void QuadBatch::add(const QuadVertex (&corners)[4]) {
    if (groups_.empty()) begin(QuadKind::plain);
    Group& g = groups_.back();
    for (const QuadVertex& v : corners) {
        const vec2 p(v.position);
        // The first corner sets the bounds outright; growing them from the initial zeros would
        // stretch every group to the origin and make overlaps that are not there.
        g.min = g.count ? glm::min(g.min, p) : p;
        g.max = g.count ? glm::max(g.max, p) : p;
        vertices_.push_back(v);
        ++g.count;
    }
}

// A triangle is a quad whose last corner repeats its third: its second half has no area.
void QuadBatch::add_triangle(const QuadVertex& a, const QuadVertex& b, const QuadVertex& c) {
    const QuadVertex q[4] = {a, b, c, c};
    add(q);
}

// Without `reorder` the groups keep their order and only adjacent ones of a kind share a call. The
// batch is empty again afterwards.
void QuadBatch::flush(const mat4& matrix, GLuint atlas, RenderStats& stats, bool reorder) {
    if (!groups_.empty() && groups_.back().count == 0) groups_.pop_back();
    if (vertices_.empty()) {
        groups_.clear();
        return;
    }
    const GlApi& gl = *gl_;

    // Layers: a group lies above every earlier group it overlaps (on the same layer when it is of
    // the same kind, since order within a kind's run is kept). Sorting by layer, then kind, keeps
    // every pair that overlaps in its order.
    std::vector<std::size_t> order(groups_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (reorder) {
        for (std::size_t i = 0; i < groups_.size(); ++i) {
            Group& g = groups_[i];
            for (std::size_t j = 0; j < i; ++j) {
                const Group& h = groups_[j];
                // Strict comparisons: groups that merely share an edge do not overlap and may
                // change places.
                const bool overlap = g.min.x < h.max.x && h.min.x < g.max.x && g.min.y < h.max.y && h.min.y < g.max.y;
                // Groups before i already have their final layer, so one pass is enough. Two
                // separate panels with a label on each, added as panel, label, panel, label, get
                // layers 0, 1, 0, 1 and draw in two calls instead of four.
                if (overlap) g.layer = std::max(g.layer, h.layer + (g.kind == h.kind ? 0 : 1));
            }
        }
        // Stability matters: overlapping groups of one kind can share a layer, and only their
        // original order then says which lies on top.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const Group &x = groups_[a], &y = groups_[b];
            return x.layer != y.layer ? x.layer < y.layer : x.kind < y.kind;
        });
    }
    ordered_.clear();
    struct Run {
        QuadKind kind;
        std::size_t first_quad, quads;
    };
    std::vector<Run> runs;
    for (std::size_t i : order) {
        const Group& g = groups_[i];
        const std::size_t first_quad = ordered_.size() / 4;
        ordered_.insert(ordered_.end(), vertices_.begin() + static_cast<std::ptrdiff_t>(g.first),
                        vertices_.begin() + static_cast<std::ptrdiff_t>(g.first + g.count));
        // Vertices were just appended in drawing order, so a neighbour of the same kind continues
        // the last run's range and only its length grows.
        if (!runs.empty() && runs.back().kind == g.kind)
            runs.back().quads += g.count / 4;
        else
            runs.push_back({g.kind, first_quad, g.count / 4});
    }

    const std::size_t quads = ordered_.size() / 4;
    gl.glBindVertexArray(vao_);
    if (quads > index_capacity_) {
        // Doubling leaves room so that slowly growing batches seldom rebuild: 10 quads reserve
        // 256, 300 reserve 600.
        index_capacity_ = std::max<std::size_t>(quads * 2, 256);
        std::vector<std::uint32_t> indices;
        indices.reserve(index_capacity_ * 6);
        // The pattern depends on the quad's number alone, so the buffer stays valid for any later
        // batch that fits; quad 1 gives 4, 5, 6 and 4, 6, 7.
        for (std::uint32_t q = 0; q < index_capacity_; ++q)
            indices.insert(indices.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                        indices.data(), GL_STATIC_DRAW);
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // A fresh store for every flush: the driver never waits for the batch drawn before.
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ordered_.size() * sizeof(QuadVertex)), ordered_.data(),
                    GL_STREAM_DRAW);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, atlas);
    for (const Run& r : runs) {
        const Program& p = programs_[static_cast<int>(r.kind)];
        p.program.use();
        gl.glUniformMatrix4fv(p.u_matrix, 1, GL_FALSE, &matrix[0][0]);
        // A negative location means the program has no such uniform to set.
        if (p.u_atlas >= 0) gl.glUniform1i(p.u_atlas, 0);
        // The last argument is a byte offset into the index buffer: a run starting at quad 3
        // begins at index 18, byte 72.
        gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.quads * 6), GL_UNSIGNED_INT,
                          reinterpret_cast<const void*>(r.first_quad * 6 * sizeof(std::uint32_t)));
        stats.draw_calls += 1;
    }
    gl.glBindVertexArray(0);
    stats.quads += static_cast<int>(quads);
    vertices_.clear();
    groups_.clear();
}

}  // namespace lt
