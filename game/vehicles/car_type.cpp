// The vehicle agent.
#include "game/vehicles/car_type.h"

#include "engine/physics/physics.h"
#include "game/base/missing_reference.h"
#include "game/base/store_keys.h"
#include "game/flow/score_manager.h"
#include "game/paths/path_follower.h"
#include "game/restaurant/order_point.h"
#include "game/vehicles/vehicle_tiers.h"

namespace game {

namespace {

struct Delivery {
    const keys::IntKey& stock;  // ready items of this type
    lt::vec3 offset;            // of the popup from the unit, in world axes
    int pay;                    // paid when the popup goes
};
constexpr Delivery kDeliveries[3] = {
    {keys::order[0], {2.75f, 1.0f, -1.5f}, 5},
    {keys::order[1], {0.0f, 1.0f, -1.5f}, 15},
    {keys::order[2], {0.0f, 1.0f, -1.5f}, 45},
};

}  // namespace

void CarType::on_create() { anim = get_component<lt::Animator>(); }

int CarType::items_held() const {
    const lt::Object* hold = holdPoint.get();
    if (!hold) return 0;
    int n = 0;
    for (const lt::Object* item : hold->transform().children())
        if (!item->destroy_pending()) ++n;
    return n;
}

lt::Object* CarType::first_item() const {
    const lt::Object* hold = holdPoint.get();
    if (!hold) return nullptr;
    for (lt::Object* item : hold->transform().children())
        if (!item->destroy_pending()) return item;
    return nullptr;
}

// The unit's own colliders never count as something ahead of it.
bool CarType::something_ahead() {
    const lt::Object* probe = pointCheck.get();
    if (!probe) note_missing(*this, "pointCheck");
    // A unit that watches no layer (a loader riding on a vehicle) has nothing to find.
    if (!probe || whatIsEmployee.bits == 0) return false;
    lt::Physics* physics = lt::physics(world());
    if (!physics) return false;
    return physics->overlap_any(probe->transform().position(), checkDistance, whatIsEmployee, &object());
}

lt::Component* CarType::follower() const {
    if (lt::Component* f = follower_.get()) return f;
    PathFollowerBase* f = get_component<PathFollowerBase>();
    follower_ = lt::Ref<lt::Component>(f);
    return f;
}

void CarType::on_update() {
    if (isTouch)
        if (auto* follower = static_cast<PathFollowerBase*>(this->follower())) follower->speed = 1.0f;
    isTouch = something_ahead();
    itemHoldingNo = items_held();
    if (carType >= 1 && carType <= 5) EmployeeCapacity = 1;
    EmployeeFull = itemHoldingNo >= EmployeeCapacity;
}

// A fleet's units are stepped one after the other: the hold point and the probe point, each reached
// through its handle, are asked for ahead.
void CarType::prefetch_update(int stage) const {
    if (stage == 0) {
        // The world the handles resolve in, without reading this unit's object (not yet arrived).
        if (const lt::World* w = lt::World::current()) {
            w->prefetch_object_slot(holdPoint.index());
            w->prefetch_object_slot(pointCheck.index());
        }
        // Further into this component than the frame's loop asked for: read at the next stage.
        __builtin_prefetch(&follower_);
        return;
    }
    lt::World::prefetch_object(holdPoint.get());
    lt::World::prefetch_object(pointCheck.get());
    if (const lt::World* w = lt::World::current()) w->prefetch_component_slot(follower_.index());
}

void CarType::on_trigger_enter(lt::Collider& other) {
    if (!other.object().compare_tag("OrderPoint") || !EmployeeFull) return;
    const auto* point = other.object().get_component<OrderPoint>();
    if (!point || point->orderPointType != carType || carType < 1 || carType > 3) return;
    const Delivery& d = kDeliveries[carType - 1];

    d.stock.add(store(), 1);
    world().destroy(first_item());
    // The item is gone for this frame's purposes too: a second order point entered before the
    // frame ends must not take the same item again.
    itemHoldingNo = items_held();
    EmployeeFull = itemHoldingNo >= EmployeeCapacity;

    lt::Object* popup = nullptr;
    const auto index = static_cast<std::size_t>(carType - 1);
    if (index < MoneyValue1.size() && MoneyValue1[index])
        popup = world().spawn(MoneyValue1[index].get(), transform().position() + d.offset, lt::identity_rotation());
    else
        note_missing(*this, "MoneyValue1");
    popups_.emplace_back(popup);
    start_sequence(destroy01(popup, d.pay), "destroy01");
}

lt::Sequence CarType::destroy01(lt::ObjectRef popup, int amount) {
    co_await lt::wait(1.0f);
    std::erase(popups_, popup);
    world().destroy(popup.get());
    if (ScoreManager* wallet = ScoreManager::intance.get()) wallet->inreaseMoney(amount);
}

void CarType::on_trigger_leave(lt::Collider& other) {
    const lt::Object& o = other.object();
    for (const char* tag : {"Clicker01", "Clicker02", "Clicker03", "Clicker04", "Clicker05"})
        if (o.compare_tag(tag)) isCarTouch = false;
}

// A unit merged away within the second of a delivery is not paid for it; its popup goes with it
// rather than floating on with nothing to remove it.
void CarType::on_destroy() {
    for (const lt::ObjectRef& popup : popups_) world().destroy(popup.get());
    popups_.clear();
}

void CarType::bind(lt::Registry& registry) {
    registry.add<CarType>("CarType")
        .field("carType", &CarType::carType)
        .field("holdPoint", &CarType::holdPoint)
        .field("itemHoldingNo", &CarType::itemHoldingNo)
        .field("EmployeeCapacity", &CarType::EmployeeCapacity)
        .field("EmployeeFull", &CarType::EmployeeFull)
        .field("MoneyValue1", &CarType::MoneyValue1, {.size = 3})
        .field("pointCheck", &CarType::pointCheck)
        .field("checkDistance", &CarType::checkDistance)
        .field("whatIsEmployee", &CarType::whatIsEmployee)
        .field("isTouch", &CarType::isTouch)
        .field("isCarTouch", &CarType::isCarTouch)
        .field("isCarTouch2", &CarType::isCarTouch2)
        .field("anim", &CarType::anim);
}

}  // namespace game
