// Weak handles to objects and components: an index into the world's tables plus the serial the slot
// had when the handle was made. A handle to something destroyed (or from an earlier world) reads empty.
#pragma once

#include <cstdint>
#include <functional>

namespace lt {

class Object;
class Component;

namespace detail {
Object* resolve_object(std::uint32_t index, std::uint64_t serial);
Component* resolve_component(std::uint32_t index, std::uint64_t serial);
}  // namespace detail

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(const Object* object);  // NOLINT: a handle is made from the object it names
    ObjectRef(std::nullptr_t) {}      // NOLINT

    Object* get() const { return serial_ ? detail::resolve_object(index_, serial_) : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    // True when the handle was never set (as opposed to set and since destroyed).
    bool is_null() const { return serial_ == 0; }

    std::uint32_t index() const { return index_; }
    std::uint64_t serial() const { return serial_; }
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.serial_ == b.serial_; }

private:
    std::uint32_t index_ = 0;
    std::uint64_t serial_ = 0;
};

// A weak handle to a component of type T (or of a type derived from T).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(const T* component);  // NOLINT
    Ref(std::nullptr_t) {}    // NOLINT

    T* get() const {
        return serial_ ? static_cast<T*>(detail::resolve_component(index_, serial_)) : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    bool is_null() const { return serial_ == 0; }

    std::uint32_t index() const { return index_; }
    std::uint64_t serial() const { return serial_; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.serial_ == b.serial_; }

private:
    std::uint32_t index_ = 0;
    std::uint64_t serial_ = 0;
};

// A reference to a template: the root object of a hierarchy loaded from scenes/templates/.
struct TemplateRef {
    ObjectRef root;
    Object* get() const { return root.get(); }
    explicit operator bool() const { return static_cast<bool>(root); }
    friend bool operator==(const TemplateRef& a, const TemplateRef& b) { return a.root == b.root; }
};

}  // namespace lt
