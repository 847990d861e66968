// The on-screen stick.
#include "engine/ui/joystick.h"

#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/world/world.h"

namespace lt {

// Null until on_start has run, and afterwards too when no canvas was found.
Canvas* Joystick::canvas() const { return canvas_.get(); }

// A negative threshold would be exceeded even by a zero offset, so -0.5 is taken as 0.5.
void Joystick::set_move_threshold(float threshold) { move_threshold = std::fabs(threshold); }

void Joystick::on_start() {
    canvas_ = nearest_canvas_of(object());
    if (!canvas_) log().error(kNoCanvas);
    // Scene data fills the field directly, so it is passed through the setter once here.
    set_move_threshold(move_threshold);
    // With both anchors at one point, size_delta is the rectangle's full size, which on_drag
    // relies on for the radius.
    for (RectTransform* r : {background.get(), handle.get()})
        if (r) r->anchor_min = r->anchor_max = r->pivot = vec2(0.5f);
    if (RectTransform* h = handle.get()) h->anchored_position = vec2(0.0f);
    if (RectTransform* b = background.get()) b->object().set_active(false);
}

vec2 Joystick::screen_point_to_anchored_position(vec2 pixel) const {
    const RectTransform* b = background.get();
    if (!b) return vec2(0.0f);
    const vec2 screen = world().input().screen_size();
    const auto area = placement_of(object(), screen);
    // A zero scale on either axis would make the division below meaningless.
    if (!area || area->scale.x == 0.0f || area->scale.y == 0.0f) return vec2(0.0f);
    const auto c = screen_to_canvas(*area->canvas, pixel, screen);
    if (!c) return vec2(0.0f);
    const vec2 local = (*c - area->origin) / area->scale;  // from the touch area's pivot
    // The base's anchor point in the same units: anchors (centred at start) are fractions of the area.
    const vec2 anchor_point = area->rect.min + b->anchor_max * area->rect.size();
    return local - anchor_point;
}

void Joystick::on_pointer_down(const PointerEvent& e) {
    RectTransform* b = background.get();
    if (!b) {
        world().log().warn_once(object().path() + "\x1f" "background",
                                object().path() + ": Joystick has no background (its base): the stick is ignored");
        return;
    }
    // The base must be placed before on_drag, which measures from its centre; a press therefore
    // normally starts with an input near zero. The call is virtual, so a derived on_drag also runs
    // on the press.
    b->anchored_position = screen_point_to_anchored_position(e.position);
    b->object().set_active(true);
    on_drag(e);
}

void Joystick::on_drag(const PointerEvent& e) {
    const Canvas* c = canvas_.get();
    RectTransform* b = background.get();
    if (!c || !b) return;  // both reported already: at start, or on the press
    const auto centre = b->screen_position();
    if (!centre) return;
    const vec2 radius = b->size_delta * 0.5f;
    const float scale = c->scale_factor();
    const vec2 offset{e.position.x - centre->x, centre->y - e.position.y};  // y up, as the canvas
    // With a base 200 wide and a scale factor of 2, a finger 150 pixels right of the centre gives
    // 150 / (100 × 2) = 0.75. An axis with no size gives 0.
    vec2 input{radius.x != 0.0f ? offset.x / (radius.x * scale) : 0.0f,
               radius.y != 0.0f ? offset.y / (radius.y * scale) : 0.0f};
    // Zeroed before the length is taken, so the unused axis affects neither the slide nor the dead
    // zone.
    if (axis_options == AxisOptions::horizontal) input.y = 0.0f;
    if (axis_options == AxisOptions::vertical) input.x = 0.0f;

    const float length = glm::length(input);
    const vec2 unit = length > 0.0f ? input / length : vec2(0.0f);
    // At length 1.5, threshold 1 and radius 100, the base slides 0.5 × 100 = 50 units, which
    // leaves the finger on its rim. This event's input still comes from the centre before the
    // slide.
    if (length > move_threshold) b->anchored_position += unit * (length - move_threshold) * radius;
    // Nothing is rescaled above the dead zone: with 0.2, a length of 0.21 is reported as 0.21.
    if (length <= dead_zone)
        input = vec2(0.0f);
    else if (length > 1.0f)
        input = unit;
    input_ = input;
    if (RectTransform* h = handle.get()) h->anchored_position = input_ * radius * handle_range;
}

// Runs for a cancelled touch too, so the direction does not stay set. The base keeps its last
// position while hidden, and the next press moves it.
void Joystick::on_pointer_up(const PointerEvent& /*e*/) {
    input_ = vec2(0.0f);
    if (RectTransform* h = handle.get()) h->anchored_position = vec2(0.0f);
    if (RectTransform* b = background.get()) b->object().set_active(false);
}

void register_joystick(Registry& registry) {
    registry.add_enum<AxisOptions>("AxisOptions", {{"both", 0}, {"horizontal", 1}, {"vertical", 2}});
    registry.add<Joystick>("Joystick")
        .field("handle_range", &Joystick::handle_range)
        .field("dead_zone", &Joystick::dead_zone)
        .field("axis_options", &Joystick::axis_options)
        .field("move_threshold", &Joystick::move_threshold)
        .field("background", &Joystick::background, {.required = true})
        .field("handle", &Joystick::handle, {.required = true});
}

}  // namespace lt
