// Marks a ride's control point: the avatar's trigger reads which checkout (1 to 3) it starts.
#pragma once

#include "engine/lt.h"

namespace game {

class ControlPoint : public lt::Component {
public:
    int ControlPointNum = 0;

    static void bind(lt::Registry& registry);
};

}  // namespace game
