// The base's types, registered before every subsystem that builds on them.
#include "game/base/base.h"

#include "game/base/player_record.h"
#include "game/base/ride_park.h"

namespace game {

void register_base(lt::Registry& registry) {
    PlayerRecord::bind(registry);
    RidePark::bind(registry);
}

}  // namespace game
