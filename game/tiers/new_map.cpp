// The new-map step.
#include "game/tiers/new_map.h"

#include "game/base/store_keys.h"

namespace game {

// Resets road, fleet, prices, income level and counters in the store to a new map's starting
// values.
void seed_new_map(lt::Store& s, const NewMapSeeds& seeds) {
    keys::CurrentPath.set(s, 0);
    // Index 0 is tier 1, so the family ends as 1, 0, 0, 0, 0 whatever was owned.
    for (std::size_t i = 0; i < seeds.units->size(); ++i) (*seeds.units)[i].set(s, i == 0 ? 1 : 0);
    keys::mergeCar.set(s, 50);
    keys::income.set(s, 50);
    seeds.add_price->set(s, 10);
    keys::CurrentIncome.set(s, 0);
    for (std::size_t k = 0; k < 3; ++k) {
        keys::Checkout[k].set(s, 5.0f);
        keys::CurrentLevel[k].set(s, 1);
    }
    for (const keys::IntKey& capacity : keys::CustomerCapacity) capacity.set(s, seeds.customer_capacity);
}

}  // namespace game
