// Canvases, the canvas scaler and the anchor layout that places every UI element on the screen.
//
// Units. A canvas measures its elements in canvas units with y pointing up.
//   - A screen canvas (screen_overlay, and screen_camera, which is laid out and hit exactly like an
//     overlay) covers the whole screen, origin at its bottom-left corner; one canvas unit is
//     `scale_factor()` pixels (the CanvasScaler's fit of the screen to the reference resolution).
//     One that keeps to the safe area has its rectangle inset from the screen's edges.
//   - A world canvas is the rectangle of its own RectTransform's size_delta around its pivot, in the
//     local XY plane of the canvas object; one canvas unit is one unit of that object's space, so the
//     object's Transform (position, rotation, scale) places it in the world. Its camera projects it.
// Screen pixels, as touches report them, have their origin at the top-left corner.
//
// Layout. An element's rectangle is worked out from its parent's, as anchor layouts usually are:
// the anchors mark two points of the parent's rectangle (fractions 0..1 of it), the element is the
// rectangle between them grown by size_delta, and its pivot (fractions of its own size) sits at
// anchored_position from the anchor point taken at the pivot's fraction. Anchors that coincide make a
// fixed-size element of size size_delta. An object under a canvas without a RectTransform takes its
// parent's rectangle. Of an element's Transform only the local scale counts (about the pivot, for
// its children too, so that scale pulses work on UI); its position and rotation are not used.
// Nested canvases are laid out as ordinary elements and draw as part of their outermost canvas.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/world/component.h"

namespace lt {

class Camera;
class Registry;
class World;

enum class RenderMode { screen_overlay, screen_camera, world };
enum class ScaleMode { constant_pixel_size, scale_with_screen_size };

// An axis-aligned rectangle; the edges count as inside.
struct UiRect {
    vec2 min{0.0f};
    vec2 max{0.0f};
    vec2 size() const { return max - min; }
    vec2 center() const { return (min + max) * 0.5f; }
    bool contains(vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class Canvas : public Component {
public:
    RenderMode render_mode = RenderMode::screen_overlay;
    int sort_order = 0;         // among screen canvases, higher draws on top and is hit first
    Ref<Camera> world_camera;   // world and screen_camera canvases; empty: the main camera
    // A screen canvas that keeps to the safe area (Input::safe_insets) lays its elements out in the
    // screen less the insets, so a bar anchored to an edge stays clear of a notch or a home bar.
    // Without it the canvas covers the whole screen, as backdrops and full-screen panels should.
    bool safe_area = false;

    // Pixels per canvas unit: the CanvasScaler's on a screen canvas (1 without one), 1 on a world
    // canvas. A nested canvas answers for its outermost canvas.
    float scale_factor() const;
    float scale_factor_for(vec2 screen) const;
    bool is_screen_space() const { return render_mode != RenderMode::world; }
    // The camera that sees this canvas: the one set, else the main camera; null when there is none.
    Camera* event_camera() const;
    // The outermost canvas on this object or above it.
    Canvas* root() const;
};

class CanvasScaler : public Component {
public:
    ScaleMode ui_scale_mode = ScaleMode::scale_with_screen_size;
    float scale_factor = 1.0f;                       // constant_pixel_size
    vec2 reference_resolution{1080.0f, 1920.0f};     // scale_with_screen_size
    // 0 follows the screen's width, 1 its height; in between blends the two on a log scale, so
    // that a screen twice as wide and half as tall keeps the scale 1 at 0.5.
    float match_width_or_height = 0.0f;

    float scale_for(vec2 screen) const;
};

class RectTransform : public Component {
public:
    vec2 anchor_min{0.5f};
    vec2 anchor_max{0.5f};
    vec2 pivot{0.5f};
    vec2 anchored_position{0.0f};
    vec2 size_delta{100.0f, 100.0f};

    // The rectangle on the screen in pixels (for an element of a world canvas, the bounding box of
    // its projected corners); empty outside a canvas or behind the camera. Inactive elements have one.
    std::optional<UiRect> screen_rect() const;
    // The pixel under the pivot.
    std::optional<vec2> screen_position() const;
    // A pixel in this element's own units, relative to its pivot, y up; empty when it cannot be
    // converted (no canvas, or a world canvas seen edge-on or from behind).
    std::optional<vec2> screen_to_local(vec2 pixel) const;
    // Its rectangle in its own units, relative to the pivot.
    std::optional<UiRect> rect() const;
};

// Where an element sits: its rectangle in its own units (relative to its pivot, y up) and how its
// units map into its canvas's units.
struct UiPlacement {
    Canvas* canvas = nullptr;  // the outermost canvas
    UiRect rect;
    vec2 origin{0.0f};  // the pivot, in canvas units
    vec2 scale{1.0f};   // canvas units per own unit
    vec2 to_canvas(vec2 local) const { return origin + scale * local; }
    UiRect canvas_rect() const { return {to_canvas(rect.min), to_canvas(rect.max)}; }
};

// The outermost canvas on the object or above it (its component may be disabled); null when none.
Canvas* root_canvas_of(const Object& object);
// The nearest canvas on the object or above it: the one a control sits in.
Canvas* nearest_canvas_of(const Object& object);

// The placement of an object under a canvas (active or not), from its canvas down; empty when no
// canvas encloses it.
std::optional<UiPlacement> placement_of(const Object& object, vec2 screen);
// A root canvas's own placement, and a child's from its parent's: the two steps of the layout.
UiPlacement canvas_placement(Canvas& root, vec2 screen);
UiPlacement child_placement(const UiPlacement& parent, const Object& child);

// Canvas units of a root canvas to screen pixels and back. A world canvas goes through its camera;
// the distance is along the camera ray (0 on screen canvases).
std::optional<vec2> canvas_to_screen(const Canvas& root, vec2 canvas_point, vec2 screen);
std::optional<vec2> screen_to_canvas(const Canvas& root, vec2 pixel, vec2 screen, float* distance = nullptr);
// A point of a world canvas in the world (for drawing it).
vec3 canvas_to_world(const Canvas& root, vec2 canvas_point);
std::optional<UiRect> screen_rect_of(const UiPlacement& placement, vec2 screen);

// One element of a laid-out canvas.
struct UiElement {
    Object* object = nullptr;
    UiPlacement placement;
    int depth = 0;  // draw order within its canvas: parents before children, earlier siblings first
};

// The enabled root canvases of active objects, back to front: world canvases first, then screen
// canvases by sort_order, ties in creation order.
std::vector<Canvas*> root_canvases(World& world);
// Every active element of a root canvas (the canvas object first), in draw order.
std::vector<UiElement> layout_canvas(Canvas& root, vec2 screen);

void register_canvas(Registry& registry);

}  // namespace lt
