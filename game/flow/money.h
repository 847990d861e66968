// Money arithmetic: every change of a stored amount goes through here and clamps at the 32-bit
// limits instead of wrapping (a wrapped fortune would read as a debt and be cleared to 0).
#pragma once

#include <cstdint>
#include <limits>

namespace game {

inline std::int32_t add_clamped(std::int32_t a, std::int64_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

}  // namespace game
