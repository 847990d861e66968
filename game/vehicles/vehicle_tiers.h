// What the vehicle components share: the tier tags, an agent's tier after a merge, and the speed
// the fleet runs at.
#pragma once

#include <array>
#include <string_view>

#include "engine/lt.h"
#include "game/tiers/release_chain.h"

namespace game {

// Tier N of a vehicle is its tag kTierTags[N - 1] (and its stored count, the key of the same name).
inline constexpr std::array<std::string_view, kTierCount> kTierTags = {"Car01", "Car02", "Car03", "Car04",
                                                                        "Car05"};

// The tier (1 to 5) an object's tag names, or 0 for anything else.
int tier_of(const lt::Object& object);

// A merged unit's agent takes its new tier (clickers carry the same agent).
void set_agent_tier(lt::Object& unit, int tier);

// The speeds of the fleet with and without the tap speed-up.
struct FleetSpeed {
    float slow, fast;
    // The animation's playback speed follows (1.0 and 1.2) only where the towns want it.
    bool drives_animation;
    // An agent whose proximity test holds it back keeps the creeping speed it gives itself: the
    // three-road town tests CarType.isTouch, the five-stage one CarType.isCarTouch.
    bool held_by_car_touch;
};
void drive_fleet(lt::World& world, const FleetSpeed& speeds, bool fast);

}  // namespace game
