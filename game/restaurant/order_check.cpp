// The tray slot's memory.
#include "game/restaurant/order_check.h"

#include "engine/physics/physics.h"

namespace game {

// Marks the slot as taken, whether called directly or through an entering collider tagged Order;
// repeated calls leave the same state, and nothing here reverts it.
void OrderCheck::take_item() {
    isFull = true;
    orderBackCount = 1;
}

void OrderCheck::on_trigger_enter(lt::Collider& other) {
    if (other.object().compare_tag("Order")) take_item();
}

void OrderCheck::bind(lt::Registry& registry) {
    registry.add<OrderCheck>("OrderCheck")
        .field("isFull", &OrderCheck::isFull)
        .field("orderBackCount", &OrderCheck::orderBackCount);
}

}  // namespace game
