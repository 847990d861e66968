// The progress store: named 32-bit integers and floats, served from memory, with change tracking so
// a persistence backend can write only what changed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lt {

// What the player sees on the screen while the store cannot be written: the front ends show it
// over the game (World::set_notice) until a write succeeds again.
inline constexpr const char* kNotSavingNotice = "Progress is not being saved";

enum class StoreType : std::uint8_t { integer, real };

struct StoreValue {
    StoreType type = StoreType::integer;
    std::int32_t i = 0;
    float f = 0.0f;

    static StoreValue of_int(std::int32_t v) { return {StoreType::integer, v, 0.0f}; }
    static StoreValue of_float(float v) { return {StoreType::real, 0, v}; }
    // Same type and the same bits in that type's field: -0.0f differs from 0.0f, and a NaN equals
    // itself, so writing -0.0f over 0.0f is a change and rewriting the same NaN is not.
    friend bool operator==(const StoreValue& a, const StoreValue& b);
};

// Hash and equality that accept std::string_view, so a lookup never builds a std::string.
struct StoreKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// What changed since the last take: the backend replays it in one transaction.
struct StoreChanges {
    bool cleared = false;                                      // delete-all happened first
    std::vector<std::pair<std::string, StoreValue>> written;   // final value of each changed key
    bool empty() const { return !cleared && written.empty(); }
};

class Store {
public:
    // The six operations the game uses. A key read with the other type than it was written with
    // reads as absent (the default), as a key never written does.
    std::int32_t get_int(std::string_view key) const { return get_int(key, 0); }
    std::int32_t get_int(std::string_view key, std::int32_t fallback) const;
    void set_int(std::string_view key, std::int32_t value);
    float get_float(std::string_view key) const;
    void set_float(std::string_view key, float value);
    void delete_all();

    // Engine side.
    std::optional<StoreValue> find(std::string_view key) const;
    // Puts a value loaded from storage without marking it changed.
    void load(std::string_view key, StoreValue value);
    bool has_changes() const { return cleared_ || !dirty_.empty(); }
    // Hands over what changed since the last take (each key once, sorted, with its current value)
    // and starts tracking afresh.
    StoreChanges take_changes();
    // Gives back changes a backend failed to write, so the next take repeats them. Values written
    // since the take stay as they are (they are newer); keys deleted since by delete_all stay gone.
    void restore_changes(StoreChanges&& changes);
    std::size_t size() const { return values_.size(); }
    // Every key, sorted, for dumps.
    std::vector<std::pair<std::string, StoreValue>> sorted() const;

private:
    void put(std::string_view key, StoreValue value);
    void mark_dirty(std::string_view key);

    std::unordered_map<std::string, StoreValue, StoreKeyHash, std::equal_to<>> values_;
    std::unordered_set<std::string, StoreKeyHash, std::equal_to<>> dirty_;
    bool cleared_ = false;
};

}  // namespace lt
