// The vehicle components' shared helpers.
#include "game/vehicles/vehicle_tiers.h"

#include "game/base/manager_support.h"
#include "game/paths/path_follower.h"
#include "game/vehicles/car_type.h"

namespace game {

int tier_of(const lt::Object& object) {
    for (int i = 0; i < kTierCount; ++i)
        if (object.compare_tag(kTierTags[static_cast<std::size_t>(i)])) return i + 1;
    return 0;
}

void set_agent_tier(lt::Object& unit, int tier) {
    if (auto* agent = unit.get_component<CarType>()) agent->carType = tier;
}

void drive_fleet(lt::World& world, const FleetSpeed& speeds, bool fast) {
    const float speed = fast ? speeds.fast : speeds.slow;
    const float playback = fast ? 1.2f : 1.0f;
    // A fleet's units lie apart on the heap: each unit, then its list of components, then its first
    // components (its follower and its agent), are asked for some units ahead of their turn.
    // A small fleet stays in the caches and is walked without it.
    constexpr std::size_t kUnitsAhead = 24, kListsAhead = 16, kComponentsAhead = 8;
    std::array<const std::vector<lt::Object*>*, kTierCount> tiers{};
    std::size_t fleet = 0;
    for (std::size_t t = 0; t < tiers.size(); ++t) {
        tiers[t] = &world.tagged(kTierTags[t]);
        fleet += tiers[t]->size();
    }
    const bool fetch = lt::World::fetches_ahead(fleet);
    for (const std::vector<lt::Object*>* tier : tiers) {
        const std::vector<lt::Object*>& cars = *tier;
        const std::size_t n = cars.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (fetch) {
                if (i + kUnitsAhead < n) lt::World::prefetch_object(cars[i + kUnitsAhead]);
                if (i + kListsAhead < n) __builtin_prefetch(cars[i + kListsAhead]->components().data());
                if (i + kComponentsAhead < n) {
                    const std::vector<lt::Component*>& list = cars[i + kComponentsAhead]->components();
                    for (std::size_t k = 0; k < list.size() && k < 2; ++k) __builtin_prefetch(list[k]);
                }
            }
            lt::Object* car = cars[i];
            if (!is_live(*car)) continue;
            auto* agent = car->get_component<CarType>();
            if (agent && (speeds.held_by_car_touch ? agent->isCarTouch : agent->isTouch)) continue;
            // The agent keeps its unit's follower at hand; a unit without one is looked through.
            auto* follower = agent ? static_cast<PathFollowerBase*>(agent->follower()) : car->get_component<PathFollowerBase>();
            if (follower) follower->speed = speed;
            if (!speeds.drives_animation) continue;
            if (lt::Animator* anim = agent ? agent->anim.get() : nullptr) anim->speed = playback;
        }
    }
}

}  // namespace game
