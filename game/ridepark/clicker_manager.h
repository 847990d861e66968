// The ride park's manager, park half and menu half in one component, on the TierManager skeleton.
#pragma once

#include <vector>

#include "engine/lt.h"
#include "game/base/ride_park.h"
#include "game/tiers/tier_manager.h"

namespace game {

// Seeds a new game, rebuilds the bought capsules of the three rides, buys capsules and builds them
// on the ride current at build time, raises ticket prices and turning speeds, merges clickers, runs
// the tap speed-up of the rides and the three hints, measures the recent income, and every frame
// decides how the bottom bar reads. Menus: [0] add capsule, [1] ticket price, [2] turning speed;
// [3] and [4] are only hidden here. Queues[1] opens with the first tier-2 clicker, [2] with tier 3.
class ClickerManager : public RidePark, public TierManager {
public:
    lt::Ref<lt::Text> CurrentPriceV, CurrentSpeedV;
    lt::ObjectRef ComeHere, LookOrder;  // hints: walk here, look at the order (ClickHand: tap)
    bool isAddC = false;  // pauses the capsule builder; nothing sets it
    lt::ObjectRef CParent;
    lt::ObjectRef Luna01Parent, Luna02Parent, Luna03Parent;  // hubs, each with its ride's animator
    std::vector<lt::TemplateRef> Luna01Prefab, Luna02Prefab, Luna03Prefab;  // [0]: the capsule
    std::vector<lt::TemplateRef> CPrefab;  // [0]: the tier-1 clicker
    std::vector<lt::TemplateRef> CObjs;    // clicker bodies: [0] tier 2, [1] tier 3
    std::vector<lt::ObjectRef> Lunas;      // the rides' objects
    std::vector<lt::ObjectRef> MoneyP;     // money points opened once a ride is there
    int currentLuna = 0;  // 0: no ride selected yet; set by the avatar at a control point
    int currentLunaNum1 = 0, currentLunaNum2 = 0, currentLunaNum3 = 0;     // restore countdowns
    int currentLunaNum11 = 0, currentLunaNum22 = 0, currentLunaNum33 = 0;  // next capsule numbers
    int CurrentPriceValue = 0, CurrentSpeedValue = 0;
    bool isLuna01 = false, isLuna02 = false, isLuna03 = false;  // capsule restore running

    // Declared for the menu's shape; nothing in the game reads or writes them.
    int AddCCount = 0, currentLunaNum = 0;

    ClickerManager();

    void on_start() override { start(); }
    void on_update() override { update(); }

    // Park half.
    void addClicker();
    void increasePrice();
    void increaseSpeed();
    void mergeClicker() { merge_units(); }

    // What customers and control points ask of the park.
    bool queue_open(std::size_t i) const override;
    void select_ride(int ride) override { currentLuna = ride; }

    static void bind(lt::Registry& registry);

private:
    // The skeleton's steps, as the park tells them.
    void show_prices() override;
    void open_money_gates() override;
    void run_stage_menus() override;
    void run_purchase_queue(float dt) override;
    void start_rebuild() override;
    void run_rebuild(float dt) override;
    void show_tap_hints() override;
    void use_tap(bool fast) override;

    void show_ride_costs();
    void spawn_capsule(int ride, int k);
    void drive_ride_speeds(bool fast);
    lt::Sequence Clicker01Check();
    lt::Sequence waitLookOrder();

    lt::Object* hub(int ride) const;
    const std::vector<lt::TemplateRef>& capsule_templates(int ride) const;
    int& next_capsule(int ride);
    bool at_control_point() const;

    int c01Count = 0, c02Count = 0, c03Count = 0, c04Count = 0, c05Count = 0;
    float Clicker01Elapsed = 0.0f, Clicker02Elapsed = 0.0f, Clicker03Elapsed = 0.0f;
    float Clicker04Elapsed = 0.0f, Clicker05Elapsed = 0.0f;
};

}  // namespace game
