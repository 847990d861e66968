// A save file: the progress store carried to a file of the player's and back, to move a game to
// another device or keep a copy. It is JSON, small, and versioned:
//
//   {"format": "laptown-save", "version": 1, "keys": {
//     "Level": {"int": 2},
//     "speedC01": {"float": 0.5}
//   }}
//
// each key written as --dump-store writes it (floats with nine significant digits; "nan", "inf",
// "-inf" and "-0" as strings). A text is read with the checks the stores apply to their own texts,
// key by key, but a save is all or nothing: one key that cannot be read refuses the whole file, so an
// import never leaves a game made of two.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/store/store.h"

namespace lt {

class SaveFile {
public:
    static constexpr const char* kFormat = "laptown-save";
    static constexpr int kVersion = 1;
    // A save of the shipped game is a few kilobytes; anything near this is not one.
    static constexpr std::size_t kMaxBytes = 1u << 20;

    using Rows = std::vector<std::pair<std::string, StoreValue>>;

    // Every key of the store, sorted, but those `leave_out` names (when given).
    static std::string encode(const Store& store, const std::function<bool(std::string_view key)>& leave_out = {});
    // The keys of a save text, or nullopt with one line in *why saying what is wrong, naming `name`
    // (the file, as the player knows it) and, for a value, its key.
    static std::optional<Rows> decode(const std::string& text, const std::string& name, std::string* why);
};

}  // namespace lt
