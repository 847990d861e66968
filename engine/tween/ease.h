// Easing curves: the standard Penner formulas, mapping time fraction t in [0, 1] to progress.
#pragma once

#include <cstdint>

namespace lt {

class Registry;

enum class Ease : std::int32_t {
    linear,
    in_sine, out_sine, in_out_sine,
    in_quad, out_quad, in_out_quad,
    in_cubic, out_cubic, in_out_cubic,
    in_expo, out_expo, in_out_expo,
    in_back, out_back, in_out_back,
    in_bounce, out_bounce, in_out_bounce,
};

// The ease a tween gets unless told otherwise: a quick start that settles gently.
constexpr Ease kDefaultEase = Ease::out_quad;

// Progress at time fraction t (clamped to [0, 1]); exactly 0 at 0 and 1 at 1. The back eases
// overshoot past 0 or 1 in between.
float ease(Ease e, float t);

// Registers the Ease enum under its names ("out_bounce", ...) for scene data.
void register_ease(Registry& registry);

}  // namespace lt
