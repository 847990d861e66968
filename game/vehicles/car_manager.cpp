// The three-road fleet manager's configuration: its tags, keys, stages and cadence.
#include "game/vehicles/car_manager.h"

#include <array>

#include "game/base/store_keys.h"
#include "game/vehicles/car_type.h"
#include "game/vehicles/vehicle_tiers.h"

namespace game {

namespace {

// Seeds run in order, and a seed_add raises whatever the key already holds while a seed_set
// overwrites it. From a stored 0, addCar becomes 20, and the first purchase lifts it by
// unit_price_step to 50. The 5.0f intervals at level 1 are the start that kShortestCounterInterval
// counts from (5.0 - 7 * 0.5 = 1.5), so change them together.
constexpr Seed kNewGame[] = {
    seed_add(keys::Car[0], 1),         seed_add(keys::addCar, 20),        seed_add(keys::mergeCar, 30),
    seed_add(keys::income, 25),        seed_set(keys::Checkout[0], 5.0f), seed_set(keys::CurrentLevel[0], 1),
    seed_set(keys::Checkout[1], 5.0f), seed_set(keys::CurrentLevel[1], 1), seed_set(keys::Checkout[2], 5.0f),
    seed_set(keys::CurrentLevel[2], 1), seed_set(keys::CustomerCapacity[0], 1),
    seed_set(keys::CustomerCapacity[1], 1), seed_set(keys::CustomerCapacity[2], 1),
};

// Road 0 ends with the next map (or, with first_road_price, the road to road 1), road 1 with the
// road to road 2, road 2 with the next map; the next map is dearer from the last road.
constexpr StageRow kStages[] = {
    {StageLevel::Level01, 12, 3, 50, StageEnd::offer_next_map, 0, {20000, 30000, 50000}, true},
    {StageLevel::Level02, 12, 5, 100, StageEnd::offer_road, 10000, {}, false},
    {StageLevel::Level03, 15, 7, 200, StageEnd::offer_next_map, 0, {100000, 300000, 300000}, false},
};

// Indices into MoneyPoints. The seven entries match the seven elements registered in bind and the
// 7 incomes that end the Level03 stage, so keep the three in step.
constexpr std::size_t kIncomeGates[] = {0, 1, 2, 3, 4, 5, 6};
// Without a row here the next-map button would only show UpdateUI. The row names the same Car and
// addCar keys that kConfig counts and prices the fleet with.
constexpr NewMapSeeds kNewMap[] = {{&keys::Car, &keys::addCar, 1}};
constexpr FleetSpeed kSpeed{2.0f, 5.0f, true, false};

// TierManager keeps a reference to this object, and its spans point into the tables above, so all
// of them need static lifetime. highest_lower_tier stays at its default of 2: merging stops at
// tier 3, which is why CarObjs has two bodies while CarPrefab has five tiers.
constexpr TierConfig kConfig{
    .tags = &kTierTags,
    .counts = &keys::Car,
    .parent_field = "CarsParent",
    .templates_field = "CarPrefab",
    .bodies_field = "CarObjs",
    .new_game = kNewGame,
    .stage_from_road = StageFromRoad::every_road,
    .unit_price = &keys::addCar,
    .unit_price_step = 30,
    .merge_price_step = 60,
    .merge_opens_queues = true,
    .set_agent_tier = set_agent_tier,
    .income_gates = kIncomeGates,
    .stages = kStages,
    .keeps_counter_panel = true,
    // Tier 1 every 0.5 s from 0.2 s after the start, tier 2 every 0.5 s after a 0.5 s wait, tier 3
    // once a second, tiers 4 and 5 every 0.5 s.
    .cadence = {{0.0f, 0.0f, 0.5f, 0.2f, 0.2f, 0.2f}, {0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f}},
    .hold_rebuild_at_cap = true,
    .new_map = kNewMap,
};

}  // namespace

// The three members are not yet constructed when the base constructor receives their addresses, so
// it may store the pointers but must not read through them. CarPrefab and CarObjs have the same
// type, so swapping them would still compile.
CarManager::CarManager() : TierManager(*this, kConfig, {&CarsParent, &CarPrefab, &CarObjs}) {}

// Vehicles held back by their proximity test keep the creeping speed their agent gives them.
void CarManager::drive_units(bool fast) { drive_fleet(world(), kSpeed, fast); }

// Returns either a row of the constant table or the adjusted copy held in this object, which each
// call that needs it rewrites; null passes through when the base finds no stage.
const StageRow* CarManager::stage_row() {
    const StageRow* row = TierManager::stage_row();
    // The null test must come first, as the next one dereferences row. A price of 0 has to leave
    // here too, because in a road_price it would mean keeping the stored price.
    if (!row || row->stage != StageLevel::Level01 || first_road_price <= 0) return row;
    // The road to the second stage, offered as the second stage offers the third.
    first_road_ending_ = *row;
    // Only the ending and its price change. With first_road_price 5000, the stage still has its
    // cap of 12, 3 incomes and step of 50, but then offers the road at 5000.
    first_road_ending_.end = StageEnd::offer_road;
    first_road_ending_.road_price = first_road_price;
    // A member rather than a local, so the pointer stays valid after the return.
    return &first_road_ending_;
}

// Inherited fields are registered here too, under the names scenes use, so renaming a string
// breaks existing bindings. first_road_ending_ is left out because stage_row rebuilds it.
void CarManager::bind(lt::Registry& registry) {
    registry.add<CarManager>("CarManager")
        .field("Menus", &CarManager::Menus, {.size = 5})
        .field("MainMenu2", &CarManager::MainMenu2)
        .field("UpdateUI", &CarManager::UpdateUI)
        .field("MainMenu2Elements", &CarManager::MainMenu2Elements, {.size = 3})
        .field("Menus2", &CarManager::Menus2, {.size = 3})
        .field("CurrentMergeV", &CarManager::CurrentMergeV)
        .field("CurrentAddV", &CarManager::CurrentAddV)
        .field("CurrentIncomeV", &CarManager::CurrentIncomeV)
        .field("CurrentAddRoadV", &CarManager::CurrentAddRoadV)
        .field("CurrentNextMapV", &CarManager::CurrentNextMapV)
        .field("addRoadTxt", &CarManager::addRoadTxt)
        .field("AddMax", &CarManager::AddMax)
        .field("ClickHand", &CarManager::ClickHand)
        .field("AddCarCount", &CarManager::AddCarCount)
        .field("isAddCar", &CarManager::isAddCar)
        .field("CarsParent", &CarManager::CarsParent)
        .field("CarPrefab", &CarManager::CarPrefab, {.size = 5})
        .field("CarObjs", &CarManager::CarObjs, {.size = 2})
        .field("Paths", &CarManager::Paths, {.size = 3})
        .field("Levels", &CarManager::Levels, {.size = 3})
        .field("MoneyPoints", &CarManager::MoneyPoints, {.size = 7})
        .field("Queues", &CarManager::Queues, {.size = 3})
        .field("currentPath", &CarManager::currentPath)
        .field("touchCounts", &CarManager::touchCounts)
        .field("isTouch", &CarManager::isTouch)
        .field("CarCount", &CarManager::CarCount)
        .field("CurrentMergeValue", &CarManager::CurrentMergeValue)
        .field("CurrentAddValue", &CarManager::CurrentAddValue)
        .field("CurrentIncomeValue", &CarManager::CurrentIncomeValue)
        .field("CurrentAddRoadValue", &CarManager::CurrentAddRoadValue)
        .field("CurrentNextMapValue", &CarManager::CurrentNextMapValue)
        .field("LapProfit", &CarManager::LapProfit)
        .field("first_road_price", &CarManager::first_road_price)
        .method("addCar", &CarManager::addCar)
        .method("mergeCars", &CarManager::mergeCars)
        .method("addIncome", &CarManager::addIncome)
        .method("addRoad", &CarManager::addRoad)
        .method("nextMap", &CarManager::nextMap)
        .method("SpeedUpFries", &CarManager::SpeedUpFries)
        .method("SpeedUpHamburger", &CarManager::SpeedUpHamburger)
        .method("SpeedUpPizza", &CarManager::SpeedUpPizza)
        .method("openMainMenu2", &CarManager::openMainMenu2)
        .method("closeMainMenu2", &CarManager::closeMainMenu2);
}

}  // namespace game
