// A loaded scene: its root objects and the templates its data refers to.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/world/field_codec.h"

namespace lt {

class Object;

struct Scene {
    std::uint32_t id = 0;
    std::string name;
    int build_index = -1;
    std::string file;
    std::vector<Object*> roots;           // root objects in order
    std::vector<Object*> template_roots;  // roots of the loaded templates (never in play)
    std::unordered_map<std::string, ObjectRef, StringViewHash, std::equal_to<>> templates;

    ObjectRef template_named(std::string_view id) const {
        auto it = templates.find(id);
        return it == templates.end() ? ObjectRef() : it->second;
    }
};

}  // namespace lt
