// The renderer's quads: canvases (screen and world), world text and particles.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/particles/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/world/world.h"

namespace lt {

namespace {

vec4 rgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }

Color multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Where an alignment puts the text block in a rectangle (y up) and which way its lines align.
struct Anchor {
    float x, y;  // 0, 0.5 or 1 across and up the rectangle
    TextAlign align;
};

Anchor anchor_of(TextAlignment a) {
    switch (a) {
        case TextAlignment::upper_left: return {0.0f, 1.0f, TextAlign::left};
        case TextAlignment::upper_center: return {0.5f, 1.0f, TextAlign::center};
        case TextAlignment::upper_right: return {1.0f, 1.0f, TextAlign::right};
        case TextAlignment::middle_left: return {0.0f, 0.5f, TextAlign::left};
        case TextAlignment::middle_center: return {0.5f, 0.5f, TextAlign::center};
        case TextAlignment::middle_right: return {1.0f, 0.5f, TextAlign::right};
        case TextAlignment::lower_left: return {0.0f, 0.0f, TextAlign::left};
        case TextAlignment::lower_center: return {0.5f, 0.0f, TextAlign::center};
        case TextAlignment::lower_right: return {1.0f, 0.0f, TextAlign::right};
    }
    return {0.5f, 0.5f, TextAlign::center};
}

// No picture files ship with the game, so an image's sprite name picks a drawn shape: none is a
// plain rectangle, "circle" and "pill" round the shorter sides fully, any other name (a button, a
// panel, an icon's plate) is a rectangle with softly rounded corners.
float corner_radius(const std::string& sprite, vec2 size) {
    if (sprite.empty()) return 0.0f;
    const float shorter = std::max(0.0f, std::min(size.x, size.y));
    if (sprite == "circle" || sprite == "pill") return 0.5f * shorter;
    return 0.2f * shorter;
}

// World text is pulled this far toward the eye before the depth test, so that a label laid on a
// surface, or sunk into it a little (a sign tilted on the ground), shows whole: descenders are not
// cut off by the ground they dip into. Moving a point along its view ray leaves it where it is on
// the screen; only walls nearer than this to a label stop hiding it.
constexpr float kWorldTextLift = 0.25f;

// A world point in screen pixels (origin top-left); empty behind the camera.
std::optional<vec2> project(const mat4& view_proj, vec2 screen, vec3 p) {
    const vec4 clip = view_proj * vec4(p, 1.0f);
    if (clip.w <= 1e-6f) return std::nullopt;
    const vec2 ndc = vec2(clip) / clip.w;
    return vec2((ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y);
}

// How a flat text's axes land on the screen (y down): which way its lines run and whether it reads
// mirrored, from the screen images of its origin and its unit x and y.
struct OnScreen {
    bool mirrored = false, upside_down = false;
};
OnScreen orientation(vec2 origin, vec2 x_end, vec2 y_end) {
    const vec2 a = x_end - origin, b = y_end - origin;
    // Reading the right way, x runs right and y up, which on a y-down screen turns clockwise.
    const float turn = a.x * b.y - a.y * b.x;
    OnScreen o;
    o.mirrored = turn > 0.0f;
    o.upside_down = !o.mirrored && a.x < 0.0f;
    return o;
}

}  // namespace

// Text laid out in some flat space: `to_space` maps a point of the block (its own units, y down
// from its top-left) to the drawing space. Hidden glyphs add nothing; masked ones are drawn in the
// mask colour.
template <class ToSpace>
static void add_text_block(QuadBatch& batch, const TextBlock& block, vec4 color, ToSpace&& to_space,
                           Renderer::GlyphMode mode = Renderer::GlyphMode::normal) {
    if (mode == Renderer::GlyphMode::hidden) return;
    if (mode == Renderer::GlyphMode::masked) color = Renderer::kGlyphMask;
    batch.begin(QuadKind::glyph);
    for (const GlyphQuad& q : block.quads) {
        QuadVertex v[4];
        const vec2 p[4] = {{q.min.x, q.max.y}, {q.max.x, q.max.y}, {q.max.x, q.min.y}, {q.min.x, q.min.y}};
        const vec2 uv[4] = {{q.uv_min.x, q.uv_max.y}, {q.uv_max.x, q.uv_max.y}, {q.uv_max.x, q.uv_min.y},
                            {q.uv_min.x, q.uv_min.y}};
        for (int i = 0; i < 4; ++i) {
            v[i].position = to_space(p[i]);
            v[i].uv = uv[i];
            v[i].color = color;
        }
        batch.add(v);
    }
}

void Renderer::draw_canvas(Canvas& root, const Frame& frame) {
    const bool screen_space = root.is_screen_space();
    const float s = screen_space ? root.scale_factor_for(frame.screen) : 1.0f;
    auto to_space = [&](vec2 canvas_point) -> vec3 {
        if (screen_space) return {canvas_point.x * s, frame.screen.y - canvas_point.y * s, 0.0f};
        return canvas_to_world(root, canvas_point);
    };
    const std::vector<UiElement> elements = layout_canvas(root, frame.screen);

    // Buttons tint the graphic they target, wherever it is on the canvas.
    std::unordered_map<const Graphic*, Color> tints;
    for (const UiElement& e : elements)
        if (const Button* b = e.object->get_component<Button>(); b && b->enabled())
            if (const Graphic* g = b->graphic()) tints[g] = b->tint();
    auto color_of = [&](const Graphic& g) {
        auto it = tints.find(&g);
        return rgba(it == tints.end() ? g.color : multiply(g.color, it->second));
    };

    for (const UiElement& e : elements) {
        const UiPlacement& pl = e.placement;
        const UiRect r = pl.rect;
        const vec2 size = r.size();
        if (const auto* img = e.object->get_component<lt::Image>(); img && img->enabled()) {
            const vec4 color = color_of(*img);
            const float fill = img->shown_fill();
            if (color.w > 0.0f && fill > 0.0f && size.x > 0.0f && size.y > 0.0f) {
                const vec2 centre = r.center(), half = 0.5f * size;
                const float radius = corner_radius(img->sprite, size);
                quads_.begin(radius > 0.0f ? QuadKind::rounded : QuadKind::plain);
                auto vertex = [&](vec2 local) {
                    QuadVertex v;
                    v.position = to_space(pl.to_canvas(local));
                    v.color = color;
                    v.shape = vec4(local - centre, half);
                    v.radius = radius;
                    return v;
                };
                if (img->image_type == ImageType::filled && img->fill_method == FillMethod::radial && fill < 1.0f) {
                    // A pie from the top, clockwise: a fan from the centre to the rectangle's edge,
                    // through each corner it passes.
                    const float end = fill * 2.0f * std::numbers::pi_v<float>;
                    const float c1 = std::atan2(half.x, half.y);
                    const float pi = std::numbers::pi_v<float>;
                    std::vector<float> angles{0.0f};
                    for (float a : {c1, pi - c1, pi + c1, 2.0f * pi - c1})
                        if (a < end) angles.push_back(a);
                    angles.push_back(end);
                    auto edge = [&](float a) {
                        const vec2 d(std::sin(a), std::cos(a));
                        const float tx = std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e30f;
                        const float ty = std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e30f;
                        return centre + d * std::min(tx, ty);
                    };
                    const QuadVertex mid = vertex(centre);
                    for (std::size_t i = 0; i + 1 < angles.size(); ++i)
                        quads_.add_triangle(mid, vertex(edge(angles[i])), vertex(edge(angles[i + 1])));
                } else {
                    vec2 lo = r.min, hi = r.max;
                    if (img->image_type == ImageType::filled && img->fill_method == FillMethod::horizontal)
                        hi.x = lo.x + size.x * fill;
                    if (img->image_type == ImageType::filled && img->fill_method == FillMethod::vertical)
                        hi.y = lo.y + size.y * fill;
                    const QuadVertex v[4] = {vertex(lo), vertex({hi.x, lo.y}), vertex(hi), vertex({lo.x, hi.y})};
                    quads_.add(v);
                }
            }
        }
        if (const auto* text = e.object->get_component<Text>(); text && text->enabled() && !text->text.empty()) {
            const vec4 color = color_of(*text);
            if (color.w > 0.0f && text->font_size > 0) {
                const Anchor a = anchor_of(text->alignment);
                // Laid out in the element's own units, wrapped at its width.
                const TextBlock block = layout_text(*font_, text->text, static_cast<float>(text->font_size), a.align,
                                                    size.x > 0.0f ? size.x : 0.0f);
                const vec2 top_left{r.min.x + a.x * (size.x - block.size.x),
                                    r.min.y + a.y * size.y + (1.0f - a.y) * block.size.y};
                auto place = [&](vec2 p) { return to_space(pl.to_canvas({top_left.x + p.x, top_left.y - p.y})); };
                add_text_block(quads_, block, color, place, glyph_mode_);
                if (recording_) {
                    auto on_screen = [&](vec2 p) -> std::optional<vec2> {
                        const vec3 at = place(p);
                        if (screen_space) return vec2(at);
                        return project(frame.view_proj, frame.screen, at);
                    };
                    const float em = static_cast<float>(text->font_size) * font_->em_per_pixel_height();
                    record_text(e.object->path(), text->text, block, false, color, on_screen, em);
                }
            }
        }
    }
}

void Renderer::draw_world_canvases(World& world, const Frame& frame) {
    if (drawn_components<Canvas>(world).empty()) return;
    for (Canvas* c : root_canvases(world))
        if (!c->is_screen_space()) draw_canvas(*c, frame);
    quads_.flush(frame.view_proj, atlas_, stats_, false);
}

void Renderer::draw_ui(World& world, const Frame& frame) {
    if (drawn_components<Canvas>(world).empty()) return;
    const mat4 pixels = glm::ortho(0.0f, frame.screen.x, frame.screen.y, 0.0f, -1.0f, 1.0f);
    for (Canvas* c : root_canvases(world))
        if (c->is_screen_space()) draw_canvas(*c, frame);
    quads_.flush(pixels, atlas_, stats_, true);
}

void Renderer::draw_notice(const std::string& text, const Frame& frame) {
    if (text.empty()) return;
    // Sized as the bottom bar's labels are on the 1080 x 1920 reference screen, smaller when the
    // line would not fit the width; near the top, under the top bar (the money stays in sight),
    // clear of the thumbs.
    const float unit = std::min(frame.screen.x / 1080.0f, frame.screen.y / 1920.0f);
    float size = 42.0f * unit;
    TextBlock block = layout_text(*font_, text, size, TextAlign::center);
    const float room = 0.9f * frame.screen.x;
    // The pill reaches 0.9 and 0.45 of the text size past the text, across and up.
    const float wide = block.size.x + 1.8f * size;
    if (wide > room && block.size.x > 0.0f) {
        size *= room / wide;
        block = layout_text(*font_, text, size, TextAlign::center);
    }
    const vec2 half{0.5f * block.size.x + 0.9f * size, 0.5f * block.size.y + 0.45f * size};
    const vec2 centre{0.5f * frame.screen.x, 205.0f * unit + half.y};

    quads_.begin(QuadKind::rounded);
    const vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    QuadVertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = vec3(centre + corners[i] * half, 0.0f);
        v[i].color = vec4(0.11f, 0.12f, 0.17f, 0.9f);
        v[i].shape = vec4(corners[i] * half, half);
        v[i].radius = half.y;
    }
    quads_.add(v);
    const vec2 top_left = centre - 0.5f * block.size;
    const vec4 ink(1.0f, 0.86f, 0.45f, 1.0f);
    add_text_block(quads_, block, ink, [&](vec2 p) { return vec3(top_left + p, 0.0f); }, glyph_mode_);
    if (recording_)
        record_text("(notice)", text, block, false, ink, [&](vec2 p) -> std::optional<vec2> { return top_left + p; },
                    size * font_->em_per_pixel_height());
    const mat4 pixels = glm::ortho(0.0f, frame.screen.x, frame.screen.y, 0.0f, -1.0f, 1.0f);
    quads_.flush(pixels, atlas_, stats_, false);
    stats_.notice = true;
}

