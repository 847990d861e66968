// The subsystem's types, in the order they register (bases first); each type's bind, beside its
// class, registers its name, fields and operations.
#include "game/ridepark/ridepark.h"

#include "game/ridepark/clicker_manager.h"
#include "game/ridepark/collector_income.h"
#include "game/ridepark/gate_by_merge.h"
#include "game/ridepark/income_point.h"
#include "game/ridepark/land_point.h"

namespace game {

void register_ridepark(lt::Registry& registry) {
    ClickerManager::bind(registry);
    GateByMerge::bind(registry);
    IncomePoint::bind(registry);
    LandPoint::bind(registry);
    CollectorIncome::bind(registry);
}

}  // namespace game
