// A counter holder without behaviour of its own.
#pragma once

#include "engine/lt.h"

namespace game {

class ProfitPoint : public lt::Component {
public:
    int itemHoldingNo = 0;

    static void bind(lt::Registry& registry);
};

}  // namespace game