template <class OnScreen>
void Renderer::record_text(const std::string& path, const std::string& text, const TextBlock& block, bool world,
                           vec4 color, OnScreen&& on_screen, float em_units) {
    DrawnText d;
    d.path = path;
    d.text = text;
    d.world = world;
    d.color = color;
    bool any = false;
    for (const GlyphQuad& q : block.quads)
        for (vec2 corner : {q.min, q.max, vec2(q.min.x, q.max.y), vec2(q.max.x, q.min.y)}) {
            const std::optional<vec2> at = on_screen(corner);
            if (!at) return;  // partly behind the camera: not something one reads
            d.min = any ? glm::min(d.min, *at) : *at;
            d.max = any ? glm::max(d.max, *at) : *at;
            any = true;
        }
    if (!any) return;
    const std::optional<vec2> o = on_screen(vec2(0.0f)), x = on_screen(vec2(em_units, 0.0f)),
                              y = on_screen(vec2(0.0f, -em_units));
    if (!o || !x || !y) return;
    d.em_pixels = glm::length(*y - *o);
    const auto turn = orientation(*o, *x, *y);
    d.mirrored = turn.mirrored;
    d.upside_down = turn.upside_down;
    drawn_texts_.push_back(std::move(d));
}

void Renderer::draw_world_text(World& world, const Frame& frame) {
    const vec3 right(frame.view[0][0], frame.view[1][0], frame.view[2][0]);
    const vec3 up(frame.view[0][1], frame.view[1][1], frame.view[2][1]);
    for (Text3D* t : drawn_components<Text3D>(world)) {
        if (!t->enabled() || t->text.empty() || t->font_size <= 0.0f || t->color.a <= 0.0f) continue;
        const Anchor a = anchor_of(t->alignment);
        const TextBlock block = layout_text(*font_, t->text, font_->pixel_height(), a.align);
        // font_size 10 is one world unit tall: the font's pixel height maps to font_size / 10.
        const float k = t->font_size / 10.0f / font_->pixel_height();
        mat4 m = t->transform().local_to_world();
        const vec3 at(m[3]);
        if (t->facing == TextFacing::billboard) {
            const float scale = glm::length(vec3(m[0]));
            m = mat4(vec4(right * scale, 0.0f), vec4(up * scale, 0.0f), vec4(glm::cross(right, up) * scale, 0.0f),
                     vec4(at, 1.0f));
        }
        const auto o = project(frame.view_proj, frame.screen, at);
        const auto x = project(frame.view_proj, frame.screen, at + vec3(m[0]));
        const auto y = project(frame.view_proj, frame.screen, at + vec3(m[1]));
        bool from_behind = o && x && y && orientation(*o, *x, *y).mirrored;
        if (from_behind && t->facing == TextFacing::readable) {
            // Seen from its back: turned half round its own up axis.
            m = m * glm::scale(mat4(1.0f), vec3(-1.0f, 1.0f, -1.0f));
            from_behind = false;
        }
        if (t->min_screen_em > 0.0f && o) {
            // Far from the camera the label grows about its anchor until its em is the least the
            // screen's shorter side asks for: a popup over a wide town still reads on a phone.
            const float em_local = t->font_size / 10.0f * font_->em_per_pixel_height();
            const float least = t->min_screen_em * std::min(frame.screen.x, frame.screen.y);
            if (const auto top = project(frame.view_proj, frame.screen, at + vec3(m[1]) * em_local)) {
                const float em_pixels = glm::length(*top - *o);
                if (em_pixels > 1e-3f && em_pixels < least) {
                    const float grow = least / em_pixels;
                    m[0] *= grow;
                    m[1] *= grow;
                    m[2] *= grow;
                }
            }
        }
        // A label seen from behind is the back of a sign: it is not lifted, so that the board it is
        // on keeps hiding it.
        const float lift = from_behind ? 0.0f : kWorldTextLift;
        const vec2 origin{a.x * block.size.x, (1.0f - a.y) * block.size.y};
        auto place = [&](vec2 p) { return vec3(m * vec4((p.x - origin.x) * k, (origin.y - p.y) * k, 0.0f, 1.0f)); };
        auto lifted = [&](vec2 p) {
            const vec3 w = place(p);
            const vec3 to_eye = frame.orthographic ? -frame.camera_forward : frame.camera_position - w;
            const float d = glm::length(to_eye);
            return d > 1e-6f ? w + to_eye * (std::min(lift, 0.5f * d) / d) : w;
        };
        if (t->outline_color.a > 0.0f && t->outline_width > 0.0f) {
            // The rim: the letters drawn in its colour round a circle of its width, under the fill.
            // It is part of what the letters are read against, so it stays when they are hidden.
            const float r = t->outline_width * font_->pixel_height() * font_->em_per_pixel_height();
            constexpr int kSteps = 12;
            for (int i = 0; i < kSteps; ++i) {
                const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kSteps;
                const vec2 shift = r * vec2(std::cos(angle), std::sin(angle));
                add_text_block(quads_, block, rgba(t->outline_color), [&](vec2 p) { return lifted(p + shift); });
            }
        }
        add_text_block(quads_, block, rgba(t->color), lifted, glyph_mode_);
        if (recording_) {
            record_text(t->object().path(), t->text, block, true, rgba(t->color),
                        [&](vec2 p) { return project(frame.view_proj, frame.screen, place(p)); },
                        font_->pixel_height() * font_->em_per_pixel_height());
        }
    }
    quads_.flush(frame.view_proj, atlas_, stats_, false);
}

void Renderer::draw_particles(World& world, const Frame& frame) {
    // Camera-facing soft discs: the camera's right and up from the view matrix's rows.
    const vec3 right(frame.view[0][0], frame.view[1][0], frame.view[2][0]);
    const vec3 up(frame.view[0][1], frame.view[1][1], frame.view[2][1]);
    quads_.begin(QuadKind::rounded);
    for (ParticleSystem* ps : drawn_components<ParticleSystem>(world)) {
        if (!ps->enabled()) continue;
        for (const Particle& p : ps->particles()) {
            if (!p.alive() || p.size <= 0.0f || p.color.a <= 0.0f) continue;
            const float h = 0.5f * p.size;
            const vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            QuadVertex v[4];
            for (int i = 0; i < 4; ++i) {
                v[i].position = p.position + (right * corners[i].x + up * corners[i].y) * h;
                v[i].color = rgba(p.color);
                v[i].shape = vec4(corners[i] * h, h, h);
                v[i].radius = h;
            }
            quads_.add(v);
        }
    }
    quads_.flush(frame.view_proj, atlas_, stats_, false);
}

}  // namespace lt
