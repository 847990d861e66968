// The stand layouts of the three collector types.
#include "game/ridepark/stand_layout.h"

#include <array>

namespace game {

namespace {

// Answers where an item sits from fixed tables, or from a formula for the type 3 column, and keeps
// no state. stand_place picks the layout and in_grid turns the 1-based item number into a table
// index. The order of the entries is the order in which the stand fills.
constexpr std::array<lt::vec3, 6> kType1 = {{
    {-0.5f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {-0.5f, 0.0f, 0.5f},
    {-1.0f, 0.0f, 0.5f}, {-0.5f, 0.0f, 1.0f}, {-1.0f, 0.0f, 1.0f},
}};
constexpr std::array<lt::vec3, 6> kType2 = {{
    {0.5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.5f, 0.0f, -0.5f},
    {1.0f, 0.0f, -0.5f}, {0.5f, 0.0f, -1.0f}, {1.0f, 0.0f, -1.0f},
}};
constexpr std::array<lt::vec3, 6> kType3Grid = {{
    {0.0f, 0.25f, 0.75f}, {0.0f, 0.25f, 1.5f}, {-0.75f, 0.25f, 0.75f},
    {-0.75f, 0.25f, 1.5f}, {-1.5f, 0.25f, 0.75f}, {-1.5f, 0.25f, 1.5f},
}};

std::optional<lt::vec3> in_grid(const std::array<lt::vec3, 6>& grid, int n) {
    // Item 6 reads the last entry, index 5; item 7 has no place.
    if (n < 1 || n > 6) return std::nullopt;
    return grid[static_cast<std::size_t>(n - 1)];
}

}  // namespace

std::optional<lt::vec3> stand_place(int collector_type, int level, int n) {
    switch (collector_type) {
        case 1: return in_grid(kType1, n);
        case 2: return in_grid(kType2, n);
        case 3:
            if (level == 2) {
                if (n < 1) return std::nullopt;
                // Item 1 sits at height 0.25 and item 4 at 1.0.
                return lt::vec3(0.0f, 0.25f * static_cast<float>(n), 0.0f);
            }
            return in_grid(kType3Grid, n);
        default: return std::nullopt;
    }
}

}  // namespace game
