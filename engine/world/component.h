// The base of every behaviour component.
//
// Callbacks, in the order the world makes them:
//   on_create   once, when the scene is loaded or at once when a copy is spawned (active or not);
//   on_start    once, before the first on_update; for an object inactive at load (or a disabled
//               component), at its first frame active and enabled;
//   on_update   every frame while enabled and active in the hierarchy;
//   on_trigger_enter / _stay / _leave   from the fixed physics steps;
//   on_destroy  once, when the object or the component is really destroyed (end of frame) or its
//               scene is unloaded.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/handle.h"
#include "engine/seq/sequence.h"
#include "engine/world/object.h"

namespace lt {

class Collider;
class Log;
class Store;
struct TypeInfo;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    Object& object() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    World& world() const { return object_->world(); }
    Store& store() const;
    Log& log() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    bool is_active_and_enabled() const { return enabled_ && object_->active_in_hierarchy(); }
    bool started() const { return started_; }

    const TypeInfo& type() const { return *type_; }
    Ref<Component> ref() const { return Ref<Component>(this); }

    template <class T>
    T* get_component() const {
        return object_->get_component<T>();
    }

    // Starts a timed sequence owned by this component; it runs at once up to its first wait.
    void start_sequence(Sequence sequence, std::string name);
    // Drops this component's sequences without resuming them.
    void stop_all_sequences();

    std::uint32_t index() const { return index_; }
    std::uint64_t serial() const { return serial_; }

    virtual void on_create() {}
    virtual void on_start() {}
    virtual void on_update() {}
    virtual void on_trigger_enter(Collider& /*other*/) {}
    virtual void on_trigger_stay(Collider& /*other*/) {}
    virtual void on_trigger_leave(Collider& /*other*/) {}
    virtual void on_destroy() {}
    // Called some components ahead of this one's on_update in the frame's loop, to ask the memory for
    // what it will read there: stage 0 first, stage 1 a few components later, once what stage 0 asked
    // for has arrived (a handle's slot, then the object it names). It must change nothing but timing.
    virtual void prefetch_update(int /*stage*/) const {}

private:
    friend class World;
    friend class Scheduler;

    Object* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint64_t serial_ = 0;
    std::uint32_t sequence_count_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool destroy_pending_ = false;
    bool destroy_notified_ = false;
};

template <class T>
Ref<T>::Ref(const T* component) {
    if (component) {
        index_ = component->index();
        serial_ = component->serial();
    }
}

}  // namespace lt
