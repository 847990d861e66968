// The release chain that rebuilds a stored fleet at scene start, one tier at a time in tier order.
// Tier 1 releases from the manager's frame; tiers 2 to 5 from timed sequences started on every frame
// of their stage, each adding the frame time of the frame it resumes in, so after the first delay
// the tier's timer runs at real time.
#pragma once

#include <array>
#include <functional>

#include "engine/lt.h"
#include "game/base/store_keys.h"

namespace game {

inline constexpr int kTierCount = 5;

struct ReleaseCadence {
    // Indexed by tier (0 unused): the wait before a release step and the release interval.
    std::array<float, kTierCount + 1> delay;
    std::array<float, kTierCount + 1> interval;
};

// One unit each of tiers 1 to 4, tier 4 counting twice; tier 5 adds nothing (index tier - 1).
int weighted_count(const std::array<int, kTierCount>& by_tier);

class ReleaseChain {
public:
    using Spawn = std::function<void(int tier)>;

    explicit ReleaseChain(const ReleaseCadence& cadence) : cadence_(cadence) {}

    // Reads the stored counts and starts car01Check on the owner, which opens tier 1 after 0.2 s.
    void begin(lt::Component& owner, const lt::Store& store, const keys::KeyFamily<std::int32_t, kTierCount>& counts,
               Spawn spawn);
    // `hold` keeps every release back this frame (the timers stand still): a manager holds the
    // chain while its road already carries a full fleet, so a stored fleet larger than the road
    // takes comes out as room is made instead of piling up at the spawn point.
    void step(float dt, bool hold = false);

    int count(int tier) const { return counts_[static_cast<std::size_t>(tier)]; }
    bool running(int tier) const { return flags_[static_cast<std::size_t>(tier)]; }
    // The weighted count of the units still to be released.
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

}  // namespace game
