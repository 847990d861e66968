// The fleet manager of the three-road vehicle scenes, fleet and menu in one component: it seeds a
// new game, rebuilds the stored fleet tier by tier, buys vehicles through the spawn queue, merges
// three of a tier into one of the next, runs the tap speed-up, measures the recent income, and every
// frame decides which bottom-bar buttons exist, which are affordable and what their prices read.
// The skeleton is the TierManager's; this is its configuration for three roads and three tiers.
#pragma once

#include <vector>

#include "engine/lt.h"
#include "game/tiers/tier_manager.h"

namespace game {

class CarManager : public lt::Component, public TierManager {
public:
    lt::ObjectRef CarsParent;
    std::vector<lt::TemplateRef> CarPrefab;  // per tier 1..5
    std::vector<lt::TemplateRef> CarObjs;    // bodies: [0] tier 2, [1] tier 3
    // Our addition for maps with more than one road: when above 0, the first road's stage ends with
    // the road to the second at this price instead of the next map (which the last road then offers),
    // so a scene that starts on road 0 can reach its other roads. 0 keeps the one-road ending.
    int first_road_price = 0;

    CarManager();

    void on_start() override { start(); }
    void on_update() override { update(); }

    void addCar() { buy_unit(); }
    void mergeCars() { merge_units(); }

    // Spawns one vehicle of the tier (1 to 5) on the current road; null when the scene lacks it.
    lt::Object* spawn_vehicle(int tier) { return spawn_unit(tier, road(currentPath)); }

    static void bind(lt::Registry& registry);

private:
    void drive_units(bool fast) override;
    const StageRow* stage_row() override;

    StageRow first_road_ending_{};
};

}  // namespace game
