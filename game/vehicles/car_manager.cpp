// The fleet manager: its scene-start set-up, the frame, the fleet half (release chain, spawn queue,
// merges, tap speed-up, measured income) and the menu half (prices, gates, stages, purchases).
#include "game/vehicles/car_manager.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "game/base/money.h"
#include "game/base/store_keys.h"
#include "game/flow/level_spawner.h"
#include "game/flow/new_map.h"
#include "game/flow/number_text.h"
#include "game/flow/touch_gate.h"
#include "game/paths/path_follower.h"
#include "game/vehicles/car_type.h"
#include "game/vehicles/vehicle_tiers.h"

namespace game {

namespace {

using namespace fleet;

// The next-map price of the stage's last step, by stored "Level"; 0 leaves the stored price as it is.
int next_map_price(StageLevel stage, int level) {
    if (stage == StageLevel::Level01) {
        switch (level) {
            case 1: return 20000;
            case 2: return 30000;
            case 3: return 50000;
            default: return 0;
        }
    }
    switch (level) {
        case 1: return 100000;
        case 2:
        case 3: return 300000;
        default: return 0;
    }
}

}  // namespace

bool CarManager::ignoreUI() { return pointer_over_ui(world()); }

lt::PathCreator* CarManager::road(int path) { return road_at(*this, Paths, path); }

lt::Object* CarManager::spawn_vehicle(int tier) {
    return fleet::spawn_vehicle(*this, CarPrefab, CarsParent, tier, road(currentPath));
}

// --- Scene start ------------------------------------------------------------------------------

void CarManager::on_start() {
    lt::Store& s = store();
    currentPath = keys::CurrentPath.get(s);
    player = world().find_first<PlayerRecord>();
    PlayerRecord* p = player.get();
    if (!p) note_missing(*this, "player");
    switch (keys::CurrentPath.get(s)) {
        case 0:
            if (p) p->stageLevel = StageLevel::Level01;
            show(element(Menus, 3), false);
            show(element(Menus, 4), false);
            CurrentIncomeValue = 0;
            break;
        case 1:
            if (p) p->stageLevel = StageLevel::Level02;
            show_road_scenery(1);
            break;
        case 2:
            if (p) p->stageLevel = StageLevel::Level03;
            show_road_scenery(2);
            break;
        default: break;
    }
    chain_.begin(*this, s, [this](int tier) { spawn_vehicle(tier); });
    if (keys::FirstTime.get(s) == 0) seed_new_game();
}

// The counts were read before the seeding, so the chain releases nothing in a new game: its one
// vehicle is spawned here, and from the next launch on it comes from the stored "Car01".
void CarManager::seed_new_game() {
    lt::Store& s = store();
    spawn_vehicle(1);
    keys::Car[0].add(s, 1);
    keys::addCar.add(s, 20);
    keys::mergeCar.add(s, 30);
    keys::income.add(s, 25);
    keys::Checkout[0].set(s, 5.0f);
    keys::CurrentLevel[0].set(s, 1);
    keys::Checkout[1].set(s, 5.0f);
    keys::CurrentLevel[1].set(s, 1);
    keys::Checkout[2].set(s, 5.0f);
    keys::CurrentLevel[2].set(s, 1);
    keys::CustomerCapacity[0].set(s, 1);
    keys::CustomerCapacity[1].set(s, 1);
    keys::CustomerCapacity[2].set(s, 1);
    keys::FirstTime.set(s, 1);
}

// --- The frame --------------------------------------------------------------------------------

void CarManager::on_update() {
    const float dt = world().time().delta;
    show_income_label(LapProfit, " / sec");
    currentPath = keys::CurrentPath.get(store());
    show_prices(store(), {CurrentMergeV.get(), CurrentAddV.get(), CurrentIncomeV.get(), CurrentAddRoadV.get(),
                          CurrentNextMapV.get()},
                CurrentMergeValue, CurrentAddValue, next_map_text(keys::nextMap.get(store())));
    open_money_gates();
    count_fleet();
    gate_merge_button();
    run_stage_menus();
    run_spawn_queue(dt);
    // The road carries the stage's cap and no more: a larger stored fleet (a store from before the
    // cap counted the queue) waits in the chain until merges make room.
    chain_.step(dt, road_cap_ > 0 && std::max(CarCount, on_road_) >= road_cap_);
    run_tap_speed_up(dt);
}

// The whole stored fleet by the cap's weighing: on the road, in the spawn queue, or still to come
// out of the release chain.
int CarManager::stored_fleet() const {
    return add_clamped(add_clamped(CarCount, std::max(0, AddCarCount)), chain_.pending_weighted());
}

// Tier-4 vehicles count twice and tier-5 ones not at all: the add-vehicle cap compares this number.
void CarManager::count_fleet() {
    lt::World& w = world();
    CarCount = weighted_fleet_count(w);
    on_road_ = static_cast<int>(whole_fleet(w).size());
    if (interval_elapsed(elapsed3, 9.99f, w.time().delta)) {
        const std::int64_t earned =
            static_cast<std::int64_t>(keys::moneyM1.get(store())) - keys::moneyM2.get(store());
        LapProfit = static_cast<float>(earned);
    }
}

// --- Spawn queue --------------------------------------------------------------

void CarManager::addCar() {
    AddCarCount = add_clamped(AddCarCount, 1);
    keys::Car[0].add(store(), 1);
    keys::addCar.add(store(), 30);
    charge(CurrentAddValue);
    play_purchase_sound();
}

// The timer stands still while the spawn zone is occupied, so a queued vehicle waits for it to clear.
void CarManager::run_spawn_queue(float dt) {
    if (isAddCar) return;
    if (interval_elapsed(elapsed2, 0.5f, dt) && AddCarCount > 0) {
        spawn_vehicle(1);
        AddCarCount -= 1;
    }
}

// --- Merging ------------------------------------------------------------------------------------

void CarManager::mergeCars() {
    play_purchase_sound();
    lt::Object* parent = CarsParent.get();
    if (!parent) note_missing(*this, "CarsParent");
    if (!parent || parent->transform().child_count() == 0) return;

    std::vector<lt::Object*> tier1 = live_with_tag(world(), "Car01");
    std::vector<lt::Object*> tier2 = live_with_tag(world(), "Car02");
    keys::mergeCar.add(store(), 60);

    struct Row {
        int lower;
        std::vector<lt::Object*>* list;
        std::size_t body;   // into CarObjs
        std::size_t queue;  // into Queues
        int income_from, income_to;
    };
    if (tier1.size() < 3 && tier2.size() < 3) return;
    const Row row = tier1.size() >= 3 ? Row{1, &tier1, 0, 1, 0, 1} : Row{2, &tier2, 1, 2, 1, 2};
    const int upper = row.lower + 1;
    std::vector<lt::Object*>& list = *row.list;

    lt::Store& s = store();
    take_three(s, keys::Car[static_cast<std::size_t>(row.lower - 1)]);
    keys::Car[static_cast<std::size_t>(upper - 1)].add(s, 1);

    lt::Object* survivor = list[0];
    lt::Transform& st = survivor->transform();
    if (st.child_count() > 0) world().destroy(st.child(st.child_count() - 1));
    world().destroy(list[2]);
    world().destroy(list[1]);
    show(element(Queues, row.queue), true);
    if (keys::CurrentIncome.get(s) == row.income_from) keys::CurrentIncome.set(s, row.income_to);

    survivor->set_tag(kTierTags[upper - 1]);
    if (auto* agent = survivor->get_component<CarType>()) agent->carType = upper;
    put_on_body(*this, *survivor, row.body < CarObjs.size() ? CarObjs[row.body] : lt::TemplateRef{}, "CarObjs");
    merge_flourish(*this, *survivor);
    charge(CurrentMergeValue);
}

// --- Tap speed-up -------------------------------------------------------------------------------

void CarManager::run_tap_speed_up(float dt) {
    const bool fast = run_tap_credit(*this, touchCounts, isTouch, elapsed, dt, ClickHand.get());
    const float speed = fast ? 5.0f : 2.0f;
    const float playback = fast ? 1.2f : 1.0f;
    // Vehicles held back by their proximity test keep the creeping speed their agent gives them.
    for (lt::Object* car : whole_fleet(world())) {
        auto* agent = car->get_component<CarType>();
        if (agent && agent->isTouch) continue;
        if (auto* follower = car->get_component<PathFollowerBase>()) follower->speed = speed;
        if (lt::Animator* anim = agent ? agent->anim.get() : nullptr) anim->speed = playback;
    }
}

// --- Menu: prices, gates, stages ----------------------------------------------------------------

// Each income level opens one more money gate: level 1 the first two, level 6 all seven. The first
// two levels also open the hamburger and pizza queues.
void CarManager::open_money_gates() {
    CurrentIncomeValue = keys::CurrentIncome.get(store());
    const int level = CurrentIncomeValue;
    if (level < 1 || level > 6) return;
    for (std::size_t i = 0; i < 7; ++i) show(element(MoneyPoints, i), static_cast<int>(i) <= level);
    if (level <= 2) show(element(Queues, 1), true);
    if (level == 2) show(element(Queues, 2), true);
}

void CarManager::gate_merge_button() {
    const lt::Store& s = store();
    const int price = keys::mergeCar.get(s);
    const bool enough = keys::Money.get(s) >= price;
    const bool mergeable = count_live_with_tag(world(), "Car01") >= 3 || count_live_with_tag(world(), "Car02") >= 3;
    gate(element(Menus, 1), CurrentMergeV.get(), mergeable && enough);
    CurrentMergeValue = price;
}

void CarManager::run_stage_menus() {
    PlayerRecord* p = player.get();
    if (!p) return;
    lt::Store& s = store();
    const int money = keys::Money.get(s);
    const int incomes = static_cast<int>(count_live_with_tag(world(), "Income"));
    const auto gate_by = [&](std::size_t button, lt::Text* label, const keys::IntKey& price) {
        gate(element(Menus, button), label, money >= price.get(s));
    };
    const auto show_next_map = [&](StageLevel stage) {
        if (const int price = next_map_price(stage, keys::Level.get(s))) keys::nextMap.set(s, price);
        show(element(Menus, 4), true);
        gate_by(4, CurrentNextMapV.get(), keys::nextMap);
    };

    road_cap_ = 0;
    switch (p->stageLevel) {
        case StageLevel::Level01:
            road_cap_ = 12;
            CurrentAddValue = apply_vehicle_cap(s, stored_fleet(), 12, element(Menus, 0), CurrentAddV.get(), AddMax.get());
            if (lt::Object* panel = MainMenu2.get(); panel && panel->active_in_hierarchy()) refresh_speed_up_panel();
            // Gated here as in the later stages, so an income level is never sold below its price.
            gate_by(2, CurrentIncomeV.get(), keys::income);
            if (incomes >= 3 && first_road_price > 0) {
                // The road to the second stage, offered as the second stage offers the third.
                keys::addRoad.set(s, first_road_price);
                show(element(Menus, 2), false);
                show(element(Menus, 4), false);
                show(element(Menus, 3), true);
                gate_by(3, CurrentAddRoadV.get(), keys::addRoad);
            } else if (incomes >= 3) {
                show(element(Menus, 3), false);
                show_next_map(StageLevel::Level01);
            } else {
                show(element(Menus, 4), false);
            }
            break;
        case StageLevel::Level02:
            road_cap_ = 12;
            CurrentAddValue = apply_vehicle_cap(s, stored_fleet(), 12, element(Menus, 0), CurrentAddV.get(), AddMax.get());
            if (incomes >= 5) {
                keys::addRoad.set(s, 10000);
                show(element(Menus, 2), false);
                show(element(Menus, 3), true);
                gate_by(3, CurrentAddRoadV.get(), keys::addRoad);
            } else {
                gate_by(2, CurrentIncomeV.get(), keys::income);
            }
            break;
        case StageLevel::Level03:
            road_cap_ = 15;
            CurrentAddValue = apply_vehicle_cap(s, stored_fleet(), 15, element(Menus, 0), CurrentAddV.get(), AddMax.get());
            if (incomes >= 7) {
                show(element(Menus, 2), false);
                show(element(Menus, 3), false);
                show_next_map(StageLevel::Level03);
            } else {
                gate_by(2, CurrentIncomeV.get(), keys::income);
            }
            break;
        default: break;
    }
}

void CarManager::refresh_speed_up_panel() {
    lt::Store& s = store();
    for (std::size_t k = 0; k < 3; ++k)
        if (lt::Text* label = element(Menus2, k))
            label->text = "Level " + std::to_string(keys::CurrentLevel[k].get(s));
    const int money = keys::Money.get(s);
    for (std::size_t k = 0; k < 3; ++k) {
        lt::Object* queue = element(Queues, k);
        if (!queue || !queue->active_in_hierarchy()) continue;
        lt::Button* button = element(MainMenu2Elements, k);
        show(button, true);
        gate(button, element(Menus2, k), money >= 100 && keys::CurrentLevel[k].get(s) <= 7);
    }
}

void CarManager::show_road_scenery(int path) {
    if (path == 1) {
        show(element(Levels, 0), true);
        show(element(Levels, 1), true);
        show(element(Levels, 2), false);
    } else if (path == 2) {
        show(element(Levels, 0), true);
        show(element(Levels, 1), true);
        show(element(Levels, 2), true);
    }
}

// --- Menu: purchases ----------------------------------------------------------------------------

// The price charged is the one the label showed; the stored price is raised for the next purchase.
void CarManager::addIncome() {
    play_purchase_sound();
    PlayerRecord* p = player.get();
    if (!p) return;
    int step = 0;
    switch (p->stageLevel) {
        case StageLevel::Level01: step = 50; break;
        case StageLevel::Level02: step = 100; break;
        case StageLevel::Level03: step = 200; break;
        default: return;
    }
    buy_income(store(), step);
}

void CarManager::addRoad() {
    buy_road(*this, Menus, player.get(), Paths, [this](int path) { show_road_scenery(path); });
}

void CarManager::nextMap() {
    lt::Store& s = store();
    const int level = keys::Level.get(s);
    if (level == 1 || level == 2) {
        charge(keys::nextMap.get(s));
        if (PlayerRecord* p = player.get()) p->stageLevel = StageLevel::Level01;
        seed_new_map(s, {keys::Car, keys::addCar, 1});
        if (LevelSpawner* spawner = world().find_first<LevelSpawner>())
            spawner->NextLevel();
        else
            note_missing(*this, "LevelSpawner");
    }
    if (keys::Level.get(s) > 2) {
        show(UpdateUI.get(), true);
        start_sequence(uiCancel(), "uiCancel");
    }
}

lt::Sequence CarManager::uiCancel() {
    co_await lt::wait(3.0f);
    show(UpdateUI.get(), false);
}

void CarManager::speed_up_counter(std::size_t counter) {
    lt::Store& s = store();
    keys::Checkout[counter].set(s, keys::Checkout[counter].get(s) - 0.5f);
    keys::CurrentLevel[counter].add(s, 1);
    charge(100);
}

void CarManager::SpeedUpFries() { speed_up_counter(0); }
void CarManager::SpeedUpHamburger() { speed_up_counter(1); }
void CarManager::SpeedUpPizza() { speed_up_counter(2); }

void CarManager::openMainMenu2() { show(MainMenu2.get(), true); }

void CarManager::closeMainMenu2() {
    show(MainMenu2.get(), false);
    show(UpdateUI.get(), false);
}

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
