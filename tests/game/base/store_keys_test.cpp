// The store key table: the catalogue's names and types as the store holds them, the keys' typed
// reads and writes, families by number, and the money points' keys named in the scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "engine/store/store.h"
#include "game/base/store_keys.h"

namespace game {
namespace {

// The floats are compared as a whole set, so a float key added to the table, or one that changes
// type, must be changed here as well.
TEST(StoreKeys, EveryNameIsOneKeyOfOneTypeAndOnlyTheSevenFloatsAreFloats) {
    std::set<std::string> names, floats;
    for (const keys::CatalogueEntry& key : keys::catalogue()) {
        EXPECT_TRUE(names.insert(std::string(key.name)).second) << key.name << " is in the table twice";
        if (key.type == lt::StoreType::real) floats.insert(std::string(key.name));
    }
    // A key of the wrong type reads as absent, so a float kept as an integer would read 0 for good.
    EXPECT_EQ(floats, (std::set<std::string>{"Checkout01", "Checkout02", "Checkout03", "speedC01", "speedC02",
                                              "speedC03", "Power"}));
    // A sample across the families, spelt out because these strings are what the store looks
    // values up by. Renaming one would make values saved under the old name read as absent.
    for (const char* name : {"Money", "Level", "FirstTime", "Car05", "Clicker05", "currentLunaNum33", "Income03",
                             "CurrentLevelP", "CustomerCapacity03", "order3", "NewTruck03", "Luna03", "LookOrder"})
        EXPECT_TRUE(names.count(name)) << name << " is missing from the table";
}

// Indexes count from 0 while the numbers in the names count from 1, so Car[1] is Car02. Some
// families do not follow that pattern, such as CurrentLevelF and currentLunaNum22, so their names
// cannot be worked out from the index.
TEST(StoreKeys, ReadWhatWasWrittenUnderTheirNameAndZeroWhileAbsent) {
    lt::Store store;
    EXPECT_EQ(keys::Car[1].get(store), 0);
    EXPECT_EQ(keys::speedC[2].get(store), 0.0f);
    keys::Car[1].set(store, 4);
    keys::speedC[2].set(store, 0.7f);
    keys::CurrentLevel[0].set(store, 3);
    EXPECT_EQ(store.get_int("Car02"), 4);
    EXPECT_EQ(store.get_float("speedC03"), 0.7f);
    EXPECT_EQ(store.get_int("CurrentLevelF"), 3);
    EXPECT_EQ(keys::RideSeats[1].name, "currentLunaNum22");
    EXPECT_EQ(keys::RidePending[0].name, "Income01");
}

// The amount is 64-bit and the stored value 32-bit. 2147483646 + 5 stops at 2147483647, and the
// lower end behaves likewise. Zero is no floor: 3 - 10 is stored as -7.
TEST(StoreKeys, AddingSaturatesInsteadOfWrapping) {
    struct Case {
        std::int32_t stored;
        std::int64_t added;
        std::int32_t result;
    };
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    for (const Case& c : {Case{5, 20, 25}, Case{kMax - 1, 5, kMax}, Case{kMin + 1, -5, kMin}, Case{3, -10, -7}}) {
        lt::Store store;
        keys::mergeCar.set(store, c.stored);
        keys::mergeCar.add(store, c.added);
        EXPECT_EQ(store.get_int("mergeCar"), c.result) << c.stored << " + " << c.added;
    }
}

// Unlike the index operator, number() counts from 1 as the names do, and gives a null pointer
// outside the family, so callers must check numbers that come from elsewhere.
TEST(StoreKeys, AFamilyMemberByNumberExistsOnlyForItsNumbers) {
    EXPECT_EQ(keys::Car.number(1)->name, "Car01");
    EXPECT_EQ(keys::Car.number(5)->name, "Car05");
    for (int outside : {0, 6, -1}) EXPECT_EQ(keys::Car.number(outside), nullptr) << outside;
    EXPECT_EQ(keys::Luna.number(4), nullptr);
}

TEST(StoreKeys, AMoneyPointsKeyIsTheNameTheSceneGaveIt) {
    lt::Store store;
    const std::string name = "NewTruck02";
    keys::money_point(name).set(store, 650);
    // Written through the scene's name and read through the table: both lead to the one entry
    // NewTruck02.
    EXPECT_EQ(keys::NewTruck[1].get(store), 650) << "the seeded points share their key with the table";
    keys::money_point("Garage").set(store, 80);
    EXPECT_EQ(store.get_int("Garage"), 80);
}

}  // namespace
}  // namespace game
