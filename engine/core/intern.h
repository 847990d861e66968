// Interned names: tags and layers are small integers with a table of their names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lt {

using TagId = std::uint32_t;

class TagTable {
public:
    TagTable() { intern("Untagged"); }
    TagId intern(std::string_view name);
    std::optional<TagId> find(std::string_view name) const;
    const std::string& name(TagId id) const { return names_.at(id); }
    std::size_t size() const { return names_.size(); }
    static constexpr TagId kUntagged = 0;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::vector<std::string> names_;
    std::unordered_map<std::string, TagId, Hash, std::equal_to<>> ids_;
};

// 32 layers, as a layer mask has 32 bits. The first few have fixed names; scenes name the others and
// each new name takes the next free layer.
class LayerTable {
public:
    LayerTable();
    // The layer of that name, taking a free one for a new name; nullopt when all 32 are taken.
    std::optional<int> intern(std::string_view name);
    std::optional<int> find(std::string_view name) const;
    const std::string& name(int layer) const { return names_.at(static_cast<std::size_t>(layer)); }
    static constexpr int kCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;
    static constexpr int kUI = 5;

private:
    std::vector<std::string> names_;
};

struct LayerMask {
    std::uint32_t bits = 0;
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    static LayerMask everything() { return {0xffffffffu}; }
    friend bool operator==(LayerMask a, LayerMask b) { return a.bits == b.bits; }
};

}  // namespace lt
