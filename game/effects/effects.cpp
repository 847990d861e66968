// Registration of the colour and path-end effects.
#include "game/effects/effects.h"

#include "game/effects/color_lerp.h"
#include "game/effects/path_auto_end_points.h"
#include "game/effects/popup_merge.h"

namespace game {

void register_effects(lt::Registry& registry) {
    register_popup_merge(registry);
    registry.add_abstract<ColorWalk>("ColorWalk")
        .field("_colors", &ColorWalk::_colors)
        .field("_index", &ColorWalk::_index)
        .field("_lerpTime", &ColorWalk::_lerpTime)
        .field("_lerpTimeStatic", &ColorWalk::_lerpTimeStatic)
        .field("isHeat", &ColorWalk::isHeat)
        .field("isCool", &ColorWalk::isCool);
    registry.add<ColorLerp>("ColorLerp").base<ColorWalk>().field("_meshRenderer", &ColorLerp::_meshRenderer).required();
    registry.add<ColorLerpTrailer>("ColorLerpTrailer").base<ColorWalk>();
    registry.add<PathAutoEndPoints>("PathAutoEndPoints")
        .field("origin", &PathAutoEndPoints::origin)
        .field("target", &PathAutoEndPoints::target)
        .field("runInPlayMode", &PathAutoEndPoints::runInPlayMode)
        .field("path", &PathAutoEndPoints::path);
}

}  // namespace game
