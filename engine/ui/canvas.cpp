// Canvases, the canvas scaler and the anchor layout.
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/look/camera.h"
#include "engine/world/world.h"

namespace lt {

// --- Canvas ------------------------------------------------------------------------------------

Canvas* Canvas::root() const { return root_canvas_of(object()); }

float Canvas::scale_factor() const { return scale_factor_for(world().input().screen_size()); }

// The scaler is read from the root, so a CanvasScaler on a nested canvas has no effect. A zero,
// negative, infinite or NaN scale becomes 1, which is why callers divide by the result without
// checking it.
float Canvas::scale_factor_for(vec2 screen) const {
    const Canvas* r = root();
    if (!r || !r->is_screen_space()) return 1.0f;
    const auto* scaler = r->get_component<CanvasScaler>();
    if (!scaler || !scaler->enabled()) return 1.0f;
    const float s = scaler->scale_for(screen);
    return s > 0.0f && std::isfinite(s) ? s : 1.0f;
}

Camera* Canvas::event_camera() const {
    if (Camera* c = world_camera.get()) return c;
    return Camera::main(world());
}

// With a 1080 x 1920 reference, a 2160 x 1920 screen gives logs of 1 and 0: match 0 yields 2,
// match 1 yields 1, and 0.5 yields 2^0.5, about 1.41. The constant mode returns its factor
// unchecked and leaves bad values to scale_factor_for.
float CanvasScaler::scale_for(vec2 screen) const {
    if (ui_scale_mode == ScaleMode::constant_pixel_size) return scale_factor;
    // A zero or negative size would feed log2 an infinity or a NaN.
    if (reference_resolution.x <= 0.0f || reference_resolution.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f)
        return 1.0f;
    const float log_w = std::log2(screen.x / reference_resolution.x);
    const float log_h = std::log2(screen.y / reference_resolution.y);
    const float m = std::clamp(match_width_or_height, 0.0f, 1.0f);
    return std::exp2(log_w + (log_h - log_w) * m);
}

// --- RectTransform -----------------------------------------------------------------------------

std::optional<UiRect> RectTransform::screen_rect() const {
    const vec2 screen = world().input().screen_size();
    auto p = placement_of(object(), screen);
    if (!p) return std::nullopt;
    return screen_rect_of(*p, screen);
}

std::optional<vec2> RectTransform::screen_position() const {
    const vec2 screen = world().input().screen_size();
    auto p = placement_of(object(), screen);
    if (!p) return std::nullopt;
    return canvas_to_screen(*p->canvas, p->origin, screen);
}

std::optional<vec2> RectTransform::screen_to_local(vec2 pixel) const {
    const vec2 screen = world().input().screen_size();
    auto p = placement_of(object(), screen);
    // A zero scale squeezes the whole axis onto the pivot, so no single local point answers to a
    // pixel and the division below would have no meaning.
    if (!p || p->scale.x == 0.0f || p->scale.y == 0.0f) return std::nullopt;
    auto c = screen_to_canvas(*p->canvas, pixel, screen);
    if (!c) return std::nullopt;
    // The inverse of UiPlacement::to_canvas: with origin (100, 50) and scale 2, canvas point (120,
    // 50) is local (10, 0).
    return (*c - p->origin) / p->scale;
}

std::optional<UiRect> RectTransform::rect() const {
    auto p = placement_of(object(), world().input().screen_size());
    if (!p) return std::nullopt;
    return p->rect;
}

// --- Layout ------------------------------------------------------------------------------------

Canvas* root_canvas_of(const Object& object) {
    Canvas* found = nullptr;
    // The walk goes on to the top of the hierarchy and each hit replaces the last, so the highest
    // canvas wins.
    for (const Object* o = &object; o; o = o->transform().parent())
        if (auto* c = o->get_component<Canvas>()) found = c;
    return found;
}

Canvas* nearest_canvas_of(const Object& object) {
    for (const Object* o = &object; o; o = o->transform().parent())
        if (auto* c = o->get_component<Canvas>()) return c;
    return nullptr;
}

UiPlacement canvas_placement(Canvas& root, vec2 screen) {
    UiPlacement p;
    p.canvas = &root;
    // A 1080 x 1920 screen at scale 1 gives a rectangle from (-540, -960) to (540, 960) around
    // origin (540, 960), so its lower left corner maps to canvas point (0, 0), as canvas_to_screen
    // expects.
    if (root.is_screen_space()) {
        const float scale = root.scale_factor_for(screen);
        const vec2 size = screen / scale;
        p.rect = {-size * 0.5f, size * 0.5f};
        p.origin = size * 0.5f;
        if (root.safe_area) {
            // Canvas units run up from the bottom: the top inset lowers the top edge.
            const Input::Insets in = root.world().input().safe_insets();
            // Insets are divided by the scale to turn pixels into canvas units. The origin stays
            // at the middle of the screen, so with uneven insets the rectangle is no longer
            // centred on it.
            vec2 lo = p.rect.min + vec2(in.left, in.bottom) / scale;
            vec2 hi = p.rect.max - vec2(in.right, in.top) / scale;
            // Insets that overlap leave a line, shared in their proportion, never a rectangle
            // turned inside out.
            for (int axis = 0; axis < 2; ++axis) {
                if (lo[axis] <= hi[axis]) continue;
                const float from_low = lo[axis] - p.rect.min[axis], from_high = p.rect.max[axis] - hi[axis];
                // With width 100 and insets 90 and 30, the edges cross at 40 and 20, and both move
                // to -50 + 100 * 90 / 120 = 25. Crossed edges mean the insets add up to more than
                // the size, so the divisor is above zero.
                lo[axis] = hi[axis] = p.rect.min[axis] + size[axis] * from_low / (from_low + from_high);
            }
            p.rect = {lo, hi};
        }
        return p;
    }
    // A world canvas without a RectTransform has a RectTransform's default size and pivot.
    const RectTransform* rt = root.get_component<RectTransform>();
    // Only size_delta and pivot are read here; anchors have no parent rectangle to refer to.
    // Origin 0 and scale 1 are kept, so canvas points equal points in the object's local space,
    // which canvas_to_world relies on.
    const vec2 size = rt ? rt->size_delta : vec2(100.0f);
    const vec2 pivot = rt ? rt->pivot : vec2(0.5f);
    p.rect = {-pivot * size, (vec2(1.0f) - pivot) * size};
    return p;
}

UiPlacement child_placement(const UiPlacement& parent, const Object& child) {
    UiPlacement p;
    p.canvas = parent.canvas;
    vec2 pivot_in_parent{0.0f};  // without a RectTransform: the parent's rectangle about the parent's pivot
    p.rect = parent.rect;
    if (const auto* rt = child.get_component<RectTransform>()) {
        const vec2 parent_size = parent.rect.size();
        // In a parent spanning -50 to 50, anchors 0 and 1 with size_delta -20 and pivot 0.5 give
        // size 80 and a rectangle from -40 to 40. Anchors both at 0.5 with size_delta 20, pivot 0
        // and anchored_position 10 put the pivot at 10 and the rectangle from 0 to 20.
        const vec2 a_min = parent.rect.min + parent_size * rt->anchor_min;
        const vec2 a_max = parent.rect.min + parent_size * rt->anchor_max;
        const vec2 size = (a_max - a_min) + rt->size_delta;
        pivot_in_parent = a_min + (a_max - a_min) * rt->pivot + rt->anchored_position;
        p.rect = {-size * rt->pivot, size * (vec2(1.0f) - rt->pivot)};
    }
    const vec3 s = child.transform().local_scale();
    // The origin goes through the parent's scale only. The child's own scale enters on the next
    // line, so scaling an element leaves its pivot where it was.
    p.origin = parent.to_canvas(pivot_in_parent);
    p.scale = parent.scale * vec2(s.x, s.y);
    return p;
}

std::optional<UiPlacement> placement_of(const Object& object, vec2 screen) {
    Canvas* root = root_canvas_of(object);
    if (!root) return std::nullopt;
    // Nothing is cached: each call lays out the whole path again. The chain is gathered from the
    // object upward and then walked in reverse, since each placement needs its parent's first. For
    // the canvas object itself it is empty and the root placement is the answer.
    std::vector<const Object*> chain;  // from the object up to, not including, the canvas object
    for (const Object* o = &object; o && o != &root->object(); o = o->transform().parent()) chain.push_back(o);
    UiPlacement p = canvas_placement(*root, screen);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = child_placement(p, **it);
    return p;
}

vec3 canvas_to_world(const Canvas& root, vec2 canvas_point) {
    return vec3(root.transform().local_to_world() * vec4(canvas_point, 0.0f, 1.0f));
}

std::optional<vec2> canvas_to_screen(const Canvas& root, vec2 canvas_point, vec2 screen) {
    if (root.is_screen_space()) {
        const float s = root.scale_factor_for(screen);
        // The y axis flips: at scale 2 on a screen 1920 high, canvas point (100, 200) is pixel
        // (200, 1520).
        return vec2(canvas_point.x * s, screen.y - canvas_point.y * s);
    }
    const Camera* cam = root.event_camera();
    if (!cam) return std::nullopt;
    const vec3 v = cam->world_to_screen(canvas_to_world(root, canvas_point), screen);
    if (v.z <= 0.0f) return std::nullopt;
    return vec2(v.x, v.y);
}

std::optional<vec2> screen_to_canvas(const Canvas& root, vec2 pixel, vec2 screen, float* distance) {
    // Written before any early return, so the caller's distance is 0 after a failure too.
    if (distance) *distance = 0.0f;
    if (root.is_screen_space()) {
        const float s = root.scale_factor_for(screen);
        return vec2(pixel.x / s, (screen.y - pixel.y) / s);
    }
    const Camera* cam = root.event_camera();
    if (!cam) return std::nullopt;
    const Ray ray = cam->screen_point_to_ray(pixel, screen);
    const vec3 normal = root.transform().forward();
    const float facing = glm::dot(ray.direction, normal);
    // A ray almost parallel to the canvas plane would divide by nearly zero. Either sign of facing
    // passes.
    if (std::fabs(facing) < 1e-6f) return std::nullopt;
    // Ray and plane intersection: a plane 10 units away along its normal, met with facing 0.5, is
    // hit at t = 20. A negative t means the plane lies behind the ray's start.
    const float t = glm::dot(root.transform().position() - ray.origin, normal) / facing;
    if (t < 0.0f) return std::nullopt;
    const vec3 local = vec3(root.transform().world_to_local() * vec4(ray.at(t), 1.0f));
    if (distance) *distance = t;
    return vec2(local.x, local.y);
}

std::optional<UiRect> screen_rect_of(const UiPlacement& placement, vec2 screen) {
    const UiRect r = placement.canvas_rect();
    // All four corners are needed because a rotated world canvas can have its extremes at any of
    // them. Even on a screen canvas the y flip turns the lowest corner into the largest pixel y.
    const vec2 corners[4] = {r.min, r.max, {r.min.x, r.max.y}, {r.max.x, r.min.y}};
    UiRect out;
    for (int i = 0; i < 4; ++i) {
        auto px = canvas_to_screen(*placement.canvas, corners[i], screen);
        if (!px) return std::nullopt;
        // The first corner sets both bounds; starting from the zero rectangle would stretch the
        // box to the pixel (0, 0).
        out.min = i ? glm::min(out.min, *px) : *px;
        out.max = i ? glm::max(out.max, *px) : *px;
    }
    return out;
}

std::vector<Canvas*> root_canvases(World& world) {
    std::vector<Canvas*> out;
    for (Canvas* c : world.find_all<Canvas>())
        if (c->enabled() && c->root() == c) out.push_back(c);
    // World canvases are ordered by sort_order among themselves as well. The stable sort keeps the
    // order of find_all for ties.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->is_screen_space() != b->is_screen_space()) return !a->is_screen_space();
        return a->sort_order < b->sort_order;
    });
    return out;
}

