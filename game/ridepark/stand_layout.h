// Where the n-th item sits on a collector's stand, by collector type and level.
#pragma once

#include <optional>

#include "engine/core/math.h"

namespace game {

// The local position of item n (1-based, the count after it was added) under the stand, or
// nothing when the layout has no place for it: the grids of types 1, 2 and 3 have six places;
// type 3 on level 2 stacks a column without end. Other types have no layout.
std::optional<lt::vec3> stand_place(int collector_type, int level, int n);

}  // namespace game
