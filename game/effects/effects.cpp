// The subsystem's types, in the order they register (bases first); each type's bind, beside its
// class, registers its name, fields and operations.
#include "game/effects/effects.h"

#include "game/effects/color_lerp.h"
#include "game/effects/path_auto_end_points.h"
#include "game/effects/popup_merge.h"

namespace game {

void register_effects(lt::Registry& registry) {
    PopupMerge::bind(registry);
    ColorWalk::bind(registry);
    ColorLerp::bind(registry);
    ColorLerpTrailer::bind(registry);
    PathAutoEndPoints::bind(registry);
}

}  // namespace game
