// The simpler stick.
#include "game/avatar/joy_stick.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/ui/joystick.h"
#include "game/avatar/dynamic_joystick.h"
#include "game/base/missing_reference.h"

namespace game {

// Turns a finger on the touch area into a direction and a walk flag. A press places and shows the
// pad, a drag moves the knob and sets move, and a release zeroes both and hides the pad. Start
// must run before the first press, because placing the pad needs the base rectangle it fetches.
void JoyStick::MoveThreshold(float value) { moveThreshold = std::fabs(value); }

void JoyStick::on_start() {
    if (lt::RectTransform* p = pad.get()) fixedPosition = p->anchored_position;
    baseRect = get_component<lt::RectTransform>();
    canvas = lt::nearest_canvas_of(object());
    if (!canvas) log().error(lt::Joystick::kNoCanvas);
}

lt::vec2 JoyStick::ScreenPointToAnchoredPosition(lt::vec2 screen_point) const {
    const lt::RectTransform* base = baseRect.get();
    const lt::RectTransform* p = pad.get();
    if (!base || !p) return lt::vec2(0.0f);
    const auto local = base->screen_to_local(screen_point);  // from the base's pivot
    const auto rect = base->rect();
    if (!local || !rect) return lt::vec2(0.0f);
    const lt::vec2 size = rect->size();
    // Adding pivot * size measures the point from the base's lower-left corner, and subtracting
    // anchor_max * size measures it from the pad's anchor. With a 400 by 200 base, pivot (0.5,
    // 0.5) and anchor (0, 0), a local point of (0, 0) becomes (200, 100).
    return *local - p->anchor_max * size + base->pivot * size;
}

lt::RectTransform* JoyStick::knob() const {
    const lt::RectTransform* p = pad.get();
    if (!p) return nullptr;
    // Children without a rectangle are skipped, so a plain object placed first does not hide the
    // knob.
    for (lt::Object* child : p->object().transform().children())
        if (auto* r = child->get_component<lt::RectTransform>()) return r;
    return nullptr;
}

void JoyStick::set_walk(bool walking) {
    lt::Object* avatar = player.get();
    if (!avatar) {
        note_missing(*this, "player");
        return;
    }
    if (auto* animator = avatar->get_component_in_children<lt::Animator>())
        animator->set_bool("isWalk", walking);
    else
        note_missing(*this, "player's Animator");
}

void JoyStick::on_pointer_down(const lt::PointerEvent& e) {
    lt::RectTransform* p = pad.get();
    if (!p) {
        note_missing(*this, "pad");
        return;
    }
    p->anchored_position = ScreenPointToAnchoredPosition(e.position);
    p->object().set_active(true);
}

void JoyStick::on_drag(const lt::PointerEvent& e) {
    // Worked out afresh on each drag, so it stays null unless the canvas draws through a screen
    // camera.
    cam = nullptr;
    if (const lt::Canvas* c = canvas.get(); c && c->render_mode == lt::RenderMode::screen_camera) cam = c->world_camera;
    lt::RectTransform* p = pad.get();
    if (!p) {
        note_missing(*this, "pad");
        return;
    }
    // The finger's offset from the pad's centre, in the pad's own units (y up), kept on its rim.
    const auto local = p->screen_to_local(e.position);
    if (!local) return;
    lt::vec2 offset = *local;
    const auto rect = p->rect();
    // Half the width serves as the radius in both directions, so the knob's limit is a circle even
    // on a pad that is not square.
    const float r = (rect ? rect->size().x : p->size_delta.x) * 0.5f;
    // With r = 50, an offset of (60, 80) has length 100 and becomes (30, 40). A zero offset never
    // passes the test, so it is never normalized.
    if (glm::dot(offset, offset) > r * r) offset = glm::normalize(offset) * r;
    if (lt::RectTransform* k = knob()) k->anchored_position = offset;
    move = stick_move(offset);
    set_walk(true);
}

void JoyStick::on_pointer_up(const lt::PointerEvent&) {
    // Centred again here because a press does not touch the knob; it would otherwise reappear
    // where the last drag left it.
    if (lt::RectTransform* k = knob()) k->anchored_position = lt::vec2(0.0f);
    move = lt::vec3(0.0f);
    set_walk(false);
    if (lt::RectTransform* p = pad.get()) p->object().set_active(false);
}

void JoyStick::bind(lt::Registry& registry) {
    registry.add<JoyStick>("JoyStick")
        .field("moveThreshold", &JoyStick::moveThreshold)
        .field("pad", &JoyStick::pad)
        .field("move", &JoyStick::move)
        .field("moveSpeed", &JoyStick::moveSpeed)
        .field("player", &JoyStick::player)
        .field("baseRect", &JoyStick::baseRect)
        .field("cam", &JoyStick::cam)
        .field("canvas", &JoyStick::canvas)
        .field("fixedPosition", &JoyStick::fixedPosition);
}

}  // namespace game
