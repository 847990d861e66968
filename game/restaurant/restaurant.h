// The restaurant service: customers and their queues, order points, ride seats, trays and the
// serving counter's restock.
#pragma once

#include <string_view>

namespace lt {
class Component;
class Registry;
}  // namespace lt

namespace game {

void register_restaurant(lt::Registry& registry);

// A scene reference the component needs is empty (or an array is too short): the use is skipped
// and the log says so once per object and field, so a faulty scene is noticed without a flood.
void warn_missing(const lt::Component& component, std::string_view field);

}  // namespace game
