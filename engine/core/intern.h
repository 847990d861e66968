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

struct LayerMask {
    std::uint32_t bits = 0;
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    static LayerMask everything() { return {0xffffffffu}; }
    friend bool operator==(LayerMask a, LayerMask b) { return a.bits == b.bits; }
};

// Which layers the physics tests against each other for trigger pairs, by layer name: a layer with a
// rule tests only the layers its rule lists, and a layer without one every layer that lets it. So a
// pair of layers is tested when neither side's rule leaves the other out, and with no rules at all
// everything tests everything. Queries (sphere overlaps, rays) take their own masks and ignore it.
struct LayerCollisionRule {
    std::string layer;
    std::vector<std::string> tests;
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

    // Replaces the collision rules. Names that no layer has yet count from the moment a scene gives
    // them a layer; the layers keep the numbers they would have had without the rules.
    void set_collision_rules(std::vector<LayerCollisionRule> rules);
    const std::vector<LayerCollisionRule>& collision_rules() const { return rules_; }
    // The layers tested against this one (the rules are symmetric: b is in a's mask when a is in b's).
    LayerMask tested_with(int layer) const {
        return layer >= 0 && layer < kCount ? LayerMask{tested_[static_cast<std::size_t>(layer)]} : LayerMask{};
    }
    bool tests(int a, int b) const { return tested_with(a).contains(b); }
    // Counts changes of the masks, so a service that caches them knows when to look again.
    std::uint32_t collision_version() const { return version_; }

private:
    void resolve_rules();

    std::vector<std::string> names_;
    std::vector<LayerCollisionRule> rules_;
    std::vector<std::uint32_t> tested_ = std::vector<std::uint32_t>(kCount, 0xffffffffu);
    std::uint32_t version_ = 0;
};

}  // namespace lt
