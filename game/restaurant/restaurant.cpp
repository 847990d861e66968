// The restaurant's types, in the order they register: customers and counters, then the money
// points and their particle helpers.
#include "game/restaurant/restaurant.h"

#include "game/restaurant/capsule.h"
#include "game/restaurant/customer.h"
#include "game/restaurant/customer_manager.h"
#include "game/restaurant/drag_controller.h"
#include "game/restaurant/drag_order.h"
#include "game/restaurant/employee_manager.h"
#include "game/restaurant/money_point.h"
#include "game/restaurant/order_check.h"
#include "game/restaurant/order_collector.h"
#include "game/restaurant/order_control.h"
#include "game/restaurant/order_point.h"
#include "game/restaurant/order_type.h"
#include "game/restaurant/particle_collector.h"
#include "game/restaurant/profit_point.h"
#include "game/restaurant/ps_control.h"
#include "game/restaurant/tray.h"

namespace game {

// Makes the restaurant's component types known to the engine by handing one registry to each
// type's static bind in turn. Each bind adds its own type name and fields; ProfitPoint, for
// instance, adds "ProfitPoint" with the single field itemHoldingNo. The function keeps no state
// and checks no result, so the registry must outlive only this call. A component type left out of
// the list is not registered from here.
void register_restaurant(lt::Registry& registry) {
    Customer::bind(registry);
    CustomerManager::bind(registry);
    EmployeeManager::bind(registry);
    OrderPoint::bind(registry);
    Capsule::bind(registry);
    Tray::bind(registry);
    OrderCollector::bind(registry);
    OrderControl::bind(registry);
    OrderCheck::bind(registry);
    OrderType::bind(registry);
    DragController::bind(registry);
    DragOrder::bind(registry);
    MoneyPoint::bind(registry);
    ProfitPoint::bind(registry);
    PSControl::bind(registry);
    ParticleCollector::bind(registry);
}

}  // namespace game
