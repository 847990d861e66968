// The pointer events the event system sends to UI elements, and the interface that receives them.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace lt {

struct PointerEvent {
    int finger = 0;
    vec2 position{0.0f};        // screen pixels, origin top-left
    vec2 delta{0.0f};           // since the last frame
    vec2 press_position{0.0f};  // where the finger came down
    ObjectRef pressed;          // the object that received the press
};

// Implemented by components that react to fingers (buttons, sliders, the stick, game controls).
// A finger that comes down on a graphic is given to the nearest object, from the graphic's own up
// through its parents to the canvas, that carries an active and enabled handler; every such handler
// on that object then receives, for that finger:
//   on_pointer_down   when it comes down;
//   on_drag           each frame it moves, once it has travelled the event system's drag threshold;
//   on_pointer_up     when it lifts (or is cancelled), wherever it is then;
//   on_pointer_click  after on_pointer_up, when it lifted over the same object.
// An object whose handler ignores an event still takes the finger: nothing under it sees it.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void on_pointer_down(const PointerEvent&) {}
    virtual void on_drag(const PointerEvent&) {}
    virtual void on_pointer_up(const PointerEvent&) {}
    virtual void on_pointer_click(const PointerEvent&) {}
};

}  // namespace lt
