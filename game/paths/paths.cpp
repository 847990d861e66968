// The followers' types, base first.
#include "game/paths/paths.h"

#include "game/paths/path_follower.h"

namespace game {

void register_paths(lt::Registry& registry) {
    PathFollowerBase::bind(registry);
    PathFollower::bind(registry);
    PathFollower2::bind(registry);
}

}  // namespace game
