// Helpers the ride park's components share: the managers' shared helpers, under the park's name.
#pragma once

#include "game/flow/manager_support.h"
#include "game/flow/missing_reference.h"

namespace game::park {

using game::add_to_key;
using game::charge;
using game::count_live_with_tag;
using game::element;
using game::gate;
using game::interval_elapsed;
using game::live_with_tag;
using game::note_missing;
using game::play_purchase_sound;
using game::show;
using game::take_three;

}  // namespace game::park
