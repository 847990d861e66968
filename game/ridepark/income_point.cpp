// The income point.
#include "game/ridepark/income_point.h"

#include <string>

#include "engine/physics/collider.h"
#include "engine/ui/graphics.h"
#include "game/base/missing_reference.h"
#include "game/flow/score_manager.h"
#include "game/restaurant/customer.h"
#include "game/ridepark/ride_table.h"

namespace game {

// Turns each rider entering the trigger into money. The ticket comes from the store through the
// ride's table entry; on_start reads it once, and on_trigger_enter reads it again before it labels
// the popup and pays the same amount to the ScoreManager. The popup is spawned from a template
// that the rider's own Customer carries, and a sequence removes it later.
int ticket_price(const lt::Store& store, int ride, int current) {
    const Ride* r = ride_of(ride);
    return r ? r->ticket_key.get(store) : current;
}

void IncomePoint::on_start() { moneyV = ticket_price(store(), LunaNum, moneyV); }

void IncomePoint::on_trigger_enter(lt::Collider& other) {
    lt::Object& rider = other.object();
    // A rider taken off this frame is already gone from the ride.
    if (!rider.compare_tag("CustomerInLuna") || rider.destroy_pending()) return;
    moneyV = ticket_price(store(), LunaNum, moneyV);  // read again: an upgrade counts from the next pass

    const auto* customer = rider.get_component<Customer>();
    lt::Object* popup = nullptr;
    if (customer && !customer->MoneyValue.empty() && customer->MoneyValue[0])
        popup = world().spawn(customer->MoneyValue[0].get(), transform().position(), lt::identity_rotation());
    else
        note_missing(*this, "rider's Customer.MoneyValue");
    if (popup) {
        lt::Object* holder = popup->transform().child(1);
        auto* label = holder ? holder->get_component<lt::Text3D>() : nullptr;
        if (label)
            label->text = "$" + std::to_string(moneyV);
        else
            note_missing(*this, "popup's second child with a Text3D");
    }
    // Payment stands outside the popup checks, so a rider without a Customer or a popup template
    // is noted but still pays.
    if (ScoreManager* wallet = ScoreManager::intance.get()) wallet->inreaseMoney(moneyV);
    if (popup) start_sequence(destroy01(popup), "destroy01");
}

// The popup is resolved from its reference after the wait, not before, since something else may
// destroy it during that second.
lt::Sequence IncomePoint::destroy01(lt::ObjectRef money01) {
    co_await lt::wait(1.0f);
    world().destroy(money01.get());
}

void IncomePoint::bind(lt::Registry& registry) {
    registry.add<IncomePoint>("IncomePoint")
        .field("moneyV", &IncomePoint::moneyV)
        .field("LunaNum", &IncomePoint::LunaNum);
}

}  // namespace game
