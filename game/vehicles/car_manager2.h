// The fleet manager of the five-stage vehicle scenes, the TierManager configured with these turns:
// every tier drives a road of its own, merges reach tier 5 and leave a trail on the merged vehicle,
// the stage follows the highest tier on the roads (scenery, stage gates, camera width), and the
// income label shows the money one lap past every open gate earns.
#pragma once

#include <array>
#include <vector>

#include "engine/lt.h"
#include "engine/look/camera.h"
#include "game/tiers/tier_manager.h"

namespace game {

class CarManager2 : public lt::Component, public TierManager {
public:
    lt::Ref<lt::VirtualCamera> cam01;
    lt::ObjectRef CarsParent;
    std::vector<lt::TemplateRef> CarPrefab;  // per tier 1..5
    std::vector<lt::TemplateRef> CarObjs;    // bodies of tiers 2, 3, 4, 5
    std::vector<lt::ObjectRef> Level01Obj, Level02Obj;
    // Paths[N - 1] is the road of tier N; Levels holds the scenery per stage; MoneyPoints [0]..[6]
    // and [11]..[14] open with income levels, [7]..[10] with the stages.

    CarManager2();

    void on_start() override { start(); }
    void on_update() override { update(); }

    void addCar() { buy_unit(); }
    void mergeCars() { merge_units(); }

    // Spawns one vehicle of the tier (1 to 5) on the road; null when the scene lacks it.
    lt::Object* spawn_vehicle(int tier, lt::PathCreator* on) { return spawn_unit(tier, on); }

    static void bind(lt::Registry& registry);

private:
    void count_units() override;
    void drive_units(bool fast) override;
    void show_road_scenery(int path) override;
    void follow_fleet_stage();

    // The live vehicles of each tier, searched once per frame (index tier - 1).
    std::array<std::size_t, kTierCount> fleet_{};
};

}  // namespace game
