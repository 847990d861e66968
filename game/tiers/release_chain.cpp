// The release chain.
#include "game/tiers/release_chain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "game/base/manager_support.h"

namespace game {

namespace {

const char* const kReleaseSequence[kTierCount + 1] = {"", "", "car02Check", "car03Check", "car04Check",
                                                      "car05Check"};

}  // namespace

int weighted_count(const std::array<int, kTierCount>& by_tier) {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < 4; ++i) sum += static_cast<std::int64_t>(std::max(0, by_tier[i])) * (i == 3 ? 2 : 1);
    return static_cast<int>(std::min<std::int64_t>(sum, INT32_MAX));
}

void ReleaseChain::begin(lt::Component& owner, const lt::Store& store,
                         const keys::KeyFamily<std::int32_t, kTierCount>& counts, Spawn spawn) {
    owner_ = &owner;
    spawn_ = std::move(spawn);
    for (int tier = 1; tier <= kTierCount; ++tier)
        counts_[static_cast<std::size_t>(tier)] = counts[static_cast<std::size_t>(tier - 1)].get(store);
    owner.start_sequence(car01Check(), "car01Check");
}

lt::Sequence ReleaseChain::car01Check() {
    co_await lt::wait(0.2f);
    flags_[1] = true;
}

void ReleaseChain::pass_turn_on(int tier) {
    flags_[static_cast<std::size_t>(tier)] = false;
    if (tier < kTierCount) flags_[static_cast<std::size_t>(tier + 1)] = true;
}

int ReleaseChain::pending_weighted() const {
    std::array<int, kTierCount> by_tier{};
    for (int tier = 1; tier <= kTierCount; ++tier)
        by_tier[static_cast<std::size_t>(tier - 1)] = counts_[static_cast<std::size_t>(tier)];
    return weighted_count(by_tier);
}

void ReleaseChain::step(float dt, bool hold) {
    if (!owner_) return;
    hold_ = hold;
    if (hold) return;
    if (flags_[1] && interval_elapsed(timers_[1], cadence_.interval[1], dt)) {
        if (counts_[1] < 1) {
            pass_turn_on(1);
        } else {
            spawn_(1);
            counts_[1] -= 1;
            if (counts_[1] < 1) pass_turn_on(1);
        }
    }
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
    co_await lt::wait(cadence_.delay[t]);
    // Held since it was started: it neither counts time nor releases; the stage goes on starting
    // new instances once the hold ends.
    if (hold_) co_return;
    float& timer = timers_[t];
    timer += owner_->world().time().delta;
    if (timer < cadence_.interval[t]) co_return;
    timer = std::fmod(timer, cadence_.interval[t]);
    int& count = counts_[t];
    if (count > 0) {
        spawn_(tier);
        count -= 1;
        if (count >= 1) co_return;
    }
    pass_turn_on(tier);
}

}  // namespace game
