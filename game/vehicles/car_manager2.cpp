// The five-stage fleet manager: scene start, the frame, the fleet (release chain on the tier roads,
// spawn queue, merges up to tier 5 with trails, tap speed-up), the stage that follows the fleet, and
// the menu (prices, gates, stage menus, purchases).
#include "game/vehicles/car_manager2.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "game/base/money.h"
#include "game/base/store_keys.h"
#include "game/flow/game_manager.h"
#include "game/flow/touch_gate.h"
#include "game/paths/path_follower.h"
#include "game/vehicles/car_type.h"

namespace game {

namespace {

using namespace fleet;

// The income-level gates in the order they open; [7]..[10] are the stages' own.
constexpr std::size_t kIncomeGates[] = {0, 1, 2, 3, 4, 5, 6, 11, 12, 13, 14};

struct Stage {
    StageLevel level;
    int vehicle_cap;
    int incomes_to_end;  // open "Income" gates that close the stage's income purchases
    int income_step;     // what an income level raises the stored price by
};
constexpr Stage kStages[] = {
    {StageLevel::Level01, 6, 3, 50},    {StageLevel::Level02, 9, 6, 100},   {StageLevel::Level03, 12, 9, 200},
    {StageLevel::Level04, 15, 12, 300}, {StageLevel::Level05, 18, 15, 400},
};

const Stage* stage_of(const PlayerRecord* p) {
    if (!p) return nullptr;
    for (const Stage& stage : kStages)
        if (stage.level == p->stageLevel) return &stage;
    return nullptr;
}

// What a money gate pays per tier: one lap past every gate earns the sum over the fleet.
constexpr std::int64_t kGatePay[kTierCount] = {1, 5, 25, 125, 625};

}  // namespace

bool CarManager2::ignoreUI() { return pointer_over_ui(world()); }

lt::PathCreator* CarManager2::road(int path) { return road_at(*this, Paths, path); }

lt::Object* CarManager2::spawn_vehicle(int tier, lt::PathCreator* on) {
    return fleet::spawn_vehicle(*this, CarPrefab, CarsParent, tier, on);
}

// --- Scene start ------------------------------------------------------------------------------

// The stage is not set here: it follows the fleet from the first frame that has a vehicle.
void CarManager2::on_start() {
    lt::Store& s = store();
    player = world().find_first<PlayerRecord>();
    if (!player) note_missing(*this, "player");
    // The stored fleet is rebuilt each tier on its own road.
    chain_.begin(*this, s, [this](int tier) { spawn_vehicle(tier, road(tier - 1)); });
    if (keys::FirstTime.get(s) == 0) {
        spawn_vehicle(1, road(currentPath));
        keys::Car[0].add(s, 1);
        keys::addCar.add(s, 5);
        keys::mergeCar.add(s, 10);
        keys::income.add(s, 25);
        keys::FirstTime.set(s, 1);
    }
}

// --- The frame --------------------------------------------------------------------------------

void CarManager2::on_update() {
    const float dt = world().time().delta;
    lt::Store& s = store();
    show_income_label(LapProfit, " / lap");
    currentPath = keys::CurrentPath.get(s);
    show_prices(s, {CurrentMergeV.get(), CurrentAddV.get(), CurrentIncomeV.get(), CurrentAddRoadV.get(),
                    CurrentNextMapV.get()},
                CurrentMergeValue, CurrentAddValue, "$" + std::to_string(keys::nextMap.get(s)));
    open_money_gates();
    for (int tier = 1; tier <= kTierCount; ++tier)
        fleet_[static_cast<std::size_t>(tier - 1)] = count_live_with_tag(world(), kTierTags[tier - 1]);
    follow_fleet_stage();
    CarCount = weighted_fleet_count(world());
    std::int64_t per_gate = 0;
    for (std::size_t i = 0; i < kTierCount; ++i) per_gate += kGatePay[i] * static_cast<std::int64_t>(fleet_[i]);
    LapProfit = static_cast<float>(static_cast<std::int64_t>(count_live_with_tag(world(), "Income")) * per_gate);
    gate_merge_button();
    run_stage_menus();
    run_spawn_queue(dt);
    chain_.step(dt);
    run_tap_speed_up(dt);
}

// With income level k (1 to 10) the first k + 1 income gates are open and the rest closed.
void CarManager2::open_money_gates() {
    CurrentIncomeValue = keys::CurrentIncome.get(store());
    const int level = CurrentIncomeValue;
    if (level < 1 || level > 10) return;
    for (std::size_t i = 0; i < std::size(kIncomeGates); ++i)
        show(element(MoneyPoints, kIncomeGates[i]), static_cast<int>(i) <= level);
}

// The stage is the highest tier on the roads: it shows that stage's scenery alone, opens the stage
// gates up to it and widens the camera. With no vehicle at all nothing changes.
void CarManager2::follow_fleet_stage() {
    int highest = 0;
    for (int tier = 1; tier <= kTierCount; ++tier)
        if (fleet_[static_cast<std::size_t>(tier - 1)] > 0) highest = tier;
    if (highest == 0) return;

    if (PlayerRecord* p = player.get()) p->stageLevel = static_cast<StageLevel>(highest - 1);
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

void CarManager2::gate_merge_button() {
    const lt::Store& s = store();
    const int price = keys::mergeCar.get(s);
    bool mergeable = false;
    for (std::size_t i = 0; i < 4; ++i) mergeable = mergeable || fleet_[i] >= 3;
    gate(element(Menus, 1), CurrentMergeV.get(), mergeable && keys::Money.get(s) >= price);
    CurrentMergeValue = price;
}

void CarManager2::run_stage_menus() {
    const Stage* stage = stage_of(player.get());
    if (!stage) return;
    lt::Store& s = store();
    // Bought vehicles still queued and stored ones the chain has still to bring out count too.
    const int fleet = add_clamped(add_clamped(CarCount, std::max(0, AddCarCount)), chain_.pending_weighted());
    CurrentAddValue = apply_vehicle_cap(s, fleet, stage->vehicle_cap, element(Menus, 0), CurrentAddV.get(),
                                        AddMax.get());
    const int money = keys::Money.get(s);
    const int incomes = static_cast<int>(count_live_with_tag(world(), "Income"));
    if (incomes < stage->incomes_to_end) {
        gate(element(Menus, 2), CurrentIncomeV.get(), money >= keys::income.get(s));
    } else if (stage->level != StageLevel::Level05) {
        gate(element(Menus, 2), CurrentIncomeV.get(), false);
    } else {
        if (keys::Level.get(s) == 3) keys::nextMap.set(s, 500000);
        show(element(Menus, 2), false);
        show(element(Menus, 3), false);
        show(element(Menus, 4), true);
        gate(element(Menus, 4), CurrentNextMapV.get(), money >= keys::nextMap.get(s));
    }
}

// --- Spawn queue and purchases ------------------------------------------------------------------

void CarManager2::addCar() {
    AddCarCount = add_clamped(AddCarCount, 1);
    keys::Car[0].add(store(), 1);
    keys::addCar.add(store(), 20);
    charge(CurrentAddValue);
    play_purchase_sound();
}

// Nothing in these scenes marks the spawn zone, so the queue releases one vehicle every 0.5 s.
void CarManager2::run_spawn_queue(float dt) {
    if (isAddCar) return;
    if (interval_elapsed(elapsed2, 0.5f, dt) && AddCarCount > 0) {
        spawn_vehicle(1, road(currentPath));
        AddCarCount -= 1;
    }
}

void CarManager2::addIncome() {
    play_purchase_sound();
    if (const Stage* stage = stage_of(player.get())) buy_income(store(), stage->income_step);
}

// Not offered by the frame logic; a scene that shows the road button moves the whole fleet onto the
// bought road.
void CarManager2::addRoad() {
    const auto hide_all = [](const std::vector<lt::ObjectRef>& objects) {
        for (const lt::ObjectRef& o : objects) show(o.get(), false);
    };
    buy_road(*this, Menus, player.get(), Paths, [&](int path) {
        show(element(Levels, 0), true);
        if (path == 0) return;
        show(element(Levels, 1), true);
        show(element(Levels, 2), path == 2);
        hide_all(Level01Obj);
        if (path == 2) hide_all(Level02Obj);
    });
}

// There is no map after the five stages: the button only shows the closing panel for 3 s.
void CarManager2::nextMap() {
    show(UpdateUI.get(), true);
    start_sequence(uiCancel(), "uiCancel");
}

lt::Sequence CarManager2::uiCancel() {
    co_await lt::wait(3.0f);
    show(UpdateUI.get(), false);
}

// --- Merging ------------------------------------------------------------------------------------

void CarManager2::mergeCars() {
    play_purchase_sound();
    lt::Object* parent = CarsParent.get();
    if (!parent) note_missing(*this, "CarsParent");
    if (!parent || parent->transform().child_count() == 0) return;

    std::array<std::vector<lt::Object*>, 4> lists;
    for (std::size_t i = 0; i < lists.size(); ++i) lists[i] = live_with_tag(world(), kTierTags[i]);
    keys::mergeCar.add(store(), 50);
    int lower = 0;
    for (int tier = 1; tier <= 4 && lower == 0; ++tier)
        if (lists[static_cast<std::size_t>(tier - 1)].size() >= 3) lower = tier;
    if (lower == 0) return;
    const int upper = lower + 1;
    const std::vector<lt::Object*>& list = lists[static_cast<std::size_t>(lower - 1)];

    lt::Store& s = store();
    take_three(s, keys::Car[static_cast<std::size_t>(lower - 1)]);
    keys::Car[static_cast<std::size_t>(upper - 1)].add(s, 1);

    lt::Object* survivor = list[0];
    lt::Transform& st = survivor->transform();
    // The body is the vehicle's first child. One already on its way out (a second merge in the
    // same frame) is not the body any more.
    for (std::size_t i = 0; i < st.child_count(); ++i) {
        lt::Object* child = st.child(i);
        if (child->destroy_pending()) continue;
        world().destroy(child);
        break;
    }
    world().destroy(list[2]);
    world().destroy(list[1]);
    auto* follower = survivor->get_component<PathFollower>();
    if (follower) follower->followedPath = road(upper - 1);
    survivor->set_tag(kTierTags[static_cast<std::size_t>(upper - 1)]);

    const auto body_index = static_cast<std::size_t>(upper - 2);
    lt::Object* body =
        put_on_body(*this, *survivor, body_index < CarObjs.size() ? CarObjs[body_index] : lt::TemplateRef{}, "CarObjs");
    if (body) give_trail(*survivor, *body);
    merge_flourish(*this, *survivor);
    charge(CurrentMergeValue);
}

// The trail rides on the body's first child and is remembered by the vehicle's follower.
void CarManager2::give_trail(lt::Object& survivor, lt::Object& body) {
    GameManager* director = GameManager::intance.get();
    if (!director || !director->TrailEffect) {
        if (director) note_missing(*director, "TrailEffect");
        return;
    }
    lt::Transform& bt = body.transform();
    lt::Object* holder = &body;
    if (bt.child_count() > 0) {
        holder = bt.child(0);
    } else {
        const std::string where = object().path() + ": CarManager2.CarObjs";
        log().warn_once(where, where + ": the body " + body.name() +
                                   " has no child to carry the trail; the trail rides on the body itself");
    }
    lt::Object* trail = world().spawn(director->TrailEffect.get(), holder->transform().position(),
                                      lt::identity_rotation(), holder);
    trail->transform().set_rotation(lt::identity_rotation());
    trail->transform().set_local_position({0.57f, -0.04f, 0.0f});
    trail->transform().set_local_scale({2.0f, 0.5f, 2.0f});
    if (auto* follower = survivor.get_component<PathFollower>()) follower->Trail = trail;
}

// --- Tap speed-up -------------------------------------------------------------------------------

// Every vehicle takes the fleet speed: nothing in these scenes holds one back by its agent.
void CarManager2::run_tap_speed_up(float dt) {
    const bool fast = run_tap_credit(*this, touchCounts, isTouch, elapsed, dt, ClickHand.get());
    const float speed = fast ? 25.0f : 15.0f;
    for (lt::Object* car : whole_fleet(world())) {
        auto* agent = car->get_component<CarType>();
        if (agent && agent->isCarTouch) continue;
        if (auto* follower = car->get_component<PathFollowerBase>()) follower->speed = speed;
    }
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
