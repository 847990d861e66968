// What a scene object looks like: a procedural mesh of a kind, its size and its flat colour.
//
// Scene data ("MeshRenderer"):
//   mesh      "box" (default), "rounded_box", "cylinder", "cone", "sphere", "plane", "torus"
//   size      vec3, default [1, 1, 1]: the mesh's extent along the object's own axes (before the
//             object's scale). Cylinders and cones stand along Y; a plane lies on XZ facing up; a
//             torus lies on XZ, size.y being the thickness of its tube.
//   color     colour, default white
//   offset    vec3, default [0, 0, 0]: where the mesh's centre sits in the object's space (a unit
//             whose origin is at its feet uses [0, height / 2, 0])
//   rounding  float, default 0.1: the radius of a rounded box's edges
//   shadow    bool, default false: a soft blob shadow on the ground under it
// A unit: {"type": "MeshRenderer", "mesh": "rounded_box", "size": [1, 0.6, 2], "color": [1, 0.4, 0.3, 1],
//          "offset": [0, 0.3, 0], "shadow": true}
//
// Nothing here needs GL: the scenes load and play the same with or without a renderer.
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "engine/world/component.h"

namespace lt {

enum class MeshKind : std::int32_t { box, rounded_box, cylinder, cone, sphere, plane, torus };

class MeshRenderer : public Component {
public:
    MeshKind mesh = MeshKind::box;
    vec3 size{1.0f};
    Color color = Color::white();
    vec3 offset{0.0f};
    float rounding = 0.1f;
    bool shadow = false;

    // The mesh's placement in the world: the object's transform, then offset and size. Rounded
    // boxes and tori are built at their size, so their matrix leaves size out.
    mat4 mesh_to_world() const;
};

}  // namespace lt
