// The new-map step.
#include "game/flow/new_map.h"

#include <string>

namespace game {

// Overwrites the listed keys whatever they held before, so it must run only when the player really
// moves to a new map.
void seed_new_map(lt::Store& s, const NewMapSeeds& seeds) {
    s.set_int("CurrentPath", 0);
    // With the prefix "Car" this writes Car01 = 1 and Car02 to Car05 = 0.
    for (int tier = 1; tier <= 5; ++tier)
        s.set_int(std::string(seeds.unit_prefix) + "0" + std::to_string(tier), tier == 1 ? 1 : 0);
    s.set_int("mergeCar", 50);
    s.set_int("income", 50);
    s.set_int(seeds.add_key, 10);
    s.set_int("CurrentIncome", 0);
    s.set_float("Checkout01", 5.0f);
    s.set_int("CurrentLevelF", 1);
    s.set_float("Checkout02", 5.0f);
    s.set_int("CurrentLevelH", 1);
    s.set_float("Checkout03", 5.0f);
    s.set_int("CurrentLevelP", 1);
    for (const char* key : {"CustomerCapacity01", "CustomerCapacity02", "CustomerCapacity03"})
        s.set_int(key, seeds.customer_capacity);
}

}  // namespace game
