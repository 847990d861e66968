// The pieces both fleet managers are built from.
#include "game/vehicles/fleet_common.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/tween/tweens.h"
#include "game/base/money.h"
#include "game/base/store_keys.h"
#include "game/flow/game_manager.h"
#include "game/flow/number_text.h"
#include "game/flow/score_manager.h"
#include "game/flow/sound_manager.h"
#include "game/flow/touch_gate.h"
#include "game/paths/path_follower.h"

namespace game::fleet {

namespace {

// Purchases, labels, vehicle spawning, merge effects and tap credit are handled by free functions
// that work on the store, the scene and references passed in; ReleaseChain alone keeps state of
// its own between frames. Its begin() copies the stored tier counts and starts the wait that opens
// tier 1, after which step() has to run every frame to hand the turn from tier to tier. The first
// two names are blank because only tiers 2 to 5 start release_step sequences.
const char* const kReleaseSequence[kTierCount + 1] = {"", "", "car02Check", "car03Check", "car04Check",
                                                      "car05Check"};

}  // namespace

void write_label(lt::Text* label, const std::string& text) {
    // A hidden label keeps its old text, so prices must be written again once it is shown.
    if (label && label->object().active_in_hierarchy()) label->text = text;
}

void show_income_label(float amount, const char* suffix) {
    ScoreManager* wallet = ScoreManager::intance.get();
    lt::Text* label = wallet ? wallet->moneyinSecText.get() : nullptr;
    if (label) label->text = "$ " + float_text(amount) + suffix;
}

void show_prices(const lt::Store& store, const PriceLabels& labels, int merge_price, int add_price,
                 const std::string& next_map) {
    write_label(labels.merge, "$" + std::to_string(merge_price));
    write_label(labels.add, "$" + std::to_string(add_price));
    write_label(labels.income, "$" + std::to_string(keys::income.get(store)));
    write_label(labels.add_road, "$" + std::to_string(keys::addRoad.get(store)));
    write_label(labels.next_map, next_map);
}

int apply_vehicle_cap(const lt::Store& store, int fleet, int cap, lt::Button* add, lt::Text* price,
                      lt::Object* add_max) {
    const int add_price = keys::addCar.get(store);
    // With a cap of 6, a fleet of 5 shows the price and leaves the button to the money test; a
    // fleet of 6 shows the maximum sign and fails the gate however much money there is.
    const bool below = fleet < cap;
    show(add_max, !below);
    show(price, below);
    gate(add, price, below && keys::Money.get(store) >= add_price);
    return add_price;
}

int weighted_fleet_count(lt::World& world) {
    return static_cast<int>(count_live_with_tag(world, "Car01") + count_live_with_tag(world, "Car02") +
                            count_live_with_tag(world, "Car03") + 2 * count_live_with_tag(world, "Car04"));
}

int weighted_count(const std::array<int, kTierCount>& by_tier) {
    std::int64_t sum = 0;
    // Counts of 3, 2, 1, 2 and 4 give 3 + 2 + 1 + 2 * 2 = 10, the four of tier 5 being left out.
    // Negative counts weigh as 0, and the 64-bit sum lets huge ones be capped below instead of
    // overflowing.
    for (std::size_t i = 0; i < 4; ++i) sum += static_cast<std::int64_t>(std::max(0, by_tier[i])) * (i == 3 ? 2 : 1);
    return static_cast<int>(std::min<std::int64_t>(sum, INT32_MAX));
}

std::vector<lt::Object*> whole_fleet(lt::World& world) {
    std::vector<lt::Object*> fleet;
    for (std::string_view tag : kTierTags)
        for (lt::Object* car : live_with_tag(world, tag)) fleet.push_back(car);
    return fleet;
}

void buy_income(lt::Store& store, int step) {
    // Read before the raise: at a stored price of 25 and a step of 25, this purchase charges 25
    // and the next one costs 50.
    const int price = keys::income.get(store);
    keys::CurrentIncome.add(store, 1);
    keys::income.add(store, step);
    charge(price);
}

void buy_road(lt::Component& owner, const std::vector<lt::Ref<lt::Button>>& Menus, PlayerRecord* player,
              const std::vector<lt::Ref<lt::PathCreator>>& Paths, const std::function<void(int path)>& show_scenery) {
    lt::Store& s = owner.store();
    keys::CurrentPath.add(s, 1);
    charge(keys::addRoad.get(s));
    // Gathered before show_scenery runs, so nothing that callback hides can drop a vehicle from
    // the move to the new road.
    const std::vector<lt::Object*> fleet = whole_fleet(owner.world());
    play_purchase_sound();

    // Read after the raise above, so this is the road just bought: a purchase made on road 0 takes
    // case 1.
    const int path = keys::CurrentPath.get(s);
    switch (path) {
        case 0:
            show_scenery(0);
            if (player) player->stageLevel = StageLevel::Level01;
            break;
        case 1:
        case 2:
            show_scenery(path);
            if (player) player->stageLevel = path == 1 ? StageLevel::Level02 : StageLevel::Level03;
            show(element(Menus, 2), true);
            show(element(Menus, 3), false);
            // Overwrites whatever price buy_income had built up on the previous road.
            keys::income.set(s, path == 1 ? 500 : 3000);
            break;
        // Any other index leaves scenery, stage and income price alone, but the vehicles are still
        // moved below.
        default: break;
    }
    // Vehicles keep their travelled distance and reappear at it on the new road.
    lt::PathCreator* next = road_at(owner, Paths, path);
    for (lt::Object* car : fleet)
        if (auto* follower = car->get_component<PathFollowerBase>()) follower->followedPath = next;
}

lt::PathCreator* road_at(const lt::Component& owner, const std::vector<lt::Ref<lt::PathCreator>>& paths, int path) {
    if (paths.empty()) {
        note_missing(owner, "Paths");
        return nullptr;
    }
    // The empty list has already returned, so last is at least 0. With three roads, index 5 runs
    // on road 2 and index -1 on road 0.
    const int last = static_cast<int>(paths.size()) - 1;
    if (path < 0 || path > last) {
        const std::string where = owner.object().path() + ": " + owner.type().name + ".currentPath";
        owner.log().warn_once(where, owner.object().path() + ": stored \"CurrentPath\" " + std::to_string(path) +
                                         " names no road; the nearest road is used");
        path = path < 0 ? 0 : last;
    }
    // A slot in range can still hold an empty reference, so callers must accept null here as well.
    lt::PathCreator* p = paths[static_cast<std::size_t>(path)].get();
    if (!p) note_missing(owner, "Paths");
    return p;
}

lt::Object* spawn_vehicle(lt::Component& owner, const std::vector<lt::TemplateRef>& prefabs,
                          const lt::ObjectRef& parent, int tier, lt::PathCreator* road) {
    // Tier 0 would wrap to a huge index, but the tier test comes first in the condition and stops
    // it from being used.
    const auto index = static_cast<std::size_t>(tier - 1);
    if (tier < 1 || tier > kTierCount || index >= prefabs.size() || !prefabs[index]) {
        note_missing(owner, "CarPrefab");
        return nullptr;
    }
    lt::Object* car = owner.world().spawn(prefabs[index].get());
    // A missing parent is only noted: the vehicle stays in the scene without one and is still
    // returned.
    if (lt::Object* p = parent.get())
        car->transform().set_parent(p, true);
    else
        note_missing(owner, "CarsParent");
    if (auto* follower = car->get_component<PathFollowerBase>()) follower->followedPath = road;
    return car;
}

lt::Object* put_on_body(lt::Component& owner, lt::Object& survivor, const lt::TemplateRef& body,
                        std::string_view field) {
    if (!body) {
        note_missing(owner, field);
        return nullptr;
    }
    lt::World& world = owner.world();
    lt::Object* copy = world.spawn(body.get(), survivor.transform().position(), lt::identity_rotation(), &survivor);
    // With no local turn the body faces the way the survivor does, whatever rotation it was
    // spawned with.
    copy->transform().set_local_rotation(lt::identity_rotation());
    // The body rides along with the vehicle; its own follower must not drive it.
    if (auto* follower = copy->get_component<PathFollowerBase>()) {
        // Disabled first because a destroy can stay pending, and the follower must not move the
        // body in the meantime.
        follower->set_enabled(false);
        world.destroy(follower);
    }
    copy->set_tag("Untagged");
    return copy;
}

void merge_flourish(lt::Component& owner, lt::Object& survivor) {
    lt::World& world = owner.world();
    GameManager* director = GameManager::intance.get();
    if (director && director->hitSmoke)
        world.spawn(director->hitSmoke.get(), survivor.transform().position(), lt::identity_rotation());
    // The bounce outlasts this call, so the callback holds a handle and looks the vehicle up
    // again; one destroyed within those 0.2 s is skipped.
    lt::ObjectRef merged(&survivor);
    lt::tween_scale(survivor, lt::vec3(1.5f), 0.2f)
        .ease(lt::Ease::out_bounce)
        .owned_by(owner)
        .on_complete([merged] {
            if (lt::Object* o = merged.get()) o->transform().set_local_scale(lt::vec3(1.0f));
        });
}

// --- Release chain ------------------------------------------------------------------------------

void ReleaseChain::begin(lt::Component& owner, const lt::Store& store, Spawn spawn) {
    // step() does nothing until this is set. The sequences run on the owner but use this chain's
    // members, so the chain must live as long as they do.
    owner_ = &owner;
    spawn_ = std::move(spawn);
    // A working copy: releases count it down and leave the stored fleet untouched.
    for (int tier = 1; tier <= kTierCount; ++tier)
        counts_[static_cast<std::size_t>(tier)] = keys::Car[static_cast<std::size_t>(tier - 1)].get(store);
    owner.start_sequence(car01Check(), "car01Check");
}

lt::Sequence ReleaseChain::car01Check() {
    co_await lt::wait(0.2f);
    flags_[1] = true;
}

// Tier 5 has no successor, so its turn ends without opening another.
void ReleaseChain::pass_turn_on(int tier) {
    flags_[static_cast<std::size_t>(tier)] = false;
    if (tier < kTierCount) flags_[static_cast<std::size_t>(tier + 1)] = true;
}

int ReleaseChain::pending_weighted() const {
    std::array<int, kTierCount> by_tier{};
    // counts_ is indexed by tier, weighted_count by tier minus one; the shift puts tier 4 at index
    // 3, where the double weight applies.
    for (int tier = 1; tier <= kTierCount; ++tier)
        by_tier[static_cast<std::size_t>(tier - 1)] = counts_[static_cast<std::size_t>(tier)];
    return weighted_count(by_tier);
}

void ReleaseChain::step(float dt, bool hold) {
    if (!owner_) return;
    // Kept as a member because release_step instances started on earlier frames check it when they
    // resume.
    hold_ = hold;
    if (hold) return;
    // The flag is tested first, so the timer of tier 1 stands still until car01Check opens the
    // stage.
    if (flags_[1] && interval_elapsed(timers_[1], cadence_.interval[1], dt)) {
        if (counts_[1] < 1) {
            pass_turn_on(1);
        } else {
            spawn_(1);
            counts_[1] -= 1;
            if (counts_[1] < 1) pass_turn_on(1);
        }
    }
    // Ascending order lets a turn pass through empty tiers within one step: with counts 1, 0, 0,
    // 2, 0, the step that releases the tier 1 vehicle also skips tiers 2 and 3 and starts the
    // first sequence of tier 4.
    for (int tier = 2; tier <= kTierCount; ++tier) {
        const auto t = static_cast<std::size_t>(tier);
        if (!flags_[t]) continue;
        if (counts_[t] < 1)
            pass_turn_on(tier);
        else
            owner_->start_sequence(release_step(tier), kReleaseSequence[t]);
    }
}

// An instance resuming after its stage ended finds the count at 0 and passes the turn on again,
// which is harmless: the next stage is already running or finds nothing to release.
lt::Sequence ReleaseChain::release_step(int tier) {
    const auto t = static_cast<std::size_t>(tier);
    // With a delay of 0.5 and an interval of 0.3, the first vehicle comes about 0.8 s after the
    // stage opens and later ones about 0.3 s apart, since the waits of successive instances
    // overlap.
    co_await lt::wait(cadence_.delay[t]);
    // Held since it was started: it neither counts time nor releases; the stage goes on starting
    // new instances once the hold ends.
    if (hold_) co_return;
    float& timer = timers_[t];
    timer += owner_->world().time().delta;
    if (timer < cadence_.interval[t]) co_return;
    // The remainder carries over, so 0.32 against 0.3 leaves 0.02 for the next release. A long
    // frame still releases one vehicle: 0.7 leaves 0.1.
    timer = std::fmod(timer, cadence_.interval[t]);
    int& count = counts_[t];
    if (count > 0) {
        spawn_(tier);
        count -= 1;
        // The last vehicle of the tier falls through, passing the turn on without waiting another
        // interval.
        if (count >= 1) co_return;
    }
    pass_turn_on(tier);
}

// --- Tap credit ---------------------------------------------------------------------------------

bool run_tap_credit(lt::Component& owner, int& touchCounts, bool& isTouch, float& elapsed, float dt,
                    lt::Object* ClickHand) {
    lt::World& world = owner.world();
    // With no credit left this dips to -1, which the branch below puts back to 0.
    if (interval_elapsed(elapsed, 0.25f, dt)) touchCounts -= 1;
    if (touchCounts < 1) {
        isTouch = false;
        if (touchCounts < 0) touchCounts = 0;
    } else {
        isTouch = true;
    }
    // Added after isTouch is settled, so a tap on an empty credit can speed the fleet up from the
    // next frame at the earliest.
    if (first_touch_began(world)) touchCounts = add_clamped(touchCounts, 1);
    show(ClickHand, keys::ClickHand.get(owner.store()) == 0);

    // Credit goes on draining while the pointer is over the interface, though the fleet then runs
    // at normal speed.
    const bool fast = isTouch && !pointer_over_ui(world);
    if (ScoreManager* wallet = ScoreManager::intance.get()) wallet->speed = fast ? 2 : 1;
    // Stored after the hint was drawn, so the hand disappears on the next call and stays away
    // while the store keeps this value.
    if (fast) keys::ClickHand.set(owner.store(), 1);
    return fast;
}

}  // namespace game::fleet
