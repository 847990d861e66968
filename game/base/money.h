// Money arithmetic: every change of a stored amount goes through here and clamps at the 32-bit
// limits instead of wrapping (a wrapped fortune would read as a debt and be cleared to 0).
#pragma once

#include <cstdint>
#include <limits>

namespace lt {
class Store;
}

namespace game {

inline std::int32_t add_clamped(std::int32_t a, std::int64_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

// What the wallet does to the store when money comes in: "Money" and the running total "moneyM1"
// rise by the amount. Returns the new balance.
std::int32_t earn(lt::Store& store, std::int32_t amount);
// What the wallet does when money is spent: "Money" falls by the amount, with no test of the
// balance (the wallet's next frame clears a debt). Returns the new balance.
std::int32_t spend(lt::Store& store, std::int32_t amount);

}  // namespace game
