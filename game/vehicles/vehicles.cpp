// The subsystem's types, in the order they register (bases first); each type's bind, beside its
// class, registers its name, fields and operations.
#include "game/vehicles/vehicles.h"

#include "game/vehicles/add_car_col.h"
#include "game/vehicles/car_manager.h"
#include "game/vehicles/car_manager2.h"
#include "game/vehicles/car_type.h"
#include "game/vehicles/destroy_after.h"
#include "game/vehicles/money_col.h"
#include "game/vehicles/star_coin_manager.h"

namespace game {

void register_vehicles(lt::Registry& registry) {
    StarCoinManager::bind(registry);
    MoneyCol::bind(registry);
    AddCarCol::bind(registry);
    DestroyAfter::bind(registry);
    CarType::bind(registry);
    CarManager::bind(registry);
    CarManager2::bind(registry);
}

}  // namespace game
