// The type registry.
#include "engine/world/registry.h"

#include <cstdio>
#include <cstdlib>

#include "engine/world/component.h"

namespace lt {

// Finds component types by name or C++ type, finds their fields and operations, and runs an
// operation on an object. Lookups climb the base links from the most derived type, so its entry
// hides a base's of the same name. Failed lookups return null, while registering a type twice or
// using it unregistered aborts the program.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->own_fields)
            if (f->name == n) return f.get();
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->own_methods)
            if (m.name == n) return &m;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::fields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
    std::vector<const FieldInfo*> out;
    // Walks the chain backwards to put base fields first. A name declared at two levels is listed
    // twice here, though field() returns only the derived one.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& f : (*it)->own_fields) out.push_back(f.get());
    return out;
}

bool TypeInfo::is_a(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

void Registry::insert(std::unique_ptr<TypeInfo> info) {
    if (by_name_.count(info->name) || by_type_.count(info->type)) {
        std::fprintf(stderr, "laptown: component type %s registered twice\n", info->name.c_str());
        std::abort();
    }
    // Both indexes hold plain pointers into what types_ owns, taken before the move; each TypeInfo
    // stays at its heap address when the vector grows.
    by_name_.emplace(info->name, info.get());
    by_type_.emplace(info->type, info.get());
    types_.push_back(std::move(info));
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(std::type_index type) const {
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

const EnumInfo* Registry::find_enum(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : it->second.get();
}

bool invoke(const Call& call) {
    Object* target = call.target.get();
    if (!target || call.method.empty()) return false;
    for (Component* c : target->components())
        if (const MethodInfo* m = c->type().method(call.method)) {
            m->call(*c);
            // Leaving at once means the loop does not touch the component list again after the
            // operation has run.
            return true;
        }
    return false;
}

void Registry::fail_unregistered(const char* type_name) {
    std::fprintf(stderr, "laptown: type %s is used before it is registered\n", type_name);
    std::abort();
}

}  // namespace lt
