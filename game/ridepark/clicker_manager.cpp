// The ride park's manager: scene start, the frame, the park half and the menu half.
#include "game/ridepark/clicker_manager.h"

#include <cstdint>
#include <string>

#include "engine/anim/animator.h"
#include "engine/tween/tweens.h"
#include "game/base/manager_support.h"
#include "game/base/missing_reference.h"
#include "game/base/money.h"
#include "game/base/store_keys.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_spawner.h"
#include "game/flow/new_map.h"
#include "game/flow/number_text.h"
#include "game/flow/purchase.h"
#include "game/flow/score_manager.h"
#include "game/flow/touch_gate.h"
#include "game/paths/path_follower.h"
#include "game/ridepark/ride_table.h"
#include "game/vehicles/car_type.h"

namespace game {


namespace {

constexpr const char* kClickerTags[5] = {"Clicker01", "Clicker02", "Clicker03", "Clicker04", "Clicker05"};

}  // namespace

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

bool ClickerManager::ignoreUI() { return pointer_over_ui(world()); }

bool ClickerManager::queue_open(std::size_t i) const {
    const lt::Object* queue = element(Queues, i);
    return queue && queue->active_in_hierarchy();
}

// The road of a path index. The ride park never gates the road purchase, so a fourth press would
// name a road that is not there: the clickers then stay on the last road instead of reading past
// the list.
lt::PathCreator* ClickerManager::road(int path) {
    if (Paths.empty()) {
        note_missing(*this, "Paths");
        return nullptr;
    }
    const int last = static_cast<int>(Paths.size()) - 1;
    if (path < 0 || path > last) {
        log().warn_once(object().path() + ": ClickerManager.currentPath",
                        object().path() + ": stored \"CurrentPath\" " + std::to_string(path) +
                            " names no road; the nearest road is used");
        path = path < 0 ? 0 : last;
    }
    lt::PathCreator* p = Paths[static_cast<std::size_t>(path)].get();
    if (!p) note_missing(*this, "Paths");
    return p;
}

// --- Scene start ------------------------------------------------------------------------------

void ClickerManager::on_start() {
    lt::Store& s = store();
    currentPath = keys::CurrentPath.get(s);
    player = world().find_first<PlayerRecord>();
    if (!player.get()) note_missing(*this, "player");

    currentLunaNum1 = keys::RideSeats[0].get(s);
    currentLunaNum2 = keys::RideSeats[1].get(s);
    currentLunaNum3 = keys::RideSeats[2].get(s);
    currentLunaNum11 = currentLunaNum1 > 0 ? add_clamped(currentLunaNum1, 1) : 1;
    currentLunaNum22 = currentLunaNum2 > 0 ? add_clamped(currentLunaNum2, 1) : 1;
    currentLunaNum33 = currentLunaNum3 > 0 ? add_clamped(currentLunaNum3, 1) : 1;

    if (keys::CurrentPath.get(s) == 0) {
        if (PlayerRecord* p = player.get()) p->stageLevel = StageLevel::Level01;
        show(element(Menus, 3), false);
        show(element(Menus, 4), false);
        CurrentIncomeValue = 0;
    }
    start_sequence(Clicker01Check(), "Clicker01Check");
    if (keys::FirstTime.get(s) == 0) seed_new_game();
}

void ClickerManager::seed_new_game() {
    if (!CPrefab.empty() && CPrefab[0]) {
        if (lt::Object* clicker = world().spawn(CPrefab[0].get())) {
            if (lt::Object* parent = CParent.get())
                clicker->transform().set_parent(parent, true);
            else
                note_missing(*this, "CParent");
            if (auto* follower = clicker->get_component<PathFollowerBase>()) follower->followedPath = road(currentPath);
        }
    } else {
        note_missing(*this, "CPrefab");
    }

    lt::Store& s = store();
    keys::Money.set(s, 500);
    keys::addC.add(s, 5);
    for (const Ride& r : kRides) r.ticket_key.set(s, 1);
    for (const Ride& r : kRides) r.speed_key.set(s, 0.5f);
    keys::Price[0].set(s, 250);
    keys::Price[1].set(s, 10);
    keys::Price[2].set(s, 500);
    keys::Speed[0].set(s, 300);
    keys::Speed[1].set(s, 50);
    keys::Speed[2].set(s, 1000);
    keys::Luna[0].set(s, 1500);
    keys::Luna[1].set(s, 500);
    keys::Luna[2].set(s, 3000);
    keys::mergeCar.add(s, 30);
    keys::income.add(s, 25);
    keys::Checkout[0].set(s, 5.0f);
    keys::CurrentLevel[0].set(s, 1);
    keys::Checkout[1].set(s, 5.0f);
    keys::CurrentLevel[1].set(s, 1);
    keys::Checkout[2].set(s, 5.0f);
    keys::CurrentLevel[2].set(s, 1);
    keys::CustomerCapacity[0].set(s, 7);
    keys::CustomerCapacity[1].set(s, 7);
    keys::CustomerCapacity[2].set(s, 7);
    keys::FirstTime.set(s, 1);
}

lt::Sequence ClickerManager::Clicker01Check() {
    co_await lt::wait(0.2f);
    isLuna01 = true;
    isLuna02 = true;
    isLuna03 = true;
}

// --- The frame --------------------------------------------------------------------------------

void ClickerManager::on_update() {
    const float dt = world().time().delta;
    show_income_rate();
    currentPath = keys::CurrentPath.get(store());
    show_prices();
    show_ride_costs();
    open_money_points();
    measure_income(dt);
    run_button_rules();
    run_capsule_builder(dt);
    run_capsule_restore(dt);
    run_taps_hints_and_speeds(dt);
}

void ClickerManager::show_income_rate() {
    ScoreManager* wallet = ScoreManager::intance.get();
    lt::Text* label = wallet ? wallet->moneyinSecText.get() : nullptr;
    if (label) label->text = "$ " + float_text(LapProfit) + " / sec";
}

void ClickerManager::measure_income(float dt) {
    if (!interval_elapsed(elapsed3, 9.99f, dt)) return;
    const std::int64_t earned = static_cast<std::int64_t>(keys::moneyM1.get(store())) - keys::moneyM2.get(store());
    LapProfit = static_cast<float>(earned);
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
void ClickerManager::run_capsule_builder(float dt) {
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

// Rebuilds each ride's bought capsules from the highest number down, one per restore interval,
// at the places the purchases gave them.
void ClickerManager::run_capsule_restore(float dt) {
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

// --- Merging clickers ---------------------------------------------------------------------------

void ClickerManager::mergeClicker() {
    play_purchase_sound();
    lt::Object* parent = CParent.get();
    if (!parent) note_missing(*this, "CParent");
    if (!parent || parent->transform().child_count() == 0) return;

    std::vector<lt::Object*> tier1 = live_with_tag(world(), "Clicker01");
    std::vector<lt::Object*> tier2 = live_with_tag(world(), "Clicker02");
    // Raised for every press that gets this far, merge or not.
    keys::mergeCar.add(store(), 60);

    struct Row {
        int lower;
        std::vector<lt::Object*>* list;
        std::size_t body;   // into CObjs
        std::size_t queue;  // into Queues
        int income_from, income_to;
    };
    if (tier1.size() < 3 && tier2.size() < 3) return;
    const Row row = tier1.size() >= 3 ? Row{1, &tier1, 0, 1, 0, 1} : Row{2, &tier2, 1, 2, 1, 2};
    const int upper = row.lower + 1;
    std::vector<lt::Object*>& list = *row.list;

    lt::Store& s = store();
    // The scene's own carts were never counted in the store.
    take_three(s, keys::Clicker[static_cast<std::size_t>(row.lower - 1)]);
    keys::Clicker[static_cast<std::size_t>(upper - 1)].add(s, 1);

    lt::Object* survivor = list[0];
    lt::Transform& st = survivor->transform();
    if (st.child_count() > 0) world().destroy(st.child(st.child_count() - 1));  // its body
    world().destroy(list[2]);
    world().destroy(list[1]);
    show(element(Queues, row.queue), true);
    if (keys::CurrentIncome.get(s) == row.income_from) keys::CurrentIncome.set(s, row.income_to);

    survivor->set_tag(kClickerTags[upper - 1]);
    if (auto* agent = survivor->get_component<CarType>()) agent->carType = upper;
    lt::Object* body = row.body < CObjs.size() && CObjs[row.body]
                           ? world().spawn(CObjs[row.body].get(), st.position(), lt::identity_rotation(), survivor)
                           : nullptr;
    if (body) {
        body->transform().set_local_rotation(lt::identity_rotation());
        // The body rides along with the clicker; its own follower must not drive it.
        if (auto* follower = body->get_component<PathFollowerBase>()) {
            follower->set_enabled(false);
            world().destroy(follower);
        }
        body->set_tag("Untagged");
    } else {
        note_missing(*this, "CObjs");
    }

    GameManager* director = GameManager::intance.get();
    if (director && director->hitSmoke)
        world().spawn(director->hitSmoke.get(), st.position(), lt::identity_rotation());
    lt::ObjectRef merged(survivor);
    lt::tween_scale(*survivor, lt::vec3(1.5f), 0.2f)
        .ease(lt::Ease::out_bounce)
        .owned_by(*this)
        .on_complete([merged] {
            if (lt::Object* o = merged.get()) o->transform().set_local_scale(lt::vec3(1.0f));
        });
    charge(CurrentMergeValue);
}

// --- Tap credit, hints and ride speeds ----------------------------------------------------------

void ClickerManager::run_taps_hints_and_speeds(float dt) {
    if (interval_elapsed(elapsed, 0.25f, dt)) touchCounts -= 1;
    if (touchCounts < 1) {
        isTouch = false;
        if (touchCounts < 0) touchCounts = 0;
    } else {
        isTouch = true;
    }
    if (first_touch_began(world())) touchCounts = add_clamped(touchCounts, 1);

    lt::Store& s = store();
    const PlayerRecord* p = player.get();
    const bool at_control_point = p && p->playerstatus == PlayerStatus::InOrder;
    const lt::Object* ride2 = element(Lunas, 1);
    show(ComeHere.get(), keys::ComeHere.get(s) == 0 && ride2 && ride2->active_in_hierarchy());
    if (keys::ClickHand.get(s) == 0 && at_control_point) {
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

    const bool fast = isTouch && !ignoreUI();
    if (fast && at_control_point) keys::ClickHand.set(s, 1);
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

// --- Menu: prices, money points, button rules ---------------------------------------------------

void ClickerManager::show_prices() {
    lt::Text* add = CurrentAddV.get();
    if (add && add->object().active_in_hierarchy()) add->text = "$" + std::to_string(CurrentAddValue);
    lt::Text* next_map = CurrentNextMapV.get();
    if (next_map && next_map->object().active_in_hierarchy())
        next_map->text = next_map_text(keys::nextMap.get(store()));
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

void ClickerManager::open_money_points() {
    const lt::Object* ride1 = element(Lunas, 0);
    const lt::Object* ride2 = element(Lunas, 1);
    if (ride2 && ride2->active_in_hierarchy()) show(element(MoneyP, 0), true);
    if (ride1 && ride1->active_in_hierarchy()) show(element(MoneyP, 2), true);
}

// Stage Level01 with a ride selected only; otherwise the three buttons keep their last state.
void ClickerManager::run_button_rules() {
    const PlayerRecord* p = player.get();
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

// --- Menu: income, roads, next map, counter speed-ups -------------------------------------------

// The charge is the raised price.
void ClickerManager::addIncome() {
    play_purchase_sound();
    const PlayerRecord* p = player.get();
    if (!p) {
        note_missing(*this, "player");
        return;
    }
    int step = 0;
    switch (p->stageLevel) {
        case StageLevel::Level01: step = 50; break;
        case StageLevel::Level02: step = 100; break;
        case StageLevel::Level03: step = 200; break;
        default: return;
    }
    lt::Store& s = store();
    keys::CurrentIncome.add(s, 1);
    keys::income.add(s, step);
    charge(keys::income.get(s));
}

void ClickerManager::addRoad() {
    lt::Store& s = store();
    keys::CurrentPath.add(s, 1);
    charge(keys::addRoad.get(s));
    std::vector<lt::Object*> clickers;
    for (const char* tag : kClickerTags)
        for (lt::Object* c : live_with_tag(world(), tag)) clickers.push_back(c);
    play_purchase_sound();

    const int path = keys::CurrentPath.get(s);
    PlayerRecord* p = player.get();
    switch (path) {
        case 0:
            if (p) p->stageLevel = StageLevel::Level01;
            break;
        case 1:
            show(element(Levels, 0), true);
            show(element(Levels, 1), true);
            show(element(Levels, 2), false);
            if (p) p->stageLevel = StageLevel::Level02;
            show(element(Menus, 2), true);
            show(element(Menus, 3), false);
            keys::income.set(s, 500);
            break;
        case 2:
            show(element(Levels, 0), true);
            show(element(Levels, 1), true);
            show(element(Levels, 2), true);
            if (p) p->stageLevel = StageLevel::Level03;
            show(element(Menus, 2), true);
            show(element(Menus, 3), false);
            keys::income.set(s, 3000);
            break;
        default: break;
    }
    // Clickers keep their travelled distance and reappear at it on the new road.
    lt::PathCreator* next = road(path);
    for (lt::Object* c : clickers)
        if (auto* follower = c->get_component<PathFollowerBase>()) follower->followedPath = next;
}

// The ride keys (capsules, pending purchases, tickets, speeds, their costs, hints) carry over.
void ClickerManager::nextMap() {
    lt::Store& s = store();
    const int level = keys::Level.get(s);
    if (level == 1 || level == 2) {
        charge(keys::nextMap.get(s));
        if (PlayerRecord* p = player.get()) p->stageLevel = StageLevel::Level01;
        seed_new_map(s, {keys::Clicker, keys::addC, 7});
        // The map it opens is a vehicle town, which starts from its own keys: without them it would
        // open with an empty road and vehicles at $0 (the park's new game already wrote
        // "FirstTime", so the town does not seed them). So the town's first vehicle and its price
        // are written too, as the town's own move to a new map writes them.
        seed_new_map(s, {keys::Car, keys::addCar, 7});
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

lt::Sequence ClickerManager::uiCancel() {
    co_await lt::wait(3.0f);
    show(UpdateUI.get(), false);
}

// The ride park does not close these buttons, so the press itself stops at the vehicle menu's
// floor: below it the collectors would come to produce every frame, and at 0 not at all. A press
// at the floor changes and charges nothing.
void ClickerManager::speed_up_counter(std::size_t counter) {
    lt::Store& s = store();
    const float shorter = keys::Checkout[counter].get(s) - 0.5f;
    if (!(shorter >= kShortestCounterInterval)) return;
    keys::Checkout[counter].set(s, shorter);
    keys::CurrentLevel[counter].add(s, 1);
    charge(100);
}

void ClickerManager::SpeedUpFries() { speed_up_counter(0); }
void ClickerManager::SpeedUpHamburger() { speed_up_counter(1); }
void ClickerManager::SpeedUpPizza() { speed_up_counter(2); }

void ClickerManager::openMainMenu2() { show(MainMenu2.get(), true); }

void ClickerManager::closeMainMenu2() {
    show(MainMenu2.get(), false);
    show(UpdateUI.get(), false);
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
