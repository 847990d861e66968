// The three rides of the park: hub field, capsule placement, cap, restore cadence and store keys.
#pragma once

#include <array>

namespace game {

struct Ride {
    int number;                 // 1, 2, 3
    float degrees_per_capsule;  // capsule k turns k times this about the hub's vertical axis; 0: not turned
    int capsule_cap;            // the menu sells capsules while the next number is below this
    float restore_interval;     // seconds between two rebuilt capsules at scene start
    const char* pending_key;    // bought, not yet built
    const char* built_key;      // number of the last capsule built by purchase
    const char* ticket_key;     // what a rider pays at an income point
    const char* ticket_cost_key;
    const char* speed_key;      // float: the hub's playback speed
    const char* speed_cost_key;
    bool has_speed_button;
};

inline constexpr std::array<Ride, 3> kRides = {{
    {1, 60.0f, 6, 0.5f, "Income01", "currentLunaNum11", "priceC01", "Price01", "speedC01", "Speed01", true},
    {2, 45.0f, 8, 0.5f, "Income02", "currentLunaNum22", "priceC02", "Price02", "speedC02", "Speed02", true},
    {3, 0.0f, 8, 1.2f, "Income03", "currentLunaNum33", "priceC03", "Price03", "speedC03", "Speed03", false},
}};

// The ride of a number, or null for anything but 1, 2, 3 (no ride selected yet, or a scene value
// out of range).
inline const Ride* ride_of(int number) {
    return number >= 1 && number <= 3 ? &kRides[static_cast<std::size_t>(number - 1)] : nullptr;
}

// A turning speed reaching this closes the speed button: 0.5 plus fifteen steps of 0.1 in 32-bit
// floats is 2.0000002, so a ride takes at most fifteen speed upgrades.
inline constexpr float kTopTurningSpeed = 2.0f;

}  // namespace game
