// Files that ship with the game, read through one layer: a folder on the desktop, the packed
// /assets on the web.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lt {

class Assets {
public:
    explicit Assets(std::string root) : root_(std::move(root)) {}
    const std::string& root() const { return root_; }
    // The whole file, or nullopt with the reason in *error.
    std::optional<std::string> read(std::string_view relative, std::string* error) const;
    std::string full_path(std::string_view relative) const;
    // Whether the file is there (for the optional ones).
    bool exists(std::string_view relative) const;

private:
    std::string root_;
};

}  // namespace lt
