// Level numbers to build indices.
#include "game/flow/level_index.h"

namespace game {

int level_scene_index(lt::World& world, int level) {
    const int last = static_cast<int>(world.scenes().build().size()) - 1;
    if (level > last && last >= 1) return last;
    return level;
}

}  // namespace game
