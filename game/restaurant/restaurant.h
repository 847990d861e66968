// The restaurant service: customers and their queues, order points, ride seats, trays and the
// serving counter's restock.
#pragma once

namespace lt {
class Registry;
}

namespace game {

void register_restaurant(lt::Registry& registry);

}  // namespace game
