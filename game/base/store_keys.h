// Every key the game keeps in the progress store, in one table: its name, its type, what a read of
// it gives while it is absent, and the subsystem that owns it. Game code reads and writes the store
// through these keys only, so a misspelt key is a compile error instead of a silent 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/store/store.h"
#include "game/base/money.h"

namespace game::keys {

// The subsystem whose rules change the key (its writers may be several; see the catalogue text of
// each group below).
enum class Owner { flow, paths, vehicles, tiers, ridepark, restaurant, avatar, effects };

template <class T>
struct Key {
    static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, float>, "the store holds int32 and float");
    static constexpr lt::StoreType type = std::is_same_v<T, float> ? lt::StoreType::real : lt::StoreType::integer;

    std::string_view name;
    T fallback;  // what a read gives while the key is absent
    Owner owner;

    T get(const lt::Store& store) const {
        if constexpr (std::is_same_v<T, float>)
            return store.get_float(name);
        else
            return store.get_int(name, fallback);
    }
    void set(lt::Store& store, T value) const {
        if constexpr (std::is_same_v<T, float>)
            store.set_float(name, value);
        else
            store.set_int(name, value);
    }
    // Reads, adds, writes back; saturates at the 32-bit limits instead of wrapping.
    void add(lt::Store& store, std::int64_t amount) const
        requires std::is_same_v<T, std::int32_t>
    {
        store.set_int(name, add_clamped(get(store), amount));
    }
};
using IntKey = Key<std::int32_t>;
using FloatKey = Key<float>;

// Keys that differ only by a number ("Car01" .. "Car05"): member i is the (i + 1)-th.
template <class T, std::size_t N>
struct KeyFamily {
    std::array<Key<T>, N> members;

    static constexpr std::size_t size() { return N; }
    constexpr const Key<T>& operator[](std::size_t i) const { return members[i]; }
    // The member of a number that comes from the game's state (a tier, a ride): null outside 1..N.
    constexpr const Key<T>* number(int n) const {
        return n >= 1 && static_cast<std::size_t>(n) <= N ? &members[static_cast<std::size_t>(n - 1)] : nullptr;
    }
    constexpr auto begin() const { return members.begin(); }
    constexpr auto end() const { return members.end(); }
};

template <class T, class... Names>
constexpr KeyFamily<T, sizeof...(Names)> family(Owner owner, Names... names) {
    return {{{Key<T>{names, T{}, owner}...}}};
}

// --- Game flow: the wallet, the level flow, the launch counter, the director -------------------
inline constexpr IntKey Money{"Money", 0, Owner::flow};
inline constexpr IntKey moneyM1{"moneyM1", 0, Owner::flow};  // running total of every income
inline constexpr IntKey moneyM2{"moneyM2", 0, Owner::flow};  // the wallet's 10-second copy of moneyM1
inline constexpr IntKey Level{"Level", 0, Owner::flow};
inline constexpr IntKey TimesLaunched{"TimesLaunched", 0, Owner::flow};
inline constexpr IntKey isRated{"isRated", 0, Owner::flow};
inline constexpr IntKey ActiveScene{"ActiveScene", 0, Owner::flow};
// One flag shared by every seeder of a new game (the three managers and the staff manager).
inline constexpr IntKey FirstTime{"FirstTime", 0, Owner::flow};
inline constexpr IntKey TotalScore{"TotalScore", 0, Owner::flow};
inline constexpr IntKey VaccineCount{"VaccineCount", 0, Owner::flow};
inline constexpr FloatKey Power{"Power", 0.0f, Owner::flow};

// --- The avatar's finish ------------------------------------------------------------------------
inline constexpr IntKey FinishScore{"FinishScore", 0, Owner::avatar};
inline constexpr IntKey FinishScore3X{"FinishScore3X", 0, Owner::avatar};
inline constexpr IntKey Profit{"Profit", 0, Owner::avatar};
// 1 once the player has walked the avatar in the ride park: the first-move hint is not shown again.
inline constexpr IntKey HasWalked{"HasWalked", 0, Owner::avatar};

