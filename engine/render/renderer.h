// The GLES 3.0 / WebGL2 renderer: draws a world as its main camera sees it.
//
// A frame, in order: clear to the camera's background; opaque meshes, instanced per mesh shape (one
// draw call per shape, however many objects use it); ribbons along paths; soft blob shadows; world
// text (Text3D); world-space canvases; particles; then the screen-space canvases on top, by their
// sort order; last the world's notice line (World::notice), if any, in a dark pill at the top.
// Into a framebuffer of our own, the clear and the meshes and ribbons that stood still are instead a
// copy of the still layer (still_layer.h), and only what moves is drawn on it.
//
// UI images have no picture files to show, so an Image's sprite name picks a drawn shape: an empty
// name is a plain rectangle, "circle" and "pill" round the shorter sides fully (a circle in a
// square), any other name is a rectangle with corners rounded by a fifth of its shorter side.
// Filled images show their fill (horizontal, vertical, radial clockwise from the top); a Button
// multiplies its target graphic's colour by its tint. Text wraps at its rectangle's width. The renderer only reads the world: drawing or
// not drawing never changes how the game plays.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/gl/gl_api.h"
#include "engine/render/font.h"
#include "engine/render/gl_program.h"
#include "engine/render/quad_batch.h"
#include "engine/render/still_layer.h"
#include "engine/world/world.h"

namespace lt {

class Canvas;
class World;

// Every active component of type T, or none when the world has not registered T (a program that
// registers only some subsystems still draws what it has).
template <class T>
std::vector<T*> drawn_components(World& world) {
    if (!world.types().find(typeid(T))) return {};
    return world.find_all<T>();
}
class MeshRenderer;
enum class MeshKind : std::int32_t;
struct MeshData;

// A text as the last frame drew it, for tools that check what a player can read: recorded only
// while recording is on (Renderer::set_text_recording).
struct DrawnText {
    std::string path;  // the object's path in the scene
    std::string text;
    vec2 min{0.0f}, max{0.0f};  // the box around its glyphs' ink: screen pixels, origin top-left
    float em_pixels = 0.0f;     // how tall its em square stands on the screen
    vec4 color{1.0f};           // as drawn: a button's tint included
    bool world = false;         // a Text3D, not a canvas label
    bool mirrored = false;      // seen from its back: it reads mirrored
    bool upside_down = false;   // its lines run from right to left across the screen
};

class Renderer {
public:
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders, uploads the unit meshes and bakes the font from the bytes of a TrueType
    // file. Null, with the reason in *error, when the context cannot run it.
    static std::unique_ptr<Renderer> create(const GlApi& gl, std::string font_ttf, std::string* error);
    // The same with the font baked already (a front end may bake it while its window opens).
    static std::unique_ptr<Renderer> create(const GlApi& gl, FontAtlas font, std::string* error);

    // Draws the world into the framebuffer that is bound, which is `size` pixels.
    void render(World& world, glm::ivec2 size);

    const GlApi& gl() const { return gl_; }
    // The last frame's counts.
    const RenderStats& stats() const { return stats_; }

    // Checking tools: the texts of every following frame are kept (drawn_texts()). With glyphs
    // hidden a frame is drawn whole but for the letters themselves (plates and everything behind
    // the text stay): the background each text is read against. With glyphs masked the letters are
    // drawn opaque in kGlyphMask instead of their colour: where they show.
    enum class GlyphMode { normal, hidden, masked };
    static constexpr vec4 kGlyphMask{1.0f, 0.0f, 1.0f, 1.0f};
    void set_text_recording(bool on) { recording_ = on; }
    const std::vector<DrawnText>& drawn_texts() const { return drawn_texts_; }
    void set_glyph_mode(GlyphMode mode) { glyph_mode_ = mode; }
    const FontAtlas& font() const { return *font_; }
    // What GL says it is (GL_RENDERER, GL_VERSION): golden images are only compared on llvmpipe.
    const std::string& gl_renderer() const { return gl_renderer_; }
    const std::string& gl_version() const { return gl_version_; }
    // Whether GL is drawn by the processor (Mesa's llvmpipe or softpipe, SwiftShader).
    bool software() const { return software_; }

    // Whether frames drawn into a framebuffer of our own start from a copy of the scenery that
    // stood still (see still_layer.h) instead of drawing it again. On by default; the pictures are
    // the same either way.
    void set_still_layer(bool on);
    bool still_layer() const { return still_layer_on_; }

    // Mesh shapes uploaded so far: unit shapes at each level of detail, plus one per distinct
    // rounded box or torus size and detail.
    std::size_t mesh_count() const { return meshes_.size(); }

