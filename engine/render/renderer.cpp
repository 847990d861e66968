// The renderer: frame set-up, instanced meshes, ribbons and blob shadows.
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/look/camera.h"
#include "engine/look/light.h"
#include "engine/look/mesh_renderer.h"
#include "engine/look/path_ribbon.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/shaders.h"
#include "engine/world/world.h"

namespace lt {

namespace {

// Draws a world into the bound framebuffer, one frame per call. Setup compiles the shaders,
// uploads the font atlas with its mipmaps and makes the buffers; after that each frame works out
// the camera and light, gathers visible meshes, ribbons and blob shadows into lists, and draws the
// opaque ones in instanced batches. Blended passes follow, with the interface on top. Objects that
// hold still may come from a cached layer that is copied in, leaving only the rest to draw. Meshes
// are cached by shape key and ribbons by component serial, so geometry is uploaded again only when
// it changes.
constexpr std::size_t kInstanceStride = sizeof(mat4) + sizeof(vec4);
constexpr float kBlobMargin = 1.4f;  // blobs reach a little past the footprint, like a soft penumbra
// Raises a blob off the bottom of its mesh's box, so that it does not lie in the same plane as the
// ground there.
constexpr float kBlobLift = 0.015f;

// Rounds lengths to whole numbers so that mesh keys compare exactly: 0.5 and 0.5004 both give 500
// and share a mesh.
int millimetres(float v) { return static_cast<int>(std::lround(v * 1000.0f)); }

vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

// Where the game's light and ambient strengths land in the shader: a surface facing the sun shows
// about its own colour, one in the shade a bit more than half of it.
constexpr float kAmbientScale = 0.55f;
constexpr float kSunScale = 0.62f;

}  // namespace

Renderer::~Renderer() {
    for (auto& [key, mesh] : meshes_) release(mesh);
    for (auto& [serial, ribbon] : ribbons_) release(ribbon.mesh);
    release(blob_quad_);
    gl_.glDeleteBuffers(1, &instance_vbo_);
    gl_.glDeleteBuffers(1, &blob_vbo_);
    gl_.glDeleteTextures(1, &atlas_);
}

// Bakes the font and passes it to the other overload. A failed bake returns before any GL call,
// with the reason prefixed by "font: ".
std::unique_ptr<Renderer> Renderer::create(const GlApi& gl, std::string font_ttf, std::string* error) {
    std::string why;
    auto font = FontAtlas::bake(std::move(font_ttf), FontAtlas::kDefaultPixelHeight, FontAtlas::kDefaultAtlasSize, &why);
    if (!font) {
        if (error) *error = "font: " + why;
        return nullptr;
    }
    return create(gl, std::move(*font), error);
}

// If init fails part way, dropping the unique_ptr runs the destructor, which releases what had
// been made by then.
std::unique_ptr<Renderer> Renderer::create(const GlApi& gl, FontAtlas font, std::string* error) {
    std::unique_ptr<Renderer> r(new Renderer(gl));
    if (!r->init(std::move(font), error)) return nullptr;
    return r;
}

bool Renderer::init(FontAtlas font, std::string* error) {
    const GlApi& gl = gl_;
    auto text = [&](GLenum name) {
        // glGetString returns null on an error, and a std::string must not be built from null.
        const auto* s = reinterpret_cast<const char*>(gl.glGetString(name));
        return std::string(s ? s : "");
    };
    gl_renderer_ = text(GL_RENDERER);
    gl_version_ = text(GL_VERSION);
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader"})
        if (gl_renderer_.find(name) != std::string::npos) software_ = true;

    if (!lit_.build(gl, "lit", shaders::kLitVertex, shaders::kLitFragment, error)) return false;
    if (!blob_.build(gl, "blob", shaders::kBlobVertex, shaders::kBlobFragment, error)) return false;
    if (!quads_.init(gl, error)) return false;
    // Uniform locations are fixed once a program is linked, so they are looked up here once and
    // not in each frame.
    lit_view_proj_ = lit_.uniform("u_view_proj");
    lit_to_light_ = lit_.uniform("u_to_light");
    lit_light_ = lit_.uniform("u_light");
    lit_sky_ = lit_.uniform("u_sky");
    lit_ground_ = lit_.uniform("u_ground");
    blob_view_proj_ = blob_.uniform("u_view_proj");
    blob_color_ = blob_.uniform("u_shadow_color");

    font_ = std::make_unique<FontAtlas>(std::move(font));
    gl.glGenTextures(1, &atlas_);
    gl.glBindTexture(GL_TEXTURE_2D, atlas_);
    // Texels are one byte each, so the rows of the 2- and 1-wide levels are shorter than GL's
    // default alignment of 4. Under that default the upload would read past the end of the vector.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The mipmap levels are averaged here: glGenerateMipmap costs the software renderer some 80 ms,
    // most of a start-up's budget, against about one for this loop.
    std::vector<std::uint8_t> level = font_->pixels();
    int side = font_->atlas_size();
    // Uploads a level, halves it, and stops after the 1x1 level: a side of 4 gives levels of 4, 2
    // and 1. The chain has to reach 1x1, since the mipmapped filter set below treats an incomplete
    // texture as unusable.
    for (GLint l = 0;; ++l) {
        gl.glTexImage2D(GL_TEXTURE_2D, l, GL_R8, side, side, 0, GL_RED, GL_UNSIGNED_BYTE, level.data());
        if (side == 1) break;
        const int half = std::max(side / 2, 1);
        std::vector<std::uint8_t> next(static_cast<std::size_t>(half) * static_cast<std::size_t>(half));
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < half; ++x) {
                auto at = [&](int xx, int yy) {
                    return static_cast<int>(level[static_cast<std::size_t>(std::min(yy, side - 1)) * static_cast<std::size_t>(side) +
                                                 static_cast<std::size_t>(std::min(xx, side - 1))]);
                };
                // Averages a 2x2 block, the added 2 rounding to the nearest value with halves
                // going up: 10, 11, 11 and 10 sum to 42, and 44 / 4 gives 11.
                const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                next[static_cast<std::size_t>(y) * static_cast<std::size_t>(half) + static_cast<std::size_t>(x)] =
                    static_cast<std::uint8_t>((sum + 2) / 4);
            }
        level.swap(next);
        side = half;
    }
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glBindTexture(GL_TEXTURE_2D, 0);

