// The counter holder has no behaviour of its own.
#include "game/restaurant/profit_point.h"

namespace game {

void ProfitPoint::bind(lt::Registry& registry) {
    registry.add<ProfitPoint>("ProfitPoint").field("itemHoldingNo", &ProfitPoint::itemHoldingNo);
}

}  // namespace game
