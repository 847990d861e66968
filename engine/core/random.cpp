// PCG32 (O'Neill): small, fast and good enough for game rolls.
#include "engine/core/random.h"

namespace lt {

void Random::reseed(std::uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the generator to run through its full period.
    inc_ = (seed << 1u) | 1u;
    next_u32();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    next_u32();
}

std::uint32_t Random::next_u32() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int min, int max_exclusive) {
    // An empty range draws nothing, so the sequence does not advance.
    if (max_exclusive <= min) return min;
    // Widened to 64 bits because the span can exceed an int, as from -2000000000 to 2000000000.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max_exclusive) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(next_u32() % span));
}

float Random::value() { return static_cast<float>(next_u32() >> 8) / static_cast<float>(0xFFFFFF); }

float Random::range(float min, float max) { return min + (max - min) * value(); }

}  // namespace lt