    gl.glGenBuffers(1, &instance_vbo_);
    // ensure_mesh has no case that builds a box or a plane, so drawing either relies on the
    // entries made here.
    meshes_[{static_cast<int>(MeshKind::box)}] = upload(build_box());
    meshes_[{static_cast<int>(MeshKind::plane)}] = upload(build_plane());

    // The blob quad: corners in [-1, 1]^2, with its own instance buffer of centres and axes.
    gl.glGenVertexArrays(1, &blob_quad_.vao);
    gl.glGenBuffers(1, &blob_quad_.vbo);
    gl.glGenBuffers(1, &blob_vbo_);
    gl.glBindVertexArray(blob_quad_.vao);
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, 1};
    gl.glBindBuffer(GL_ARRAY_BUFFER, blob_quad_.vbo);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl.glBindBuffer(GL_ARRAY_BUFFER, blob_vbo_);
    // Locations 2 and 3 take the two vec4s of a Blob, its centre and its ground axes. The divisor
    // of 1 moves them on once per blob, while location 0 moves on per corner.
    for (GLuint i = 0; i < 2; ++i) {
        gl.glEnableVertexAttribArray(2 + i);
        gl.glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Blob),
                                 reinterpret_cast<const void*>(i * sizeof(vec4)));
        gl.glVertexAttribDivisor(2 + i, 1);
    }
    gl.glBindVertexArray(0);
    blob_quad_.index_count = 4;

    // GL holds an error until it is read, so one check here covers the set-up calls above without
    // testing each of them.
    if (const GLenum e = gl.glGetError(); e != GL_NO_ERROR) {
        if (error) *error = "GL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    return true;
}

