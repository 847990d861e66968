// Tag and layer tables.
#include "engine/core/intern.h"

namespace lt {

TagId TagTable::intern(std::string_view name) {
    if (auto it = ids_.find(name); it != ids_.end()) return it->second;
    // The id is the index the name is about to take in names_, so it must be computed before the
    // append; name() relies on this.
    auto id = static_cast<TagId>(names_.size());
    names_.emplace_back(name);
    ids_.emplace(std::string(name), id);
    return id;
}

std::optional<TagId> TagTable::find(std::string_view name) const {
    if (auto it = ids_.find(name); it != ids_.end()) return it->second;
    return std::nullopt;
}

LayerTable::LayerTable() : names_(kCount) {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
}

std::optional<int> LayerTable::find(std::string_view name) const {
    // An empty string marks a layer without a name, so an empty query must match nothing.
    for (int i = 0; i < kCount; ++i)
        if (!name.empty() && names_[static_cast<std::size_t>(i)] == name) return i;
    return std::nullopt;
}

std::optional<int> LayerTable::intern(std::string_view name) {
    if (auto found = find(name)) return found;
    // Layers 0..7 are the engine's; scene layers start at 8.
    for (int i = 8; i < kCount; ++i) {
        if (names_[static_cast<std::size_t>(i)].empty()) {
            names_[static_cast<std::size_t>(i)] = std::string(name);
            // A rule may already mention this name, and its bits could not be set until the layer
            // had a number.
            if (!rules_.empty()) resolve_rules();
            return i;
        }
    }
    return std::nullopt;
}

void LayerTable::set_collision_rules(std::vector<LayerCollisionRule> rules) {
    rules_ = std::move(rules);
    resolve_rules();
}

void LayerTable::resolve_rules() {
    // allowed[a] holds b when a's rule (if it has one) lists b.
    std::uint32_t allowed[kCount];
    for (int a = 0; a < kCount; ++a) allowed[a] = 0xffffffffu;
    for (const LayerCollisionRule& rule : rules_) {
        const auto a = find(rule.layer);
        if (!a) continue;
        std::uint32_t bits = 0;
        for (const std::string& other : rule.tests)
            if (const auto b = find(other)) bits |= 1u << *b;
        // A later rule for the same layer replaces an earlier one.
        allowed[*a] = bits;
    }
    // A pair stays only if both sides allow it. With a single rule, UI (5) testing Water (4),
    // allowed[5] is 0x10: UI keeps only Water, Water keeps every layer, and Default loses bit 5.
    for (int a = 0; a < kCount; ++a) {
        std::uint32_t mask = 0;
        for (int b = 0; b < kCount; ++b)
            if (((allowed[a] >> b) & 1u) && ((allowed[b] >> a) & 1u)) mask |= 1u << b;
        tested_[static_cast<std::size_t>(a)] = mask;
    }
    ++version_;
}

}  // namespace lt