    // Levels of detail: a mesh drawn smaller than these many pixels across uses the next coarser
    // level (the finest from kFineDetailPixels up).
    static constexpr float kFineDetailPixels = 64.0f;
    static constexpr float kCoarseDetailPixels = 20.0f;
    // The screen height those pixel sizes are meant for; taller screens count in its pixels.
    static constexpr float kDetailReferenceHeight = 960.0f;

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei index_count = 0;
    };
    // A shape at a level of detail (0 finest). Rounded boxes and tori are built at their size;
    // sizes are kept to a millimetre.
    struct MeshKey {
        int kind = 0;
        int detail = 0;
        int a = 0, b = 0, c = 0, d = 0;
        friend bool operator<(const MeshKey& x, const MeshKey& y) {
            return std::tie(x.kind, x.detail, x.a, x.b, x.c, x.d) < std::tie(y.kind, y.detail, y.a, y.b, y.c, y.d);
        }
    };
    struct Instance {
        mat4 model;
        vec4 color;
    };
    struct Blob {
        vec4 centre;  // xyz and darkness
        vec4 axes;
    };
    struct RibbonMesh {
        GpuMesh mesh;
        std::uint64_t build = 0;  // counts rebuilds of any ribbon, so a new mesh never looks like an old one
        std::uint64_t path_serial = 0;
        std::uint32_t revision = 0;
        float width = 0, thickness = 0, lateral = 0, lift = 0;
        std::uint64_t seen_frame = 0;
    };
    struct Frame {
        mat4 view_proj{1.0f};
        mat4 view{1.0f};
        vec3 camera_position{0.0f};
        vec3 camera_forward{0.0f, 0.0f, 1.0f};
        vec2 screen{1.0f};
        // Pixels one world unit covers: at unit depth along forward (perspective) or anywhere
        // (orthographic).
        float pixels_per_unit = 1.0f;
        bool orthographic = false;
        vec4 planes[6];  // the view volume, each plane's normal pointing inside
    };

    explicit Renderer(const GlApi& gl) : gl_(gl) {}
    bool init(FontAtlas font, std::string* error);
    GpuMesh upload(const MeshData& data);
    void release(GpuMesh& mesh);
    // The shape to draw and its matrix, at the detail its size on the screen needs.
    static MeshKey key_for(const MeshRenderer& r, int detail);
    void ensure_mesh(const MeshKey& key, const MeshRenderer& r);
    void bind_instances(std::size_t first);
    // The frame's opaque items (meshes and ribbons) and blob shadows, culled, at their detail.
    void collect_meshes(World& world, const Frame& frame, vec3 to_light);
    // Draws the collected items that are (or are not) in the still layer.
    void draw_opaque(bool in_layer);
    void draw_blobs(const Frame& frame, float strength);
    void draw_world_text(World& world, const Frame& frame);
    void draw_world_canvases(World& world, const Frame& frame);
    void draw_particles(World& world, const Frame& frame);
    void draw_ui(World& world, const Frame& frame);  // screen canvases
    void draw_notice(const std::string& text, const Frame& frame);
    // Adds a canvas's images and labels to the quad batch, in screen pixels or in the world.
    void draw_canvas(Canvas& root, const Frame& frame);
    // Keeps a drawn text: `on_screen` takes a point of its block (y down) to screen pixels, or to
    // nothing behind the camera; em_units is its em in the block's units.
    template <class OnScreen>
    void record_text(const std::string& path, const std::string& text, const TextBlock& block, bool world, vec4 color,
                     OnScreen&& on_screen, float em_units);

    const GlApi& gl_;
    std::unique_ptr<FontAtlas> font_;
    GLuint atlas_ = 0;
    GlProgram lit_, blob_;
    GLint lit_view_proj_ = -1, lit_to_light_ = -1, lit_light_ = -1, lit_sky_ = -1, lit_ground_ = -1;
    GLint blob_view_proj_ = -1, blob_color_ = -1;
    std::map<MeshKey, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, RibbonMesh> ribbons_;  // by PathRibbon serial
    GLuint instance_vbo_ = 0;
    GpuMesh blob_quad_;
    GLuint blob_vbo_ = 0;
    QuadBatch quads_;

    // An opaque thing to draw this frame: a mesh shape (ribbon null) or a ribbon's own mesh.
    struct Item {
        MeshKey key;
        const GpuMesh* ribbon = nullptr;
        Instance instance;
        std::uint64_t serial = 0;  // of its component
        std::uint64_t build = 0;   // a ribbon's mesh build
        bool in_layer = false;
    };

    // Per-frame scratch, kept to avoid allocating every frame.
    std::vector<Item> items_;
    std::map<MeshKey, std::vector<Instance>> batches_;
    std::vector<Instance> instances_;
    std::vector<Blob> blobs_;
    std::uint64_t frame_ = 0;
    std::uint64_t ribbon_builds_ = 0;
    StillLayer layer_;
    bool still_layer_on_ = true;

    RenderStats stats_;
    std::string gl_renderer_, gl_version_;
    bool recording_ = false;
    GlyphMode glyph_mode_ = GlyphMode::normal;
    std::vector<DrawnText> drawn_texts_;
    bool software_ = false;
};

}  // namespace lt
