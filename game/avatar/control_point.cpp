// The control-point marker has no behaviour of its own; PlayerRotation reads its number.
#include "game/avatar/control_point.h"

namespace game {

void ControlPoint::bind(lt::Registry& registry) {
    registry.add<ControlPoint>("ControlPoint").field("ControlPointNum", &ControlPoint::ControlPointNum);
}

}  // namespace game
