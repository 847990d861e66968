// A test world with physics installed, helpers to place colliders, and a component that logs every
// trigger callback as "<object>.<enter|stay|leave>(<other object>)".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "tests/support/test_world.h"

namespace lt::test {

// Both partners of a contact need a probe for both lines to appear; box and sphere below add one
// by themselves.
class TriggerProbe : public Component {
public:
    // Optional reactions, run after the line is logged.
    std::function<void(TriggerProbe&, Collider&)> on_enter;
    std::function<void(TriggerProbe&, Collider&)> on_leave;

    void on_trigger_enter(Collider& other) override {
        note("enter", other);
        // An unset std::function throws when called, hence the test.
        if (on_enter) on_enter(*this, other);
    }
    void on_trigger_stay(Collider& other) override { note("stay", other); }
    void on_trigger_leave(Collider& other) override {
        note("leave", other);
        if (on_leave) on_leave(*this, other);
    }

private:
    void note(const char* what, Collider& other) {
        log().info(object().name() + "." + what + "(" + other.object().name() + ")");
    }
};

struct PhysicsWorld : TestWorld {
    using Lines = std::vector<std::string>;

    // The TestWorld base is built before this body runs, so world can be used here. The probe's
    // type is registered along with the physics ones, before physics is installed.
    PhysicsWorld() {
        register_physics(world->types());
        world->types().add<TriggerProbe>("TriggerProbe");
        install_physics(*world);
    }

    // The lt:: is needed because this member hides the free function of the same name. The pointer
    // can be dereferenced since the constructor installed physics.
    Physics& physics() { return *lt::physics(*world); }

    // Frames of exactly one fixed step each.
    void fixed_steps(int n = 1) {
        for (int i = 0; i < n; ++i) world->step(Time::kFixedStep);
    }
    // One fixed step; the log lines it produced.
    Lines fixed_step_log() {
        // Clears leftovers, so lines logged during set-up or by direct calls are not mistaken for
        // the step's.
        take_log();
        fixed_steps();
        return take_log();
    }

    // The size is the full extent, so 1 reaches 0.5 to either side of the position.
    Object* box(const std::string& name, vec3 position, vec3 size, bool trigger = false, Object* parent = nullptr) {
        Object* o = world->create_object(name, parent);
        o->transform().set_position(position);
        auto* c = o->add_component<BoxCollider>();
        c->size = size;
        c->is_trigger = trigger;
        o->add_component<TriggerProbe>();
        return o;
    }
    Object* sphere(const std::string& name, vec3 position, float radius, bool trigger = false,
                   Object* parent = nullptr) {
        Object* o = world->create_object(name, parent);
        o->transform().set_position(position);
        auto* c = o->add_component<SphereCollider>();
        c->radius = radius;
        c->is_trigger = trigger;
        o->add_component<TriggerProbe>();
        return o;
    }
};

// Keeps the order and any duplicates, so comparisons also check the order of a query's result.
inline std::vector<std::string> names_of(const std::vector<Collider*>& colliders) {
    std::vector<std::string> out;
    for (const Collider* c : colliders) out.push_back(c->object().name());
    return out;
}

}  // namespace lt::test
