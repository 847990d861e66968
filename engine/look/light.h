// The scene's sun: one directional light, shining along its object's forward (+Z), and the soft
// ambient light that fills the shade.
//
// Scene data ("Light"):
//   color            colour of the sunlight, default a warm white
//   intensity        float, default 1
//   ambient          colour of the light from the sky, reaching surfaces that face up
//   ground_ambient   colour bounced from the ground, reaching surfaces that face down
//   shadow_strength  float in [0, 1], default 0.45: how dark blob shadows are at their centre
// A scene without a Light is lit by a default sun from the upper left behind the camera.
#pragma once

#include "engine/core/math.h"
#include "engine/world/component.h"

namespace lt {

class Light : public Component {
public:
    Color color{1.0f, 0.97f, 0.92f, 1.0f};
    float intensity = 1.0f;
    Color ambient{0.62f, 0.68f, 0.78f, 1.0f};
    Color ground_ambient{0.42f, 0.40f, 0.36f, 1.0f};
    float shadow_strength = 0.45f;
};

}  // namespace lt
