// The wallet's arithmetic on the store.
#include "game/base/money.h"

#include "game/base/store_keys.h"

namespace game {

// Applies income and spending to the stored balance; spending leaves the running total moneyM1
// alone.
std::int32_t earn(lt::Store& store, std::int32_t amount) {
    keys::Money.add(store, amount);
    keys::moneyM1.add(store, amount);
    return keys::Money.get(store);
}

std::int32_t spend(lt::Store& store, std::int32_t amount) {
    // Widened before the sign changes, because the lowest 32-bit value has no positive 32-bit
    // counterpart.
    keys::Money.add(store, -static_cast<std::int64_t>(amount));
    return keys::Money.get(store);
}

}  // namespace game
