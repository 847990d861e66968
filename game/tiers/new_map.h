// The new-map step: the keys a move to the next map writes, shared by the vehicle and ride park
// menus. Everything else in the store (money, "FirstTime", unlock prices) is kept.
#pragma once

#include "engine/store/store.h"
#include "game/base/store_keys.h"

namespace game {

struct NewMapSeeds {
    const keys::KeyFamily<std::int32_t, 5>* units;  // "Car01".. or "Clicker01"..: tier 1 gets one unit
    const keys::IntKey* add_price;                   // the price of the next unit, written 10
    int customer_capacity;                           // per kind of customer
};

void seed_new_map(lt::Store& store, const NewMapSeeds& seeds);

}  // namespace game
