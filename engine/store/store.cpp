// The in-memory progress store and its change tracking.
#include "engine/store/store.h"

#include <algorithm>
#include <cstring>

namespace lt {

bool operator==(const StoreValue& a, const StoreValue& b) {
    if (a.type != b.type) return false;
    if (a.type == StoreType::integer) return a.i == b.i;
    return std::memcmp(&a.f, &b.f, sizeof a.f) == 0;
}

std::int32_t Store::get_int(std::string_view key, std::int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.type != StoreType::integer) return fallback;
    return it->second.i;
}

void Store::set_int(std::string_view key, std::int32_t value) { put(key, StoreValue::of_int(value)); }

float Store::get_float(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.type != StoreType::real) return 0.0f;
    return it->second.f;
}

void Store::set_float(std::string_view key, float value) { put(key, StoreValue::of_float(value)); }

void Store::delete_all() {
    values_.clear();
    dirty_.clear();
    cleared_ = true;
}

std::optional<StoreValue> Store::find(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void Store::load(std::string_view key, StoreValue value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
}

StoreChanges Store::take_changes() {
    StoreChanges changes;
    changes.cleared = cleared_;
    changes.written.reserve(dirty_.size());
    // Moving the key strings out of the dirty set saves copying each of them.
    while (!dirty_.empty()) {
        auto node = dirty_.extract(dirty_.begin());
        auto it = values_.find(node.value());
        if (it != values_.end()) changes.written.emplace_back(std::move(node.value()), it->second);
    }
    std::sort(changes.written.begin(), changes.written.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    cleared_ = false;
    return changes;
}

void Store::restore_changes(StoreChanges&& changes) {
    if (changes.cleared) {
        // The delete-all never reached storage, so everything now in memory has to be rewritten
        // after it, not only the keys the failed write carried.
        cleared_ = true;
        for (const auto& entry : values_) mark_dirty(entry.first);
    }
    for (auto& entry : changes.written) {
        if (values_.find(entry.first) == values_.end()) continue;  // deleted since: stays deleted
        if (dirty_.find(entry.first) == dirty_.end()) dirty_.insert(std::move(entry.first));
    }
}

std::vector<std::pair<std::string, StoreValue>> Store::sorted() const {
    std::vector<std::pair<std::string, StoreValue>> out(values_.begin(), values_.end());
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

void Store::put(std::string_view key, StoreValue value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else {
        if (it->second == value) return;
        it->second = value;
    }
    mark_dirty(key);
}

void Store::mark_dirty(std::string_view key) {
    // Look up first: emplace would build the string (and allocate) even when the key is there.
    if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

}  // namespace lt