namespace {

// Depth is the list's size before the element is added, so the numbers follow the walk: root 0,
// its first child 1, that child's descendants, then the next sibling. An inactive child drops its
// whole subtree. The placement must not refer to an entry of out, which moves when the list grows.
void layout_subtree(Object& object, const UiPlacement& placement, std::vector<UiElement>& out) {
    out.push_back({&object, placement, static_cast<int>(out.size())});
    for (Object* child : object.transform().children())
        if (child->active_in_hierarchy()) layout_subtree(*child, child_placement(placement, *child), out);
}

}  // namespace

std::vector<UiElement> layout_canvas(Canvas& root, vec2 screen) {
    std::vector<UiElement> out;
    if (!root.object().active_in_hierarchy()) return out;
    layout_subtree(root.object(), canvas_placement(root, screen), out);
    return out;
}

void register_canvas(Registry& registry) {
    // The numbers must match the order of the enumerators in canvas.h, which have no explicit
    // values there.
    registry.add_enum<RenderMode>("RenderMode",
                                  {{"screen_overlay", 0}, {"screen_camera", 1}, {"world", 2}});
    registry.add_enum<ScaleMode>("ScaleMode", {{"constant_pixel_size", 0}, {"scale_with_screen_size", 1}});
    registry.add<Canvas>("Canvas")
        .field("render_mode", &Canvas::render_mode)
        .field("sort_order", &Canvas::sort_order)
        .field("world_camera", &Canvas::world_camera)
        .field("safe_area", &Canvas::safe_area);
    registry.add<CanvasScaler>("CanvasScaler")
        .field("ui_scale_mode", &CanvasScaler::ui_scale_mode)
        .field("scale_factor", &CanvasScaler::scale_factor)
        .field("reference_resolution", &CanvasScaler::reference_resolution)
        .field("match_width_or_height", &CanvasScaler::match_width_or_height);
    registry.add<RectTransform>("RectTransform")
        .field("anchor_min", &RectTransform::anchor_min)
        .field("anchor_max", &RectTransform::anchor_max)
        .field("pivot", &RectTransform::pivot)
        .field("anchored_position", &RectTransform::anchored_position)
        .field("size_delta", &RectTransform::size_delta);
}

}  // namespace lt
