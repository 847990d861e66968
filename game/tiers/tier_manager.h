// The one skeleton under the three tier managers (the vehicle towns' CarManager and CarManager2, the
// ride park's ClickerManager): seeding a new game, buying units through the spawn queue, rebuilding
// the stored units, merging three of a tier into one of the next, the bottom bar's prices, stage
// menus and caps, the tap credit, the measured income, income purchases, roads, counter speed-ups
// and the move to the next map, written once.
//
// A manager is a component that is also a TierManager. It states what sets it apart in a TierConfig
// (tags, store keys, tables), hands over the fields it names in its own way (CarsParent or CParent,
// CarPrefab or CPrefab, CarObjs or CObjs), and overrides the frame steps its data model tells
// differently. The fields here carry the names the three share; each manager registers the ones
// its data model declares, and a step skips whatever a manager leaves empty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lt.h"
#include "engine/path/path_creator.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/base/player_record.h"
#include "game/base/store_keys.h"
#include "game/flow/number_text.h"
#include "game/tiers/new_map.h"
#include "game/tiers/release_chain.h"

namespace game {

// One write of a new game's seeding: a key set to a value, or raised by it.
struct Seed {
    const keys::IntKey* int_key;  // or
    const keys::FloatKey* float_key;
    bool add;
    std::int32_t int_value;
    float float_value;
};
constexpr Seed seed_set(const keys::IntKey& key, std::int32_t value) { return {&key, nullptr, false, value, 0.0f}; }
constexpr Seed seed_add(const keys::IntKey& key, std::int32_t value) { return {&key, nullptr, true, value, 0.0f}; }
constexpr Seed seed_set(const keys::FloatKey& key, float value) { return {nullptr, &key, false, 0, value}; }

// What the bottom bar offers once a stage's income purchases are used up.
enum class StageEnd {
    close_income,    // the income button stays but closes
    offer_road,      // the road to the next stage, at `road_price`
    offer_next_map,  // the next map, priced by the stored "Level"
};

struct StageRow {
    StageLevel stage;
    int unit_cap;        // the add button closes when the weighted stored fleet reaches it
    int incomes_to_end;  // open "Income" gates that end the stage's income purchases
    int income_step;     // what one income purchase raises the stored price by
    StageEnd end;
    int road_price;                     // offer_road: written to "addRoad" (0 keeps the stored price)
    std::array<int, 3> next_map_price;  // offer_next_map: written to "nextMap" on levels 1, 2, 3 (0 keeps it)
    // The three-road town's first stage: its income button is gated throughout and stays at the
    // stage's end, and its next-map button is hidden before.
    bool first_of_three_roads;
};

// Which stage the scene start takes from the stored "CurrentPath".
enum class StageFromRoad {
    every_road,  // road 0, 1, 2: Level01, Level02, Level03 (with the road's scenery)
    first_road,  // road 0 only: Level01
    none,        // the stage follows something else
};

// Which child of a merged unit is its body model, taken off before the new one goes on.
enum class BodyChild { last, first };

// What sets a manager apart; a field left out keeps the default, which is the plain case.
struct TierConfig {
    // Tier N of a unit is its tag tags[N - 1] and its stored count counts[N - 1].
    const std::array<std::string_view, kTierCount>* tags = nullptr;
    const keys::KeyFamily<std::int32_t, kTierCount>* counts = nullptr;
    // The manager's names of the fields it hands over, for the notes about missing references.
    const char* parent_field = "";
    const char* templates_field = "";
    const char* bodies_field = "";

    std::span<const Seed> new_game{};  // written in order when "FirstTime" reads 0
    StageFromRoad stage_from_road = StageFromRoad::none;

    // Buying one tier-1 unit (the vehicle towns): its price key and what a purchase raises it by.
    const keys::IntKey* unit_price = nullptr;
    int unit_price_step = 0;

    // The merge: what a press raises "mergeCar" by, the highest tier that merges into the next,
    // the body child, and what else a merge does.
    int merge_price_step = 0;
    int highest_lower_tier = 2;
    BodyChild body = BodyChild::last;
    bool merge_opens_queues = false;    // into tier 2 opens Queues[1], into tier 3 Queues[2], with "CurrentIncome"
    bool merge_onto_tier_road = false;  // the merged unit moves to the road of its new tier
    bool merge_leaves_trail = false;    // the merged unit's body carries the director's trail
    void (*set_agent_tier)(lt::Object& unit, int tier) = nullptr;  // null: the agent's tier is left alone
    bool gates_merge_button = true;     // Menus[1] by three of a tier and "mergeCar"

    // The bar.
    bool next_map_in_thousands = true;  // "$20K" rather than "$20000"
    bool counts_fleet = true;           // CarCount, the weighted fleet on the road
    bool measures_income = true;        // LapProfit every 9.99 s from the wallet's snapshot
    const char* income_suffix = " / sec";
    std::span<const std::size_t> income_gates{};  // MoneyPoints opened one more per income level
    std::span<const StageRow> stages{};
    // The counter speed-up panel (MainMenu2) is kept while it is open: labels, and each button shown
    // with its open queue and gated by 100 and the counter's level.
    bool keeps_counter_panel = false;

    // Rebuilding the stored fleet (the vehicle towns).
    ReleaseCadence cadence{};
    bool rebuild_on_tier_roads = false;  // each tier on its own road, else all on the current one
    bool hold_rebuild_at_cap = false;    // the chain waits while the road carries the stage's cap

