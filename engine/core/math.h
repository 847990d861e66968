// Vector and rotation helpers in the game's convention: +Y up, +Z forward, +X right, Euler angles in
// degrees applied Z, then X, then Y.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace lt {

using vec2 = glm::vec2;
using vec3 = glm::vec3;
using vec4 = glm::vec4;
using quat = glm::quat;
using mat4 = glm::mat4;

inline quat identity_rotation() { return quat(1.0f, 0.0f, 0.0f, 0.0f); }

// Rotation from Euler degrees (x, y, z): z about forward first, then x about right, then y about up.
quat euler_to_quat(vec3 degrees);
// Euler degrees in [0, 360) for a rotation, inverse of euler_to_quat.
vec3 quat_to_euler(quat q);

mat4 trs(vec3 position, quat rotation, vec3 scale);

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    friend bool operator==(const Color& x, const Color& y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
};

}  // namespace lt

namespace lt {

// A ray: origin and unit direction.
struct Ray {
    vec3 origin{0.0f};
    vec3 direction{0.0f, 0.0f, 1.0f};
    vec3 at(float distance) const { return origin + direction * distance; }
};

}  // namespace lt
