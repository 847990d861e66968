// Files that ship with the game, read through one layer: a folder on the desktop, the packed
// /assets on the web, or files held in memory (tools and fuzzing) in front of either.
#pragma once

#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lt {

class Assets {
public:
    explicit Assets(std::string root) : root_(std::move(root)) {}
    // Files by relative path, read before the folder (which may be empty: nothing else exists).
    Assets(std::string root, std::map<std::string, std::string, std::less<>> files)
        : root_(std::move(root)), files_(std::move(files)) {}
    const std::string& root() const { return root_; }
    // The whole file, or nullopt with the reason in *error. A file longer than max_bytes is not
    // read at all; *too_large then says so.
    std::optional<std::string> read(std::string_view relative, std::string* error,
                                    std::size_t max_bytes = std::numeric_limits<std::size_t>::max(),
                                    bool* too_large = nullptr) const;
    std::string full_path(std::string_view relative) const;
    // Whether the file is there (for the optional ones).
    bool exists(std::string_view relative) const;

private:
    std::string root_;
    std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace lt
