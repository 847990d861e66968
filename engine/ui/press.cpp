// Pressing a UI object by name.
#include "engine/ui/press.h"

#include <vector>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"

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

}  // namespace

bool press(World& world, std::string_view target, std::string* why) {
    auto fail = [&](std::string message) {
        if (why) *why = std::move(message);
        return false;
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
    if (found.empty()) return fail((is_path ? "no object at path " : "no object named ") + quoted + in_scene);
    if (found.size() > 1) {
        std::string list;
        for (std::size_t i = 0; i < found.size() && i < 4; ++i) list += (i ? ", " : "") + found[i]->path();
        if (found.size() > 4) list += ", ...";
        return fail(quoted + " names " + std::to_string(found.size()) + " objects" + in_scene + " (" + list +
                    "): name one by a path that tells them apart");
    }

    Object& object = *found.front();
    const vec2 screen = world.input().screen_size();
    const auto placement = placement_of(object, screen);
    if (!placement) return fail(quoted + " (" + object.path() + ") is not a UI object: no Canvas encloses it");
    const auto centre = canvas_to_screen(*placement->canvas, placement->to_canvas(placement->rect.center()), screen);
    if (!centre) {
        // A finger cannot reach it either: nothing to tap.
        world.log().warn("press " + quoted + ": " + object.path() + " is not in view of its canvas's camera");
        return true;
    }
    Input& input = world.input();
    const int finger = input.free_finger();
    input.finger_down(finger, *centre);
    input.finger_up(finger, *centre);
    return true;
}

}  // namespace lt
