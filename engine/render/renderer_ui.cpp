// The renderer's quads: canvases (screen and world), world text and particles.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"
#include "engine/particles/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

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

}  // namespace

// Text laid out in some flat space: `to_space` maps a point of the block (its own units, y down
// from its top-left) to the drawing space.
template <class ToSpace>
static void add_text_block(QuadBatch& batch, const TextBlock& block, vec4 color, ToSpace&& to_space) {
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
                add_text_block(quads_, block, color, [&](vec2 p) {
                    return to_space(pl.to_canvas({top_left.x + p.x, top_left.y - p.y}));
                });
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

void Renderer::draw_world_text(World& world, const Frame& frame) {
    for (Text3D* t : drawn_components<Text3D>(world)) {
        if (!t->enabled() || t->text.empty() || t->font_size <= 0.0f || t->color.a <= 0.0f) continue;
        const Anchor a = anchor_of(t->alignment);
        const TextBlock block = layout_text(*font_, t->text, font_->pixel_height(), a.align);
        // font_size 10 is one world unit tall: the font's pixel height maps to font_size / 10.
        const float k = t->font_size / 10.0f / font_->pixel_height();
        const mat4 m = t->transform().local_to_world();
        const vec2 origin{a.x * block.size.x, (1.0f - a.y) * block.size.y};
        add_text_block(quads_, block, rgba(t->color), [&](vec2 p) {
            return vec3(m * vec4((p.x - origin.x) * k, (origin.y - p.y) * k, 0.0f, 1.0f));
        });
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