// Copies a mesh into new GL buffers and records its layout in a vertex array. The caller owns the
// result and has to pass it to release(). Locations 0 and 1 are fixed here, while 2 to 6 are only
// enabled: they have no valid pointers until bind_instances sets them.
Renderer::GpuMesh Renderer::upload(const MeshData& data) {
    const GlApi& gl = gl_;
    GpuMesh m;
    gl.glGenVertexArrays(1, &m.vao);
    gl.glGenBuffers(1, &m.vbo);
    gl.glGenBuffers(1, &m.ibo);
    gl.glBindVertexArray(m.vao);
    gl.glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                    data.vertices.data(), GL_STATIC_DRAW);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                             reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                             reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    // The index buffer binding is stored in the vertex array, so this has to happen while m.vao is
    // bound. A draw then needs to bind only the vertex array.
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                    data.indices.data(), GL_STATIC_DRAW);
    // Instance attributes: four matrix columns and a colour, pointed at a frame's slice of the
    // instance buffer just before each draw.
    for (GLuint i = 2; i <= 6; ++i) {
        gl.glEnableVertexAttribArray(i);
        gl.glVertexAttribDivisor(i, 1);
    }
    gl.glBindVertexArray(0);
    m.index_count = static_cast<GLsizei>(data.indices.size());
    return m;
}

// Clearing the struct makes a second release harmless and leaves vao at 0, which the ribbon cache
// reads as "not built".
void Renderer::release(GpuMesh& m) {
    if (m.vao) gl_.glDeleteVertexArrays(1, &m.vao);
    const GLuint buffers[] = {m.vbo, m.ibo};
    gl_.glDeleteBuffers(2, buffers);
    m = {};
}

// Items with equal keys share one GPU mesh and one draw call. Rounded boxes and tori carry their
// size in the key because it is built into their vertices; the other kinds are scaled by the
// instance matrix alone. A 1 x 0.5 x 1 rounded box with rounding 0.1 at detail 0 ends its key with
// 0, 1000, 500, 1000, 100. The change to a plain box comes first, so distant rounded boxes of
// differing sizes all fall into the box batch.
Renderer::MeshKey Renderer::key_for(const MeshRenderer& r, int detail) {
    MeshKind kind = r.mesh;
    // A kind this build does not know (bad data cast into the enum) draws as a box.
    if (kind < MeshKind::box || kind > MeshKind::torus) kind = MeshKind::box;
    // Far away, a rounded box is a box.
    if (kind == MeshKind::rounded_box && detail >= 2) kind = MeshKind::box;
    if (kind == MeshKind::box || kind == MeshKind::plane) return {static_cast<int>(kind), 0};
    if (kind == MeshKind::rounded_box || kind == MeshKind::torus)
        return {static_cast<int>(kind), detail, millimetres(r.size.x), millimetres(r.size.y), millimetres(r.size.z),
                kind == MeshKind::rounded_box ? millimetres(r.rounding) : 0};
    return {static_cast<int>(kind), detail};
}

// Builds the mesh for a key on its first use. Sizes come from the component and not from the key,
// so the first one to ask sets the exact shape for all that round to the same millimetres.
void Renderer::ensure_mesh(const MeshKey& key, const MeshRenderer& r) {
    if (meshes_.count(key)) return;
    // Segments per detail: around a cylinder or cone; around and up a sphere; around a torus and
    // its tube; per rounded edge of a rounded box (the coarsest is a plain box, see key_for).
    static constexpr int kAround[3] = {16, 10, 6};
    static constexpr int kSphere[3][2] = {{18, 10}, {12, 7}, {8, 5}};
    static constexpr int kTorus[3][2] = {{24, 10}, {14, 6}, {8, 4}};
    const int d = std::clamp(key.detail, 0, 2);
    switch (static_cast<MeshKind>(key.kind)) {
        // Detail 0 gives 2 segments per rounded edge and detail 1 gives 1. Detail 2 does not get
        // here, as key_for has already made it a box.
        case MeshKind::rounded_box: meshes_[key] = upload(build_rounded_box(r.size, r.rounding, 2 - d)); break;
        case MeshKind::torus: meshes_[key] = upload(build_torus(r.size, kTorus[d][0], kTorus[d][1])); break;
        case MeshKind::cylinder: meshes_[key] = upload(build_cylinder(kAround[d])); break;
        case MeshKind::cone: meshes_[key] = upload(build_cone(kAround[d])); break;
        case MeshKind::sphere: meshes_[key] = upload(build_sphere(kSphere[d][0], kSphere[d][1])); break;
        default: break;  // boxes and planes are uploaded at start
    }
}

