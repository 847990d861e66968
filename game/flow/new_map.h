// The new-map step: the keys a move to the next map writes, shared by the vehicle and ride park
// menus. Everything else in the store (money, "FirstTime", unlock prices) is kept.
#pragma once

#include "engine/store/store.h"

namespace game {

struct NewMapSeeds {
    const char* unit_prefix;  // "Car" or "Clicker": tier 1 gets one unit, tiers 2..5 none
    const char* add_key;      // the price of the next unit: "addCar" or "addC", written 10
    int customer_capacity;    // per kind of customer
};

void seed_new_map(lt::Store& store, const NewMapSeeds& seeds);

}  // namespace game
