// The fleet manager of the five-stage vehicle scenes. Built like CarManager, with these turns: every
// tier drives a road of its own, merges reach tier 5 and leave a trail on the merged vehicle, the
// stage follows the highest tier on the roads (scenery, stage gates, camera width), and the income
// label shows the money one lap past every open gate earns.
#pragma once

#include <array>
#include <vector>

#include "engine/lt.h"
#include "engine/path/path_creator.h"
#include "engine/render/camera.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/base/player_record.h"
#include "game/vehicles/fleet_common.h"

namespace game {

class CarManager2 : public lt::Component {
public:
    // [0] add vehicle, [1] merge, [2] income, [3] add road, [4] next map.
    std::vector<lt::Ref<lt::Button>> Menus;
    lt::Ref<lt::Text> CurrentMergeV, CurrentAddV, CurrentIncomeV, CurrentAddRoadV, CurrentNextMapV;
    lt::Ref<lt::Text> addRoadTxt;
    lt::ObjectRef AddMax;
    lt::ObjectRef ClickHand;
    lt::ObjectRef UpdateUI;
    lt::Ref<lt::VirtualCamera> cam01;
    int AddCarCount = 0;
    bool isAddCar = false;
    lt::ObjectRef CarsParent;
    std::vector<lt::TemplateRef> CarPrefab;  // per tier 1..5
    std::vector<lt::TemplateRef> CarObjs;    // bodies of tiers 2, 3, 4, 5
    std::vector<lt::Ref<lt::PathCreator>> Paths;  // [N - 1]: the road of tier N
    std::vector<lt::ObjectRef> Levels;            // scenery per stage
    std::vector<lt::ObjectRef> Level01Obj, Level02Obj;
    // [0]..[6] and [11]..[14] open with income levels, [7]..[10] with the stages.
    std::vector<lt::ObjectRef> MoneyPoints;
    int currentPath = 0;
    int touchCounts = 0;
    bool isTouch = false;
    int CarCount = 0;
    int CurrentMergeValue = 0, CurrentAddValue = 0, CurrentIncomeValue = 0;
    int CurrentAddRoadValue = 0, CurrentNextMapValue = 0;
    float LapProfit = 0.0f;

    void on_start() override;
    void on_update() override;

    void addCar();
    void mergeCars();
    void addIncome();
    void addRoad();
    void nextMap();

    bool ignoreUI();
    // Spawns one vehicle of the tier (1 to 5) on the road; null when the scene lacks it.
    lt::Object* spawn_vehicle(int tier, lt::PathCreator* road);

    static void bind(lt::Registry& registry);

private:
    void open_money_gates();
    void follow_fleet_stage();
    void gate_merge_button();
    void run_stage_menus();
    void run_spawn_queue(float dt);
    void run_tap_speed_up(float dt);
    void give_trail(lt::Object& survivor, lt::Object& body);
    lt::Sequence uiCancel();

    lt::PathCreator* road(int path);

    // The live vehicles of each tier, searched once per frame (index tier - 1).
    std::array<std::size_t, kTierCount> fleet_{};

    // Every tier releases every 0.3 s; tier 1 from the frame, the others after their wait.
    fleet::ReleaseChain chain_{{{0.0f, 0.0f, 0.5f, 0.2f, 0.2f, 0.2f}, {0.0f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f}}};
    float elapsed = 0.0f;   // tap-credit decay
    float elapsed2 = 0.0f;  // spawn queue
    lt::Ref<PlayerRecord> player;
};

}  // namespace game
