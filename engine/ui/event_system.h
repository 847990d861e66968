// The UI event system: which elements lie under a screen point, and the routing of each frame's
// touches to them as pointer down, drag, up and click (see engine/ui/pointer.h).
//
// Each scene carries one EventSystem object; the first active, enabled one is driven by the UI
// service (install_ui) right after components start, before their per-frame step, so that a button
// fires in the frame its finger lifts and game code reading that frame's touches sees the same
// state. Without an EventSystem the UI takes no touches.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/ui/pointer.h"
#include "engine/world/component.h"
#include "engine/world/world.h"

namespace lt {

class Canvas;
class Graphic;
class Registry;

// One element under a screen point.
struct UiHit {
    Object* object = nullptr;    // the graphic's object
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;    // its outermost canvas
    int depth = 0;               // draw order within that canvas
    float distance = 0.0f;       // along the camera ray on a world canvas; 0 on screen canvases
};

// Every element under the pixel whose graphic is an enabled raycast target on an active object of an
// enabled canvas, topmost first: screen canvases before world canvases; among screen canvases the
// higher sort_order first (ties: the later created); on a world canvas the nearer first; within a
// canvas the later drawn first (children over their parent, later siblings over earlier ones).
// A pixel outside the screen hits nothing. The pointers stay valid to the end of the frame.
std::vector<UiHit> raycast_ui(World& world, vec2 pixel);
// The object that takes a finger landing on the topmost of these hits: the nearest one with an
// active and enabled pointer handler, from the hit graphic's object up to its canvas; null when
// there is none (the finger then lands on an element that does nothing, or on no UI at all).
Object* ui_receiver(const std::vector<UiHit>& hits);

class EventSystem : public Component {
public:
    float drag_threshold = 10.0f;  // pixels a finger travels from where it came down before drags start

    // The scene's event system: the first active and enabled one; null when there is none.
    static EventSystem* current(World& world);

    std::vector<UiHit> raycast_all(vec2 pixel) const { return raycast_ui(world(), pixel); }
    // A finger (or, with -1, the pointer: the first touch) is over at least one UI element. False
    // when that finger does not touch the screen this frame.
    bool is_pointer_over_ui(int finger = -1) const;
    // The object that took a finger's press; null when it took none or the finger is up.
    Object* pressed_object(int finger) const;

    // Routes this frame's touches. The UI service calls it once per frame.
    void process();

private:
    struct Pointer {
        int finger = 0;
        ObjectRef pressed;
        vec2 press_position{0.0f};
        bool dragging = false;
    };
    Pointer* pointer(int finger);
    void press(const Touch& touch);
    void move(Pointer& p, const Touch& touch);
    void release(Pointer& p, const Touch& touch);

    std::vector<Pointer> pointers_;  // fingers down, in the order they came
};

// The frame service of the UI: routes touches before the per-frame step and brings sliders up to
// date before drawing.
class UiSystem : public System {
public:
    Service service() const override { return Service::ui; }
    void before_update(World& world) override;
    void after_sequences(World& world, float dt) override;
};

void register_event_system(Registry& registry);

}  // namespace lt
