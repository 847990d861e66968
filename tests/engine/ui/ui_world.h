// A small UI world for the UI tests: a screen canvas with a scaler, an event system, and helpers
// to place elements and drive fingers frame by frame.
#pragma once

#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/joystick.h"
#include "tests/support/test_world.h"

namespace lt::test {

struct UiWorld : TestWorld {
    Object* canvas;

    explicit UiWorld(vec2 screen = {1080.0f, 1920.0f}) : TestWorld(true) {
        world->input().set_screen_size(screen);
        world->create_object("EventSystem")->add_component<EventSystem>();
        canvas = make_canvas("Canvas", 0);
    }

    Object* make_canvas(const std::string& name, int sort_order) {
        Object* o = world->create_object(name);
        o->add_component<Canvas>()->sort_order = sort_order;
        o->add_component<CanvasScaler>();
        return o;
    }
    // A fixed-size element centred on its parent's centre, offset by `at` (canvas units, y up).
    Object* box(const std::string& name, Object* parent, vec2 at = {0, 0}, vec2 size = {200, 100}) {
        Object* o = world->create_object(name, parent);
        auto* r = o->add_component<RectTransform>();
        r->anchored_position = at;
        r->size_delta = size;
        return o;
    }
    Object* image(const std::string& name, Object* parent, vec2 at = {0, 0}, vec2 size = {200, 100}) {
        Object* o = box(name, parent, at, size);
        o->add_component<Image>();
        return o;
    }
    Button* button(const std::string& name, Object* parent, vec2 at = {0, 0}, vec2 size = {200, 100}) {
        return image(name, parent, at, size)->add_component<Button>();
    }
    // The pixel at the centre of an element.
    vec2 centre(const Object* o) const {
        auto r = o->get_component<RectTransform>()->screen_rect();
        return r ? r->center() : vec2(-1.0f);
    }

    // One finger, one frame per call.
    void down(vec2 p, int finger = 0) {
        world->input().finger_down(finger, p);
        step();
    }
    void move(vec2 p, int finger = 0) {
        world->input().finger_move(finger, p);
        step();
    }
    void up(vec2 p, int finger = 0) {
        world->input().finger_up(finger, p);
        step();
    }
    void tap(vec2 p) {
        down(p);
        up(p);
    }
};

}  // namespace lt::test
