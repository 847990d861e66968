// The vehicle idle subsystem: the fleet manager with its upgrade menu, the vehicle agent, the spawn
// zone, the money gates and the star icon they pulse.
#pragma once

namespace lt {
class Registry;
}

namespace game {

void register_vehicles(lt::Registry& registry);

}  // namespace game
