// The collector: production on the stored interval, the stand layout and the hand-over.
#include "game/ridepark/collector_income.h"

#include <string>

#include "engine/physics/collider.h"
#include "engine/tween/tweens.h"
#include "game/base/manager_support.h"
#include "game/base/missing_reference.h"
#include "game/base/money.h"
#include "game/base/store_keys.h"
#include "game/flow/number_text.h"
#include "game/ridepark/stand_layout.h"
#include "game/vehicles/car_type.h"

namespace game {

namespace {

// Produces items on a timer, stacks them on a stand and hands them one by one to clickers that
// touch it. The update calls OutputTime when the interval has passed, which spawns an item and
// lets AddItem place it; the trigger callback later takes one off. Both sides share
// hangerHoldingNo, which stops production at the capacity, so each item taken must lower it again.
// The collector's type, 1 to 3, selects the timer, the stored interval, the item template and the
// one clicker tag that is served.
constexpr const char* kClickerTags[3] = {"Clicker01", "Clicker02", "Clicker03"};

}  // namespace

void CollectorIncome::on_update() {
    isFull = itemHoldingNo > collectorCapasity;
    // The timer stands still while the stand is full and goes on from there once a place is free.
    if (hangerHoldingNo >= collectorCapasity) return;
    // The type minus one indexes the timers and the interval keys, so anything outside 1 to 3 must
    // end here.
    if (collectorType < 1 || collectorType > 3) return;
    float* timers[3] = {&elapsed, &elapsed2, &elapsed3};
    const keys::FloatKey& interval_key = keys::Checkout[static_cast<std::size_t>(collectorType - 1)];
    const float interval = interval_key.get(store());
    // Written as a negated comparison so that a NaN interval is caught as well as zero and
    // negative ones.
    if (!(interval > 0.0f)) {
        // An unseeded or damaged interval would produce every frame and then never again.
        log().warn_once(object().path() + ": CollectorIncome interval",
                        object().path() + ": stored \"" + std::string(interval_key.name) + "\" is " +
                            float_text(interval) + "; the collector produces nothing until it is above 0");
        return;
    }
    if (interval_elapsed(*timers[collectorType - 1], interval, world().time().delta)) OutputTime();
}

void CollectorIncome::OutputTime() {
    const auto index = static_cast<std::size_t>(collectorType - 1);
    lt::Object* stand = itemStandTransform.get();
    // Type 2 uses Order[1], for example; a list that is too short is treated like an empty entry.
    if (index >= Order.size() || !Order[index]) {
        note_missing(*this, "Order");
        return;
    }
    if (!stand) {
        note_missing(*this, "itemStandTransform");
        return;
    }
    lt::Object* item = world().spawn(Order[index].get(), stand->transform().position(), lt::identity_rotation());
    if (item) AddItem(item->transform());
}

void CollectorIncome::AddItem(lt::Transform& item) {
    lt::Object* stand = itemStandTransform.get();
    if (!stand) {
        note_missing(*this, "itemStandTransform");
        return;
    }
    if (collectorType < 1 || collectorType > 3) return;
    // An item that finds the stand full stays where it was made.
    if (hangerHoldingNo >= collectorCapasity) return;
    // The count rises before the lookup because places are numbered from 1: the first item on an
    // empty stand asks for place 1.
    hangerHoldingNo = add_clamped(hangerHoldingNo, 1);
    const std::optional<lt::vec3> place = stand_place(collectorType, keys::Level.get(store()), hangerHoldingNo);
    if (!place) return;  // counted, but the layout has no place for it
    // The parent must be set first, since the position and rotation that follow are relative to
    // the stand.
    item.set_parent(stand, true);
    item.set_local_position(*place);
    item.set_local_rotation(lt::identity_rotation());
}

void CollectorIncome::on_trigger_enter(lt::Collider& other) {
    lt::Object& clicker = other.object();
    // The range test comes first and short-circuits, which keeps the tag lookup inside its three
    // entries.
    if (collectorType < 1 || collectorType > 3 || !clicker.compare_tag(kClickerTags[collectorType - 1])) return;
    auto* agent = clicker.get_component<CarType>();
    lt::Object* stand = itemStandTransform.get();
    if (!agent || agent->EmployeeFull) return;
    if (!stand) {
        note_missing(*this, "itemStandTransform");
        return;
    }
    lt::Object* hold = agent->holdPoint.get();
    if (!hold) {
        note_missing(*agent, "holdPoint");
        return;
    }
    lt::Transform& st = stand->transform();
    // The children are counted here, not hangerHoldingNo, because an item without a place is
    // counted but never attached to the stand. An empty stand would otherwise ask for child -1.
    if (st.child_count() == 0) return;

    lt::Object* box = st.child(st.child_count() - 1);  // the item placed last
    // Frees a place: with a capacity of 6, a count of 6 holds the timer and 5 lets it run again.
    hangerHoldingNo -= 1;
    box->transform().set_parent(hold, true);
    // Half a unit for each item already carried, so with 2 held the box aims 1.0 above the hold
    // point. The carrier's own count is only read here, not raised.
    const float height = static_cast<float>(agent->itemHoldingNo) * 0.5f;
    const lt::vec3 target = hold->transform().position() + lt::vec3(0.0f, height, 0.5f);
    // The callback runs after this method has returned, so it captures references and looks both
    // objects up again; if either is gone, the landing step is skipped.
    lt::ObjectRef moved(box);
    lt::Ref<CarType> carrier(agent);
    lt::tween_jump(*box, target, 0.5f, 1, 0.15f).on_complete([moved, carrier] {
        lt::Object* b = moved.get();
        const CarType* c = carrier.get();
        if (!b || !c) return;
        // The carrier's count as it is now, when the box lands.
        b->transform().set_local_position({0.0f, static_cast<float>(c->itemHoldingNo) * 0.5f, 0.0f});
        // The target was fixed when the jump began, so the landing sets the box's local pose to
        // line it up with a hold point that may have moved.
        b->transform().set_local_rotation(lt::identity_rotation());
    });
}

void CollectorIncome::bind(lt::Registry& registry) {
    registry.add<CollectorIncome>("CollectorIncome")
        .field("itemStandTransform", &CollectorIncome::itemStandTransform)
        .field("DressPosTransform", &CollectorIncome::DressPosTransform)
        .field("ChangePointTransform", &CollectorIncome::ChangePointTransform)
        .field("Order", &CollectorIncome::Order, {.size = 3})
        .field("itemHoldingNo", &CollectorIncome::itemHoldingNo)
        .field("hangerHoldingNo", &CollectorIncome::hangerHoldingNo)
        .field("collectorCapasity", &CollectorIncome::collectorCapasity)
        .field("collectorType", &CollectorIncome::collectorType)
        .field("isFull", &CollectorIncome::isFull)
        .field("elapsed", &CollectorIncome::elapsed)
        .field("elapsed2", &CollectorIncome::elapsed2)
        .field("elapsed3", &CollectorIncome::elapsed3);
}

}  // namespace game
