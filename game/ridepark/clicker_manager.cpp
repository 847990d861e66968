// The ride park's manager: its configuration of the skeleton, and the park's own steps (capsules,
// ride upgrades, hints and ride speeds, the park's bar).
#include "game/ridepark/clicker_manager.h"

#include <array>
#include <string>
#include <string_view>

#include "engine/anim/animator.h"
#include "game/base/manager_support.h"
#include "game/base/missing_reference.h"
#include "game/base/money.h"
#include "game/base/store_keys.h"
#include "game/flow/number_text.h"
#include "game/flow/purchase.h"
#include "game/flow/score_manager.h"
#include "game/ridepark/ride_table.h"
#include "game/vehicles/vehicle_tiers.h"

namespace game {

namespace {

constexpr std::array<std::string_view, kTierCount> kClickerTags = {"Clicker01", "Clicker02", "Clicker03",
                                                                    "Clicker04", "Clicker05"};

// A new game starts with 500 money, a capsule price of 5, ticket prices of 1, turning speeds of 0.5
// and the opening costs of the three rides' money points.
constexpr Seed kNewGame[] = {
    seed_set(keys::Money, 500),         seed_add(keys::addC, 5),
    seed_set(keys::priceC[0], 1),       seed_set(keys::priceC[1], 1),
    seed_set(keys::priceC[2], 1),       seed_set(keys::speedC[0], 0.5f),
    seed_set(keys::speedC[1], 0.5f),    seed_set(keys::speedC[2], 0.5f),
    seed_set(keys::Price[0], 250),      seed_set(keys::Price[1], 10),
    seed_set(keys::Price[2], 500),      seed_set(keys::Speed[0], 300),
    seed_set(keys::Speed[1], 50),       seed_set(keys::Speed[2], 1000),
    seed_set(keys::Luna[0], 1500),      seed_set(keys::Luna[1], 500),
    seed_set(keys::Luna[2], 3000),      seed_add(keys::mergeCar, 30),
    seed_add(keys::income, 25),         seed_set(keys::Checkout[0], 5.0f),
    seed_set(keys::CurrentLevel[0], 1), seed_set(keys::Checkout[1], 5.0f),
    seed_set(keys::CurrentLevel[1], 1), seed_set(keys::Checkout[2], 5.0f),
    seed_set(keys::CurrentLevel[2], 1), seed_set(keys::CustomerCapacity[0], 7),
    seed_set(keys::CustomerCapacity[1], 7), seed_set(keys::CustomerCapacity[2], 7),
};

// The park's bar has rules of its own; the stages only price its income purchases.
constexpr StageRow kStages[] = {
    {StageLevel::Level01, 0, 0, 50, StageEnd::close_income, 0, {}, false},
    {StageLevel::Level02, 0, 0, 100, StageEnd::close_income, 0, {}, false},
    {StageLevel::Level03, 0, 0, 200, StageEnd::close_income, 0, {}, false},
};

// The map after the park is a vehicle town, which starts from its own keys: without them it would
// open with an empty road and vehicles at $0 (the park's new game already wrote "FirstTime", so the
// town does not seed them). So the town's first vehicle and its price are written too, as the
// town's own move to a new map writes them.
constexpr NewMapSeeds kNewMap[] = {{&keys::Clicker, &keys::addC, 7}, {&keys::Car, &keys::addCar, 7}};

constexpr TierConfig kConfig{
    .tags = &kClickerTags,
    .counts = &keys::Clicker,
    .parent_field = "CParent",
    .templates_field = "CPrefab",
    .bodies_field = "CObjs",
    .new_game = kNewGame,
    .stage_from_road = StageFromRoad::first_road,
    .merge_price_step = 60,
    .merge_opens_queues = true,
    .set_agent_tier = set_agent_tier,
    // The park's merge control is gated by a GateByMerge of the scene.
    .gates_merge_button = false,
    .counts_fleet = false,
    .stages = kStages,
    .new_map = kNewMap,
};

}  // namespace

ClickerManager::ClickerManager() : TierManager(*this, kConfig, {&CParent, &CPrefab, &CObjs}) {}

lt::Object* ClickerManager::hub(int ride) const {
    switch (ride) {
        case 1: return Luna01Parent.get();
        case 2: return Luna02Parent.get();
        case 3: return Luna03Parent.get();
        default: return nullptr;
    }
}

const std::vector<lt::TemplateRef>& ClickerManager::capsule_templates(int ride) const {
    return ride == 1 ? Luna01Prefab : ride == 2 ? Luna02Prefab : Luna03Prefab;
}

int& ClickerManager::next_capsule(int ride) {
    return ride == 1 ? currentLunaNum11 : ride == 2 ? currentLunaNum22 : currentLunaNum33;
}

bool ClickerManager::queue_open(std::size_t i) const {
    const lt::Object* queue = element(Queues, i);
    return queue && queue->active_in_hierarchy();
}

bool ClickerManager::at_control_point() const {
    const PlayerRecord* p = player_record();
    return p && p->playerstatus == PlayerStatus::InOrder;
}

// --- Scene start: the capsule restore ----------------------------------------------------------

// Each ride's countdown starts at its built count and its next capsule number follows it; the
// restore begins 0.2 s after the start.
void ClickerManager::start_rebuild() {
    const lt::Store& s = store();
    currentLunaNum1 = kRides[0].built_key.get(s);
    currentLunaNum2 = kRides[1].built_key.get(s);
    currentLunaNum3 = kRides[2].built_key.get(s);
    currentLunaNum11 = currentLunaNum1 > 0 ? add_clamped(currentLunaNum1, 1) : 1;
    currentLunaNum22 = currentLunaNum2 > 0 ? add_clamped(currentLunaNum2, 1) : 1;
    currentLunaNum33 = currentLunaNum3 > 0 ? add_clamped(currentLunaNum3, 1) : 1;
    start_sequence(Clicker01Check(), "Clicker01Check");
}

lt::Sequence ClickerManager::Clicker01Check() {
    co_await lt::wait(0.2f);
    isLuna01 = true;
    isLuna02 = true;
    isLuna03 = true;
}

// Rebuilds each ride's bought capsules from the highest number down, one per restore interval,
// at the places the purchases gave them.
void ClickerManager::run_rebuild(float dt) {
    struct Restore {
        bool& running;
        float& timer;
        int& countdown;
    };
    Restore restores[3] = {{isLuna01, Clicker01Elapsed, currentLunaNum1},
                           {isLuna02, Clicker02Elapsed, currentLunaNum2},
                           {isLuna03, Clicker03Elapsed, currentLunaNum3}};
    for (const Ride& r : kRides) {
        Restore& x = restores[r.number - 1];
        if (!x.running) continue;
        if (!interval_elapsed(x.timer, r.restore_interval, dt)) continue;
        // A countdown already at 0 names no capsule (a purchase may have raised the stored count
        // of a ride that had none at the scene start).
        if (r.built_key.get(store()) >= 1 && x.countdown >= 1) {
            spawn_capsule(r.number, x.countdown);
            x.countdown -= 1;
        }
        if (x.countdown < 1) x.running = false;
    }
}

// --- Capsules ---------------------------------------------------------------------------------

void ClickerManager::spawn_capsule(int ride, int k) {
    const Ride* r = ride_of(ride);
    lt::Object* h = hub(ride);
    const std::vector<lt::TemplateRef>& templates = capsule_templates(ride);
    const char* const template_fields[3] = {"Luna01Prefab", "Luna02Prefab", "Luna03Prefab"};
    const char* const hub_fields[3] = {"Luna01Parent", "Luna02Parent", "Luna03Parent"};
    if (!r) return;
    if (templates.empty() || !templates[0]) {
        note_missing(*this, template_fields[ride - 1]);
        return;
    }
    if (!h) {
        note_missing(*this, hub_fields[ride - 1]);
        return;
    }
    lt::Object* capsule = world().spawn(templates[0].get(), h->transform().position(), lt::identity_rotation(), h);
    if (capsule && r->degrees_per_capsule > 0.0f)
        capsule->transform().set_local_euler_angles({0.0f, static_cast<float>(k) * r->degrees_per_capsule, 0.0f});
}

void ClickerManager::addClicker() {
    if (const Ride* r = ride_of(currentLuna)) r->pending_key.add(store(), 1);
    keys::addC.add(store(), 50);
    charge(CurrentAddValue);
    play_purchase_sound();
}

// A purchase is built on the ride that is current when its turn comes; one whose ride is no
// longer current is used up without a capsule. While no ride is current (a relaunch with seats
// bought in the last half second before the game closed) each is built on its own ride: it was
// paid for, and nobody has walked to another ride since.
void ClickerManager::run_purchase_queue(float dt) {
    if (isAddC) return;
    if (!interval_elapsed(elapsed2, 0.5f, dt)) return;
    lt::Store& s = store();
    for (const Ride& r : kRides) {
        const int pending = r.pending_key.get(s);
        if (pending < 1) continue;
        if (currentLuna == r.number || currentLuna == 0) {
            int& next = next_capsule(r.number);
            spawn_capsule(r.number, next);
            r.built_key.set(s, next);
            next = add_clamped(next, 1);
        }
        r.pending_key.set(s, pending - 1);
    }
}

// --- Ticket and speed upgrades ------------------------------------------------------------------

void ClickerManager::increasePrice() {
    if (const Ride* r = ride_of(currentLuna)) {
        r->ticket_cost_key.add(store(), 100);
        r->ticket_key.add(store(), 1);
    }
    charge(CurrentPriceValue);
    play_purchase_sound();
}

void ClickerManager::increaseSpeed() {
    if (const Ride* r = ride_of(currentLuna)) {
        r->speed_cost_key.add(store(), 100);
        r->speed_key.set(store(), r->speed_key.get(store()) + 0.1f);
    }
    charge(CurrentSpeedValue);
    play_purchase_sound();
}

// --- The park's bar ----------------------------------------------------------------------------

// The capsule price and the next-map price; the current ride's ticket and speed costs.
void ClickerManager::show_prices() {
    lt::Text* add = CurrentAddV.get();
    if (add && add->object().active_in_hierarchy()) add->text = "$" + std::to_string(CurrentAddValue);
    lt::Text* next_map = CurrentNextMapV.get();
    if (next_map && next_map->object().active_in_hierarchy())
        next_map->text = next_map_text(keys::nextMap.get(store()));
    show_ride_costs();
}

void ClickerManager::show_ride_costs() {
    const lt::Store& s = store();
    CurrentIncomeValue = keys::CurrentIncome.get(s);
    const Ride* r = ride_of(currentLuna);
    if (!r) return;
    CurrentPriceValue = r->ticket_cost_key.get(s);
    if (lt::Text* label = CurrentPriceV.get()) label->text = "$" + std::to_string(CurrentPriceValue);
    CurrentSpeedValue = r->speed_cost_key.get(s);
    if (lt::Text* label = CurrentSpeedV.get()) label->text = "$" + std::to_string(CurrentSpeedValue);
}

void ClickerManager::open_money_gates() {
    const lt::Object* ride1 = element(Lunas, 0);
    const lt::Object* ride2 = element(Lunas, 1);
    if (ride2 && ride2->active_in_hierarchy()) show(element(MoneyP, 0), true);
    if (ride1 && ride1->active_in_hierarchy()) show(element(MoneyP, 2), true);
}

// Stage Level01 with a ride selected only; otherwise the three buttons keep their last state.
void ClickerManager::run_stage_menus() {
    const PlayerRecord* p = player_record();
    const Ride* r = ride_of(currentLuna);
    if (!p || p->stageLevel != StageLevel::Level01 || !r) return;
    const lt::Store& s = store();
    const int money = keys::Money.get(s);

    const int capsule_price = keys::addC.get(s);
    CurrentAddValue = capsule_price;
    if (next_capsule(r->number) < r->capsule_cap) {
        show(AddMax.get(), false);
        show(CurrentAddV.get(), true);
        gate(element(Menus, 0), CurrentAddV.get(), money >= capsule_price);
    } else {
        show(AddMax.get(), true);
        show(CurrentAddV.get(), false);
        gate(element(Menus, 0), CurrentAddV.get(), false);
    }

    gate(element(Menus, 1), CurrentPriceV.get(), money >= r->ticket_cost_key.get(s));

    lt::Button* speed = element(Menus, 2);
    if (r->has_speed_button) {
        show(speed, true);
        gate(speed, CurrentSpeedV.get(),
             money >= r->speed_cost_key.get(s) && r->speed_key.get(s) < kTopTurningSpeed);
    } else {
        show(speed, false);
    }
}

// --- Hints and ride speeds ----------------------------------------------------------------------

// The walk-here hint until the avatar first stands at a control point, the tap hint while it
// stands there until the first tap, and the order hint for 10 s after the first delivered order.
void ClickerManager::show_tap_hints() {
    lt::Store& s = store();
    const lt::Object* ride2 = element(Lunas, 1);
    show(ComeHere.get(), keys::ComeHere.get(s) == 0 && ride2 && ride2->active_in_hierarchy());
    if (keys::ClickHand.get(s) == 0 && at_control_point()) {
        show(ClickHand.get(), true);
        keys::ComeHere.set(s, 1);
        show(ComeHere.get(), false);
    } else {
        show(ClickHand.get(), false);
    }
    if (keys::LookOrder.get(s) == 0 && keys::order[0].get(s) >= 1) {
        show(LookOrder.get(), true);
        // One pending end is enough: every one would end the hint the same way, 10 s after the
        // first frame that showed it.
        bool pending = false;
        for (const std::string& name : world().scheduler().names_owned_by(*this)) pending |= name == "waitLookOrder";
        if (!pending) start_sequence(waitLookOrder(), "waitLookOrder");
    }
}

void ClickerManager::use_tap(bool fast) {
    if (fast && at_control_point()) keys::ClickHand.set(store(), 1);
    drive_ride_speeds(fast);
}

// Only the current ride is driven once one is current; the others keep their last playback speed.
void ClickerManager::drive_ride_speeds(bool fast) {
    if (ScoreManager* wallet = ScoreManager::intance.get()) wallet->speed = fast ? 2 : 1;
    const auto play = [this](int ride, float speed) {
        lt::Object* h = hub(ride);
        auto* anim = h ? h->get_component<lt::Animator>() : nullptr;
        if (anim)
            anim->speed = speed;
        else
            note_missing(*this, ride == 1 ? "Luna01Parent's Animator" : ride == 2 ? "Luna02Parent's Animator"
                                                                                 : "Luna03Parent's Animator");
    };
    const auto play_seats = [this](float speed) {
        for (lt::Object* seat : live_with_tag(world(), "Capsule2"))
            if (auto* anim = seat->get_component<lt::Animator>()) anim->speed = speed;
    };
    const lt::Store& s = store();
    const Ride* current = ride_of(currentLuna);
    if (fast) {
        if (!current) return;
        play(current->number, 1.2f);
        if (current->number == 3) play_seats(2.4f);
        return;
    }
    if (currentLuna == 0) {
        for (const Ride& r : kRides) play(r.number, r.speed_key.get(s));
    } else if (current) {
        play(current->number, current->speed_key.get(s));
        if (current->number == 3) play_seats(2.0f * current->speed_key.get(s));
    }
}

lt::Sequence ClickerManager::waitLookOrder() {
    co_await lt::wait(10.0f);
    show(LookOrder.get(), false);
    keys::LookOrder.set(store(), 1);
}

void ClickerManager::bind(lt::Registry& registry) {
    registry.add<ClickerManager>("ClickerManager")
        .base<RidePark>()
        .field("Menus", &ClickerManager::Menus, {.size = 5})
        .field("MainMenu2", &ClickerManager::MainMenu2)
        .field("UpdateUI", &ClickerManager::UpdateUI)
        .field("CurrentAddV", &ClickerManager::CurrentAddV)
        .field("CurrentNextMapV", &ClickerManager::CurrentNextMapV)
        .field("CurrentPriceV", &ClickerManager::CurrentPriceV)
        .field("CurrentSpeedV", &ClickerManager::CurrentSpeedV)
        .field("AddMax", &ClickerManager::AddMax)
        .field("ClickHand", &ClickerManager::ClickHand)
        .field("ComeHere", &ClickerManager::ComeHere)
        .field("LookOrder", &ClickerManager::LookOrder)
        .field("isAddC", &ClickerManager::isAddC)
        .field("CParent", &ClickerManager::CParent)
        .field("Luna01Parent", &ClickerManager::Luna01Parent)
        .field("Luna02Parent", &ClickerManager::Luna02Parent)
        .field("Luna03Parent", &ClickerManager::Luna03Parent)
        .field("Luna01Prefab", &ClickerManager::Luna01Prefab)
        .field("Luna02Prefab", &ClickerManager::Luna02Prefab)
        .field("Luna03Prefab", &ClickerManager::Luna03Prefab)
        .field("CPrefab", &ClickerManager::CPrefab)
        .field("CObjs", &ClickerManager::CObjs, {.size = 2})
        .field("Paths", &ClickerManager::Paths, {.size = 3})
        .field("Levels", &ClickerManager::Levels, {.size = 3})
        .field("Queues", &ClickerManager::Queues, {.size = 3})
        .field("Lunas", &ClickerManager::Lunas)
        .field("MoneyP", &ClickerManager::MoneyP, {.size = 3})
        .field("currentPath", &ClickerManager::currentPath)
        .field("currentLuna", &ClickerManager::currentLuna)
        .field("currentLunaNum1", &ClickerManager::currentLunaNum1)
        .field("currentLunaNum2", &ClickerManager::currentLunaNum2)
        .field("currentLunaNum3", &ClickerManager::currentLunaNum3)
        .field("currentLunaNum11", &ClickerManager::currentLunaNum11)
        .field("currentLunaNum22", &ClickerManager::currentLunaNum22)
        .field("currentLunaNum33", &ClickerManager::currentLunaNum33)
        .field("touchCounts", &ClickerManager::touchCounts)
        .field("isTouch", &ClickerManager::isTouch)
        .field("CurrentMergeValue", &ClickerManager::CurrentMergeValue)
        .field("CurrentAddValue", &ClickerManager::CurrentAddValue)
        .field("CurrentIncomeValue", &ClickerManager::CurrentIncomeValue)
        .field("CurrentPriceValue", &ClickerManager::CurrentPriceValue)
        .field("CurrentSpeedValue", &ClickerManager::CurrentSpeedValue)
        .field("LapProfit", &ClickerManager::LapProfit)
        .field("Clicker01Elapsed", &ClickerManager::Clicker01Elapsed)
        .field("Clicker02Elapsed", &ClickerManager::Clicker02Elapsed)
        .field("Clicker03Elapsed", &ClickerManager::Clicker03Elapsed)
        .field("isLuna01", &ClickerManager::isLuna01)
        .field("isLuna02", &ClickerManager::isLuna02)
        .field("isLuna03", &ClickerManager::isLuna03)
        .field("elapsed", &ClickerManager::elapsed)
        .field("elapsed2", &ClickerManager::elapsed2)
        .field("elapsed3", &ClickerManager::elapsed3)
        .field("player", &ClickerManager::player)
        // Declared by the menu's shape; nothing reads or writes them.
        .field("MainMenu2Elements", &ClickerManager::MainMenu2Elements)
        .field("Menus2", &ClickerManager::Menus2)
        .field("CurrentMergeV", &ClickerManager::CurrentMergeV)
        .field("CurrentIncomeV", &ClickerManager::CurrentIncomeV)
        .field("CurrentAddRoadV", &ClickerManager::CurrentAddRoadV)
        .field("addRoadTxt", &ClickerManager::addRoadTxt)
        .field("AddCCount", &ClickerManager::AddCCount)
        .field("currentLunaNum", &ClickerManager::currentLunaNum)
        .field("CurrentAddRoadValue", &ClickerManager::CurrentAddRoadValue)
        .field("CurrentNextMapValue", &ClickerManager::CurrentNextMapValue)
        .field("MoneyPoints", &ClickerManager::MoneyPoints)
        .field("c01Count", &ClickerManager::c01Count)
        .field("c02Count", &ClickerManager::c02Count)
        .field("c03Count", &ClickerManager::c03Count)
        .field("c04Count", &ClickerManager::c04Count)
        .field("c05Count", &ClickerManager::c05Count)
        .field("Clicker04Elapsed", &ClickerManager::Clicker04Elapsed)
        .field("Clicker05Elapsed", &ClickerManager::Clicker05Elapsed)
        .field("CarCount", &ClickerManager::CarCount)
        .method("addClicker", &ClickerManager::addClicker)
        .method("increasePrice", &ClickerManager::increasePrice)
        .method("increaseSpeed", &ClickerManager::increaseSpeed)
        .method("mergeClicker", &ClickerManager::mergeClicker)
        .method("addIncome", &ClickerManager::addIncome)
        .method("addRoad", &ClickerManager::addRoad)
        .method("nextMap", &ClickerManager::nextMap)
        .method("SpeedUpFries", &ClickerManager::SpeedUpFries)
        .method("SpeedUpHamburger", &ClickerManager::SpeedUpHamburger)
        .method("SpeedUpPizza", &ClickerManager::SpeedUpPizza)
        .method("openMainMenu2", &ClickerManager::openMainMenu2)
        .method("closeMainMenu2", &ClickerManager::closeMainMenu2);
}

}  // namespace game
