// Asset files.
#include "engine/core/assets.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lt {

std::string Assets::full_path(std::string_view relative) const {
    if (root_.empty()) return std::string(relative);
    return root_ + "/" + std::string(relative);
}

std::optional<std::string> Assets::read(std::string_view relative, std::string* error) const {
    const std::string path = full_path(relative);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open: " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Assets::exists(std::string_view relative) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(full_path(relative), ec);
}

}  // namespace lt