// Turning the layer off also forgets what it had gathered. render() clears the same flag when the
// context cannot make the layer, and passing true here lets it try again.
void Renderer::set_still_layer(bool on) {
    still_layer_on_ = on;
    if (!on) layer_.reset();
}

// Points locations 2 to 6 of the bound vertex array at the instances from `first` on, so the
// mesh's vertex array must be bound beforehand. An instance takes 80 bytes, a 64-byte matrix and a
// 16-byte colour: for first = 3 the matrix columns start at 240, 256, 272 and 288, and the colour
// at 304.
void Renderer::bind_instances(std::size_t first) {
    const GlApi& gl = gl_;
    gl.glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    const std::size_t base = first * kInstanceStride;
    for (GLuint i = 0; i < 5; ++i)
        gl.glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(kInstanceStride),
                                 reinterpret_cast<const void*>(base + i * sizeof(vec4)));
}

void Renderer::render(World& world, glm::ivec2 size) {
    const GlApi& gl = gl_;
    ++frame_;
    stats_ = {};
    drawn_texts_.clear();
    Frame f;
    // At least one pixel each way, so an empty window does not lead to a division by zero in the
    // aspect ratio.
    f.screen = vec2(std::max(size.x, 1), std::max(size.y, 1));
    Color background{0.55f, 0.78f, 0.95f, 1.0f};
    Camera* cam = world.types().find(typeid(Camera)) ? Camera::main(world) : nullptr;
    float fov = 60.0f;
    if (cam) {
        f.view = cam->view();
        f.view_proj = cam->projection(f.screen) * f.view;
        f.camera_position = cam->transform().position();
        f.camera_forward = cam->transform().forward();
        f.orthographic = cam->orthographic;
        fov = cam->field_of_view;
        // orthographic_size is half the view's height in world units: 5 on a 720-pixel-high screen
        // gives 72 pixels per unit.
        if (f.orthographic) f.pixels_per_unit = f.screen.y / (2.0f * std::max(cam->orthographic_size, 1e-4f));
        background = cam->background;
    } else {
        // No camera in the scene: look at the origin from above and behind, as a new camera would.
        f.camera_position = vec3(0.0f, 12.0f, -14.0f);
        f.camera_forward = glm::normalize(-f.camera_position);
        f.view = glm::lookAtLH(f.camera_position, vec3(0.0f), vec3(0, 1, 0));
        // The view matrix looks along +z, while glm::perspective by default expects a camera
        // looking along -z, so z is negated between the two.
        const mat4 flip = glm::scale(mat4(1.0f), vec3(1.0f, 1.0f, -1.0f));
        f.view_proj = glm::perspective(glm::radians(fov), f.screen.x / f.screen.y, 0.3f, 1000.0f) * flip * f.view;
    }
    // This is the scale at a depth of 1, which collect_meshes divides by the real depth. At 60
    // degrees and 960 pixels it is about 831.
    if (!f.orthographic) f.pixels_per_unit = f.screen.y / (2.0f * std::tan(glm::radians(std::clamp(fov, 1.0f, 179.0f)) * 0.5f));
    // The view volume's planes from the matrix's rows (left, right, bottom, top, near, far).
    const mat4 t = glm::transpose(f.view_proj);
    const vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    // Dividing by the length of the normal turns plane tests into world distances, which can then
    // be compared with a bounding radius.
    for (int i = 0; i < 6; ++i) f.planes[i] = planes[i] / glm::length(vec3(planes[i]));

    vec3 to_light = glm::normalize(vec3(-0.5f, 1.0f, -0.6f));
    const Light* light = nullptr;
    // The first enabled light is the one used; further ones are ignored. With none, a
    // default-constructed Light supplies the colours and strengths, and the direction set above
    // stays.
    for (const Light* candidate : drawn_components<Light>(world))
        if (candidate->enabled()) {
            light = candidate;
            break;
        }
    if (light) {
        const vec3 forward = light->transform().forward();
        if (glm::length(forward) > 1e-6f) to_light = -glm::normalize(forward);
    }
    const Light defaults;
    const Light& l = light ? *light : defaults;
    const vec3 sun = rgb(l.color) * (l.intensity * kSunScale);
    const vec3 sky = rgb(l.ambient) * kAmbientScale, ground = rgb(l.ground_ambient) * kAmbientScale;

    collect_meshes(world, f, to_light);

    // Whether the frame starts from the still layer: only into a framebuffer of our own, whose
    // formats are known to take the copy exactly.
    GLuint target = 0;
    StillLayer::Use use = StillLayer::Use::none;
    const bool can_copy = still_layer_on_ && StillLayer::copies_into_bound(gl, &target);
    // A frame the layer cannot serve is not watched either, so the layer forgets what it saw.
    if (!can_copy) layer_.reset();
    if (can_copy) {
        // The layer learns about the frame through these values, so a new input to the opaque pass
        // has to be added here too, or to the look below if it belongs to one object.
        StillLayer::View view;
        view.view_proj = f.view_proj;
        view.to_light = vec4(to_light, 0.0f);
        view.sun = vec4(sun, 0.0f);
        view.sky = vec4(sky, 0.0f);
        view.ground = vec4(ground, 0.0f);
        view.background = vec4(background.r, background.g, background.b, 1.0f);
        view.size = size;
        layer_.begin(view);
        for (const Item& item : items_) {
            StillLayer::Look look;
            look.shape[0] = item.key.kind;
            look.shape[1] = item.key.detail;
            look.shape[2] = item.key.a;
            look.shape[3] = item.key.b;
            look.shape[4] = item.key.c;
            look.shape[5] = item.key.d;
            // Ribbons have no shape key of their own, so the build number is what tells a rebuilt
            // ribbon from the one before it.
            look.build = item.build;
            look.model = item.instance.model;
            look.color = item.instance.color;
            layer_.note(item.serial, look);
        }
        use = layer_.decide(true);
        for (Item& item : items_) item.in_layer = use != StillLayer::Use::none && layer_.holds(item.serial);
    }

    // glClear obeys the scissor box and the depth mask. Either one left over from earlier drawing
    // would keep part of the old picture or all of the old depths.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glDepthMask(GL_TRUE);
    gl.glClearColor(background.r, background.g, background.b, 1.0f);
    // Sets all the state the opaque pass needs, since the blended passes further down switch
    // culling, depth writes and depth testing off. It runs once for the layer and again for the
    // main pass.
    auto opaque_state = [&] {
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(GL_LESS);
        gl.glEnable(GL_CULL_FACE);
        gl.glCullFace(GL_BACK);
        // Triangles whose cross product points out turn clockwise on screen in a left-handed world.
        gl.glFrontFace(GL_CW);
        gl.glDisable(GL_BLEND);
        lit_.use();
        gl.glUniformMatrix4fv(lit_view_proj_, 1, GL_FALSE, &f.view_proj[0][0]);
        gl.glUniform3fv(lit_to_light_, 1, &to_light[0]);
        gl.glUniform3fv(lit_light_, 1, &sun[0]);
        gl.glUniform3fv(lit_sky_, 1, &sky[0]);
        gl.glUniform3fv(lit_ground_, 1, &ground[0]);
    };
    // Still items go into the layer first, so that the copy below already holds them and the main
    // pass adds only the others.
    if (use == StillLayer::Use::redraw_and_copy) {
        if (layer_.bind_for_drawing(gl)) {
            gl.glViewport(0, 0, size.x, size.y);
            gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            opaque_state();
            draw_opaque(true);
            stats_.still_redrawn = true;
        } else {
            // The context cannot make the layer: draw everything, now and from now on.
            gl.glBindFramebuffer(GL_FRAMEBUFFER, target);
            // draw_opaque(false) takes the items whose flag is off, so clearing the flags sends
            // the whole scene through the main pass. Resetting `use` makes that pass start from a
            // clear and not from a copy.
            for (Item& item : items_) item.in_layer = false;
            layer_.reset();
            still_layer_on_ = false;
            use = StillLayer::Use::none;
        }
    }
    gl.glViewport(0, 0, size.x, size.y);
    if (use == StillLayer::Use::none) {
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        layer_.copy_into(gl, target);
        for (const Item& item : items_) stats_.still += item.in_layer ? 1 : 0;
    }
    opaque_state();
    draw_opaque(false);

    // Blended passes run after the opaque ones and test depth without writing it: solid objects
    // hide them, but they do not cut holes in each other. The interface and notice come last with
    // no depth test, so the scene cannot cover them.
    gl.glDisable(GL_CULL_FACE);
    gl.glEnable(GL_BLEND);
    // Colour blends over; alpha accumulates so the framebuffer stays opaque.
    gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.glDepthMask(GL_FALSE);
    gl.glDepthFunc(GL_LEQUAL);
    draw_blobs(f, std::clamp(l.shadow_strength, 0.0f, 1.0f));
    draw_world_text(world, f);
    draw_world_canvases(world, f);
    draw_particles(world, f);
    gl.glDisable(GL_DEPTH_TEST);
    draw_ui(world, f);
    draw_notice(world.notice(), f);
    gl.glDepthMask(GL_TRUE);
    gl.glDisable(GL_BLEND);
    gl.glBindVertexArray(0);
}

