// The pieces both fleet managers are built from: button gating and labels, purchases, spawning a
// vehicle onto a road, the release chain that rebuilds a stored fleet, the tap credit, and the body
// swap and flourish of a merge.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lt.h"
#include "engine/path/path_creator.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/base/manager_support.h"
#include "game/base/player_record.h"
#include "game/flow/purchase.h"
#include "game/vehicles/vehicle_tiers.h"

namespace game::fleet {

// A label is written only while it is shown.
void write_label(lt::Text* label, const std::string& text);
// The wallet's rate label: "$ " + the amount + the suffix (" / sec", " / lap").
void show_income_label(float amount, const char* suffix);

// The price labels of the bottom bar; the next-map label's text is the manager's own.
struct PriceLabels {
    lt::Text* merge;
    lt::Text* add;
    lt::Text* income;
    lt::Text* add_road;
    lt::Text* next_map;
};
void show_prices(const lt::Store& store, const PriceLabels& labels, int merge_price, int add_price,
                 const std::string& next_map);

// The add-vehicle button under the stage's cap: priced by "addCar" below the cap, replaced by the
// maximum sign at it. `fleet` is the weighted count of the whole stored fleet, on the road or not
// yet: a bought vehicle still in the spawn queue, or one the release chain has still to bring out,
// already belongs to it, so the button closes before the road is over-full. Returns the price shown
// and charged.
int apply_vehicle_cap(const lt::Store& store, int fleet, int cap, lt::Button* add, lt::Text* price,
                      lt::Object* add_max);

// One tier-1..4 vehicle each, tier 4 counting twice; tier 5 adds nothing.
int weighted_fleet_count(lt::World& world);
// The same weighing of counts by tier (index tier - 1).
int weighted_count(const std::array<int, kTierCount>& by_tier);
// Every active vehicle of the five tiers, tier by tier.
std::vector<lt::Object*> whole_fleet(lt::World& world);

// Buys one income level: the stored price is raised by the step, and the price charged is the one
// the label showed.
void buy_income(lt::Store& store, int step);

// Buys the next road: raises the stored "CurrentPath", charges "addRoad", sets the stage of the
// new road (roads 1 and 2 also bring back the income button with a fixed price) and moves every
// vehicle onto it at its travelled distance. `show_scenery` shows the new road's scenery.
void buy_road(lt::Component& owner, const std::vector<lt::Ref<lt::Button>>& Menus, PlayerRecord* player,
              const std::vector<lt::Ref<lt::PathCreator>>& Paths, const std::function<void(int path)>& show_scenery);

// The road of a path index; an index past the list (a damaged or foreign store) runs on the
// nearest road instead of reading past it. Null, noted once, when the scene lacks roads.
lt::PathCreator* road_at(const lt::Component& owner, const std::vector<lt::Ref<lt::PathCreator>>& paths, int path);

// Spawns a copy of the tier's template under the vehicles' parent, following the road from its
// start. Null, noted once, when the scene lacks the template.
lt::Object* spawn_vehicle(lt::Component& owner, const std::vector<lt::TemplateRef>& prefabs,
                          const lt::ObjectRef& parent, int tier, lt::PathCreator* road);

// Puts a copy of the body template on the merged vehicle, at its position with no turn of its own;
// its follower and tier tag come off, so only the vehicle drives and counts. Null, noted once, when
// the template is missing.
lt::Object* put_on_body(lt::Component& owner, lt::Object& survivor, const lt::TemplateRef& body,
                        std::string_view field);
// The puff and the bounce of a merged vehicle.
void merge_flourish(lt::Component& owner, lt::Object& survivor);

// The release chain that rebuilds the stored fleet at scene start, one tier at a time in tier
// order. Tier 1 releases from the manager's frame; tiers 2 to 5 from timed sequences started on
// every frame of their stage, each adding the frame time of the frame it resumes in, so after the
// first delay the tier's timer runs at real time.
struct ReleaseCadence {
    // Indexed by tier (0 unused): the wait before a release step and the release interval.
    std::array<float, kTierCount + 1> delay;
    std::array<float, kTierCount + 1> interval;
};

class ReleaseChain {
public:
    using Spawn = std::function<void(int tier)>;

    ReleaseChain(const ReleaseCadence& cadence) : cadence_(cadence) {}

    // Reads the stored counts and starts car01Check on the owner, which opens tier 1 after 0.2 s.
    void begin(lt::Component& owner, const lt::Store& store, Spawn spawn);
    // `hold` keeps every release back this frame (the timers stand still): a manager holds the
    // chain while its road already carries a full fleet, so a stored fleet larger than the road
    // takes comes out as room is made instead of piling up at the spawn point.
    void step(float dt, bool hold = false);

    int count(int tier) const { return counts_[static_cast<std::size_t>(tier)]; }
    bool running(int tier) const { return flags_[static_cast<std::size_t>(tier)]; }
    // The weighted count of the vehicles still to be released (tier 4 twice, tier 5 not at all).
    int pending_weighted() const;

private:
    lt::Sequence car01Check();
    lt::Sequence release_step(int tier);
    void pass_turn_on(int tier);

    ReleaseCadence cadence_;
    lt::Component* owner_ = nullptr;  // the manager this chain is a member of
    Spawn spawn_;
    std::array<int, kTierCount + 1> counts_{};
    std::array<float, kTierCount + 1> timers_{};
    std::array<bool, kTierCount + 1> flags_{};
    bool hold_ = false;
};

// The tap credit: one per began touch, one removed per 0.25 s, and the tap hint until the first
// effective tap. Returns whether the fleet runs fast this frame (credit left and the pointer not over
// the interface); the wallet's speed marker follows it.
bool run_tap_credit(lt::Component& owner, int& touchCounts, bool& isTouch, float& elapsed, float dt,
                    lt::Object* ClickHand);

}  // namespace game::fleet
