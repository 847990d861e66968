// A simpler stick of its own: shows a pad where the finger lands, keeps a knob inside it, reports a
// direction and drives the avatar's walk animation.
//
// It sits on the touch area that receives the fingers (its own rectangle is the reference for
// placing the pad, a direct child). The knob is the pad's first child element: in this engine an
// element is placed by its rectangle, so the knob is moved by its anchored position, in pad units.
#pragma once

#include "engine/lt.h"
#include "engine/look/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer.h"

namespace game {

class JoyStick : public lt::Component, public lt::PointerHandler {
public:
    lt::Ref<lt::RectTransform> pad;  // the stick's base, shown where the finger lands
    lt::vec3 move{0.0f};             // unit length or zero
    float moveSpeed = 0.0f;
    lt::ObjectRef player;            // the avatar whose animator (on it or below) is driven
    lt::Ref<lt::RectTransform> baseRect;

    float MoveThreshold() const { return moveThreshold; }
    void MoveThreshold(float value);

    // The anchored position that puts the pad's pivot under the screen pixel; zero when the pixel
    // cannot be converted into the base's space.
    lt::vec2 ScreenPointToAnchoredPosition(lt::vec2 screen_point) const;

    void on_start() override;
    void on_pointer_down(const lt::PointerEvent& e) override;
    void on_drag(const lt::PointerEvent& e) override;
    void on_pointer_up(const lt::PointerEvent& e) override;

    static void bind(lt::Registry& registry);

private:
    lt::RectTransform* knob() const;
    void set_walk(bool walking);

    float moveThreshold = 1.0f;
    lt::Ref<lt::Camera> cam;
    lt::Ref<lt::Canvas> canvas;
    lt::vec2 fixedPosition{0.0f};
};

}  // namespace game
