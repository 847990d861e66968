// Easing curves.
#include "engine/tween/ease.h"

#include <algorithm>
#include <cmath>

#include "engine/world/registry.h"

namespace lt {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;           // overshoot of the back eases (about 10 %)
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of the same steepness, split at t = 0.364, 0.727 and 0.909. n is d squared, so
// the first reaches 1 exactly at t = 1/d. Each later one is centred in its span and raised so that
// it is 1 at both borders: the second dips to 0.75 and is 0.25 higher half a step (0.5/d) away.
// Changing one constant alone breaks the joins.
float out_bounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Expects t strictly between 0 and 1, which ease() ensures. A value outside the enum matches no
// case and behaves as linear.
float evaluate(Ease e, float t) {
    switch (e) {
        case Ease::linear: return t;
        case Ease::in_sine: return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::out_sine: return std::sin(t * kPi * 0.5f);
        case Ease::in_out_sine: return -(std::cos(kPi * t) - 1.0f) * 0.5f;
        case Ease::in_quad: return t * t;
        case Ease::out_quad: return 1.0f - (1.0f - t) * (1.0f - t);
        // Both halves give 0.5 at t = 0.5 (2 * 0.25 and 1 - 2 * 0.25), so the curve has no step in
        // the middle.
        case Ease::in_out_quad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::in_cubic: return t * t * t;
        case Ease::out_cubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::in_out_cubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = 1.0f - t;
            return 1.0f - 4.0f * u * u * u;
        }
        case Ease::in_expo: return std::exp2(10.0f * t - 10.0f);
        case Ease::out_expo: return 1.0f - std::exp2(-10.0f * t);
        case Ease::in_out_expo:
            return t < 0.5f ? std::exp2(20.0f * t - 10.0f) * 0.5f : (2.0f - std::exp2(-20.0f * t + 10.0f)) * 0.5f;
        // Dips to about -0.1 near t = 0.42 before it rises, so callers must accept progress below
        // 0.
        case Ease::in_back: return (kBack + 1.0f) * t * t * t - kBack * t * t;
        case Ease::out_back: {
            // u runs from -1 to 0, which makes this in_back turned around: it peaks at about 1.1
            // near t = 0.58.
            const float u = t - 1.0f;
            return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
        }
        case Ease::in_out_back: {
            if (t < 0.5f) {
                // Stretches the first half to 0..1, and the second half below to -1..0; the final
                // 0.5 scales each back to its half of the progress.
                const float x = 2.0f * t;
                return x * x * ((kBackInOut + 1.0f) * x - kBackInOut) * 0.5f;
            }
            const float x = 2.0f * t - 2.0f;
            return (x * x * ((kBackInOut + 1.0f) * x + kBackInOut) + 2.0f) * 0.5f;
        }
        // The bounce played backwards and upside down, so the small hops come first.
        case Ease::in_bounce: return 1.0f - out_bounce(1.0f - t);
        case Ease::out_bounce: return out_bounce(t);
        case Ease::in_out_bounce:
            return t < 0.5f ? (1.0f - out_bounce(1.0f - 2.0f * t)) * 0.5f : (1.0f + out_bounce(2.0f * t - 1.0f)) * 0.5f;
    }
    return t;
}

}  // namespace

// A NaN t fails the first comparison and gives 0, so it never reaches the formulas.
float ease(Ease e, float t) {
    // The ends are pinned so that a curve whose formula misses 0 or 1 by a rounding (the expo
    // eases by 2^-10) still starts and ends where it should.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return evaluate(e, t);
}

void register_ease(Registry& registry) {
    // The numbers must follow the order of the enum in ease.h: out_bounce is 17 in both. An ease
    // inserted in the middle there shifts the ones after it.
    registry.add_enum<Ease>("Ease", {{"linear", 0},
                                     {"in_sine", 1}, {"out_sine", 2}, {"in_out_sine", 3},
                                     {"in_quad", 4}, {"out_quad", 5}, {"in_out_quad", 6},
                                     {"in_cubic", 7}, {"out_cubic", 8}, {"in_out_cubic", 9},
                                     {"in_expo", 10}, {"out_expo", 11}, {"in_out_expo", 12},
                                     {"in_back", 13}, {"out_back", 14}, {"in_out_back", 15},
                                     {"in_bounce", 16}, {"out_bounce", 17}, {"in_out_bounce", 18}});
}

}  // namespace lt
