// The dragging of prepared items.
#include "game/restaurant/drag_controller.h"

#include <limits>

#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/avatar/player_controller.h"
#include "game/restaurant/restaurant.h"

namespace game {

void DragController::on_start() { player = world().find_first<PlayerController>(); }

void DragController::on_update() {
    const PlayerController* p = player.get();
    if (!p) {
        warn_missing(*this, "player (PlayerController)");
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
        warn_missing(*this, "main camera");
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
        item->transform().set_position(at + offset);
    }
    if (touch.phase == lt::TouchPhase::ended || touch.phase == lt::TouchPhase::cancelled) dragging = false;
}

}  // namespace game
