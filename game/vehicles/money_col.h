// A money gate across the road: every vehicle entering it pays by its tier (1, 5, 25, 125, 625),
// shows a popup at the vehicle and pulses the star icon.
#pragma once

#include <vector>

#include "engine/lt.h"
#include "game/vehicles/star_coin_manager.h"

namespace game {

class MoneyCol : public lt::Component {
public:
    // Popup template per tier, element 0 for "Car01" up to element 4 for "Car05".
    std::vector<lt::TemplateRef> MoneyValue;
    lt::Ref<StarCoinManager> starManager;

    void on_trigger_enter(lt::Collider& other) override;

    static void bind(lt::Registry& registry);

private:
    lt::Sequence wait();
    lt::Sequence destroy01(lt::ObjectRef popup);
    void set_star_pulse(bool on);
};

// What a gate pays for a vehicle of the tier (1 to 5); 0 for anything else.
int gate_payment(int tier);

}  // namespace game
