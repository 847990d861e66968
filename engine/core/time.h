// Frame time and the fixed physics step.
#pragma once

#include <cstdint>

namespace lt {

struct Time {
    static constexpr float kFixedStep = 0.02f;

    double now = 0.0;            // seconds since the world started, summed from frame steps
    float delta = 0.0f;          // this frame's step
    std::uint64_t frame = 0;     // frames stepped so far, counting the current one
    double scene_start = 0.0;    // time at which the active scene was loaded
    double fixed_accumulator = 0.0;

    float time() const { return static_cast<float>(now); }
    float time_since_scene_load() const { return static_cast<float>(now - scene_start); }
};

}  // namespace lt
