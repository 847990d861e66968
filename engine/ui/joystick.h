// The on-screen stick: a base that appears where the finger lands and a knob that follows the finger
// inside it, reporting a direction for game code.
//
// Scene set-up: the Joystick sits on the touch area (a RectTransform with a raycast-target graphic,
// often a transparent Image) inside a canvas; `background` is the base, a direct child of the touch
// area, and `handle` the knob, a child of the base. At start both are centred on their parents (anchors
// and pivots at 0.5) and the base is hidden.
//
// While a finger is down:
//   - on press the base is shown with its centre under the finger, then the press counts as a drag;
//   - on each drag the input is the finger's offset from the base centre in pixels (y up) divided by
//     radius × canvas scale factor, where the radius is half the base's size; the axis option then
//     zeroes y (horizontal) or x (vertical); if its length exceeds move_threshold the base slides
//     toward the finger by the excess (× radius); an input whose length is within the dead zone is
//     zero, and one longer than 1 is normalised; the knob sits at input × radius × handle_range;
//   - on release the input is zero, the knob returns to the centre and the base is hidden.
//
// A game component that adds to the stick derives from Joystick (registered with .base<Joystick>())
// and calls the Joystick handler first in its own overrides, so it sees the stick's new input.
#pragma once

#include "engine/core/math.h"
#include "engine/ui/pointer.h"
#include "engine/world/component.h"

namespace lt {

class Canvas;
class RectTransform;
class Registry;

enum class AxisOptions { both, horizontal, vertical };

class Joystick : public Component, public PointerHandler {
public:
    static constexpr const char* kNoCanvas = "The Joystick is not placed inside a canvas";

    float handle_range = 1.0f;
    float dead_zone = 0.0f;
    AxisOptions axis_options = AxisOptions::both;
    float move_threshold = 1.0f;  // kept as its absolute value from the start
    Ref<RectTransform> background;
    Ref<RectTransform> handle;

    // The stick's input: each axis in -1..1, the whole of length at most 1; zero while released.
    float horizontal() const { return input_.x; }
    float vertical() const { return input_.y; }
    vec2 direction() const { return input_; }

    // The anchored position that puts the base's centre under a pixel: the pixel in the touch area's
    // own units, made relative to the base's anchor point. Zero when it cannot be converted.
    vec2 screen_point_to_anchored_position(vec2 pixel) const;
    void set_move_threshold(float threshold);
    Canvas* canvas() const;

    void on_start() override;
    void on_pointer_down(const PointerEvent& e) override;
    void on_drag(const PointerEvent& e) override;
    void on_pointer_up(const PointerEvent& e) override;

private:
    vec2 input_{0.0f};
    Ref<Canvas> canvas_;
};

void register_joystick(Registry& registry);

}  // namespace lt
