// What guides a new player through the first minutes: hints that come and go with play, a marker on
// the first place to walk to, a finger that shows the drag, captions that read as their buttons do,
// rows offered only while what they act on is there, and a camera that frames what stands.
#pragma once

#include <vector>

#include "engine/lt.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

namespace game {

class PlayerController;

// Colours its own label `onColor` while `button` is interactable and `offColor` while it is not: a
// caption on a button whose price label the managers colour (white, black) reads the same way on
// the button's two faces.
class LabelFollowsButton : public lt::Component {
public:
    static void bind(lt::Registry& registry);

    lt::Ref<lt::Button> button;
    lt::Color onColor = lt::Color::white();
    lt::Color offColor{0.0f, 0.0f, 0.0f, 1.0f};

    void on_start() override { on_update(); }
    void on_update() override;
};

// Keeps `target` active exactly while `watched` is active in the hierarchy (with `whenActive`
// false: exactly while it is not): a row of a panel that acts on a stall is there only once the
// stall stands; the sign of an empty lot goes once its ride stands there.
class ShowWhileActive : public lt::Component {
public:
    static void bind(lt::Registry& registry);

    lt::ObjectRef watched;
    lt::ObjectRef target;
    bool whenActive = true;

    void on_start() override { on_update(); }
    void on_update() override;
};

// Shows `hint` while the player plays and the avatar (the first PlayerController) has not yet
// walked `distance` from where it stood when play began, and only while none of `waitFor` is shown
// (hints of the game's own, which keep their timing); once the avatar has walked that far the hint
// is gone, and the store's "HasWalked" keeps it gone in every later launch.
class HintUntilWalked : public lt::Component {
public:
    static void bind(lt::Registry& registry);

    lt::ObjectRef hint;
    float distance = 1.0f;
    std::vector<lt::ObjectRef> waitFor;

    void on_start() override;
    void on_update() override;

private:
    lt::Ref<PlayerController> player_;
    bool done_ = false, began_ = false;
    lt::vec3 from_{0.0f};
};

// Shows `marker` while `place` stands (active, not destroyed) until the avatar has once come
// within `radius` of it (measured on the ground), then hides it for the rest of the scene: the
// arrow over the first place to walk to, gone once the player has been there or the place has
// gone (a money point that opened).
class MarkerUntilReached : public lt::Component {
public:
    static void bind(lt::Registry& registry);

    lt::ObjectRef marker;
    lt::ObjectRef place;
    float radius = 1.2f;

    void on_start() override;
    void on_update() override;

private:
    lt::Ref<PlayerController> player_;
    bool done_ = false;
};

// Slides its UI element to `offset` (canvas units) from where it was placed and back, once every
// `period` seconds, easing at both ends: a finger showing a drag.
class SwipeMotion : public lt::Component {
public:
    static void bind(lt::Registry& registry);

    lt::vec2 offset{300.0f, 0.0f};
    float period = 2.0f;

    void on_start() override;
    void on_update() override;

private:
    lt::vec2 rest_{0.0f};
    float time_ = 0.0f;
};

// Frames the level as far as it stands: `rig` (a virtual camera; empty: its own object) takes
// `positions`[i] and `rotations`[i] (Euler degrees) of the last `stages`[i] active in the
// hierarchy, at once when the scene starts and eased (`sharpness` per second) as later stages open.
// No stage active: it stays.
class StageCamera : public lt::Component {
public:
    static void bind(lt::Registry& registry);

    lt::ObjectRef rig;
    std::vector<lt::ObjectRef> stages;
    std::vector<lt::vec3> positions;
    std::vector<lt::vec3> rotations;
    float sharpness = 2.0f;

    void on_start() override;
    void on_update() override;

private:
    int stage() const;
    void move(float share);
};

// Keeps a hint (a UI element) clear of what the player reads around it: of its `spots` (anchored
// positions, best first) it takes the first where its rectangle, grown by `margin` pixels, covers no
// label on the screen: no world label in front of the camera and no text of another interface
// element (another hint's included). It keeps a free spot until something comes under it; with no
// spot free it takes the one that covers least. World labels are measured from their text's
// length and size, as a generous box: the game does not lay text out itself.
class HintPlacer : public lt::Component {
public:
    static void bind(lt::Registry& registry);

    std::vector<lt::vec2> spots;
    float margin = 16.0f;

    void on_start() override { on_update(); }
    void on_update() override;

private:
    int current_ = -1;
};

// The box a world label covers on the screen (pixels, origin top-left), estimated from its text's
// length and size; false when it is not in front of the camera.
bool world_label_box(const lt::Text3D& label, lt::vec2 screen, lt::vec2& min, lt::vec2& max);


}  // namespace game
