// The three rides of the park: hub field, capsule placement, cap, restore cadence and store keys.
#pragma once

#include <array>

#include "game/base/store_keys.h"

namespace game {

struct Ride {
    int number;                 // 1, 2, 3
    float degrees_per_capsule;  // capsule k turns k times this about the hub's vertical axis; 0: not turned
    int capsule_cap;            // the menu sells capsules while the next number is below this
    float restore_interval;     // seconds between two rebuilt capsules at scene start
    keys::IntKey pending_key;      // bought, not yet built
    keys::IntKey built_key;        // number of the last capsule built by purchase
    keys::IntKey ticket_key;       // what a rider pays at an income point
    keys::IntKey ticket_cost_key;
    keys::FloatKey speed_key;      // the hub's playback speed
    keys::IntKey speed_cost_key;
    bool has_speed_button;
};

inline constexpr std::array<Ride, 3> kRides = {{
    {1, 60.0f, 6, 0.5f, keys::RidePending[0], keys::RideSeats[0], keys::priceC[0], keys::Price[0], keys::speedC[0],
     keys::Speed[0], true},
    {2, 45.0f, 8, 0.5f, keys::RidePending[1], keys::RideSeats[1], keys::priceC[1], keys::Price[1], keys::speedC[1],
     keys::Speed[1], true},
    {3, 0.0f, 8, 1.2f, keys::RidePending[2], keys::RideSeats[2], keys::priceC[2], keys::Price[2], keys::speedC[2],
     keys::Speed[2], false},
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
