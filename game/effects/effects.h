// Registration of the colour and path-end effects.
#pragma once

#include "engine/lt.h"

namespace game {

void register_effects(lt::Registry& registry);

}  // namespace game
