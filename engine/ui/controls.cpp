// Buttons and sliders.
#include "engine/ui/controls.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/world/world.h"

namespace lt {

// --- Button ------------------------------------------------------------------------------------

void Button::click() {
    if (!interactable || !is_active_and_enabled()) return;
    // Counted before the calls run, so they already see the new total; a refused click is not
    // counted.
    ++clicks;
    // Copies: an operation or a listener may edit the lists (the button itself lives to the end of
    // the frame even if one destroys it).
    const std::vector<Call> calls = on_click;
    for (const Call& call : calls) {
        if (invoke(call)) continue;
        const Object* target = call.target.get();
        const std::string path = object().path();
        // The key joins the button's path and the method, so different methods on one button have
        // separate keys. A failed call does not stop the ones after it.
        world().log().warn_once(path + "\x1f" + call.method,
                                path + ": Button on_click \"" + call.method + "\" skipped: " +
                                    (target ? "no component of " + target->path() + " has that operation"
                                            : std::string("its target is gone")));
    }
    // Copied only after the calls have run, so a listener added by one of them runs in this click,
    // while one added by a listener waits for the next.
    const auto listeners = listeners_;
    for (const auto& listener : listeners)
        if (listener) listener();
}

Graphic* Button::graphic() const {
    if (Graphic* g = target_graphic.get()) return g;
    return get_component<Graphic>();
}

// --- Slider ------------------------------------------------------------------------------------

namespace {

// std::clamp needs its low bound first; sorting the two lets a slider run backwards, with
// min_value above max_value.
void clamp_into(float& v, float a, float b) { v = std::clamp(v, std::min(a, b), std::max(a, b)); }

}  // namespace

void Slider::set_value(float v) {
    clamp_into(v, min_value, max_value);
    // Compared after clamping, so dragging on past the end does not notify again. The value is
    // stored before the listeners run, so one that sets the same value again returns here instead
    // of recursing.
    if (v == value) return;
    value = v;
    const auto listeners = listeners_;
    for (const auto& listener : listeners)
        if (listener) listener(v);
}

float Slider::normalized_value() const {
    if (max_value == min_value) return 0.0f;
    // Works for a reversed range too: from 10 to 0, value 8 gives -2 / -10 = 0.2.
    return std::clamp((value - min_value) / (max_value - min_value), 0.0f, 1.0f);
}

void Slider::update_visuals() {
    // Brings a value written directly to the field back into range, without telling the listeners.
    clamp_into(value, min_value, max_value);
    const float t = normalized_value();
    // The fill stretches from the track's left edge to the fraction t, while the handle has both x
    // anchors at t and so moves without changing width. Value 30 in 0 to 100 puts them at 0.3.
    if (RectTransform* fill = fill_rect.get()) {
        fill->anchor_min.x = 0.0f;
        fill->anchor_max.x = t;
    }
    if (RectTransform* handle = handle_rect.get()) handle->anchor_min.x = handle->anchor_max.x = t;
}

void Slider::drag_to(vec2 pixel) {
    if (!interactable || !is_active_and_enabled()) return;
    // The handle (or the fill) travels across its parent: that rectangle is the track.
    const Object* track = &object();
    if (const RectTransform* h = handle_rect.get(); h && h->object().transform().parent())
        track = h->object().transform().parent();
    else if (const RectTransform* f = fill_rect.get(); f && f->object().transform().parent())
        track = f->object().transform().parent();
    const vec2 screen = world().input().screen_size();
    const auto p = placement_of(*track, screen);
    if (!p || p->scale.x == 0.0f) return;
    const auto c = screen_to_canvas(*p->canvas, pixel, screen);
    const float width = p->rect.size().x;
    if (!c || width <= 0.0f) return;
    // Only x is converted, so the pointer may stray above or below the track. On a track from -100
    // to 100, local x 50 gives t = 0.75, which is 7.5 in a range of 0 to 10.
    const float local_x = (c->x - p->origin.x) / p->scale.x;
    const float t = std::clamp((local_x - p->rect.min.x) / width, 0.0f, 1.0f);
    set_value(min_value + (max_value - min_value) * t);
}

void register_controls(Registry& registry) {
    registry.add<Button>("Button")
        .field("interactable", &Button::interactable)
        .field("on_click", &Button::on_click)
        .field("target_graphic", &Button::target_graphic)
        .field("normal_color", &Button::normal_color)
        .field("disabled_color", &Button::disabled_color)
        .field("clicks", &Button::clicks)
        .method("click", &Button::click);
    // The registered names are strings separate from the member pointers, so renaming a member
    // does not rename its field.
    registry.add<Slider>("Slider")
        .field("min_value", &Slider::min_value)
        .field("max_value", &Slider::max_value)
        .field("value", &Slider::value)
        .field("interactable", &Slider::interactable)
        .field("fill_rect", &Slider::fill_rect)
        .field("handle_rect", &Slider::handle_rect);
}

}  // namespace lt
