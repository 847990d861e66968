// Asset files.
#include "engine/core/assets.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace lt {

std::string Assets::full_path(std::string_view relative) const {
    if (root_.empty()) return std::string(relative);
    return root_ + "/" + std::string(relative);
}

// Looks in the in-memory files first, by the relative path as given, and goes to disk only when
// none matches. The limit holds for both sources, and a file of exactly max_bytes passes.
std::optional<std::string> Assets::read(std::string_view relative, std::string* error, std::size_t max_bytes,
                                        bool* too_large) const {
    if (too_large) *too_large = false;
    auto refuse = [&](std::size_t size) -> std::optional<std::string> {
        if (too_large) *too_large = true;
        if (error)
            *error = full_path(relative) + ": " + (size > max_bytes ? std::to_string(size) + " bytes, " : "") +
                     "more than the " + std::to_string(max_bytes) + " bytes a file may hold";
        return std::nullopt;
    };
    if (auto it = files_.find(relative); it != files_.end()) {
        if (it->second.size() > max_bytes) return refuse(it->second.size());
        return it->second;
    }
    const std::string path = full_path(relative);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open: " + std::strerror(errno);
        return std::nullopt;
    }
    // Read in pieces and stop past the limit: the size a stream reports is not to be trusted
    // (a device or a pipe has none, and /dev/zero never ends).
    std::string out;
    char piece[1 << 16];
    while (in) {
        // The last read usually comes up short and sets the fail bit, yet gcount still tells how
        // many bytes arrived, so they are appended before the loop ends.
        in.read(piece, sizeof piece);
        const auto got = static_cast<std::size_t>(in.gcount());
        // out never exceeds max_bytes, so the subtraction cannot wrap. With a limit of 100000, a
        // full first piece of 65536 leaves 34464, and a second full piece is refused. The total
        // size is unknown here, so 0 keeps it out of the message.
        if (got > max_bytes - out.size()) return refuse(0);
        out.append(piece, got);
    }
    if (in.bad()) {
        if (error) *error = path + ": cannot read: " + std::strerror(errno);
        return std::nullopt;
    }
    return out;
}

bool Assets::exists(std::string_view relative) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(full_path(relative), ec);
}

}  // namespace lt
