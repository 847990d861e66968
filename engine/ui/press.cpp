// Pressing a UI object by name.
#include "engine/ui/press.h"

#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/pointer.h"
#include "engine/world/world.h"

namespace lt {

namespace {

// Every object at the path below the level; siblings may share a name, so there can be several.
void match_path(const std::vector<Object*>& level, std::string_view path, std::vector<Object*>& out) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    for (Object* o : level) {
        if (o->name() != part) continue;
        if (slash == std::string_view::npos)
            out.push_back(o);
        else
            match_path(o->transform().children(), path.substr(slash + 1), out);
    }
}

bool takes_fingers(const Object& o) {
    for (Component* c : o.components())
        if (c->is_active_and_enabled() && dynamic_cast<PointerHandler*>(c)) return true;
    return false;
}

// What a finger on the object reaches: the nearest object with a pointer handler, from the object up
// to its canvas; null when there is none.
Object* own_receiver(Object& object, const Canvas& canvas) {
    for (Object* o = &object; o; o = o->transform().parent()) {
        if (takes_fingers(*o)) return o;
        if (o == &canvas.object()) break;
    }
    return nullptr;
}

bool within(const Object& o, const Object& root) { return &o == &root || o.transform().is_child_of(root); }

bool interactable(const Object& o) {
    if (const auto* b = o.get_component<Button>(); b && b->is_active_and_enabled() && !b->interactable) return false;
    if (const auto* s = o.get_component<Slider>(); s && s->is_active_and_enabled() && !s->interactable) return false;
    return true;
}

}  // namespace

PressResult press(World& world, std::string_view target, std::string* why) {
    auto say = [&](PressResult result, std::string message) {
        if (why) *why = std::move(message);
        return result;
    };
    const std::string quoted = "\"" + std::string(target) + "\"";
    const Scene* scene = world.active_scene();
    const std::string in_scene = " in scene \"" + (scene ? scene->name : std::string()) + "\"";
    const bool is_path = target.find('/') != std::string_view::npos;

    std::vector<Object*> found;
    if (scene && is_path) match_path(scene->roots, target, found);
    if (scene && !is_path)
        for (Object* o : world.scene_objects())
            if (o->name() == target) found.push_back(o);
    if (found.empty())
        return say(PressResult::no_target, (is_path ? "no object at path " : "no object named ") + quoted + in_scene);
    if (found.size() > 1) {
        std::string list;
        for (std::size_t i = 0; i < found.size() && i < 4; ++i) list += (i ? ", " : "") + found[i]->path();
        if (found.size() > 4) list += ", ...";
        return say(PressResult::no_target, quoted + " names " + std::to_string(found.size()) + " objects" + in_scene +
                                               " (" + list + "): name one by a path that tells them apart");
    }

    Object& object = *found.front();
    const vec2 screen = world.input().screen_size();
    const auto placement = placement_of(object, screen);
    if (!placement)
        return say(PressResult::no_target, quoted + " (" + object.path() + ") is not a UI object: no Canvas encloses it");
    const Canvas& canvas = *placement->canvas;
    if (!object.active_in_hierarchy() || !canvas.is_active_and_enabled())
        return say(PressResult::did_nothing, "it is hidden");
    const auto centre = canvas_to_screen(canvas, placement->to_canvas(placement->rect.center()), screen);
    if (!centre || centre->x < 0.0f || centre->y < 0.0f || centre->x >= screen.x || centre->y >= screen.y)
        return say(PressResult::did_nothing, "its centre is off the screen");

    Object* own = own_receiver(object, canvas);
    if (own && !interactable(*own)) return say(PressResult::did_nothing, "it is not interactable");
    const std::vector<UiHit> hits = raycast_ui(world, *centre);
    if (hits.empty()) return say(PressResult::did_nothing, "nothing at its centre takes a touch");
    Object* receiver = ui_receiver(hits);
    Object* top = hits.front().object;
    // A finger there reaches the object's own handler (or one inside it); without a handler of its
    // own, the topmost element must at least be the object, a part of it or what encloses it.
    const bool reaches = own ? receiver && (receiver == own || within(*receiver, object))
                             : !receiver && (within(*top, object) || object.transform().is_child_of(*top));
    if (!reaches) return say(PressResult::did_nothing, "it is covered by " + (receiver ? receiver : top)->path());

    Input& input = world.input();
    const int finger = input.free_finger();
    input.finger_down(finger, *centre);
    input.finger_up(finger, *centre);
    return PressResult::tapped;
}

}  // namespace lt
