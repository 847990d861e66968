// The ride park's manager, park half and menu half in one component.
#pragma once

#include <vector>

#include "engine/lt.h"
#include "engine/path/path_creator.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/base/player_record.h"
#include "game/base/ride_park.h"

namespace game {

// Seeds a new game, rebuilds the bought capsules of the three rides, buys capsules and builds them
// on the ride current at build time, raises ticket prices and turning speeds, merges clickers, runs
// the tap speed-up of the rides and the three hints, measures the recent income, and every frame
// decides how the bottom bar reads.
class ClickerManager : public RidePark {
public:
    // [0] add capsule, [1] ticket price, [2] turning speed; [3] and [4] are only hidden here.
    std::vector<lt::Ref<lt::Button>> Menus;
    lt::ObjectRef MainMenu2;  // the counter speed-up panel
    lt::ObjectRef UpdateUI;   // "no further map", shown for 3 s
    lt::Ref<lt::Text> CurrentAddV, CurrentNextMapV, CurrentPriceV, CurrentSpeedV;
    lt::ObjectRef AddMax;
    lt::ObjectRef ClickHand, ComeHere, LookOrder;  // hints: tap, walk here, look at the order
    bool isAddC = false;  // pauses the capsule builder; nothing sets it
    lt::ObjectRef CParent;
    lt::ObjectRef Luna01Parent, Luna02Parent, Luna03Parent;  // hubs, each with its ride's animator
    std::vector<lt::TemplateRef> Luna01Prefab, Luna02Prefab, Luna03Prefab;  // [0]: the capsule
    std::vector<lt::TemplateRef> CPrefab;  // [0]: the tier-1 clicker
    std::vector<lt::TemplateRef> CObjs;    // clicker bodies: [0] tier 2, [1] tier 3
    std::vector<lt::Ref<lt::PathCreator>> Paths;
    std::vector<lt::ObjectRef> Levels;
    std::vector<lt::ObjectRef> Queues;  // [1] opens with the first tier-2 clicker, [2] with tier 3
    std::vector<lt::ObjectRef> Lunas;   // the rides' objects
    std::vector<lt::ObjectRef> MoneyP;  // money points opened once a ride is there
    int currentPath = 0;
    int currentLuna = 0;  // 0: no ride selected yet; set by the avatar at a control point
    int currentLunaNum1 = 0, currentLunaNum2 = 0, currentLunaNum3 = 0;     // restore countdowns
    int currentLunaNum11 = 0, currentLunaNum22 = 0, currentLunaNum33 = 0;  // next capsule numbers
    int touchCounts = 0;
    bool isTouch = false;
    int CurrentMergeValue = 0;
    int CurrentAddValue = 0;
    int CurrentIncomeValue = 0;
    int CurrentPriceValue = 0, CurrentSpeedValue = 0;
    float LapProfit = 0.0f;
    bool isLuna01 = false, isLuna02 = false, isLuna03 = false;  // capsule restore running

    // Declared for the menu's shape; nothing in the game reads or writes them.
    std::vector<lt::Ref<lt::Button>> MainMenu2Elements;
    std::vector<lt::Ref<lt::Text>> Menus2;
    lt::Ref<lt::Text> CurrentMergeV, CurrentIncomeV, CurrentAddRoadV, addRoadTxt;
    int AddCCount = 0, currentLunaNum = 0, CurrentAddRoadValue = 0, CurrentNextMapValue = 0;
    std::vector<lt::ObjectRef> MoneyPoints;
    int CarCount = 0;

    void on_start() override;
    void on_update() override;

    // Park half.
    void addClicker();
    void increasePrice();
    void increaseSpeed();
    void mergeClicker();

    // Menu half.
    void addIncome();
    void addRoad();
    void nextMap();
    void SpeedUpFries();
    void SpeedUpHamburger();
    void SpeedUpPizza();
    void openMainMenu2();
    void closeMainMenu2();

    bool ignoreUI();

    // What customers and control points ask of the park.
    bool queue_open(std::size_t i) const override;
    void select_ride(int ride) override { currentLuna = ride; }

    // The shortest a counter's interval gets through the speed-ups: the vehicle menu's floor
    // (level 8 of 5.0 s in steps of 0.5 s).
    static constexpr float kShortestCounterInterval = 1.5f;

    static void bind(lt::Registry& registry);

private:
    // Park half.
    void seed_new_game();
    void spawn_capsule(int ride, int k);
    void run_capsule_builder(float dt);
    void run_capsule_restore(float dt);
    void run_taps_hints_and_speeds(float dt);
    void drive_ride_speeds(bool fast);
    void show_income_rate();
    void measure_income(float dt);
    lt::Sequence Clicker01Check();
    lt::Sequence waitLookOrder();

    // Menu half.
    void show_prices();
    void show_ride_costs();
    void open_money_points();
    void run_button_rules();
    void speed_up_counter(std::size_t counter);
    lt::Sequence uiCancel();

    lt::Object* hub(int ride) const;
    const std::vector<lt::TemplateRef>& capsule_templates(int ride) const;
    int& next_capsule(int ride);
    lt::PathCreator* road(int path);

    int c01Count = 0, c02Count = 0, c03Count = 0, c04Count = 0, c05Count = 0;
    float Clicker01Elapsed = 0.0f, Clicker02Elapsed = 0.0f, Clicker03Elapsed = 0.0f;
    float Clicker04Elapsed = 0.0f, Clicker05Elapsed = 0.0f;
    float elapsed = 0.0f;   // tap-credit decay
    float elapsed2 = 0.0f;  // capsule builder
    float elapsed3 = 0.0f;  // income measuring
    lt::Ref<PlayerRecord> player;
};

}  // namespace game
