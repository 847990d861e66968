// The explicit list of the game's subsystems: each registers its own types.
#include "game/register_game.h"

#include "game/avatar/avatar.h"
#include "game/base/base.h"
#include "game/effects/effects.h"
#include "game/flow/flow.h"
#include "game/paths/paths.h"
#include "game/restaurant/restaurant.h"
#include "game/ridepark/ridepark.h"
#include "game/scenery/scenery.h"
#include "game/vehicles/vehicles.h"

namespace game {

void register_game_types(lt::Registry& registry) {
    register_base(registry);
    register_flow(registry);
    register_avatar(registry);
    register_paths(registry);
    register_restaurant(registry);
    register_vehicles(registry);
    register_ridepark(registry);
    register_scenery(registry);
    register_effects(registry);
}

}  // namespace game
