// A ride seat: it counts as taken while it holds more than its own model.
#pragma once

#include "engine/lt.h"

namespace game {

class Capsule : public lt::Component {
public:
    bool isCapsule = false;  // the seat's transform has more than one child: model plus a rider

    void on_update() override;

    static void bind(lt::Registry& registry);
};

}  // namespace game
