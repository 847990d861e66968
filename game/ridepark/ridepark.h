// The ride park subsystem's registration.
#pragma once

namespace lt {
class Registry;
}

namespace game {

void register_ridepark(lt::Registry& registry);

}  // namespace game
