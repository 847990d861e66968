// The money gate.
#include "game/vehicles/money_col.h"

#include "engine/physics/collider.h"
#include "game/base/missing_reference.h"
#include "game/flow/score_manager.h"
#include "game/vehicles/vehicle_tiers.h"

namespace game {

// Turns a vehicle's entry into money, a popup and a pulse of the star icon. on_trigger_enter reads
// the tier from the other object's tag and leaves at once on tier 0, so untagged objects cost
// nothing. The popup and the end of the pulse are left to two sequences that run on after the
// handler returns. Each tier pays five times the one below, so tier 3 pays 25.
int gate_payment(int tier) {
    static constexpr int kPay[kTierCount] = {1, 5, 25, 125, 625};
    return tier >= 1 && tier <= kTierCount ? kPay[tier - 1] : 0;
}

void MoneyCol::on_trigger_enter(lt::Collider& other) {
    const int tier = tier_of(other.object());
    if (tier == 0) return;

    lt::Object* popup = nullptr;
    // Tiers count from 1 and templates from 0, so "Car03" takes MoneyValue[2]. A short list or an
    // empty element loses only the popup; the vehicle still pays.
    const auto index = static_cast<std::size_t>(tier - 1);
    if (index < MoneyValue.size() && MoneyValue[index])
        popup = world().spawn(MoneyValue[index].get(), other.transform().position(), lt::identity_rotation());
    else
        note_missing(*this, "MoneyValue");

    if (ScoreManager* wallet = ScoreManager::intance.get())
        wallet->inreaseMoney(gate_payment(tier));
    else
        note_missing(*this, "ScoreManager.intance");

    // The pulse is switched on before wait() starts, since that sequence only switches it off, 0.2
    // seconds later.
    set_star_pulse(true);
    start_sequence(wait(), "wait");
    start_sequence(destroy01(popup), "destroy01");
}

void MoneyCol::set_star_pulse(bool on) {
    StarCoinManager* star = starManager.get();
    lt::Animator* anim = star ? star->StarImgAnim.get() : nullptr;
    if (anim)
        anim->set_bool("isAddScore", on);
    else
        note_missing(*this, "starManager");
}

lt::Sequence MoneyCol::wait() {
    co_await lt::wait(0.2f);
    set_star_pulse(false);
}

lt::Sequence MoneyCol::destroy01(lt::ObjectRef popup) {
    co_await lt::wait(1.0f);
    world().destroy(popup.get());
}

void MoneyCol::bind(lt::Registry& registry) {
    registry.add<MoneyCol>("MoneyCol")
        .field("MoneyValue", &MoneyCol::MoneyValue, {.size = 5})
        .field("starManager", &MoneyCol::starManager);
}

}  // namespace game
