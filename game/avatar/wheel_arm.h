// A wheel-arm contact probe: whether anything on the given layers lies within reach of its point.
#pragma once

#include <vector>

#include "engine/lt.h"

namespace game {

class WheelArm : public lt::Component {
public:
    lt::ObjectRef pointCheck;
    float checkDistance = 0.4f;
    lt::LayerMask whatIsArm;
    bool isTouch = false;

    void on_update() override;

    static void bind(lt::Registry& registry);
};

}  // namespace game
