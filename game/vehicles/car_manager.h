// The fleet manager of the three-road vehicle scenes, fleet and menu in one component: it seeds a
// new game, rebuilds the stored fleet tier by tier, buys vehicles through the spawn queue, merges
// three of a tier into one of the next, runs the tap speed-up, measures the recent income, and every
// frame decides which bottom-bar buttons exist, which are affordable and what their prices read.
#pragma once

#include <vector>

#include "engine/lt.h"
#include "engine/path/path_creator.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/base/player_record.h"
#include "game/vehicles/fleet_common.h"

namespace game {

class CarManager : public lt::Component {
public:
    // [0] add vehicle, [1] merge, [2] income, [3] add road, [4] next map.
    std::vector<lt::Ref<lt::Button>> Menus;
    lt::ObjectRef MainMenu2;
    lt::ObjectRef UpdateUI;
    // Counter speed-ups: [0] fries, [1] hamburger, [2] pizza; and their level labels.
    std::vector<lt::Ref<lt::Button>> MainMenu2Elements;
    std::vector<lt::Ref<lt::Text>> Menus2;
    lt::Ref<lt::Text> CurrentMergeV, CurrentAddV, CurrentIncomeV, CurrentAddRoadV, CurrentNextMapV;
    lt::Ref<lt::Text> addRoadTxt;
    lt::ObjectRef AddMax;
    lt::ObjectRef ClickHand;
    int AddCarCount = 0;
    bool isAddCar = false;
    lt::ObjectRef CarsParent;
    std::vector<lt::TemplateRef> CarPrefab;  // per tier 1..5
    std::vector<lt::TemplateRef> CarObjs;    // bodies: [0] tier 2, [1] tier 3
    std::vector<lt::Ref<lt::PathCreator>> Paths;
    std::vector<lt::ObjectRef> Levels;
    std::vector<lt::ObjectRef> MoneyPoints;
    std::vector<lt::ObjectRef> Queues;  // [0] fries, [1] hamburger, [2] pizza
    int currentPath = 0;
    int touchCounts = 0;
    bool isTouch = false;
    int CarCount = 0;
    int CurrentMergeValue = 0, CurrentAddValue = 0, CurrentIncomeValue = 0;
    int CurrentAddRoadValue = 0, CurrentNextMapValue = 0;
    float LapProfit = 0.0f;
    // Our addition for maps with more than one road: when above 0, the first road's stage ends with
    // the road to the second at this price instead of the next map (which the last road then offers),
    // so a scene that starts on road 0 can reach its other roads. 0 keeps the one-road ending.
    int first_road_price = 0;

    void on_start() override;
    void on_update() override;

    // Bottom bar and speed-up panel.
    void addCar();
    void mergeCars();
    void addIncome();
    void addRoad();
    void nextMap();
    void SpeedUpFries();
    void SpeedUpHamburger();
    void SpeedUpPizza();
    void openMainMenu2();
    void closeMainMenu2();

    bool ignoreUI();
    // Spawns one vehicle of the tier (1 to 5) on the current road; null when the scene lacks it.
    lt::Object* spawn_vehicle(int tier);

    static void bind(lt::Registry& registry);

private:
    // Fleet half.
    void seed_new_game();
    void count_fleet();
    void run_spawn_queue(float dt);
    void run_tap_speed_up(float dt);

    // Menu half.
    void open_money_gates();
    void gate_merge_button();
    void run_stage_menus();
    void refresh_speed_up_panel();
    void show_road_scenery(int path);
    void speed_up_counter(std::size_t counter);
    lt::Sequence uiCancel();

    lt::PathCreator* road(int path);
    int stored_fleet() const;

    // Tier 1 every 0.5 s from 0.2 s after the start, tier 2 every 0.5 s after a 0.5 s wait, tier 3
    // once a second, tiers 4 and 5 every 0.5 s.
    fleet::ReleaseChain chain_{{{0.0f, 0.0f, 0.5f, 0.2f, 0.2f, 0.2f}, {0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f}}};
    float elapsed = 0.0f;   // tap-credit decay
    float elapsed2 = 0.0f;  // spawn queue
    float elapsed3 = 0.0f;  // income measuring
    int on_road_ = 0;       // vehicles of every tier on the road, each counting once
    int road_cap_ = 0;      // the stage's vehicle cap this frame; 0 without a stage
    lt::Ref<PlayerRecord> player;
};

}  // namespace game
