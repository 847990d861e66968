// The tier managers' skeleton: scene start, the frame, and the purchases they share.
#include "game/tiers/tier_manager.h"

#include <algorithm>
#include <cstdint>

#include "engine/tween/tweens.h"
#include "game/base/manager_support.h"
#include "game/base/missing_reference.h"
#include "game/base/money.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_spawner.h"
#include "game/flow/number_text.h"
#include "game/flow/purchase.h"
#include "game/flow/score_manager.h"
#include "game/flow/touch_gate.h"
#include "game/paths/path_follower.h"

namespace game {

namespace {

// A label is written only while it is shown.
void write_label(lt::Text* label, const std::string& text) {
    if (label && label->object().active_in_hierarchy()) label->text = text;
}

// The price of a stage's end by stored "Level" (1 to 3); 0 leaves the stored price as it is.
int price_by_level(const std::array<int, 3>& prices, int level) {
    return level >= 1 && level <= 3 ? prices[static_cast<std::size_t>(level - 1)] : 0;
}

}  // namespace

TierManager::TierManager(lt::Component& self, const TierConfig& config, OwnFields own)
    : chain_(config.cadence), self_(self), config_(config), own_(own) {}

bool TierManager::ignoreUI() { return pointer_over_ui(self_.world()); }

lt::PathCreator* TierManager::road(int path) const {
    if (Paths.empty()) {
        note_missing(self_, "Paths");
        return nullptr;
    }
    const int last = static_cast<int>(Paths.size()) - 1;
    if (path < 0 || path > last) {
        // A damaged or foreign store, or a road bought past the last one: the nearest road is used
        // instead of reading past the list.
        const std::string where = self_.object().path() + ": " + self_.type().name + ".currentPath";
        self_.log().warn_once(where, self_.object().path() + ": stored \"CurrentPath\" " + std::to_string(path) +
                                         " names no road; the nearest road is used");
        path = path < 0 ? 0 : last;
    }
    lt::PathCreator* p = Paths[static_cast<std::size_t>(path)].get();
    if (!p) note_missing(self_, "Paths");
    return p;
}

// A copy of the tier's template under the units' parent, keeping its world placement, following
// the road from its start.
lt::Object* TierManager::spawn_unit(int tier, lt::PathCreator* on) {
    const lt::TemplateRef original = element(*own_.templates, static_cast<std::size_t>(tier - 1));
    if (tier < 1 || tier > kTierCount || !original) {
        note_missing(self_, config_.templates_field);
        return nullptr;
    }
    lt::Object* unit = self_.world().spawn(original.get());
    if (!unit) return nullptr;
    if (lt::Object* parent = own_.parent->get())
        unit->transform().set_parent(parent, true);
    else
        note_missing(self_, config_.parent_field);
    if (auto* follower = unit->get_component<PathFollowerBase>()) follower->followedPath = on;
    return unit;
}

std::vector<lt::Object*> TierManager::all_units() const {
    std::vector<lt::Object*> units;
    for (std::string_view tag : *config_.tags)
        for (lt::Object* unit : live_with_tag(self_.world(), tag)) units.push_back(unit);
    return units;
}

int TierManager::stored_fleet() const {
    return add_clamped(add_clamped(CarCount, std::max(0, AddCarCount)), chain_.pending_weighted());
}

const StageRow* TierManager::stage_row() {
    const PlayerRecord* p = player.get();
    if (!p) return nullptr;
    for (const StageRow& row : config_.stages)
        if (row.stage == p->stageLevel) return &row;
    return nullptr;
}

// --- Scene start ------------------------------------------------------------------------------

void TierManager::start() {
    lt::Store& s = self_.store();
    // A manager whose stage follows something else keeps the scene's road until its first frame
    // reads the store: its new game's first unit takes that road.
    if (config_.stage_from_road != StageFromRoad::none) currentPath = keys::CurrentPath.get(s);
    player = self_.world().find_first<PlayerRecord>();
    if (!player.get()) note_missing(self_, "player");
    take_stage_from_road();
    start_rebuild();
    if (keys::FirstTime.get(s) == 0) seed_new_game();
}

void TierManager::take_stage_from_road() {
    if (config_.stage_from_road == StageFromRoad::none) return;
    PlayerRecord* p = player.get();
    switch (keys::CurrentPath.get(self_.store())) {
        case 0:
            if (p) p->stageLevel = StageLevel::Level01;
            show(element(Menus, 3), false);
            show(element(Menus, 4), false);
            CurrentIncomeValue = 0;
            break;
        case 1:
        case 2:
            if (config_.stage_from_road != StageFromRoad::every_road) break;
            if (p) p->stageLevel = currentPath == 1 ? StageLevel::Level02 : StageLevel::Level03;
            show_road_scenery(currentPath);
            break;
        default: break;
    }
}

// The stored counts were read before the seeding, so the rebuild releases nothing in a new game:
// its one unit is placed here, and from the next launch on it comes from the stored count.
void TierManager::seed_new_game() {
    lt::Store& s = self_.store();
    spawn_unit(1, road(currentPath));
    for (const Seed& seed : config_.new_game) {
        if (seed.float_key)
            seed.float_key->set(s, seed.float_value);
        else if (seed.add)
            seed.int_key->add(s, seed.int_value);
        else
            seed.int_key->set(s, seed.int_value);
    }
    keys::FirstTime.set(s, 1);
}

void TierManager::start_rebuild() {
    const bool own_roads = config_.rebuild_on_tier_roads;
    chain_.begin(self_, self_.store(), *config_.counts,
                 [this, own_roads](int tier) { spawn_unit(tier, road(own_roads ? tier - 1 : currentPath)); });
}

// --- The frame --------------------------------------------------------------------------------

void TierManager::update() {
    const float dt = self_.world().time().delta;
    show_income_label();
    currentPath = keys::CurrentPath.get(self_.store());
    show_prices();
    open_money_gates();
    count_units();
    gate_merge_button();
    run_stage_menus();
    run_purchase_queue(dt);
    run_rebuild(dt);
    run_tap_credit(dt);
}

// At the very beginning of the frame: the wallet's rate label shows the last measured amount.
void TierManager::show_income_label() {
    const ScoreManager* wallet = ScoreManager::intance.get();
    lt::Text* label = wallet ? wallet->moneyinSecText.get() : nullptr;
    if (label) {
        const char* suffix = config_.income_suffix;
        label->text = income_text_.of(LapProfit, [suffix](float a) { return "$ " + float_text(a) + suffix; });
    }
}

void TierManager::show_prices() {
    const lt::Store& s = self_.store();
    write_label(CurrentMergeV.get(), "$" + std::to_string(CurrentMergeValue));
    write_label(CurrentAddV.get(), "$" + std::to_string(CurrentAddValue));
    write_label(CurrentIncomeV.get(), "$" + std::to_string(keys::income.get(s)));
    write_label(CurrentAddRoadV.get(), "$" + std::to_string(keys::addRoad.get(s)));
    const int next_map = keys::nextMap.get(s);
    const bool thousands = config_.next_map_in_thousands;
    write_label(CurrentNextMapV.get(), next_map_text_.of(next_map, [thousands](std::int32_t price) {
        return thousands ? next_map_text(price) : "$" + std::to_string(price);
    }));
}

// Income level k (1 up to one less than the gates listed) opens the first k + 1 gates and closes
// the rest; the first two levels also open the hamburger and the pizza queue.
void TierManager::open_money_gates() {
    CurrentIncomeValue = keys::CurrentIncome.get(self_.store());
    const int level = CurrentIncomeValue;
    const auto gates = static_cast<int>(config_.income_gates.size());
    if (level < 1 || level > gates - 1) return;
    for (int i = 0; i < gates; ++i)
        show(element(MoneyPoints, config_.income_gates[static_cast<std::size_t>(i)]), i <= level);
    if (level <= 2) show(element(Queues, 1), true);
    if (level == 2) show(element(Queues, 2), true);
}

// Tier-4 units count twice and tier-5 ones not at all: the add-unit cap compares this number.
void TierManager::count_units() {
    lt::World& w = self_.world();
    if (config_.counts_fleet) {
        std::array<int, kTierCount> by_tier{};
        for (std::size_t i = 0; i < kTierCount; ++i)
            by_tier[i] = static_cast<int>(count_live_with_tag(w, (*config_.tags)[i]));
        CarCount = weighted_count(by_tier);
        on_road_ = 0;
        for (int n : by_tier) on_road_ += n;
    }
    if (config_.measures_income && interval_elapsed(elapsed3, 9.99f, w.time().delta)) {
        const lt::Store& s = self_.store();
        LapProfit = static_cast<float>(static_cast<std::int64_t>(keys::moneyM1.get(s)) - keys::moneyM2.get(s));
    }
}

void TierManager::gate_merge_button() {
    if (!config_.gates_merge_button) return;
    const lt::Store& s = self_.store();
    const int price = keys::mergeCar.get(s);
    bool mergeable = false;
    for (int tier = 1; tier <= config_.highest_lower_tier && !mergeable; ++tier)
        mergeable = count_live_with_tag(self_.world(), (*config_.tags)[static_cast<std::size_t>(tier - 1)]) >= 3;
    gate(element(Menus, 1), CurrentMergeV.get(), mergeable && keys::Money.get(s) >= price);
    CurrentMergeValue = price;
}

// The stage's row says everything: the unit cap, the incomes that end the stage, and what the bar
// offers then.
void TierManager::run_stage_menus() {
    road_cap_ = 0;
    const StageRow* row = stage_row();
    if (!row) return;
    lt::Store& s = self_.store();
    const int money = keys::Money.get(s);
    const auto gate_by = [&](std::size_t button, lt::Text* label, const keys::IntKey& price) {
        gate(element(Menus, button), label, money >= price.get(s));
    };

    road_cap_ = row->unit_cap;
    // Bought units still queued and stored ones the rebuild has still to bring out count too, so
    // the button closes before the road is over-full.
    const int add_price = config_.unit_price ? config_.unit_price->get(s) : 0;
    const bool below = stored_fleet() < row->unit_cap;
    show(AddMax.get(), !below);
    show(CurrentAddV.get(), below);
    gate(element(Menus, 0), CurrentAddV.get(), below && money >= add_price);
    CurrentAddValue = add_price;

    // On every road, not only the first: a button left open at the last level would take a press
    // that the speed-up refuses.
    if (lt::Object* panel = MainMenu2.get(); config_.keeps_counter_panel && panel && panel->active_in_hierarchy())
        refresh_speed_up_panel();
    // Gated here as in the later stages, so an income level is never sold below its price.
    if (row->first_of_three_roads) gate_by(2, CurrentIncomeV.get(), keys::income);
    const int incomes = static_cast<int>(count_live_with_tag(self_.world(), "Income"));
    if (incomes < row->incomes_to_end) {
        if (row->first_of_three_roads)
            show(element(Menus, 4), false);
        else
            gate_by(2, CurrentIncomeV.get(), keys::income);
        return;
    }
    switch (row->end) {
        case StageEnd::close_income: gate(element(Menus, 2), CurrentIncomeV.get(), false); break;
        case StageEnd::offer_road:
            if (row->road_price > 0) keys::addRoad.set(s, row->road_price);
            show(element(Menus, 2), false);
            if (row->first_of_three_roads) show(element(Menus, 4), false);
            show(element(Menus, 3), true);
            gate_by(3, CurrentAddRoadV.get(), keys::addRoad);
            break;
        case StageEnd::offer_next_map:
            if (const int price = price_by_level(row->next_map_price, keys::Level.get(s))) keys::nextMap.set(s, price);
            if (!row->first_of_three_roads) show(element(Menus, 2), false);
            show(element(Menus, 3), false);
            show(element(Menus, 4), true);
            gate_by(4, CurrentNextMapV.get(), keys::nextMap);
            break;
    }
}

void TierManager::refresh_speed_up_panel() {
    const lt::Store& s = self_.store();
    for (std::size_t k = 0; k < 3; ++k)
        if (lt::Text* label = element(Menus2, k)) label->text = "Level " + std::to_string(keys::CurrentLevel[k].get(s));
    const int money = keys::Money.get(s);
    for (std::size_t k = 0; k < 3; ++k) {
        const lt::Object* queue = element(Queues, k);
        if (!queue || !queue->active_in_hierarchy()) continue;
        lt::Button* button = element(MainMenu2Elements, k);
        show(button, true);
        gate(button, element(Menus2, k), money >= 100 && keys::CurrentLevel[k].get(s) <= 7);
    }
}

// The timer stands still while the spawn zone is occupied, so a queued unit waits for it to clear.
void TierManager::run_purchase_queue(float dt) {
    if (isAddCar) return;
    if (interval_elapsed(elapsed2, 0.5f, dt) && AddCarCount > 0) {
        spawn_unit(1, road(currentPath));
        AddCarCount -= 1;
    }
}

// A road that carries its stage's cap holds the rebuild: a larger stored fleet (a store from before
// the cap counted the queue) waits in the chain until merges make room.
void TierManager::run_rebuild(float dt) {
    chain_.step(dt, config_.hold_rebuild_at_cap && road_cap_ > 0 && std::max(CarCount, on_road_) >= road_cap_);
}

// --- Taps ---------------------------------------------------------------------------------------

// One credit per began touch, one taken per 0.25 s; the speed-up runs while credit is left and the
// pointer is not over the interface.
void TierManager::run_tap_credit(float dt) {
    lt::World& world = self_.world();
    if (interval_elapsed(elapsed, 0.25f, dt)) touchCounts -= 1;
    if (touchCounts < 1) {
        isTouch = false;
        if (touchCounts < 0) touchCounts = 0;
    } else {
        isTouch = true;
    }
    if (first_touch_began(world)) touchCounts = add_clamped(touchCounts, 1);
    show_tap_hints();
    use_tap(isTouch && !ignoreUI());
}

void TierManager::show_tap_hints() { show(ClickHand.get(), keys::ClickHand.get(self_.store()) == 0); }

// The wallet's speed marker follows the speed-up, and the first effective tap dismisses the hint.
void TierManager::use_tap(bool fast) {
    if (ScoreManager* wallet = ScoreManager::intance.get()) wallet->speed = fast ? 2 : 1;
    if (fast) keys::ClickHand.set(self_.store(), 1);
    drive_units(fast);
}

// --- Purchases ----------------------------------------------------------------------------------

void TierManager::buy_unit() {
    AddCarCount = add_clamped(AddCarCount, 1);
    (*config_.counts)[0].add(self_.store(), 1);
    if (config_.unit_price) config_.unit_price->add(self_.store(), config_.unit_price_step);
    charge(CurrentAddValue);
    play_purchase_sound();
}

// The price charged is the one the label showed; the stored price is raised for the next purchase.
void TierManager::addIncome() {
    play_purchase_sound();
    if (!player.get()) {
        note_missing(self_, "player");
        return;
    }
    const StageRow* row = stage_row();
    if (!row || row->income_step <= 0) return;
    lt::Store& s = self_.store();
    const int price = keys::income.get(s);
    keys::CurrentIncome.add(s, 1);
    keys::income.add(s, row->income_step);
    charge(price);
}

// The next road: the stage of the new road (roads 1 and 2 bring back the income button at a fixed
// price) and every unit on it at its travelled distance.
void TierManager::addRoad() {
    lt::Store& s = self_.store();
    keys::CurrentPath.add(s, 1);
    charge(keys::addRoad.get(s));
    const std::vector<lt::Object*> units = all_units();
    play_purchase_sound();

    const int path = keys::CurrentPath.get(s);
    PlayerRecord* p = player.get();
    switch (path) {
        case 0:
            show_road_scenery(0);
            if (p) p->stageLevel = StageLevel::Level01;
            break;
        case 1:
        case 2:
            show_road_scenery(path);
            if (p) p->stageLevel = path == 1 ? StageLevel::Level02 : StageLevel::Level03;
            show(element(Menus, 2), true);
            show(element(Menus, 3), false);
            keys::income.set(s, path == 1 ? 500 : 3000);
            break;
        default: break;
    }
    lt::PathCreator* next = road(path);
    for (lt::Object* unit : units)
        if (auto* follower = unit->get_component<PathFollowerBase>()) follower->followedPath = next;
}

void TierManager::show_road_scenery(int path) {
    if (path != 1 && path != 2) return;
    show(element(Levels, 0), true);
    show(element(Levels, 1), true);
    show(element(Levels, 2), path == 2);
}

void TierManager::nextMap() {
    lt::Store& s = self_.store();
    const int level = keys::Level.get(s);
    if (!config_.new_map.empty() && (level == 1 || level == 2)) {
        charge(keys::nextMap.get(s));
        if (PlayerRecord* p = player.get()) p->stageLevel = StageLevel::Level01;
        for (const NewMapSeeds& seeds : config_.new_map) seed_new_map(s, seeds);
        if (LevelSpawner* spawner = self_.world().find_first<LevelSpawner>())
            spawner->NextLevel();
        else
            note_missing(self_, "LevelSpawner");
    }
    if (config_.new_map.empty() || keys::Level.get(s) > 2) show_next_map_notice();
}

void TierManager::show_next_map_notice() {
    show(UpdateUI.get(), true);
    self_.start_sequence(uiCancel(), "uiCancel");
}

lt::Sequence TierManager::uiCancel() {
    co_await lt::wait(3.0f);
    show(UpdateUI.get(), false);
}

// The press itself stops at the floor: below it the collectors would come to produce every frame,
// and at 0 not at all. A press at the floor changes and charges nothing.
void TierManager::speed_up_counter(std::size_t counter) {
    lt::Store& s = self_.store();
    const float shorter = keys::Checkout[counter].get(s) - 0.5f;
    if (!(shorter >= kShortestCounterInterval)) return;
    keys::Checkout[counter].set(s, shorter);
    keys::CurrentLevel[counter].add(s, 1);
    charge(100);
}

void TierManager::openMainMenu2() { show(MainMenu2.get(), true); }

void TierManager::closeMainMenu2() {
    show(MainMenu2.get(), false);
    show(UpdateUI.get(), false);
}

// --- Merging ------------------------------------------------------------------------------------

void TierManager::merge_units() {
    play_purchase_sound();
    lt::Object* parent = own_.parent->get();
    if (!parent) note_missing(self_, config_.parent_field);
    if (!parent || parent->transform().child_count() == 0) return;

    lt::World& world = self_.world();
    const std::array<std::string_view, kTierCount>& tags = *config_.tags;
    std::array<std::vector<lt::Object*>, kTierCount> lists;
    for (int tier = 1; tier <= config_.highest_lower_tier; ++tier)
        lists[static_cast<std::size_t>(tier - 1)] = live_with_tag(world, tags[static_cast<std::size_t>(tier - 1)]);
    lt::Store& s = self_.store();
    // Raised for every press that gets this far, merge or not.
    keys::mergeCar.add(s, config_.merge_price_step);
    int lower = 0;
    for (int tier = 1; tier <= config_.highest_lower_tier && lower == 0; ++tier)
        if (lists[static_cast<std::size_t>(tier - 1)].size() >= 3) lower = tier;
    if (lower == 0) return;
    const int upper = lower + 1;
    const std::vector<lt::Object*>& list = lists[static_cast<std::size_t>(lower - 1)];

    // The scene's own units were never counted in the store.
    take_three(s, (*config_.counts)[static_cast<std::size_t>(lower - 1)]);
    (*config_.counts)[static_cast<std::size_t>(upper - 1)].add(s, 1);

    lt::Object* survivor = list[0];
    lt::Transform& st = survivor->transform();
    // The body of its current tier; one already on its way out (a second merge in the same frame)
    // is not the body any more.
    const std::vector<lt::Object*> children = st.children();
    const auto is_body = [](const lt::Object* child) { return !child->destroy_pending(); };
    if (config_.body == BodyChild::last) {
        const auto body = std::find_if(children.rbegin(), children.rend(), is_body);
        if (body != children.rend()) world.destroy(*body);
    } else {
        const auto body = std::find_if(children.begin(), children.end(), is_body);
        if (body != children.end()) world.destroy(*body);
    }
    world.destroy(list[2]);
    world.destroy(list[1]);
    if (config_.merge_opens_queues) {
        show(element(Queues, static_cast<std::size_t>(upper - 1)), true);
        if (keys::CurrentIncome.get(s) == lower - 1) keys::CurrentIncome.set(s, lower);
    }
    auto* follower = survivor->get_component<PathFollowerBase>();
    if (follower && config_.merge_onto_tier_road) follower->followedPath = road(upper - 1);
    survivor->set_tag(tags[static_cast<std::size_t>(upper - 1)]);
    if (config_.set_agent_tier) config_.set_agent_tier(*survivor, upper);

    // The new body rides along with the unit at its position with no turn of its own; its own
    // follower and tier tag come off, so only the unit drives and counts.
    lt::Object* body = nullptr;
    if (const lt::TemplateRef model = element(*own_.bodies, static_cast<std::size_t>(upper - 2))) {
        body = world.spawn(model.get(), st.position(), lt::identity_rotation(), survivor);
        body->transform().set_local_rotation(lt::identity_rotation());
        if (auto* own_follower = body->get_component<PathFollowerBase>()) {
            own_follower->set_enabled(false);
            world.destroy(own_follower);
        }
        body->set_tag("Untagged");
    } else {
        note_missing(self_, config_.bodies_field);
    }
    if (body && config_.merge_leaves_trail) give_trail(*survivor, *body);

    GameManager* director = GameManager::intance.get();
    if (director && director->hitSmoke)
        world.spawn(director->hitSmoke.get(), st.position(), lt::identity_rotation());
    lt::ObjectRef merged(survivor);
    lt::tween_scale(*survivor, lt::vec3(1.5f), 0.2f)
        .ease(lt::Ease::out_bounce)
        .owned_by(self_)
        .on_complete([merged] {
            if (lt::Object* o = merged.get()) o->transform().set_local_scale(lt::vec3(1.0f));
        });
    charge(CurrentMergeValue);
}

// The trail rides on the body's first child and is remembered by the unit's follower.
void TierManager::give_trail(lt::Object& unit, lt::Object& body) {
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
        const std::string where = self_.object().path() + ": " + self_.type().name + "." + config_.bodies_field;
        self_.log().warn_once(where, where + ": the body " + body.name() +
                                         " has no child to carry the trail; the trail rides on the body itself");
    }
    lt::World& world = self_.world();
    lt::Object* trail =
        world.spawn(director->TrailEffect.get(), holder->transform().position(), lt::identity_rotation(), holder);
    trail->transform().set_rotation(lt::identity_rotation());
    trail->transform().set_local_position({0.57f, -0.04f, 0.0f});
    trail->transform().set_local_scale({2.0f, 0.5f, 2.0f});
    if (auto* follower = unit.get_component<PathFollower>()) follower->Trail = trail;
}

}  // namespace game
