// What the vehicle components share: the tier tags (scene searches and the interval timer come with
// the managers' shared helpers) and the once-only note about a missing scene reference.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/lt.h"
#include "game/base/manager_support.h"
#include "game/base/missing_reference.h"

namespace game {

inline constexpr int kTierCount = 5;
// Tier N of a vehicle is its tag kTierTags[N - 1].
inline constexpr std::array<std::string_view, kTierCount> kTierTags = {"Car01", "Car02", "Car03", "Car04",
                                                                        "Car05"};

// The tier (1 to 5) an object's tag names, or 0 for anything else.
int tier_of(const lt::Object& object);

}  // namespace game
