// The fleet manager: its scene-start set-up, the frame, the fleet half (release chain, spawn queue,
// merges, tap speed-up, measured income) and the menu half (prices, gates, stages, purchases).
#include "game/vehicles/car_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/tween/tweens.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_spawner.h"
#include "game/flow/money.h"
#include "game/flow/new_map.h"
#include "game/flow/number_text.h"
#include "game/flow/score_manager.h"
#include "game/flow/sound_manager.h"
#include "game/flow/touch_gate.h"
#include "game/paths/path_follower.h"
#include "game/vehicles/car_type.h"
#include "game/vehicles/vehicle_tiers.h"

namespace game {

namespace {

const lt::Color kAffordable{1.0f, 1.0f, 1.0f, 1.0f};
const lt::Color kClosed{0.0f, 0.0f, 0.0f, 1.0f};

template <class T>
T* element(const std::vector<lt::Ref<T>>& list, std::size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}
lt::Object* element(const std::vector<lt::ObjectRef>& list, std::size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}

void show(lt::Object* object, bool on) {
    if (object) object->set_active(on);
}
void show(lt::Component* component, bool on) {
    if (component) component->object().set_active(on);
}

// A button gated by a price: interactable with a white label when affordable, else closed and black.
void gate(lt::Button* button, lt::Text* label, bool open) {
    if (button) button->interactable = open;
    if (label) label->color = open ? kAffordable : kClosed;
}

// A label is written only while it is shown.
void write_label(lt::Text* label, const std::string& text) {
    if (label && label->object().active_in_hierarchy()) label->text = text;
}

void add_to_key(lt::Store& store, std::string_view key, std::int64_t amount) {
    store.set_int(key, add_clamped(store.get_int(key), amount));
}

void play_purchase_sound() {
    if (SoundManager* sound = SoundManager::instance.get()) sound->playSoundFX(sound->audio6, 0.05f);
}

void charge(int amount) {
    if (ScoreManager* wallet = ScoreManager::intance.get()) wallet->decreaseMoney(amount);
}

bool first_touch_began(lt::World& world) {
    const auto& touches = world.input().touches();
    return !touches.empty() && touches.front().phase == lt::TouchPhase::began;
}

// Release cadence per tier (index 1..5): the wait before a release step and the release interval.
constexpr float kReleaseDelay[kTierCount + 1] = {0.0f, 0.0f, 0.5f, 0.2f, 0.2f, 0.2f};
constexpr float kReleaseInterval[kTierCount + 1] = {0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f};
const char* const kReleaseSequence[kTierCount + 1] = {"", "", "car02Check", "car03Check", "car04Check",
                                                      "car05Check"};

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

int& CarManager::count_of(int tier) {
    int* counts[] = {&car01Count, &car01Count, &car02Count, &car03Count, &car04Count, &car05Count};
    return *counts[tier];
}
float& CarManager::elapsed_of(int tier) {
    float* timers[] = {&car01Elapsed, &car01Elapsed, &car02Elapsed, &car03Elapsed, &car04Elapsed, &car05Elapsed};
    return *timers[tier];
}
bool& CarManager::flag_of(int tier) {
    bool* flags[] = {&isCar01, &isCar01, &isCar02, &isCar03, &isCar04, &isCar05};
    return *flags[tier];
}

bool CarManager::ignoreUI() { return pointer_over_ui(world()); }

// The road of a path index. The stored index is only ever 0 to 2 through the menu; anything else
// (a damaged or foreign store) runs on the nearest road instead of reading past the list.
lt::PathCreator* CarManager::road(int path) {
    if (Paths.empty()) {
        note_missing(*this, "Paths");
        return nullptr;
    }
    const int last = static_cast<int>(Paths.size()) - 1;
    if (path < 0 || path > last) {
        log().warn_once(object().path() + ": CarManager.currentPath",
                        object().path() + ": stored \"CurrentPath\" " + std::to_string(path) +
                            " names no road; the nearest road is used");
        path = path < 0 ? 0 : last;
    }
    lt::PathCreator* p = Paths[static_cast<std::size_t>(path)].get();
    if (!p) note_missing(*this, "Paths");
    return p;
}

lt::Object* CarManager::spawn_vehicle(int tier) {
    const auto index = static_cast<std::size_t>(tier - 1);
    if (tier < 1 || tier > kTierCount || index >= CarPrefab.size() || !CarPrefab[index]) {
        note_missing(*this, "CarPrefab");
        return nullptr;
    }
    lt::Object* car = world().spawn(CarPrefab[index].get());
    if (lt::Object* parent = CarsParent.get())
        car->transform().set_parent(parent, true);
    else
        note_missing(*this, "CarsParent");
    if (auto* follower = car->get_component<PathFollowerBase>()) follower->followedPath = road(currentPath);
    return car;
}

// --- Scene start ------------------------------------------------------------------------------

void CarManager::on_start() {
    lt::Store& s = store();
    currentPath = s.get_int("CurrentPath");
    player = world().find_first<PlayerController>();
    PlayerController* p = player.get();
    if (!p) note_missing(*this, "player");
    switch (s.get_int("CurrentPath")) {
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
    for (int tier = 1; tier <= kTierCount; ++tier) count_of(tier) = s.get_int(kTierTags[tier - 1]);
    start_sequence(car01Check(), "car01Check");
    if (s.get_int("FirstTime") == 0) seed_new_game();
}

// The counts were read before the seeding, so the chain releases nothing in a new game: its one
// vehicle is spawned here, and from the next launch on it comes from the stored "Car01".
void CarManager::seed_new_game() {
    lt::Store& s = store();
    spawn_vehicle(1);
    add_to_key(s, "Car01", 1);
    add_to_key(s, "addCar", 20);
    add_to_key(s, "mergeCar", 30);
    add_to_key(s, "income", 25);
    s.set_float("Checkout01", 5.0f);
    s.set_int("CurrentLevelF", 1);
    s.set_float("Checkout02", 5.0f);
    s.set_int("CurrentLevelH", 1);
    s.set_float("Checkout03", 5.0f);
    s.set_int("CurrentLevelP", 1);
    s.set_int("CustomerCapacity01", 1);
    s.set_int("CustomerCapacity02", 1);
    s.set_int("CustomerCapacity03", 1);
    s.set_int("FirstTime", 1);
}

lt::Sequence CarManager::car01Check() {
    co_await lt::wait(0.2f);
    isCar01 = true;
}

// --- The frame --------------------------------------------------------------------------------

void CarManager::on_update() {
    const float dt = world().time().delta;
    show_income_rate();
    currentPath = store().get_int("CurrentPath");
    show_prices();
    open_money_gates();
    count_fleet();
    gate_merge_button();
    run_stage_menus();
    run_spawn_queue(dt);
    run_release_chain(dt);
    run_tap_speed_up(dt);
}

void CarManager::show_income_rate() {
    ScoreManager* wallet = ScoreManager::intance.get();
    lt::Text* label = wallet ? wallet->moneyinSecText.get() : nullptr;
    if (label) label->text = "$ " + float_text(LapProfit) + " / sec";
}

// Tier-4 vehicles count twice and tier-5 ones not at all: the add-vehicle cap compares this number.
void CarManager::count_fleet() {
    lt::World& w = world();
    CarCount = static_cast<int>(count_live_with_tag(w, "Car01") + count_live_with_tag(w, "Car02") +
                                count_live_with_tag(w, "Car03") + 2 * count_live_with_tag(w, "Car04"));
    if (interval_elapsed(elapsed3, 9.99f, w.time().delta)) {
        const std::int64_t earned =
            static_cast<std::int64_t>(store().get_int("moneyM1")) - store().get_int("moneyM2");
        LapProfit = static_cast<float>(earned);
    }
}

// --- Spawn queue and release chain --------------------------------------------------------------

void CarManager::addCar() {
    AddCarCount = add_clamped(AddCarCount, 1);
    add_to_key(store(), "Car01", 1);
    add_to_key(store(), "addCar", 30);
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

void CarManager::pass_turn_on(int tier) {
    flag_of(tier) = false;
    if (tier < kTierCount) flag_of(tier + 1) = true;
}

void CarManager::run_release_chain(float dt) {
    if (isCar01 && interval_elapsed(car01Elapsed, kReleaseInterval[1], dt)) {
        if (car01Count < 1) {
            pass_turn_on(1);
        } else {
            spawn_vehicle(1);
            car01Count -= 1;
            if (car01Count < 1) pass_turn_on(1);
        }
    }
    for (int tier = 2; tier <= kTierCount; ++tier) {
        if (!flag_of(tier)) continue;
        if (count_of(tier) < 1)
            pass_turn_on(tier);
        else
            start_sequence(release_step(tier), kReleaseSequence[tier]);
    }
}

// One instance starts on every frame of the stage and each adds the frame time of the frame it
// resumes in, so after the first delay the tier's timer runs at real time. An instance resuming
// after its stage ended finds the count at 0 and passes the turn on again, which is harmless: the
// next stage is already running or finds nothing to release.
lt::Sequence CarManager::release_step(int tier) {
    co_await lt::wait(kReleaseDelay[tier]);
    float& timer = elapsed_of(tier);
    timer += world().time().delta;
    if (timer < kReleaseInterval[tier]) co_return;
    timer = std::fmod(timer, kReleaseInterval[tier]);
    int& count = count_of(tier);
    if (count > 0) {
        spawn_vehicle(tier);
        count -= 1;
        if (count >= 1) co_return;
    }
    pass_turn_on(tier);
}

// --- Merging ------------------------------------------------------------------------------------

void CarManager::mergeCars() {
    play_purchase_sound();
    lt::Object* parent = CarsParent.get();
    if (!parent) note_missing(*this, "CarsParent");
    if (!parent || parent->transform().child_count() == 0) return;

    std::vector<lt::Object*> tier1 = live_with_tag(world(), "Car01");
    std::vector<lt::Object*> tier2 = live_with_tag(world(), "Car02");
    add_to_key(store(), "mergeCar", 60);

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
    // A stored count never goes below 0, even when the road holds vehicles the store never counted.
    const std::string_view lower_key = kTierTags[row.lower - 1];
    s.set_int(lower_key, std::max(0, add_clamped(s.get_int(lower_key), -3)));
    add_to_key(s, kTierTags[upper - 1], 1);

    lt::Object* survivor = list[0];
    lt::Transform& st = survivor->transform();
    if (st.child_count() > 0) world().destroy(st.child(st.child_count() - 1));
    world().destroy(list[2]);
    world().destroy(list[1]);
    show(element(Queues, row.queue), true);
    if (s.get_int("CurrentIncome") == row.income_from) s.set_int("CurrentIncome", row.income_to);

    survivor->set_tag(kTierTags[upper - 1]);
    if (auto* agent = survivor->get_component<CarType>()) agent->carType = upper;
    if (row.body < CarObjs.size() && CarObjs[row.body]) {
        lt::Object* body = world().spawn(CarObjs[row.body].get(), st.position(), lt::identity_rotation(), survivor);
        body->transform().set_local_rotation(lt::identity_rotation());
        // The body rides along with the vehicle; its own follower must not drive it.
        if (auto* follower = body->get_component<PathFollowerBase>()) {
            follower->set_enabled(false);
            world().destroy(follower);
        }
        body->set_tag("Untagged");
    } else {
        note_missing(*this, "CarObjs");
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

// --- Tap speed-up -------------------------------------------------------------------------------

void CarManager::run_tap_speed_up(float dt) {
    if (interval_elapsed(elapsed, 0.25f, dt)) touchCounts -= 1;
    if (touchCounts < 1) {
        isTouch = false;
        if (touchCounts < 0) touchCounts = 0;
    } else {
        isTouch = true;
    }
    if (first_touch_began(world())) touchCounts = add_clamped(touchCounts, 1);
    show(ClickHand.get(), store().get_int("ClickHand") == 0);

    const bool fast = isTouch && !ignoreUI();
    if (ScoreManager* wallet = ScoreManager::intance.get()) wallet->speed = fast ? 2 : 1;
    if (fast) store().set_int("ClickHand", 1);
    const float speed = fast ? 5.0f : 2.0f;
    const float playback = fast ? 1.2f : 1.0f;
    // Vehicles held back by their proximity test keep the creeping speed their agent gives them.
    for (std::string_view tag : kTierTags) {
        for (lt::Object* car : live_with_tag(world(), tag)) {
            auto* agent = car->get_component<CarType>();
            if (agent && agent->isTouch) continue;
            if (auto* follower = car->get_component<PathFollowerBase>()) follower->speed = speed;
            if (lt::Animator* anim = agent ? agent->anim.get() : nullptr) anim->speed = playback;
        }
    }
}

// --- Menu: prices, gates, stages ----------------------------------------------------------------

void CarManager::show_prices() {
    const lt::Store& s = store();
    write_label(CurrentMergeV.get(), "$" + std::to_string(CurrentMergeValue));
    write_label(CurrentAddV.get(), "$" + std::to_string(CurrentAddValue));
    write_label(CurrentIncomeV.get(), "$" + std::to_string(s.get_int("income")));
    write_label(CurrentAddRoadV.get(), "$" + std::to_string(s.get_int("addRoad")));
    write_label(CurrentNextMapV.get(), next_map_text(s.get_int("nextMap")));
}

// Each income level opens one more money gate: level 1 the first two, level 6 all seven. The first
// two levels also open the hamburger and pizza queues.
void CarManager::open_money_gates() {
    CurrentIncomeValue = store().get_int("CurrentIncome");
    const int level = CurrentIncomeValue;
    if (level < 1 || level > 6) return;
    for (std::size_t i = 0; i < 7; ++i) show(element(MoneyPoints, i), static_cast<int>(i) <= level);
    if (level <= 2) show(element(Queues, 1), true);
    if (level == 2) show(element(Queues, 2), true);
}

void CarManager::gate_merge_button() {
    const lt::Store& s = store();
    const int price = s.get_int("mergeCar");
    const bool enough = s.get_int("Money") >= price;
    const bool mergeable = count_live_with_tag(world(), "Car01") >= 3 || count_live_with_tag(world(), "Car02") >= 3;
    gate(element(Menus, 1), CurrentMergeV.get(), mergeable && enough);
    CurrentMergeValue = price;
}

void CarManager::apply_vehicle_cap(int cap) {
    const int price = store().get_int("addCar");
    CurrentAddValue = price;
    if (CarCount < cap) {
        show(AddMax.get(), false);
        show(CurrentAddV.get(), true);
        gate(element(Menus, 0), CurrentAddV.get(), store().get_int("Money") >= price);
    } else {
        show(AddMax.get(), true);
        show(CurrentAddV.get(), false);
        gate(element(Menus, 0), CurrentAddV.get(), false);
    }
}

void CarManager::run_stage_menus() {
    PlayerController* p = player.get();
    if (!p) return;
    lt::Store& s = store();
    const int money = s.get_int("Money");
    const int incomes = static_cast<int>(count_live_with_tag(world(), "Income"));
    const auto gate_by = [&](std::size_t button, lt::Text* label, const char* key) {
        gate(element(Menus, button), label, money >= s.get_int(key));
    };
    const auto show_next_map = [&](StageLevel stage) {
        if (const int price = next_map_price(stage, s.get_int("Level"))) s.set_int("nextMap", price);
        show(element(Menus, 4), true);
        gate_by(4, CurrentNextMapV.get(), "nextMap");
    };

    switch (p->stageLevel) {
        case StageLevel::Level01:
            apply_vehicle_cap(12);
            if (lt::Object* panel = MainMenu2.get(); panel && panel->active_in_hierarchy()) refresh_speed_up_panel();
            // Gated here as in the later stages, so an income level is never sold below its price.
            gate_by(2, CurrentIncomeV.get(), "income");
            if (incomes >= 3 && first_road_price > 0) {
                // The road to the second stage, offered as the second stage offers the third.
                s.set_int("addRoad", first_road_price);
                show(element(Menus, 2), false);
                show(element(Menus, 4), false);
                show(element(Menus, 3), true);
                gate_by(3, CurrentAddRoadV.get(), "addRoad");
            } else if (incomes >= 3) {
                show(element(Menus, 3), false);
                show_next_map(StageLevel::Level01);
            } else {
                show(element(Menus, 4), false);
            }
            break;
        case StageLevel::Level02:
            apply_vehicle_cap(12);
            if (incomes >= 5) {
                s.set_int("addRoad", 10000);
                show(element(Menus, 2), false);
                show(element(Menus, 3), true);
                gate_by(3, CurrentAddRoadV.get(), "addRoad");
            } else {
                gate_by(2, CurrentIncomeV.get(), "income");
            }
            break;
        case StageLevel::Level03:
            apply_vehicle_cap(15);
            if (incomes >= 7) {
                show(element(Menus, 2), false);
                show(element(Menus, 3), false);
                show_next_map(StageLevel::Level03);
            } else {
                gate_by(2, CurrentIncomeV.get(), "income");
            }
            break;
        default: break;
    }
}

void CarManager::refresh_speed_up_panel() {
    lt::Store& s = store();
    static constexpr const char* kLevelKeys[3] = {"CurrentLevelF", "CurrentLevelH", "CurrentLevelP"};
    for (std::size_t k = 0; k < 3; ++k)
        if (lt::Text* label = element(Menus2, k)) label->text = "Level " + std::to_string(s.get_int(kLevelKeys[k]));
    const int money = s.get_int("Money");
    for (std::size_t k = 0; k < 3; ++k) {
        lt::Object* queue = element(Queues, k);
        if (!queue || !queue->active_in_hierarchy()) continue;
        lt::Button* button = element(MainMenu2Elements, k);
        show(button, true);
        gate(button, element(Menus2, k), money >= 100 && s.get_int(kLevelKeys[k]) <= 7);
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
    PlayerController* p = player.get();
    if (!p) return;
    int step = 0;
    switch (p->stageLevel) {
        case StageLevel::Level01: step = 50; break;
        case StageLevel::Level02: step = 100; break;
        case StageLevel::Level03: step = 200; break;
        default: return;
    }
    lt::Store& s = store();
    const int price = s.get_int("income");
    add_to_key(s, "CurrentIncome", 1);
    add_to_key(s, "income", step);
    charge(price);
}

void CarManager::addRoad() {
    lt::Store& s = store();
    add_to_key(s, "CurrentPath", 1);
    charge(s.get_int("addRoad"));
    std::vector<lt::Object*> fleet;
    for (std::string_view tag : kTierTags)
        for (lt::Object* car : live_with_tag(world(), tag)) fleet.push_back(car);
    play_purchase_sound();

    const int path = s.get_int("CurrentPath");
    PlayerController* p = player.get();
    switch (path) {
        case 0:
            if (p) p->stageLevel = StageLevel::Level01;
            break;
        case 1:
        case 2:
            show_road_scenery(path);
            if (p) p->stageLevel = path == 1 ? StageLevel::Level02 : StageLevel::Level03;
            show(element(Menus, 2), true);
            show(element(Menus, 3), false);
            s.set_int("income", path == 1 ? 500 : 3000);
            break;
        default: break;
    }
    // Vehicles keep their travelled distance and reappear at it on the new road.
    lt::PathCreator* next = road(path);
    for (lt::Object* car : fleet)
        if (auto* follower = car->get_component<PathFollowerBase>()) follower->followedPath = next;
}

void CarManager::nextMap() {
    lt::Store& s = store();
    const int level = s.get_int("Level");
    if (level == 1 || level == 2) {
        charge(s.get_int("nextMap"));
        if (PlayerController* p = player.get()) p->stageLevel = StageLevel::Level01;
        seed_new_map(s, {"Car", "addCar", 1});
        if (LevelSpawner* spawner = world().find_first<LevelSpawner>())
            spawner->NextLevel();
        else
            note_missing(*this, "LevelSpawner");
    }
    if (s.get_int("Level") > 2) {
        show(UpdateUI.get(), true);
        start_sequence(uiCancel(), "uiCancel");
    }
}

lt::Sequence CarManager::uiCancel() {
    co_await lt::wait(3.0f);
    show(UpdateUI.get(), false);
}

void CarManager::speed_up_counter(const char* interval_key, const char* level_key) {
    lt::Store& s = store();
    s.set_float(interval_key, s.get_float(interval_key) - 0.5f);
    add_to_key(s, level_key, 1);
    charge(100);
}

void CarManager::SpeedUpFries() { speed_up_counter("Checkout01", "CurrentLevelF"); }
void CarManager::SpeedUpHamburger() { speed_up_counter("Checkout02", "CurrentLevelH"); }
void CarManager::SpeedUpPizza() { speed_up_counter("Checkout03", "CurrentLevelP"); }

void CarManager::openMainMenu2() { show(MainMenu2.get(), true); }

void CarManager::closeMainMenu2() {
    show(MainMenu2.get(), false);
    show(UpdateUI.get(), false);
}

}  // namespace game
