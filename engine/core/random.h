// The game's random numbers: seeded, deterministic, the same on every platform.
#pragma once

#include <cstdint>

namespace lt {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);

    std::uint32_t next_u32();
    // An integer in [min, max_exclusive); min when the range is empty.
    int range(int min, int max_exclusive);
    // A float in [min, max].
    float range(float min, float max);
    // A float in [0, 1].
    float value();

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
};

}  // namespace lt
