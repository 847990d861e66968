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

// --- What every tier manager keeps: map stage, prices, counters ---------------------------------
inline constexpr IntKey CurrentPath{"CurrentPath", 0, Owner::tiers};
inline constexpr IntKey CurrentIncome{"CurrentIncome", 0, Owner::tiers};
inline constexpr IntKey income{"income", 0, Owner::tiers};
inline constexpr IntKey mergeCar{"mergeCar", 0, Owner::tiers};
inline constexpr IntKey addRoad{"addRoad", 0, Owner::tiers};
inline constexpr IntKey nextMap{"nextMap", 0, Owner::tiers};
inline constexpr IntKey ClickHand{"ClickHand", 0, Owner::tiers};
// The fries, hamburger and pizza counters: seconds between two outputs, speed-up level, customers.
inline constexpr KeyFamily<float, 3> Checkout{{{{"Checkout01", 0.0f, Owner::tiers},
                                                {"Checkout02", 0.0f, Owner::tiers},
                                                {"Checkout03", 0.0f, Owner::tiers}}}};
inline constexpr KeyFamily<std::int32_t, 3> CurrentLevel{{{{"CurrentLevelF", 0, Owner::tiers},
                                                           {"CurrentLevelH", 0, Owner::tiers},
                                                           {"CurrentLevelP", 0, Owner::tiers}}}};
inline constexpr KeyFamily<std::int32_t, 3> CustomerCapacity{{{{"CustomerCapacity01", 0, Owner::tiers},
                                                               {"CustomerCapacity02", 0, Owner::tiers},
                                                               {"CustomerCapacity03", 0, Owner::tiers}}}};

// --- Vehicle towns ------------------------------------------------------------------------------
// Stored vehicles of tier 1 to 5 (the tier's tag has the same name).
inline constexpr KeyFamily<std::int32_t, 5> Car{{{{"Car01", 0, Owner::vehicles},
                                                  {"Car02", 0, Owner::vehicles},
                                                  {"Car03", 0, Owner::vehicles},
                                                  {"Car04", 0, Owner::vehicles},
                                                  {"Car05", 0, Owner::vehicles}}}};
inline constexpr IntKey addCar{"addCar", 0, Owner::vehicles};

// --- The ride park ------------------------------------------------------------------------------
inline constexpr KeyFamily<std::int32_t, 5> Clicker{{{{"Clicker01", 0, Owner::ridepark},
                                                      {"Clicker02", 0, Owner::ridepark},
                                                      {"Clicker03", 0, Owner::ridepark},
                                                      {"Clicker04", 0, Owner::ridepark},
                                                      {"Clicker05", 0, Owner::ridepark}}}};
inline constexpr IntKey addC{"addC", 0, Owner::ridepark};
// Per ride 1 to 3: seats bought and not yet placed, seats placed, ticket-price level and its next
// cost, turning speed and its next cost, the opening price of the ride's money point.
inline constexpr KeyFamily<std::int32_t, 3> RidePending{{{{"Income01", 0, Owner::ridepark},
                                                          {"Income02", 0, Owner::ridepark},
                                                          {"Income03", 0, Owner::ridepark}}}};
inline constexpr KeyFamily<std::int32_t, 3> RideSeats{{{{"currentLunaNum11", 0, Owner::ridepark},
                                                        {"currentLunaNum22", 0, Owner::ridepark},
                                                        {"currentLunaNum33", 0, Owner::ridepark}}}};
inline constexpr KeyFamily<std::int32_t, 3> priceC{{{{"priceC01", 0, Owner::ridepark},
                                                     {"priceC02", 0, Owner::ridepark},
                                                     {"priceC03", 0, Owner::ridepark}}}};
inline constexpr KeyFamily<std::int32_t, 3> Price{{{{"Price01", 0, Owner::ridepark},
                                                    {"Price02", 0, Owner::ridepark},
                                                    {"Price03", 0, Owner::ridepark}}}};
inline constexpr KeyFamily<float, 3> speedC{{{{"speedC01", 0.0f, Owner::ridepark},
                                              {"speedC02", 0.0f, Owner::ridepark},
                                              {"speedC03", 0.0f, Owner::ridepark}}}};
inline constexpr KeyFamily<std::int32_t, 3> Speed{{{{"Speed01", 0, Owner::ridepark},
                                                    {"Speed02", 0, Owner::ridepark},
                                                    {"Speed03", 0, Owner::ridepark}}}};
inline constexpr KeyFamily<std::int32_t, 3> Luna{{{{"Luna01", 0, Owner::ridepark},
                                                   {"Luna02", 0, Owner::ridepark},
                                                   {"Luna03", 0, Owner::ridepark}}}};
inline constexpr IntKey ComeHere{"ComeHere", 0, Owner::ridepark};
inline constexpr IntKey LookOrder{"LookOrder", 0, Owner::ridepark};

// --- The restaurant -----------------------------------------------------------------------------
// Ready items of kind 1 to 3 waiting to be served.
inline constexpr KeyFamily<std::int32_t, 3> order{{{{"order1", 0, Owner::restaurant},
                                                    {"order2", 0, Owner::restaurant},
                                                    {"order3", 0, Owner::restaurant}}}};
// The opening prices of the truck money points, granted at the first launch.
inline constexpr KeyFamily<std::int32_t, 3> NewTruck{{{{"NewTruck01", 0, Owner::restaurant},
                                                       {"NewTruck02", 0, Owner::restaurant},
                                                       {"NewTruck03", 0, Owner::restaurant}}}};

// The remaining price of a money point: its key is the point's name, set in the scene, so it is
// the one key not known before the scene loads. The name must outlive the key.
constexpr IntKey money_point(std::string_view name) { return IntKey{name, 0, Owner::restaurant}; }

// Every fixed key above, for checks and tools: name, type and owner.
struct CatalogueEntry {
    std::string_view name;
    lt::StoreType type;
    Owner owner;
};
const std::vector<CatalogueEntry>& catalogue();

}  // namespace game::keys