// Refills items_ and blobs_ for this frame, choosing each mesh's detail and rebuilding ribbons
// that changed. A mesh and its blob are tested against the view separately, because a shadow can
// be in sight while its object is not.
void Renderer::collect_meshes(World& world, const Frame& frame, vec3 to_light) {
    items_.clear();
    blobs_.clear();

    for (MeshRenderer* r : drawn_components<MeshRenderer>(world)) {
        if (!r->enabled()) continue;
        const bool sized = r->mesh == MeshKind::rounded_box || r->mesh == MeshKind::torus;
        const mat4 model = r->mesh_to_world();
        // The mesh's box [-0.5, 0.5]^3 in the world.
        const mat4 box = sized ? glm::scale(model, r->size) : model;
        const vec3 centre_w(box[3]);
        // Half the box's diagonal, from the lengths of its three axes: an unscaled unit cube gives
        // about 0.866.
        const float radius = 0.5f * std::sqrt(glm::dot(vec3(box[0]), vec3(box[0])) + glm::dot(vec3(box[1]), vec3(box[1])) +
                                              glm::dot(vec3(box[2]), vec3(box[2])));
        auto visible = [&](vec3 c, float rad) {
            // A sphere is rejected once it lies wholly behind one plane. One just outside a corner
            // of the view may still pass, which costs a draw but loses nothing visible.
            for (const vec4& p : frame.planes)
                if (glm::dot(vec3(p), c) + p.w < -rad) return false;
            return true;
        };
        if (visible(centre_w, radius)) {
            // Its size on the screen picks the detail.
            const float extent = 2.0f * radius;
            const float depth = frame.orthographic ? 1.0f : glm::dot(centre_w - frame.camera_position, frame.camera_forward);
            // Measured in pixels of a 960-pixel-high screen: a taller screen shows the same shapes
            // finer but no more detailed, which keeps a phone's large canvas as cheap as a small one.
            const float lod_scale = std::max(1.0f, frame.screen.y / kDetailReferenceHeight);
            // A mesh 2 units across at depth 10 under a 60 degree view measures about 166 on a
            // 960-pixel screen and on a 1920-pixel one alike. A centre level with or behind the
            // camera counts as huge and gets the finest mesh.
            const float pixels = depth > 1e-3f ? extent * frame.pixels_per_unit / depth / lod_scale : 1e9f;
            const int detail = pixels >= kFineDetailPixels ? 0 : pixels >= kCoarseDetailPixels ? 1 : 2;
            const MeshKey key = key_for(*r, detail);
            ensure_mesh(key, *r);
            // A rounded box reduced to a plain one now uses the unit cube, so its size has to come
            // from the matrix. Using `box` for the other sized meshes would apply the size twice.
            const bool as_box = sized && static_cast<MeshKind>(key.kind) == MeshKind::box;
            Item item;
            item.key = key;
            item.instance = {as_box ? box : model, vec4(r->color.r, r->color.g, r->color.b, r->color.a)};
            item.serial = r->serial();
            items_.push_back(item);
        }
        if (r->shadow) {
            // The blob lies under the lowest point of the mesh's box, stretched along its footprint
            // and moved away from the sun by half of where its top's shadow would fall.
            float bottom = 1e30f, top = -1e30f;
            // The bits of i pick the corner: i = 5 is (0.5, -0.5, 0.5).
            for (int i = 0; i < 8; ++i) {
                const vec3 c((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
                const float y = vec3(box * vec4(c, 1.0f)).y;
                bottom = std::min(bottom, y);
                top = std::max(top, y);
            }
            // The floor of 0.35 keeps a low sun from throwing the blob far off. With the default
            // direction `away` is (0.5, 0.6), so a mesh 2 units tall has its blob moved by 0.5 in
            // x and 0.6 in z.
            const vec2 away = vec2(-to_light.x, -to_light.z) / std::max(to_light.y, 0.35f);
            const vec3 centre = vec3(box[3]) + vec3(away.x, 0.0f, away.y) * (0.5f * (top - bottom));
            // A w of 0 leaves out the translation, giving half-axes and not points. Only their x
            // and z are stored, which lays the blob flat.
            const vec3 ax = vec3(box * vec4(0.5f, 0, 0, 0)) * kBlobMargin;
            const vec3 az = vec3(box * vec4(0, 0, 0.5f, 0)) * kBlobMargin;
            const vec3 at(centre.x, bottom + kBlobLift, centre.z);
            if (visible(at, glm::length(ax) + glm::length(az)))
                blobs_.push_back({vec4(at, 1.0f), vec4(ax.x, ax.z, az.x, az.z)});
        }
    }

    // Ribbons follow the meshes: one instance each, placed by their path's object.
    for (PathRibbon* rb : drawn_components<PathRibbon>(world)) {
        if (!rb->enabled()) continue;
        PathCreator* pc = rb->source();
        if (!pc || pc->path().vertices().size() < 2) continue;
        RibbonMesh& cached = ribbons_[rb->serial()];
        // The first lookup creates an entry with no vertex array, so a new ribbon takes the same
        // route as one whose path, revision or dimensions changed.
        if (!cached.mesh.vao || cached.path_serial != pc->serial() || cached.revision != rb->revision() ||
            cached.width != rb->width || cached.thickness != rb->thickness || cached.lateral != rb->lateral ||
            cached.lift != rb->lift) {
            release(cached.mesh);
            const auto& vertices = pc->path().vertices();
            std::vector<PathSample> samples;
            samples.reserve(vertices.size());
            for (const PathVertex& v : vertices) samples.push_back({v.position + vec3(0, rb->lift, 0), v.tangent});
            bool closed = pc->path().closed();
            // A closed path that repeats its start, such as A B C A, is cut to A B C, because the
            // builder is told separately that it is closed.
            if (closed && samples.size() > 2 && glm::length(samples.back().position - samples.front().position) < 1e-4f)
                samples.pop_back();
            cached.mesh = upload(build_ribbon(samples, rb->width, rb->thickness, rb->lateral, closed));
            cached.build = ++ribbon_builds_;
            cached.path_serial = pc->serial();
            cached.revision = rb->revision();
            cached.width = rb->width;
            cached.thickness = rb->thickness;
            cached.lateral = rb->lateral;
            cached.lift = rb->lift;
        }
        cached.seen_frame = frame_;
        Item item;
        item.ribbon = &cached.mesh;
        item.instance = {pc->transform().local_to_world(), vec4(rb->color.r, rb->color.g, rb->color.b, 1.0f)};
        item.serial = rb->serial();
        item.build = cached.build;
        items_.push_back(item);
    }
    // Drops ribbons not marked in this frame, including disabled ones and those whose path has
    // under two vertices. Items hold pointers into this cache, but only to entries marked above,
    // so none of them is left dangling.
    for (auto it = ribbons_.begin(); it != ribbons_.end();) {
        if (it->second.seen_frame != frame_) {
            release(it->second.mesh);
            it = ribbons_.erase(it);
        } else {
            ++it;
        }
    }
}

// Draws the items whose in_layer flag matches, from a single instance upload. With 2 ribbons, 3
// boxes and 4 spheres, the ribbons take instances 0 and 1 and the two batches take 3 and 4 in a
// row after them.
void Renderer::draw_opaque(bool in_layer) {
    const GlApi& gl = gl_;
    // The lists are emptied but their keys stay, which lets their storage be reused; batches with
    // no items this time are skipped below.
    for (auto& [key, list] : batches_) list.clear();
    instances_.clear();
    // One draw per mesh shape with all its instances, then one per ribbon.
    for (const Item& item : items_)
        if (item.in_layer == in_layer && !item.ribbon) batches_[item.key].push_back(item.instance);
    struct RibbonDraw {
        const GpuMesh* mesh;
        std::size_t instance;
    };
    std::vector<RibbonDraw> ribbon_draws;
    for (const Item& item : items_)
        if (item.in_layer == in_layer && item.ribbon) {
            ribbon_draws.push_back({item.ribbon, instances_.size()});
            instances_.push_back(item.instance);
        }

    struct BatchDraw {
        const GpuMesh* mesh;
        std::size_t first, count;
    };
    std::vector<BatchDraw> draws;
    for (auto& [key, list] : batches_) {
        if (list.empty()) continue;
        // The start is read before the list is appended, so `first` is the index of the batch's
        // own first instance.
        draws.push_back({&meshes_[key], instances_.size(), list.size()});
        instances_.insert(instances_.end(), list.begin(), list.end());
    }
    if (instances_.empty()) return;

    // A fresh store for every upload: the driver never waits for draws still reading the last one.
    gl.glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * kInstanceStride), instances_.data(),
                    GL_STREAM_DRAW);
    static_assert(sizeof(Instance) == kInstanceStride, "instances are uploaded as they are laid out");

    auto draw = [&](const GpuMesh& mesh, std::size_t first, std::size_t count) {
        gl.glBindVertexArray(mesh.vao);
        bind_instances(first);
        gl.glDrawElementsInstanced(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_INT, nullptr,
                                   static_cast<GLsizei>(count));
        stats_.draw_calls += 1;
        stats_.instances += static_cast<int>(count);
        stats_.triangles += mesh.index_count / 3 * static_cast<int>(count);
    };
    for (const BatchDraw& d : draws) draw(*d.mesh, d.first, d.count);
    for (const RibbonDraw& d : ribbon_draws) draw(*d.mesh, d.instance, 1);
}