// --- What every tier manager keeps: map stage, prices, counters ---------------------------------
inline constexpr IntKey CurrentPath{"CurrentPath", 0, Owner::tiers};
inline constexpr IntKey CurrentIncome{"CurrentIncome", 0, Owner::tiers};
inline constexpr IntKey income{"income", 0, Owner::tiers};
inline constexpr IntKey mergeCar{"mergeCar", 0, Owner::tiers};
inline constexpr IntKey addRoad{"addRoad", 0, Owner::tiers};
inline constexpr IntKey nextMap{"nextMap", 0, Owner::tiers};
inline constexpr IntKey ClickHand{"ClickHand", 0, Owner::tiers};
// The fries, hamburger and pizza counters: seconds between two outputs, speed-up level, customers.
inline constexpr auto Checkout = family<float>(Owner::tiers, "Checkout01", "Checkout02", "Checkout03");
inline constexpr auto CurrentLevel = family<std::int32_t>(Owner::tiers,
    "CurrentLevelF", "CurrentLevelH", "CurrentLevelP");
inline constexpr auto CustomerCapacity = family<std::int32_t>(Owner::tiers,
    "CustomerCapacity01", "CustomerCapacity02", "CustomerCapacity03");

// --- Vehicle towns ------------------------------------------------------------------------------
// Stored vehicles of tier 1 to 5 (the tier's tag has the same name).
inline constexpr auto Car = family<std::int32_t>(Owner::vehicles, "Car01", "Car02", "Car03", "Car04", "Car05");
inline constexpr IntKey addCar{"addCar", 0, Owner::vehicles};

// --- The ride park ------------------------------------------------------------------------------
inline constexpr auto Clicker = family<std::int32_t>(Owner::ridepark,
    "Clicker01", "Clicker02", "Clicker03", "Clicker04", "Clicker05");
inline constexpr IntKey addC{"addC", 0, Owner::ridepark};
// Per ride 1 to 3: seats bought and not yet placed, seats placed, ticket-price level and its next
// cost, turning speed and its next cost, the opening price of the ride's money point.
inline constexpr auto RidePending = family<std::int32_t>(Owner::ridepark, "Income01", "Income02", "Income03");
inline constexpr auto RideSeats = family<std::int32_t>(Owner::ridepark,
    "currentLunaNum11", "currentLunaNum22", "currentLunaNum33");
inline constexpr auto priceC = family<std::int32_t>(Owner::ridepark, "priceC01", "priceC02", "priceC03");
inline constexpr auto Price = family<std::int32_t>(Owner::ridepark, "Price01", "Price02", "Price03");
inline constexpr auto speedC = family<float>(Owner::ridepark, "speedC01", "speedC02", "speedC03");
inline constexpr auto Speed = family<std::int32_t>(Owner::ridepark, "Speed01", "Speed02", "Speed03");
inline constexpr auto Luna = family<std::int32_t>(Owner::ridepark, "Luna01", "Luna02", "Luna03");
inline constexpr IntKey ComeHere{"ComeHere", 0, Owner::ridepark};
inline constexpr IntKey LookOrder{"LookOrder", 0, Owner::ridepark};

// --- The restaurant -----------------------------------------------------------------------------
// Ready items of kind 1 to 3 waiting to be served.
inline constexpr auto order = family<std::int32_t>(Owner::restaurant, "order1", "order2", "order3");
// The opening prices of the truck money points, granted at the first launch.
inline constexpr auto NewTruck = family<std::int32_t>(Owner::restaurant, "NewTruck01", "NewTruck02", "NewTruck03");

// The remaining price of a money point: its key is the point's name, set in the scene, so it is
// the one key not known before the scene loads. The name must outlive the key.
constexpr IntKey money_point(std::string_view name) { return IntKey{name, 0, Owner::restaurant}; }

// --- The player's settings on this device: 1 on, 0 off, on while absent --------------------------
inline constexpr IntKey SettingSound{"SettingSound", 1, Owner::flow};
inline constexpr IntKey SettingMusic{"SettingMusic", 1, Owner::flow};
inline constexpr IntKey SettingVibrate{"SettingVibrate", 1, Owner::flow};
inline constexpr std::array<IntKey, 3> Settings{SettingSound, SettingMusic, SettingVibrate};

// Writes a row whose name comes from outside the table (a save file's): the one write by a name the
// table does not hold.
void put_row(lt::Store& store, std::string_view name, const lt::StoreValue& value);

// Every fixed key above, for checks and tools: name, type and owner.
struct CatalogueEntry {
    std::string_view name;
    lt::StoreType type;
    Owner owner;
};
const std::vector<CatalogueEntry>& catalogue();

}  // namespace game::keys
