// Scene objects and their transforms.
//
// An object has a name, a tag, a layer, its own active flag and a transform with a parent and
// ordered children. It is active in the hierarchy when it and all its parents are active. Objects
// live in the world's table and are reached from outside through ObjectRef.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/intern.h"
#include "engine/core/math.h"

namespace lt {

class Component;
class Object;
class World;
struct Scene;

namespace detail {
// Whether the component is a T, with `check` (a dynamic_cast) asked once per registered type and T:
// every component of a registered type has the same dynamic type, and game code asks every frame.
bool component_is(const Component& c, const std::type_info& type, bool (*check)(const Component&));
}  // namespace detail

class Transform {
public:
    // Local placement, relative to the parent.
    vec3 local_position() const { return local_position_; }
    quat local_rotation() const { return local_rotation_; }
    vec3 local_scale() const { return local_scale_; }
    vec3 local_euler_angles() const { return quat_to_euler(local_rotation_); }
    void set_local_position(vec3 p) {
        local_position_ = p;
        identity_root_ = kUnknown;
    }
    void set_local_rotation(quat q) {
        local_rotation_ = q;
        identity_root_ = kUnknown;
    }
    void set_local_scale(vec3 s) {
        local_scale_ = s;
        identity_root_ = kUnknown;
    }
    void set_local_euler_angles(vec3 degrees) { set_local_rotation(euler_to_quat(degrees)); }

    // World placement.
    vec3 position() const;
    quat rotation() const;
    vec3 euler_angles() const { return quat_to_euler(rotation()); }
    vec3 lossy_scale() const;
    void set_position(vec3 p);
    void set_rotation(quat q);
    void set_euler_angles(vec3 degrees) { set_rotation(euler_to_quat(degrees)); }
    mat4 local_to_world() const;
    mat4 world_to_local() const;

    vec3 forward() const { return rotation() * vec3(0, 0, 1); }
    vec3 right() const { return rotation() * vec3(1, 0, 0); }
    vec3 up() const { return rotation() * vec3(0, 1, 0); }
    void translate(vec3 world_offset) { set_position(position() + world_offset); }
    // Turns so that forward points at the target, keeping world up.
    void look_at(vec3 target);

    // Hierarchy. The parent is null for a root object.
    Object* parent() const { return parent_; }
    std::size_t child_count() const { return children_.size(); }
    Object* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<Object*>& children() const { return children_; }
    // Moves under a new parent (null: to the scene's roots). With keep_world the world placement stays
    // and the local one changes; otherwise the local placement stays. A parent inside this object's
    // own subtree is refused (returns false).
    bool set_parent(Object* parent, bool keep_world = true);
    bool is_child_of(const Object& ancestor) const;

    Object& object() const { return *owner_; }

private:
    friend class Object;
    friend class World;

    // A root whose local placement is exactly the identity (the parent of a fleet, say). Asked for
    // the parent of every move and every world placement, so the answer is kept until the placement
    // or the parent changes: whatever writes local_position_, local_rotation_, local_scale_ or
    // parent_ sets identity_root_ to kUnknown.
    bool is_identity_root() const {
        if (identity_root_ == kUnknown) identity_root_ = compute_identity_root() ? kYes : kNo;
        return identity_root_ == kYes;
    }
    bool compute_identity_root() const;
    static constexpr std::int8_t kUnknown = -1, kNo = 0, kYes = 1;

    Object* owner_ = nullptr;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    vec3 local_position_{0.0f};
    quat local_rotation_ = identity_rotation();
    vec3 local_scale_{1.0f};
    mutable std::int8_t identity_root_ = kUnknown;
};

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void set_name(std::string name);

    TagId tag() const { return tag_; }
    const std::string& tag_name() const;
    void set_tag(std::string_view tag);
    bool compare_tag(std::string_view tag) const;

    int layer() const { return layer_; }
    void set_layer(int layer) { layer_ = layer; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Activating an object starts its components that have not started; deactivating drops the
    // running sequences of every component in its subtree.
    void set_active(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // The component of type T (or derived from T) on this object; null when there is none.
    template <class T>
    T* get_component() const {
        if constexpr (std::is_same_v<T, Component>) {
            return components_.empty() ? nullptr : components_.front();
        } else {
            for (Component* c : components_)
                if (detail::component_is(*c, typeid(T),
                                         [](const Component& x) { return dynamic_cast<const T*>(&x) != nullptr; }))
                    return static_cast<T*>(c);
            return nullptr;
        }
    }
    // Searches this object and then its children, depth first.
    template <class T>
    T* get_component_in_children() const {
        if (T* t = get_component<T>()) return t;
        for (Object* child : transform_.children_)
            if (T* t = child->get_component_in_children<T>()) return t;
        return nullptr;
    }
    template <class T>
    T* add_component();
    const std::vector<Component*>& components() const { return components_; }
    // The trigger callbacks (TriggerCallbacks bits) that some component of this object implements,
    // so the physics skips objects that would not hear a callback.
    std::uint8_t trigger_callbacks() const { return trigger_callbacks_; }

    ObjectRef ref() const { return ObjectRef(this); }
    World& world() const { return *world_; }
    Scene* scene() const { return scene_; }
    // The path from the scene root, names joined by '/'.
    std::string path() const;
    bool is_template() const { return is_template_; }
    bool is_live() const { return live_; }
    // Destroy was asked this frame; the object still counts until the end of the frame.
    bool destroy_pending() const { return destroy_pending_; }

    std::uint32_t index() const { return index_; }
    std::uint64_t serial() const { return serial_; }

private:
    friend class World;
    friend class Transform;
    Object() = default;

    World* world_ = nullptr;
    Scene* scene_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint64_t serial_ = 0;
    std::string name_;
    TagId tag_ = TagTable::kUntagged;
    int layer_ = LayerTable::kDefault;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool is_template_ = false;
    bool live_ = false;  // takes part in the game (templates and objects being built do not)
    bool destroy_pending_ = false;
    std::uint8_t trigger_callbacks_ = 0;
    Transform transform_;
    std::vector<Component*> components_;
};

inline ObjectRef::ObjectRef(const Object* object) {
    if (object) {
        index_ = object->index();
        serial_ = object->serial();
    }
}

}  // namespace lt
