// The dragging of prepared items.
#include "game/restaurant/drag_controller.h"

#include <algorithm>
#include <limits>

#include "engine/physics/physics.h"
#include "engine/look/camera.h"
#include "game/base/missing_reference.h"
#include "game/base/player_record.h"

namespace game {

namespace {

// How far inside the screen's edges the middle of a carried item is held, as a share of the
// screen's shorter side: enough of it stays in sight for a finger to take it again.
constexpr float kEdgeMargin = 0.04f;

// The item's body, where a finger finds it: its first solid collider.
const lt::Collider* body_of(const lt::Object& item) {
    for (const lt::Component* c : item.components()) {
        const auto* collider = dynamic_cast<const lt::Collider*>(c);
        if (collider && !collider->is_trigger && collider->takes_part()) return collider;
    }
    return nullptr;
}

// `wanted` kept inside the screen (less the margin): past an edge the point stops on it, in the
// plane through `wanted` that faces the camera, the plane the carry moves the item in. A finger that
// leaves the screen (a mouse outside the window, a touch slid off the glass) cannot take the item
// out of reach.
lt::vec3 within_screen(const lt::Camera& camera, lt::vec3 wanted, lt::vec2 screen) {
    if (screen.x <= 0.0f || screen.y <= 0.0f) return wanted;
    const lt::vec3 at = camera.world_to_screen(wanted, screen);
    if (at.z <= 0.0f) return wanted;  // behind the camera: nothing on the screen to hold it to
    const float margin = kEdgeMargin * std::min(screen.x, screen.y);
    const lt::vec2 pixel{std::clamp(at.x, margin, screen.x - margin), std::clamp(at.y, margin, screen.y - margin)};
    if (pixel == lt::vec2(at.x, at.y)) return wanted;
    const lt::Ray ray = camera.screen_point_to_ray(pixel, screen);
    const lt::vec3 forward = camera.transform().rotation() * lt::vec3(0.0f, 0.0f, 1.0f);
    const float along = glm::dot(ray.direction, forward);
    if (along <= 1e-6f) return wanted;
    return ray.at(glm::dot(wanted - ray.origin, forward) / along);
}

// Whether a finger on `middle`, the middle of an item's body, would find the item: nothing solid
// stands between the camera and it (other items aside, on the item's layer: they can be moved out
// of the way). A snack pushed down into the counter, or into the ground, is out of reach.
bool in_sight(lt::World& world, const lt::Camera& camera, const lt::Object& item, lt::vec3 middle, lt::vec2 screen) {
    lt::Physics* physics = lt::physics(world);
    if (!physics) return true;
    const lt::vec3 at = camera.world_to_screen(middle, screen);
    if (at.z <= 0.0f) return false;
    const lt::Ray ray = camera.screen_point_to_ray({at.x, at.y}, screen);
    lt::LayerMask blockers = lt::LayerMask::everything();
    if (item.layer() >= 0 && item.layer() < 32) blockers.bits &= ~(1u << item.layer());
    const auto hit = physics->raycast(ray, std::numeric_limits<float>::infinity(), blockers, lt::QueryTriggers::ignore);
    return !hit || hit->distance >= glm::dot(middle - ray.origin, ray.direction);
}

}  // namespace

void DragController::on_start() { player = world().find_first<PlayerRecord>(); }

void DragController::on_update() {
    const PlayerRecord* p = player.get();
    if (!p) {
        note_missing(*this, "player (PlayerController)");
        return;
    }
    if (p->playerstate != PlayerState::Playing) return;
    const lt::Input& input = world().input();
    if (input.touch_count() != 1) {
        dragging = false;
        return;
    }
    const lt::Touch& touch = input.touches().front();
    const lt::vec2 screen = input.screen_size();
    lt::Camera* camera = lt::Camera::main(world());
    if (!camera) {
        note_missing(*this, "main camera");
        return;
    }
    // The screen point is negated and the depth is a world z difference: with the camera looking
    // along world -Z both mirror back, and the item follows the finger at its own depth.
    if (touch.phase == lt::TouchPhase::began) {
        const lt::Ray ray = camera->screen_point_to_ray(touch.position, screen);
        const auto hit = lt::raycast(world(), ray, std::numeric_limits<float>::infinity(),
                                     lt::LayerMask::everything());
        if (hit && hit->collider->object().compare_tag("Order")) {
            lt::Object& item = hit->collider->object();
            toDrag = &item;
            dist = item.transform().position().z - camera->transform().position().z;
            const lt::vec3 at = camera->screen_to_world(-touch.position, dist, screen);
            offset = item.transform().position() - at;
            dragging = true;
        }
    }
    if (!dragging) return;
    lt::Object* item = toDrag.get();
    if (!item) {
        // The carried item was destroyed (taken from the counter): nothing is carried any more.
        dragging = false;
        return;
    }
    if (touch.phase == lt::TouchPhase::moved) {
        const lt::vec3 at = camera->screen_to_world(-input.pointer_position(), dist, screen);
        // Only where a finger can take it again: the middle of its body on the screen, and in sight.
        // Where it would not be, it stays where it was.
        const lt::vec3 was = item->transform().position();
        const lt::Collider* body = body_of(*item);
        const lt::vec3 lift = body ? body->current_shape().center - was : lt::vec3(0.0f);
        const lt::vec3 middle = within_screen(*camera, at + offset + lift, screen);
        if (!body || in_sight(world(), *camera, *item, middle, screen)) item->transform().set_position(middle - lift);
    }
    if (touch.phase == lt::TouchPhase::ended || touch.phase == lt::TouchPhase::cancelled) dragging = false;
}

void DragController::bind(lt::Registry& registry) {
    registry.add<DragController>("DragController").field("dragging", &DragController::dragging);
}

}  // namespace game
