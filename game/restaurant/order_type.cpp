// The item kind marker (no behaviour).
#include "game/restaurant/order_type.h"

namespace game {

void OrderType::bind(lt::Registry& registry) {
    registry.add<OrderType>("OrderType").field("orderType", &OrderType::orderType);
}

}  // namespace game
