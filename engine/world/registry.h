// The registry of component types: their names, fields and no-argument operations.
//
// Each subsystem registers its types once, in an explicit register function. The same table drives
// loading from scene data, cloning, validation, dumping and buttons that call an operation by name.
// Adding a field is one line: `.field("speed", &PathFollower::speed)`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/world/field_codec.h"

namespace lt {

class Collider;
class Component;

// The trigger callbacks a component type overrides, as bits. Found when the type is registered, so
// the physics calls a component only for the callbacks it implements.
enum TriggerCallbacks : std::uint8_t { kTriggerEnter = 1, kTriggerStay = 2, kTriggerLeave = 4 };

// A callback that T (or a class between it and Component) overrides has T's or that class's member
// type; one it inherits from Component untouched still has Component's.
template <class T>
constexpr std::uint8_t trigger_callbacks_of() {
    using Inherited = void (Component::*)(Collider&);
    std::uint8_t bits = 0;
    if constexpr (!std::is_same_v<decltype(&T::on_trigger_enter), Inherited>) bits |= kTriggerEnter;
    if constexpr (!std::is_same_v<decltype(&T::on_trigger_stay), Inherited>) bits |= kTriggerStay;
    if constexpr (!std::is_same_v<decltype(&T::on_trigger_leave), Inherited>) bits |= kTriggerLeave;
    return bits;
}

// Whether T has a per-frame step of its own (the frame skips components that would do nothing).
template <class T>
constexpr bool updates_of() {
    return !std::is_same_v<decltype(&T::on_update), void (Component::*)()>;
}

struct MethodInfo {
    std::string name;
    std::function<void(Component&)> call;
};

// A check of a component's fields taken together, once each has passed its own: an error text or
// nullopt. `fields` holds the fields the data sets (the others keep their defaults). `built` gets how
// many entries the component builds from them (the vertices of a path's table); they count against
// the scene's limit on values.
using FieldsCheck = std::function<std::optional<std::string>(const json& fields, std::size_t& built)>;

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    const TypeInfo* base = nullptr;
    std::uint8_t trigger_callbacks = 0;  // TriggerCallbacks the type implements
    bool updates = true;                 // it implements on_update
    // Which C++ types its components are (filled as get_component asks): a cache of dynamic_cast.
    mutable std::vector<std::pair<const std::type_info*, bool>> is_cache;
    std::vector<std::unique_ptr<FieldInfo>> own_fields;
    std::vector<MethodInfo> own_methods;
    FieldsCheck check_fields;  // may be empty

    // Fields and operations of this type and its registered bases (base ones first).
    const FieldInfo* field(std::string_view name) const;
    const MethodInfo* method(std::string_view name) const;
    std::vector<const FieldInfo*> fields() const;
    bool is_a(const TypeInfo& other) const;
};

class Registry;

// What the data model fixes about a field, given with it:
// `.field("Menus", &CarManager::Menus, {.size = 5})`, `.field("target", &Follow::target, {.required = true})`.
struct FieldOptions {
    int size = -1;          // an array whose size the data model fixes; -1 when it is free
    bool required = false;  // a reference that must point at something
};

template <class T>
class TypeBuilder {
public:
    TypeBuilder(Registry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

    // Declares the registered base type, so fields, operations and lookups by base type see this one.
    template <class B>
    TypeBuilder& base();

    template <class V>
    TypeBuilder& field(std::string name, V T::*member, FieldOptions options = {});
    // A member declared in a base class of T.
    template <class V, class B>
        requires(!std::is_same_v<B, T> && std::is_base_of_v<B, T>)
    TypeBuilder& field(std::string name, V B::*member, FieldOptions options = {}) {
        return field(std::move(name), static_cast<V T::*>(member), options);
    }

    // Checks the fields together at load (see FieldsCheck).
    TypeBuilder& check(FieldsCheck fn) {
        info_.check_fields = std::move(fn);
        return *this;
    }

    TypeBuilder& method(std::string name, void (T::*fn)()) {
        info_.own_methods.push_back({std::move(name), [fn](Component& c) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }

private:
    Registry& registry_;
    TypeInfo& info_;
};

class Registry {
public:
    template <class T>
    TypeBuilder<T> add(std::string name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->type = typeid(T);
        info->create = [] { return std::unique_ptr<Component>(new T()); };
        info->trigger_callbacks = trigger_callbacks_of<T>();
        info->updates = updates_of<T>();
        TypeInfo& ref = *info;
        insert(std::move(info));
        return TypeBuilder<T>(*this, ref);
    }

    // A base type that scenes cannot place (it has no factory), for lookups and shared fields.
    template <class T>
    TypeBuilder<T> add_abstract(std::string name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->type = typeid(T);
        info->trigger_callbacks = trigger_callbacks_of<T>();
        info->updates = updates_of<T>();
        TypeInfo& ref = *info;
        insert(std::move(info));
        return TypeBuilder<T>(*this, ref);
    }

    template <class E>
    void add_enum(std::string name, std::vector<std::pair<std::string, int>> values) {
        auto info = std::make_unique<EnumInfo>();
        info->name = std::move(name);
        info->values = std::move(values);
        enums_[typeid(E)] = std::move(info);
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    template <class T>
    const TypeInfo& of() const {
        const TypeInfo* info = find(typeid(T));
        if (!info) fail_unregistered(typeid(T).name());
        return *info;
    }
    const EnumInfo* find_enum(std::type_index type) const;
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

    // A type used before it was registered is a programming error caught at start-up.
    [[noreturn]] static void fail_unregistered(const char* type_name);

private:
    void insert(std::unique_ptr<TypeInfo> info);

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, const TypeInfo*, StringViewHash, std::equal_to<>> by_name_;
    std::unordered_map<std::type_index, const TypeInfo*> by_type_;
    std::unordered_map<std::type_index, std::unique_ptr<EnumInfo>> enums_;
};

// Calls the operation on the first component of the target that has it. False (and nothing
// happens) when the target is gone or none of its components has the operation.
bool invoke(const Call& call);

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::base() {
    info_.base = &registry_.template of<B>();
    return *this;
}

template <class T>
template <class V>
TypeBuilder<T>& TypeBuilder<T>::field(std::string name, V T::*member, FieldOptions options) {
    auto f = std::make_unique<TypedField<T, V>>(member);
    f->name = std::move(name);
    f->fixed_size = options.size;
    f->required = options.required;
    f->kind = Codec<V>::kind;
    f->is_array = Codec<V>::is_array;
    if constexpr (Codec<V>::kind == FieldKind::enumeration) {
        f->enum_info = registry_.find_enum(typeid(typename Codec<V>::enum_type));
        if (!f->enum_info) Registry::fail_unregistered(typeid(typename Codec<V>::enum_type).name());
    }
    if constexpr (Codec<V>::kind == FieldKind::component) {
        f->component_type = typeid(typename Codec<V>::component_type);
    }
    info_.own_fields.push_back(std::move(f));
    return *this;
}

}  // namespace lt
