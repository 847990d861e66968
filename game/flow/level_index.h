// Which scene a level number opens.
#pragma once

#include "engine/lt.h"

namespace game {

// The build index of the level scene for a level number. A number past the last level scene
// (the rewarded next level has no bound) opens the last level scene instead of leaving the
// player on the title for good; the stored number is kept as written.
int level_scene_index(lt::World& world, int level);

}  // namespace game
