// What the rest of the game asks of the ride park's manager without building on the ride park:
// customers choose their menu by the park's open queues, and a control point the avatar steps into
// makes its ride the current one. The ride park's manager implements it; the others find it as the
// first RidePark in the scene, and do without in scenes that have none.
#pragma once

#include <cstddef>

#include "engine/lt.h"

namespace game {

class RidePark : public lt::Component {
public:
    // Whether the park's queue object i (0 to 2) is there and active in the hierarchy.
    virtual bool queue_open(std::size_t i) const = 0;
    // Makes ride 1, 2 or 3 the current ride.
    virtual void select_ride(int ride) = 0;

    static void bind(lt::Registry& registry) { registry.add_abstract<RidePark>("RidePark"); }
};

}  // namespace game
