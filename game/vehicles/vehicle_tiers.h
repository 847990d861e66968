// What the vehicle components share: the tier tags, scene searches by tier, the interval timer and
// the once-only note about a missing scene reference.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/lt.h"
#include "game/flow/missing_reference.h"

namespace game {

inline constexpr int kTierCount = 5;
// Tier N of a vehicle is its tag kTierTags[N - 1].
inline constexpr std::array<std::string_view, kTierCount> kTierTags = {"Car01", "Car02", "Car03", "Car04",
                                                                        "Car05"};

// The tier (1 to 5) an object's tag names, or 0 for anything else.
int tier_of(const lt::Object& object);

// The active objects with the tag, in creation order, leaving out those destroyed this frame: the
// engine keeps them until the frame ends, but a vehicle merged away is no longer part of the fleet.
std::vector<lt::Object*> live_with_tag(lt::World& world, std::string_view tag);
std::size_t count_live_with_tag(lt::World& world, std::string_view tag);

// The game's interval timer: adds the frame time and, once the interval is reached, keeps the
// remainder and says so (at most once per call).
bool interval_elapsed(float& elapsed, float interval, float dt);


}  // namespace game
