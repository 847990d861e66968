// The scenery that stands still, drawn once and copied in: the opaque meshes and ribbons whose
// placement, shape and colour have not changed for a while are drawn into a framebuffer of their
// own, colour and depth, and each frame starts from a copy of it instead of drawing them again.
//
// On the software renderer a town's ground, roads, trees and houses cost most of a frame, and in an
// idle game they hardly ever move while the vehicles run round them. The copy is exact: the layer
// is drawn by the same shaders with the same state as a frame would draw it, depth included, so
// what moves is hidden behind and drawn in front of it as if everything were drawn together.
//
// The layer only ever holds what it saw unchanged: every frame compares each drawn item (its mesh,
// matrix and colour, bit for bit) and the frame's camera and light with what the layer was made
// from. Anything that changes, appears in it or leaves it, or any change of camera, light or
// screen, makes the layer stale; it is drawn again once the view has settled, and until then the
// frame is drawn in full. An item that moves again after having settled waits longer before it
// counts as still again, so a queue of customers that stops and goes does not redraw the layer
// at every step.
#pragma once

#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "engine/core/math.h"
#include "engine/platform/gl/gl_api.h"

namespace lt {

class StillLayer {
public:
    // What a frame draws everything with: a change of any of it changes every pixel.
    struct View {
        mat4 view_proj{1.0f};
        vec4 to_light{0.0f}, sun{0.0f}, sky{0.0f}, ground{0.0f}, background{0.0f};
        glm::ivec2 size{0, 0};
    };
    // How one item looks this frame, compared byte for byte (no padding: all 4- and 8-byte fields).
    struct Look {
        std::int32_t shape[6] = {};  // the mesh's key: kind, detail, sizes
        std::uint64_t build = 0;     // a ribbon's mesh build, 0 for unit shapes
        mat4 model{1.0f};
        vec4 color{0.0f};
    };

    enum class Use { none, copy, redraw_and_copy };

    // Frames an item (and the view) must stay unchanged before the layer takes it; an item that
    // moved after having settled waits twice as long each time, up to kMaxPatience doublings.
    static constexpr std::uint32_t kSettleFrames = 30;
    static constexpr std::uint32_t kMaxPatience = 5;
    // A layer in use takes newly settled items in at most this often.
    static constexpr std::uint64_t kRegrowFrames = 120;

    StillLayer() = default;
    ~StillLayer();
    StillLayer(const StillLayer&) = delete;
    StillLayer& operator=(const StillLayer&) = delete;

    // Starts a frame's bookkeeping.
    void begin(const View& view);
    // One drawn item, by the serial of its component.
    void note(std::uint64_t serial, const Look& look);
    // Decides how the frame uses the layer, after every item was noted. `can_copy`: whether the
    // framebuffer the frame draws into takes a copy of the layer (see copies_into_bound()).
    Use decide(bool can_copy);
    // Whether the item is in the layer for this frame (after decide()).
    bool holds(std::uint64_t serial) const;
    // Forgets the layer and every item (a renderer that stops using it).
    void reset();

    // Binds the layer's framebuffer (made or resized as needed) for drawing into; false when the
    // context cannot make it.
    bool bind_for_drawing(const GlApi& gl);
    // Copies colour and depth into the framebuffer `target` and binds it again.
    void copy_into(const GlApi& gl, GLuint target) const;
    // Whether the draw framebuffer bound now can receive the layer's copy exactly: one of our own
    // (not the window's), one sample, 8-bit RGBA colour and 24-bit depth with no stencil.
    static bool copies_into_bound(const GlApi& gl, GLuint* bound);

    std::size_t members() const { return members_; }

private:
    struct Track {
        Look look;
        std::uint64_t seen = 0;
        std::uint32_t still = 0;     // frames unchanged
        std::uint32_t patience = 0;  // doublings of kSettleFrames
        bool member = false;
    };
    static bool same(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }
    bool settled(const Track& t) const { return t.still >= (kSettleFrames << t.patience); }

    std::unordered_map<std::uint64_t, Track> tracks_;
    View view_{};
    bool have_view_ = false;
    std::uint32_t view_still_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t drawn_frame_ = 0;  // when the layer was last drawn
    bool valid_ = false;             // the layer's pixels show its members as they are now
    std::size_t members_ = 0;

    const GlApi* gl_ = nullptr;
    GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
    glm::ivec2 fbo_size_{0, 0};
};

}  // namespace lt