// Draws all the blobs with one instanced call. The strength travels in centre.w, replacing the 1
// that collect_meshes put there.
void Renderer::draw_blobs(const Frame& frame, float strength) {
    if (blobs_.empty() || strength <= 0.0f) return;
    const GlApi& gl = gl_;
    for (Blob& b : blobs_) b.centre.w = strength;
    gl.glBindVertexArray(blob_quad_.vao);
    gl.glBindBuffer(GL_ARRAY_BUFFER, blob_vbo_);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobs_.size() * sizeof(Blob)), blobs_.data(), GL_STREAM_DRAW);
    blob_.use();
    gl.glUniformMatrix4fv(blob_view_proj_, 1, GL_FALSE, &frame.view_proj[0][0]);
    const vec3 shade(0.08f, 0.10f, 0.18f);
    gl.glUniform3fv(blob_color_, 1, &shade[0]);
    // Pulled towards the camera a little, so a blob never fights the ground it lies on.
    gl.glEnable(GL_POLYGON_OFFSET_FILL);
    gl.glPolygonOffset(-1.0f, -2.0f);
    // The fan turns the four corners into two triangles, so no index buffer is needed.
    gl.glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(blobs_.size()));
    gl.glDisable(GL_POLYGON_OFFSET_FILL);
    stats_.draw_calls += 1;
}

}  // namespace lt
