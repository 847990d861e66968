// Cameras.
#include "engine/look/camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/world/world.h"

namespace lt {

// The first enabled camera on a tagged object wins. The fallback's enabled() is not tested here,
// and the result can be null, which follow checks for.
Camera* Camera::main(World& world) {
    for (Object* o : world.find_with_tag("MainCamera"))
        if (auto* c = o->get_component<Camera>(); c && c->enabled()) return c;
    return world.find_first<Camera>();
}

mat4 Camera::view() const {
    // World to camera space, keeping +Z forward: the inverse of the camera's rotation and position.
    const quat r = transform().rotation();
    const vec3 p = transform().position();
    // For a unit quaternion the conjugate is the inverse. The translation acts first, then the
    // rotation: for an unrotated camera at (0, 0, -10), the world origin lands at (0, 0, 10), in
    // front of it.
    const mat4 inv_rot = glm::mat4_cast(glm::conjugate(r));
    return inv_rot * glm::translate(mat4(1.0f), -p);
}

mat4 Camera::projection(vec2 screen) const {
    const float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
    // Camera space looks down +Z; flip Z into the right-handed clip convention GL expects.
    const mat4 flip = glm::scale(mat4(1.0f), vec3(1.0f, 1.0f, -1.0f));
    if (orthographic) {
        // orthographic_size is half the visible height. Size 5 on a 1080 by 1920 screen has aspect
        // 0.5625 and shows 10 units by 5.625.
        const float h = orthographic_size, w = h * aspect;
        return glm::ortho(-w, w, -h, h, near_clip, far_clip) * flip;
    }
    return glm::perspective(glm::radians(field_of_view), aspect, near_clip, far_clip) * flip;
}

Ray Camera::screen_point_to_ray(vec2 pixel, vec2 screen) const {
    // Pixels run down from the top left while camera space runs up, hence the flipped y: pixel (0,
    // 0) becomes (-1, 1) and the centre (0, 0).
    const vec2 ndc{2.0f * pixel.x / screen.x - 1.0f, 1.0f - 2.0f * pixel.y / screen.y};
    const float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
    const quat r = transform().rotation();
    if (orthographic) {
        // Orthographic rays are parallel, so the pixel shifts the origin; in perspective the
        // origin stays at the camera and the pixel tilts the direction.
        const vec3 local{ndc.x * orthographic_size * aspect, ndc.y * orthographic_size, 0.0f};
        return {transform().position() + r * local, glm::normalize(r * vec3(0, 0, 1))};
    }
    // Half the view's height at distance 1, which is why dir_local has z = 1. A field of view of
    // 90 degrees gives 1.
    const float t = std::tan(glm::radians(field_of_view) * 0.5f);
    const vec3 dir_local{ndc.x * t * aspect, ndc.y * t, 1.0f};
    return {transform().position(), glm::normalize(r * dir_local)};
}

vec3 Camera::screen_to_world(vec2 pixel, float depth, vec2 screen) const {
    const Ray ray = screen_point_to_ray(pixel, screen);
    if (orthographic) return ray.origin + ray.direction * depth;
    // Depth is along forward, not along the ray.
    const vec3 forward = transform().rotation() * vec3(0, 0, 1);
    // The cosine of the angle between ray and forward. At 60 degrees it is 0.5, so a depth of 10
    // lies 20 units along the ray.
    const float along = glm::dot(ray.direction, forward);
    return ray.origin + ray.direction * (along > 1e-6f ? depth / along : depth);
}

vec3 Camera::world_to_screen(vec3 world, vec2 screen) const {
    const vec3 local = glm::conjugate(transform().rotation()) * (world - transform().position());
    const float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
    vec2 ndc;
    if (orthographic) {
        ndc = {local.x / (orthographic_size * aspect), local.y / orthographic_size};
    } else {
        const float t = std::tan(glm::radians(field_of_view) * 0.5f);
        // Keeps the division away from zero. Larger negative depths pass through, so a point
        // behind the camera gets mirrored x and y; check the sign of the returned z before using
        // them.
        const float z = std::fabs(local.z) > 1e-6f ? local.z : 1e-6f;
        ndc = {local.x / (z * t * aspect), local.y / (z * t)};
    }
    return {(ndc.x + 1.0f) * 0.5f * screen.x, (1.0f - ndc.y) * 0.5f * screen.y, local.z};
}

VirtualCamera* CameraBrain::live(World& world) {
    // A camera that became available (active and enabled) since the last look is the most recent
    // among its equals.
    std::vector<Ref<VirtualCamera>> now;
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : world.find_all<VirtualCamera>()) {
        if (!v->enabled()) continue;
        now.emplace_back(v);
        // Equal priorities go to the highest order. If A has 1 and B has 2, B is live; once a look
        // has missed A while it was disabled, its return gives it 3 and it takes over.
        if (std::find(available_.begin(), available_.end(), Ref<VirtualCamera>(v)) == available_.end())
            v->live_order_ = ++next_order_;
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->live_order_ > best->live_order_))
            best = v;
    }
    // Swapped only after the loop, which compares against the previous look's list.
    available_.swap(now);
    return best;
}

void CameraBrain::follow(World& world) {
    Camera* cam = Camera::main(world);
    // Runs before the null check, so arrivals are tracked even while there is no Camera to move.
    VirtualCamera* v = live(world);
    if (!cam || !v) return;
    cam->transform().set_position(v->transform().position());
    cam->transform().set_rotation(v->transform().rotation());
    // The clip planes and orthographic settings stay the Camera's own.
    cam->field_of_view = v->field_of_view;
}

void register_camera(Registry& registry) {
    registry.add<Camera>("Camera")
        .field("field_of_view", &Camera::field_of_view)
        .field("near_clip", &Camera::near_clip)
        .field("far_clip", &Camera::far_clip)
        .field("orthographic", &Camera::orthographic)
        .field("orthographic_size", &Camera::orthographic_size)
        .field("background", &Camera::background);
    registry.add<VirtualCamera>("VirtualCamera")
        .field("priority", &VirtualCamera::priority)
        .field("field_of_view", &VirtualCamera::field_of_view);
}

// Each world gets its own brain, because available_ and next_order_ describe that world's cameras.
void install_camera(World& world) { world.add_system(std::make_unique<CameraBrain>()); }

}  // namespace lt
