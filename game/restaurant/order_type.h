// A marker that records an object's item kind for the scene author; nothing reads it.
#pragma once

#include "engine/lt.h"

namespace game {

class OrderType : public lt::Component {
public:
    int orderType = 0;

    static void bind(lt::Registry& registry);
};

}  // namespace game
