// The vehicle components' shared helpers.
#include "game/vehicles/vehicle_tiers.h"

namespace game {

int tier_of(const lt::Object& object) {
    for (int i = 0; i < kTierCount; ++i)
        if (object.compare_tag(kTierTags[i])) return i + 1;
    return 0;
}

}  // namespace game
