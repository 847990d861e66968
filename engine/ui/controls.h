// Buttons and sliders: the UI controls that take a finger.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/pointer.h"
#include "engine/world/component.h"
#include "engine/world/field_codec.h"

namespace lt {

class Graphic;
class RectTransform;
class Registry;

// Fires when a finger comes down on it and lifts over it again while it is interactable: first each
// bound operation of on_click (scene data), in order, then the listeners added in code. A button
// that is not interactable still takes the finger, so nothing under it fires either.
class Button : public Component, public PointerHandler {
public:
    bool interactable = true;
    std::vector<Call> on_click;
    Ref<Graphic> target_graphic;  // tinted by the renderer; empty: the button's own graphic
    Color normal_color = Color::white();
    Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};
    int clicks = 0;  // times it fired in this scene, for dumps and scripted runs

    void add_listener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void remove_all_listeners() { listeners_.clear(); }

    // Fires as a completed tap does: nothing when it is not interactable or not active and enabled.
    // Registered as the operation "click", so that one button can pass its tap on to another.
    void click();

    Graphic* graphic() const;
    // The tint for its graphic: normal_color, or disabled_color while not interactable.
    Color tint() const { return interactable ? normal_color : disabled_color; }

    void on_pointer_click(const PointerEvent&) override { click(); }

private:
    std::vector<std::function<void()>> listeners_;
};

// A horizontal slider, minimum at the left. Dragging (or pressing) along it sets the value while it
// is interactable. Every frame, before drawing, the value is clamped into [min_value, max_value] and
// the fill and handle rectangles follow it: the fill's anchors span from the left edge to the value,
// the handle's anchors sit at the value.
class Slider : public Component, public PointerHandler {
public:
    float min_value = 0.0f;
    float max_value = 1.0f;
    float value = 0.0f;
    bool interactable = true;
    Ref<RectTransform> fill_rect;
    Ref<RectTransform> handle_rect;

    // Sets the value clamped into the range; the listeners hear of a change.
    void set_value(float v);
    // The value as a fraction of the range, 0..1.
    float normalized_value() const;
    void add_listener(std::function<void(float)> listener) { listeners_.push_back(std::move(listener)); }
    // Clamps the value and moves the fill and handle to it.
    void update_visuals();

    void on_pointer_down(const PointerEvent& e) override { drag_to(e.position); }
    void on_drag(const PointerEvent& e) override { drag_to(e.position); }

private:
    void drag_to(vec2 pixel);
    std::vector<std::function<void(float)>> listeners_;
};

void register_controls(Registry& registry);

}  // namespace lt
