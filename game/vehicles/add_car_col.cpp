// The spawn zone.
#include "game/vehicles/add_car_col.h"

#include "engine/physics/collider.h"
#include "game/vehicles/car_manager.h"
#include "game/vehicles/vehicle_tiers.h"

namespace game {

// The engine reports the first physics step of an overlap as an enter and only the later ones as
// stays; the zone counts as occupied from the first step a vehicle is inside.
void AddCarCol::on_trigger_enter(lt::Collider& other) { mark(other, true); }
void AddCarCol::on_trigger_stay(lt::Collider& other) { mark(other, true); }
void AddCarCol::on_trigger_leave(lt::Collider& other) { mark(other, false); }

void AddCarCol::mark(lt::Collider& other, bool occupied) {
    if (tier_of(other.object()) == 0) return;
    if (CarManager* manager = world().find_first<CarManager>()) manager->isAddCar = occupied;
}

void AddCarCol::bind(lt::Registry& registry) {
    registry.add<AddCarCol>("AddCarCol");
}

}  // namespace game
