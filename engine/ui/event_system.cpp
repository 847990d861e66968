// The UI event system.
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/stack_layout.h"

namespace lt {

namespace {

// The first enabled raycast target in component order stands for the whole object, so an object
// yields at most one hit however many graphics it carries.
Graphic* raycast_graphic(const Object& object) {
    for (Component* c : object.components())
        if (auto* g = dynamic_cast<Graphic*>(c); g && g->enabled() && g->raycast_target) return g;
    return nullptr;
}

// One active, enabled handler is enough, whatever it does with the event. That is how a button
// with interactable off still keeps a finger from what lies under it.
bool has_handler(const Object& object) {
    for (Component* c : object.components())
        if (c->is_active_and_enabled() && dynamic_cast<PointerHandler*>(c)) return true;
    return false;
}

// Calls every active, enabled handler on the object; one may deactivate or destroy another.
template <class F>
void send(Object& target, F&& call) {
    // The handlers are gathered as refs before any is called, since a call may change the object's
    // component list while it is being walked.
    std::vector<Ref<Component>> handlers;
    for (Component* c : target.components())
        if (dynamic_cast<PointerHandler*>(c)) handlers.emplace_back(c);
    for (const auto& ref : handlers) {
        // Looked up again right before its call: a component that an earlier handler destroyed or
        // disabled is skipped.
        Component* c = ref.get();
        if (c && c->is_active_and_enabled()) call(*dynamic_cast<PointerHandler*>(c));
    }
}

}  // namespace

// Only the topmost hit counts; lower hits are not tried when it has no handler. For a label on a
// button, the label has none, so the walk goes up one parent and returns the button. The canvas
// object is itself tested before the walk stops there.
Object* ui_receiver(const std::vector<UiHit>& hits) {
    if (hits.empty()) return nullptr;
    const Object* stop = &hits.front().canvas->object();
    for (Object* o = hits.front().object; o; o = o->transform().parent()) {
        if (has_handler(*o)) return o;
        if (o == stop) break;
    }
    return nullptr;
}

std::vector<UiHit> raycast_ui(World& world, vec2 pixel) {
    struct Ranked {
        UiHit hit;
        bool world_space;
        std::size_t rank;  // the canvas's place in back-to-front order
    };
    std::vector<Ranked> ranked;
    const vec2 screen = world.input().screen_size();
    // The right and bottom edges are exclusive: on a screen 1080 wide, x = 1079.5 can hit and x =
    // 1080 cannot.
    if (pixel.x < 0.0f || pixel.y < 0.0f || pixel.x >= screen.x || pixel.y >= screen.y) return {};
    const std::vector<Canvas*> canvases = root_canvases(world);
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        Canvas* canvas = canvases[i];
        float distance = 0.0f;
        const auto point = screen_to_canvas(*canvas, pixel, screen, &distance);
        if (!point) {
            // Other failed conversions are passed over silently. The key's literal is split after
            // \x1f because a hex escape takes in every hex digit that follows, and "ca" would
            // become part of it.
            if (!canvas->is_screen_space() && !canvas->event_camera())
                world.log().warn_once(canvas->object().path() + "\x1f" "camera",
                                      canvas->object().path() + ": world canvas without a camera takes no touches");
            continue;
        }
        for (const UiElement& e : layout_canvas(*canvas, screen)) {
            Graphic* g = raycast_graphic(*e.object);
            if (!g || !e.placement.canvas_rect().contains(*point)) continue;
            ranked.push_back({{e.object, g, canvas, e.depth, distance}, !canvas->is_screen_space(), i});
        }
    }
    // Depth is compared only within one canvas: an element of depth 1 on the screen canvas of rank
    // 2 comes before one of depth 50 on rank 0. Distance counts only between world canvases, and
    // equal distances fall through to rank.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.world_space != b.world_space) return !a.world_space;
        if (a.world_space && a.hit.distance != b.hit.distance) return a.hit.distance < b.hit.distance;
        if (a.rank != b.rank) return a.rank > b.rank;
        return a.hit.depth > b.hit.depth;
    });
    std::vector<UiHit> hits;
    hits.reserve(ranked.size());
    for (const Ranked& r : ranked) hits.push_back(r.hit);
    return hits;
}

EventSystem* EventSystem::current(World& world) {
    for (EventSystem* e : world.find_all<EventSystem>())
        if (e->enabled()) return e;
    return nullptr;
}

// Counts plain graphics too, since it asks for hits and not for a receiver. A negative finger
// means the first touch, and no touches at all gives false.
bool EventSystem::is_pointer_over_ui(int finger) const {
    const Input& input = world().input();
    const Touch* touch = finger < 0 ? (input.touch_count() ? &input.touches().front() : nullptr) : input.find(finger);
    return touch && !raycast_ui(world(), touch->position).empty();
}

