// Registration of the restaurant components.
#include "game/restaurant/restaurant.h"

#include <string>

#include "engine/lt.h"
#include "game/restaurant/capsule.h"
#include "game/restaurant/customer.h"
#include "game/restaurant/customer_manager.h"
#include "game/restaurant/drag_controller.h"
#include "game/restaurant/drag_order.h"
#include "game/restaurant/employee_manager.h"
#include "game/restaurant/order_check.h"
#include "game/restaurant/order_collector.h"
#include "game/restaurant/order_control.h"
#include "game/restaurant/order_point.h"
#include "game/restaurant/order_type.h"
#include "game/restaurant/tray.h"

namespace game {

void register_restaurant(lt::Registry& registry) {
    registry.add<Customer>("Customer")
        .field("holdPoint", &Customer::holdPoint)
        .field("itemHoldingNo", &Customer::itemHoldingNo)
        .field("CustomerNum", &Customer::CustomerNum)
        .field("Orders", &Customer::Orders)
        .field("CustomerCapacity", &Customer::CustomerCapacity)
        .field("CustomerOrder", &Customer::CustomerOrder)
        .field("CustomerFull", &Customer::CustomerFull)
        .field("CustomerCancel", &Customer::CustomerCancel)
        .field("CustomerFullCount", &Customer::CustomerFullCount)
        .field("CustomerRequest", &Customer::CustomerRequest)
        .field("CustomerRequestStop", &Customer::CustomerRequestStop)
        .field("CustomerCredit", &Customer::CustomerCredit)
        .field("CustomerWaitCount", &Customer::CustomerWaitCount)
        .field("MoneyValue", &Customer::MoneyValue)
        .field("Canvases", &Customer::Canvases)
        .field("canvas01", &Customer::canvas01)
        .field("canvas02", &Customer::canvas02)
        .field("canvas03", &Customer::canvas03)
        .field("orderType", &Customer::orderType)
        .field("orderMenuNum", &Customer::orderMenuNum)
        .field("orderEnd", &Customer::orderEnd)
        .field("MenuObject1", &Customer::MenuObject1)
        .field("MenuObject2", &Customer::MenuObject2)
        .field("MenuObject3", &Customer::MenuObject3)
        .field("pointCheck", &Customer::pointCheck)
        .field("checkDistance", &Customer::checkDistance)
        .field("whatIsCustomer", &Customer::whatIsCustomer)
        .field("isTouch", &Customer::isTouch)
        .field("isWait", &Customer::isWait);
    registry.add<CustomerManager>("CustomerManager")
        .field("Customers", &CustomerManager::Customers)
        .field("Paths", &CustomerManager::Paths)
        .field("CustomerCapacity", &CustomerManager::CustomerCapacity)
        .field("orderPointType", &CustomerManager::orderPointType)
        .method("OutputTime", &CustomerManager::OutputTime);
    registry.add<EmployeeManager>("EmployeeManager")
        .field("Emplooyes", &EmployeeManager::Emplooyes)
        .field("Paths", &EmployeeManager::Paths);
    registry.add<OrderPoint>("OrderPoint")
        .field("itemStandTransform", &OrderPoint::itemStandTransform)
        .field("Order", &OrderPoint::Order)
        .field("OrderImages", &OrderPoint::OrderImages)
        .field("OrderImagesBacks", &OrderPoint::OrderImagesBacks)
        .field("Tray", &OrderPoint::Tray)
        .field("OrderPointNum", &OrderPoint::OrderPointNum)
        .field("orderText", &OrderPoint::orderText)
        .field("itemHoldingNo", &OrderPoint::itemHoldingNo)
        .field("hangerHoldingNo", &OrderPoint::hangerHoldingNo)
        .field("collectorCapasity", &OrderPoint::collectorCapasity)
        .field("orderPointType", &OrderPoint::orderPointType)
        .field("LunaType", &OrderPoint::LunaType)
        .field("isFull", &OrderPoint::isFull)
        .field("orderReady", &OrderPoint::orderReady)
        .field("order1", &OrderPoint::order1)
        .field("order2", &OrderPoint::order2)
        .field("order3", &OrderPoint::order3);
    registry.add<Capsule>("Capsule").field("isCapsule", &Capsule::isCapsule);
    registry.add<Tray>("Tray")
        .field("NumberBackCount", &Tray::NumberBackCount)
        .field("isNumber", &Tray::isNumber)
        .field("OrderPoints", &Tray::OrderPoints)
        .size(3)
        .field("orderPoint", &Tray::orderPoint)
        .field("NumberValue", &Tray::NumberValue)
        .field("whatIsTray", &Tray::whatIsTray)
        .field("TrayCheck", &Tray::TrayCheck)
        .field("TrayCheckRadius", &Tray::TrayCheckRadius)
        .field("startPos", &Tray::startPos)
        .field("isDrag", &Tray::isDrag);
    registry.add<OrderCollector>("OrderCollector")
        .field("Tray", &OrderCollector::Tray)
        .field("TrayPoint", &OrderCollector::TrayPoint)
        .field("Orders", &OrderCollector::Orders)
        .size(3)
        .field("OrderTrans", &OrderCollector::OrderTrans)
        .size(3)
        .method("OutputTime", &OrderCollector::OutputTime)
        .method("OutputTime2", &OrderCollector::OutputTime2)
        .method("OutputTime3", &OrderCollector::OutputTime3);
    registry.add<OrderControl>("OrderControl")
        .field("OrderPosCount", &OrderControl::OrderPosCount)
        .field("OrderType", &OrderControl::OrderType)
        .field("whatIsTray", &OrderControl::whatIsTray)
        .field("TrayCheck", &OrderControl::TrayCheck)
        .field("TrayCheckRadius", &OrderControl::TrayCheckRadius)
        .field("startPos", &OrderControl::startPos)
        .field("isDrag", &OrderControl::isDrag)
        .field("isTarget", &OrderControl::isTarget)
        .field("Sound1", &OrderControl::Sound1)
        .field("Sound2", &OrderControl::Sound2)
        .field("Sound3", &OrderControl::Sound3);
    registry.add<OrderCheck>("OrderCheck")
        .field("isFull", &OrderCheck::isFull)
        .field("orderBackCount", &OrderCheck::orderBackCount);
    registry.add<OrderType>("OrderType").field("orderType", &OrderType::orderType);
    registry.add<DragController>("DragController").field("dragging", &DragController::dragging);
    registry.add<DragOrder>("DragOrder")
        .field("OrderPosCount", &DragOrder::OrderPosCount)
        .field("whatIsTray", &DragOrder::whatIsTray)
        .field("TrayCheck", &DragOrder::TrayCheck)
        .field("TrayCheckRadius", &DragOrder::TrayCheckRadius)
        .field("startPos", &DragOrder::startPos)
        .field("isDrag", &DragOrder::isDrag);
}

}  // namespace game
