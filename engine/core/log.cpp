// The engine log.
#include "engine/core/log.h"

#include <algorithm>

namespace lt {

void Log::write(LogLevel level, std::string_view line) {
    // Dropping the oldest line before adding one keeps the deque within kKeptLines.
    if (lines_.size() >= kKeptLines) lines_.pop_front();
    lines_.emplace_back(line);
    if (sink_) sink_(level, line);
}

void Log::warn_once(std::string_view key, std::string_view line) {
    // emplace reports true only for a key not yet in the set; clear() empties the set, so keys can
    // warn again.
    if (once_.emplace(key).second) warn(line);
}

bool Log::contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

}  // namespace lt
