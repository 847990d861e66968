// Euler conversions and matrices.
#include "engine/core/math.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace lt {

quat euler_to_quat(vec3 degrees) {
    const vec3 r = glm::radians(degrees);
    const quat qx = glm::angleAxis(r.x, vec3(1, 0, 0));
    const quat qy = glm::angleAxis(r.y, vec3(0, 1, 0));
    const quat qz = glm::angleAxis(r.z, vec3(0, 0, 1));
    return qy * qx * qz;
}

static float wrap_degrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // Values a hair under 360 come from rounding and read better as 0.
    if (d >= 359.9995f) d = 0.0f;
    return d + 0.0f;  // no "-0" in dumps
}

vec3 quat_to_euler(quat q) {
    // Matrix of R = Ry * Rx * Rz; read x from m[2][1] (row 1, column 2 in column-major glm).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sx = -m[2][1];
    float x, y, z;
    if (std::fabs(sx) < 0.9999999f) {
        x = std::asin(glm::clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: y and z turn about the same axis; put it all in y.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrap_degrees(glm::degrees(x)), wrap_degrees(glm::degrees(y)), wrap_degrees(glm::degrees(z))};
}

mat4 trs(vec3 position, quat rotation, vec3 scale) {
    mat4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = vec4(position, 1.0f);
    return m;
}

}  // namespace lt
