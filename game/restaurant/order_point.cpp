// The order point: trays it remembers, riders it hands to passing seats, items it lays out.
#include "game/restaurant/order_point.h"

#include "engine/physics/collider.h"
#include "game/base/missing_reference.h"
#include "game/base/money.h"
#include "game/paths/path_follower.h"
#include "game/restaurant/capsule.h"

namespace game {

void OrderPoint::on_trigger_enter(lt::Collider& other) {
    lt::Object& o = other.object();
    if (o.compare_tag("Tray")) Tray = &o;
    seat(o);
}

void OrderPoint::seat(lt::Object& seat) {
    if (!seat.compare_tag("Capsule") && !seat.compare_tag("Capsule2")) return;
    const Capsule* capsule = seat.get_component<Capsule>();
    if (!capsule) {
        note_missing(*this, "Capsule on seat " + seat.path());
        return;
    }
    // The seat's own count is refreshed each frame, so one pass seats at most one rider.
    if (capsule->isCapsule || transform().child_count() == 0) return;

    lt::Object* rider = transform().child(0);  // the earliest of the customers waiting here
    rider->transform().set_parent(&seat, true);
    if (auto* follower = rider->get_component<PathFollowerBase>()) follower->set_enabled(false);
    rider->set_tag("CustomerInLuna");
    lt::Transform& t = rider->transform();
    switch (LunaType) {
    case 1:
        t.set_local_position({0.0f, -1.0f, 0.0f});
        t.set_local_euler_angles({0.0f, 90.0f, 0.0f});
        break;
    case 2:
        t.set_local_position({0.0f, 0.0f, 0.0f});
        t.set_local_euler_angles({0.0f, 90.0f, 0.0f});
        break;
    case 3:
        t.set_local_position({0.0f, 0.0f, 0.0f});
        t.set_local_euler_angles({90.0f, 0.0f, 0.0f});
        break;
    default:
        break;
    }
}

void OrderPoint::AddItem(lt::Transform& item) {
    // Takes items while the count is at most the capacity (the capacity + 1 of the layout rule,
    // compared without the addition so a huge capacity cannot overflow).
    if (hangerHoldingNo > collectorCapasity) return;
    lt::Object* stand = itemStandTransform.get();
    if (!stand) {
        note_missing(*this, "itemStandTransform");
        return;
    }
    hangerHoldingNo = add_clamped(hangerHoldingNo, 1);
    const int k = hangerHoldingNo;
    item.set_parent(stand, true);
    item.set_local_rotation(lt::identity_rotation());
    if (k >= 1 && k <= 3)
        item.set_local_position({0.0f, 0.0f, -0.5f * static_cast<float>(k)});
    else if (k >= 4 && k <= 6)
        item.set_local_position({0.5f, 0.0f, -0.5f * static_cast<float>(k - 3)});
    else if (k >= 7 && k <= 10)
        item.set_local_position({1.0f, 0.0f, -0.5f * static_cast<float>(k - 6)});
    // Beyond ten places the item is counted and stays where it stands.
}

void OrderPoint::bind(lt::Registry& registry) {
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
}

}  // namespace game
