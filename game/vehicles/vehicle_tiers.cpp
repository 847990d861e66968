// The vehicle components' shared helpers.
#include "game/vehicles/vehicle_tiers.h"

#include <cmath>
#include <string>

namespace game {

int tier_of(const lt::Object& object) {
    for (int i = 0; i < kTierCount; ++i)
        if (object.compare_tag(kTierTags[i])) return i + 1;
    return 0;
}

std::vector<lt::Object*> live_with_tag(lt::World& world, std::string_view tag) {
    std::vector<lt::Object*> found = world.find_with_tag(tag);
    std::erase_if(found, [](const lt::Object* o) { return o->destroy_pending(); });
    return found;
}

std::size_t count_live_with_tag(lt::World& world, std::string_view tag) {
    std::size_t n = 0;
    for (const lt::Object* o : world.find_with_tag(tag))
        if (!o->destroy_pending()) ++n;
    return n;
}

bool interval_elapsed(float& elapsed, float interval, float dt) {
    elapsed += dt;
    if (elapsed < interval) return false;
    elapsed = std::fmod(elapsed, interval);
    return true;
}

}  // namespace game