    // The move to the next map: on levels 1 and 2 these keys are written and the next level loads;
    // without any the button only shows UpdateUI.
    std::span<const NewMapSeeds> new_map{};
};

class TierManager {
public:
    // Bottom bar: [0] add, [1] merge, [2] income, [3] road, [4] next map.
    std::vector<lt::Ref<lt::Button>> Menus;
    lt::ObjectRef MainMenu2;  // the counter speed-up panel
    lt::ObjectRef UpdateUI;   // "no further map", shown for 3 s
    std::vector<lt::Ref<lt::Button>> MainMenu2Elements;  // speed-ups: [0] fries, [1] hamburger, [2] pizza
    std::vector<lt::Ref<lt::Text>> Menus2;               // their level labels
    lt::Ref<lt::Text> CurrentMergeV, CurrentAddV, CurrentIncomeV, CurrentAddRoadV, CurrentNextMapV;
    lt::Ref<lt::Text> addRoadTxt;
    lt::ObjectRef AddMax;
    lt::ObjectRef ClickHand;
    int AddCarCount = 0;    // bought tier-1 units waiting in the spawn queue
    bool isAddCar = false;  // the spawn zone is occupied: the queue waits
    std::vector<lt::Ref<lt::PathCreator>> Paths;
    std::vector<lt::ObjectRef> Levels;       // road or stage scenery
    std::vector<lt::ObjectRef> MoneyPoints;  // the money gates income purchases open
    std::vector<lt::ObjectRef> Queues;       // customer queues: [0] fries, [1] hamburger, [2] pizza
    int currentPath = 0;
    int touchCounts = 0;
    bool isTouch = false;
    int CarCount = 0;
    int CurrentMergeValue = 0, CurrentAddValue = 0, CurrentIncomeValue = 0;
    int CurrentAddRoadValue = 0, CurrentNextMapValue = 0;
    float LapProfit = 0.0f;

    // Operations the scenes bind by these names.
    void addIncome();
    void addRoad();
    void nextMap();
    void SpeedUpFries() { speed_up_counter(0); }
    void SpeedUpHamburger() { speed_up_counter(1); }
    void SpeedUpPizza() { speed_up_counter(2); }
    void openMainMenu2();
    void closeMainMenu2();
    bool ignoreUI();

    // The shortest a counter's interval gets through the speed-ups: level 8 of 5.0 s in steps of 0.5 s.
    static constexpr float kShortestCounterInterval = 1.5f;

protected:
    // The manager's fields that the three name in their own ways.
    struct OwnFields {
        lt::ObjectRef* parent;                   // of the units
        std::vector<lt::TemplateRef>* templates;  // [N - 1]: the tier-N unit
        std::vector<lt::TemplateRef>* bodies;     // [N - 2]: the body of a unit merged into tier N
    };

    TierManager(lt::Component& self, const TierConfig& config, OwnFields own);
    virtual ~TierManager() = default;
    TierManager(const TierManager&) = delete;
    TierManager& operator=(const TierManager&) = delete;

    // The manager's on_start and on_update.
    void start();
    void update();

    // Purchases the managers bind under their own names.
    void buy_unit();     // addCar
    void merge_units();  // mergeCars, mergeClicker

    // The steps of one frame, in this order. The defaults are the vehicle towns'.
    virtual void show_prices();
    virtual void open_money_gates();
    virtual void count_units();
    virtual void run_stage_menus();
    virtual void run_purchase_queue(float dt);
    virtual void start_rebuild();
    virtual void run_rebuild(float dt);
    // The tap hint, shown before the pointer is tested (it may be under it).
    virtual void show_tap_hints();
    // What an effective tap (credit left, pointer not over the interface) or its absence drives.
    virtual void use_tap(bool fast);
    // The units' speeds for a frame with or without the tap speed-up.
    virtual void drive_units(bool /*fast*/) {}
    // The scenery of a road just bought.
    virtual void show_road_scenery(int path);
    // The stage's row; the default looks it up in the configuration.
    virtual const StageRow* stage_row();

    // Helpers for the managers' own steps.
    lt::PathCreator* road(int path) const;
    lt::Object* spawn_unit(int tier, lt::PathCreator* on);
    // The weighted stored fleet: on the road, in the spawn queue, or still to come out of the chain.
    int stored_fleet() const;
    const TierConfig& config() const { return config_; }
    lt::Component& self() const { return self_; }
    PlayerRecord* player_record() const { return player.get(); }
    void show_next_map_notice();

    lt::Ref<PlayerRecord> player;
    float elapsed = 0.0f;   // tap-credit decay
    float elapsed2 = 0.0f;  // spawn queue (or the park's capsule builder)
    float elapsed3 = 0.0f;  // income measuring
    int on_road_ = 0;       // units of every tier on the road, each counting once
    int road_cap_ = 0;      // the stage's unit cap this frame; 0 without a stage
    ReleaseChain chain_;

private:
    void seed_new_game();
    void take_stage_from_road();
    void show_income_label();
    void gate_merge_button();
    void refresh_speed_up_panel();
    void run_tap_credit(float dt);
    void speed_up_counter(std::size_t counter);
    std::vector<lt::Object*> all_units() const;
    void give_trail(lt::Object& unit, lt::Object& body);
    lt::Sequence uiCancel();

    lt::Component& self_;
    const TierConfig& config_;
    OwnFields own_;
    LastText<float> income_text_;          // the rate label, formatted again only when it changes
    LastText<std::int32_t> next_map_text_;
};

}  // namespace game