// Also null when the pressed object has since been destroyed, although the finger's entry is still
// there.
Object* EventSystem::pressed_object(int finger) const {
    for (const Pointer& p : pointers_)
        if (p.finger == finger) return p.pressed.get();
    return nullptr;
}

// The result points into pointers_, so it holds only until the next press or release adds or
// erases an entry.
EventSystem::Pointer* EventSystem::pointer(int finger) {
    for (Pointer& p : pointers_)
        if (p.finger == finger) return &p;
    return nullptr;
}

void EventSystem::process() {
    // Held by value, so that a handler feeding new touches to the input cannot disturb the loops
    // below.
    const std::vector<Touch> touches = world().input().touches();
    // Fingers gone without an end (lost by the platform) are forgotten without events.
    pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(),
                                   [&](const Pointer& p) {
                                       return std::none_of(touches.begin(), touches.end(),
                                                           [&](const Touch& t) { return t.finger == p.finger; });
                                   }),
                    pointers_.end());
    for (const Touch& t : touches) {
        Pointer* p = pointer(t.finger);
        switch (t.phase) {
            case TouchPhase::began:
                // A finger that begins again while its old press is still recorded ends that press
                // first. Its phase is began, not ended, so the old object gets an up but no click.
                // The release leaves p dangling, and press adds a new entry.
                if (p) release(*p, t);
                press(t);
                break;
            case TouchPhase::moved:
            case TouchPhase::stationary:
                // A finger with no entry, one whose start was not routed here, is ignored until it
                // begins again.
                if (p) move(*p, t);
                break;
            case TouchPhase::ended:
            case TouchPhase::cancelled:
                if (p) release(*p, t);
                break;
        }
    }
}

void EventSystem::press(const Touch& touch) {
    Object* target = ui_receiver(raycast_ui(world(), touch.position));
    // Recorded even without a target, so a finger that landed on nothing is not picked up by an
    // element it later slides over. It is stored before the handlers run, so pressed_object
    // already answers inside on_pointer_down.
    pointers_.push_back({touch.finger, ObjectRef(target), touch.position, false});
    if (!target) return;
    const PointerEvent e{touch.finger, touch.position, touch.delta, touch.position, ObjectRef(target)};
    send(*target, [&](PointerHandler& h) { h.on_pointer_down(e); });
}

void EventSystem::move(Pointer& p, const Touch& touch) {
    Object* target = p.pressed.get();
    if (!target) return;
    // Measured in a straight line from the press, not along the path: with a threshold of 10,
    // going from (100, 100) to (106, 108) is exactly 10 and starts the drag. Once set, the flag
    // stays set even if the finger comes back.
    if (!p.dragging && glm::distance(touch.position, p.press_position) >= drag_threshold) p.dragging = true;
    // The move that crosses the threshold is itself sent as the first drag; a resting finger sends
    // none.
    if (!p.dragging || touch.phase != TouchPhase::moved) return;
    const PointerEvent e{touch.finger, touch.position, touch.delta, p.press_position, p.pressed};
    send(*target, [&](PointerHandler& h) { h.on_drag(e); });
}

void EventSystem::release(Pointer& p, const Touch& touch) {
    // Copied out before the erase, which makes p invalid. The entry goes before the handlers run,
    // so pressed_object no longer reports this finger inside the up and click handlers.
    const PointerEvent e{touch.finger, touch.position, touch.delta, p.press_position, p.pressed};
    pointers_.erase(pointers_.begin() + (&p - pointers_.data()));
    Object* target = e.pressed.get();
    if (!target) return;
    send(*target, [&](PointerHandler& h) { h.on_pointer_up(e); });
    if (touch.phase != TouchPhase::ended) return;
    // Over the same object at release (its up handler may have hidden it): a click.
    target = e.pressed.get();
    // Receivers are compared, not graphics, so pressing a button's label and lifting over its
    // image still clicks. Having dragged in between does not prevent the click.
    if (target && ui_receiver(raycast_ui(world(), touch.position)) == target)
        send(*target, [&](PointerHandler& h) { h.on_pointer_click(e); });
}

// Looked up afresh each frame, so enabling another event system or changing scene needs no
// hand-over here.
void UiSystem::before_update(World& world) {
    if (EventSystem* events = EventSystem::current(world)) events->process();
}

// A slider's value is a public field that code can write without set_value; this pass clamps
// whatever the frame left there.
void UiSystem::after_sequences(World& world, float /*dt*/) {
    for (Slider* s : world.find_all<Slider>()) s->update_visuals();
    for (StackLayout* s : world.find_all<StackLayout>()) s->arrange();
}

void register_event_system(Registry& registry) {
    registry.add<EventSystem>("EventSystem").field("drag_threshold", &EventSystem::drag_threshold);
}

}  // namespace lt
