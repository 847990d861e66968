// The camera model: the main camera that the screen shows, virtual cameras with priorities that
// it follows, and conversions between screen pixels and the world.
//
// Screen pixels have their origin at the top-left, as touches do. The projection is a perspective
// with a vertical field of view (degrees); +Z is forward in the camera's own space.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/world/component.h"
#include "engine/world/world.h"

namespace lt {

class Registry;
class World;

class Camera : public Component {
public:
    float field_of_view = 60.0f;  // vertical, degrees
    float near_clip = 0.3f;
    float far_clip = 1000.0f;
    bool orthographic = false;
    float orthographic_size = 5.0f;  // half the view's height in world units
    Color background{0.55f, 0.78f, 0.95f, 1.0f};

    // The camera the screen shows: the first active one tagged "MainCamera", else the first active.
    static Camera* main(World& world);

    mat4 view() const;
    mat4 projection(vec2 screen) const;
    // The ray from the camera through a screen pixel.
    Ray screen_point_to_ray(vec2 pixel, vec2 screen) const;
    // The world point under a pixel at a distance along the camera's forward axis.
    vec3 screen_to_world(vec2 pixel, float depth, vec2 screen) const;
    // The pixel of a world point, and its depth along forward (negative: behind the camera).
    vec3 world_to_screen(vec3 world, vec2 screen) const;
};

// A placement the main camera can take. The live one is the active, enabled virtual camera with
// the highest priority; among equal priorities the one that became live most recently wins (at
// scene start: the later in creation order).
class VirtualCamera : public Component {
public:
    int priority = 10;
    float field_of_view = 60.0f;

    std::uint64_t live_order() const { return live_order_; }

private:
    friend class CameraBrain;
    std::uint64_t live_order_ = 0;
};

// Puts the main camera at the live virtual camera each frame (before drawing).
class CameraBrain : public System {
public:
    Service service() const override { return Service::camera; }
    void before_update(World& world) override { follow(world); }
    void draw(World& world) override { follow(world); }
    void follow(World& world);
    VirtualCamera* live(World& world);

private:
    std::uint64_t next_order_ = 0;
    std::vector<Ref<VirtualCamera>> available_;  // active and enabled at the last look
};

void register_camera(Registry& registry);
void install_camera(World& world);

}  // namespace lt
