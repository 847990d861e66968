// An income point: a trigger on a ride's track where every passing rider pays the ride's ticket.
#pragma once

#include "engine/lt.h"

namespace lt {
class Collider;
}

namespace game {

// Each rider entering pays the ticket read at that moment, shown as "$" + price at the point for 1 s.
class IncomePoint : public lt::Component {
public:
    int moneyV = 0;   // the ticket last read for this point's ride
    int LunaNum = 0;  // the ride, 1 to 3

    void on_start() override;
    void on_trigger_enter(lt::Collider& other) override;

    static void bind(lt::Registry& registry);

private:
    lt::Sequence destroy01(lt::ObjectRef money01);
};

// The ticket of ride 1, 2 or 3 as stored now; `current` for any other ride number.
int ticket_price(const lt::Store& store, int ride, int current);

}  // namespace game
