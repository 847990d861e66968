// The five-stage fleet manager's configuration, and the stage that follows the fleet.
#include "game/vehicles/car_manager2.h"

#include <cstdint>

#include "game/base/manager_support.h"
#include "game/base/missing_reference.h"
#include "game/base/store_keys.h"
#include "game/vehicles/vehicle_tiers.h"

namespace game {

namespace {

constexpr Seed kNewGame[] = {
    seed_add(keys::Car[0], 1), seed_add(keys::addCar, 5), seed_add(keys::mergeCar, 10), seed_add(keys::income, 25),
};

// Each stage sells income up to its own number of open gates; the last ends with the next map,
// which only the last level prices.
constexpr StageRow kStages[] = {
    {StageLevel::Level01, 6, 3, 50, StageEnd::close_income, 0, {}, false},
    {StageLevel::Level02, 9, 6, 100, StageEnd::close_income, 0, {}, false},
    {StageLevel::Level03, 12, 9, 200, StageEnd::close_income, 0, {}, false},
    {StageLevel::Level04, 15, 12, 300, StageEnd::close_income, 0, {}, false},
    {StageLevel::Level05, 18, 15, 400, StageEnd::offer_next_map, 0, {0, 0, 500000}, false},
};

// The income-level gates in the order they open; [7]..[10] are the stages' own.
constexpr std::size_t kIncomeGates[] = {0, 1, 2, 3, 4, 5, 6, 11, 12, 13, 14};

// What a money gate pays per tier: one lap past every gate earns the sum over the fleet.
constexpr std::int64_t kGatePay[kTierCount] = {1, 5, 25, 125, 625};

// Every vehicle takes the fleet speed: nothing in these scenes holds one back by its agent.
constexpr FleetSpeed kSpeed{15.0f, 25.0f, false, true};

constexpr TierConfig kConfig{
    .tags = &kTierTags,
    .counts = &keys::Car,
    .parent_field = "CarsParent",
    .templates_field = "CarPrefab",
    .bodies_field = "CarObjs",
    .new_game = kNewGame,
    .unit_price = &keys::addCar,
    .unit_price_step = 20,
    .merge_price_step = 50,
    .highest_lower_tier = 4,
    .body = BodyChild::first,
    .merge_onto_tier_road = true,
    .merge_leaves_trail = true,
    .next_map_in_thousands = false,
    .measures_income = false,
    .income_suffix = " / lap",
    .income_gates = kIncomeGates,
    .stages = kStages,
    // Every tier releases every 0.3 s; tier 1 from the frame, the others after their wait.
    .cadence = {{0.0f, 0.0f, 0.5f, 0.2f, 0.2f, 0.2f}, {0.0f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f}},
    .rebuild_on_tier_roads = true,
};

}  // namespace

CarManager2::CarManager2() : TierManager(*this, kConfig, {&CarsParent, &CarPrefab, &CarObjs}) {}

void CarManager2::count_units() {
    for (std::size_t i = 0; i < kTierCount; ++i) fleet_[i] = count_live_with_tag(world(), kTierTags[i]);
    follow_fleet_stage();
    TierManager::count_units();
    std::int64_t per_gate = 0;
    for (std::size_t i = 0; i < kTierCount; ++i) per_gate += kGatePay[i] * static_cast<std::int64_t>(fleet_[i]);
    LapProfit = static_cast<float>(static_cast<std::int64_t>(count_live_with_tag(world(), "Income")) * per_gate);
}

// The stage is the highest tier on the roads: it shows that stage's scenery alone, opens the stage
// gates up to it and widens the camera. With no vehicle at all nothing changes.
void CarManager2::follow_fleet_stage() {
    int highest = 0;
    for (int tier = 1; tier <= kTierCount; ++tier)
        if (fleet_[static_cast<std::size_t>(tier - 1)] > 0) highest = tier;
    if (highest == 0) return;

    if (PlayerRecord* p = player_record()) p->stageLevel = static_cast<StageLevel>(highest - 1);
    for (std::size_t i = 0; i < Levels.size(); ++i) show(Levels[i].get(), static_cast<int>(i) == highest - 1);
    for (int gate_index = 7; gate_index < 7 + highest - 1; ++gate_index)
        show(element(MoneyPoints, static_cast<std::size_t>(gate_index)), true);
    // Stage 2 keeps the width of the stage before it.
    constexpr float kFieldOfView[kTierCount] = {50.0f, 0.0f, 55.0f, 65.0f, 75.0f};
    if (const float fov = kFieldOfView[highest - 1]; fov > 0.0f) {
        if (lt::VirtualCamera* cam = cam01.get())
            cam->field_of_view = fov;
        else
            note_missing(*this, "cam01");
    }
}

void CarManager2::drive_units(bool fast) { drive_fleet(world(), kSpeed, fast); }

// Not offered by the frame logic; a scene that shows the road button gets the road's scenery and
// hides what the road covers.
void CarManager2::show_road_scenery(int path) {
    const auto hide_all = [](const std::vector<lt::ObjectRef>& objects) {
        for (const lt::ObjectRef& o : objects) show(o.get(), false);
    };
    show(element(Levels, 0), true);
    if (path == 0) return;
    show(element(Levels, 1), true);
    show(element(Levels, 2), path == 2);
    hide_all(Level01Obj);
    if (path == 2) hide_all(Level02Obj);
}

void CarManager2::bind(lt::Registry& registry) {
    registry.add<CarManager2>("CarManager2")
        .field("Menus", &CarManager2::Menus, {.size = 5})
        .field("CurrentMergeV", &CarManager2::CurrentMergeV)
        .field("CurrentAddV", &CarManager2::CurrentAddV)
        .field("CurrentIncomeV", &CarManager2::CurrentIncomeV)
        .field("CurrentAddRoadV", &CarManager2::CurrentAddRoadV)
        .field("CurrentNextMapV", &CarManager2::CurrentNextMapV)
        .field("addRoadTxt", &CarManager2::addRoadTxt)
        .field("AddMax", &CarManager2::AddMax)
        .field("ClickHand", &CarManager2::ClickHand)
        .field("UpdateUI", &CarManager2::UpdateUI)
        .field("cam01", &CarManager2::cam01)
        .field("AddCarCount", &CarManager2::AddCarCount)
        .field("isAddCar", &CarManager2::isAddCar)
        .field("CarsParent", &CarManager2::CarsParent)
        .field("CarPrefab", &CarManager2::CarPrefab, {.size = 5})
        .field("CarObjs", &CarManager2::CarObjs, {.size = 4})
        .field("Paths", &CarManager2::Paths, {.size = 5})
        .field("Levels", &CarManager2::Levels, {.size = 5})
        .field("Level01Obj", &CarManager2::Level01Obj)
        .field("Level02Obj", &CarManager2::Level02Obj)
        .field("MoneyPoints", &CarManager2::MoneyPoints, {.size = 15})
        .field("currentPath", &CarManager2::currentPath)
        .field("touchCounts", &CarManager2::touchCounts)
        .field("isTouch", &CarManager2::isTouch)
        .field("CarCount", &CarManager2::CarCount)
        .field("CurrentMergeValue", &CarManager2::CurrentMergeValue)
        .field("CurrentAddValue", &CarManager2::CurrentAddValue)
        .field("CurrentIncomeValue", &CarManager2::CurrentIncomeValue)
        .field("CurrentAddRoadValue", &CarManager2::CurrentAddRoadValue)
        .field("CurrentNextMapValue", &CarManager2::CurrentNextMapValue)
        .field("LapProfit", &CarManager2::LapProfit)
        .method("addCar", &CarManager2::addCar)
        .method("mergeCars", &CarManager2::mergeCars)
        .method("addIncome", &CarManager2::addIncome)
        .method("addRoad", &CarManager2::addRoad)
        .method("nextMap", &CarManager2::nextMap);
}

}  // namespace game
