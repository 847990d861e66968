// Small helpers that scenes use to stage a level: a camera rig that follows the avatar, and a
// control offered once the player has reached a point of the level.
#pragma once

#include <string>
#include <vector>

#include "engine/lt.h"
#include "engine/look/camera.h"
#include "engine/ui/graphics.h"

namespace game {

// Keeps its object at `offset` from `target`'s position, easing toward it (`sharpness` per second;
// 0 snaps). It starts on the spot. Place it after the target in the scene so it sees this frame's
// move of the target.
class FollowTarget : public lt::Component {
public:
    lt::ObjectRef target;
    lt::vec3 offset{0.0f};
    float sharpness = 6.0f;

    void on_start() override;
    void on_update() override;

    static void bind(lt::Registry& registry);

private:
    bool goal(lt::vec3& out) const;
};

// Switches `target` on in the first frame in which every object of `watched` is active in the
// hierarchy, and leaves it alone after that (it never hides anything). An empty list does nothing.
class ActivateWhenAllActive : public lt::Component {
public:
    std::vector<lt::ObjectRef> watched;
    lt::ObjectRef target;

    void on_update() override;

    static void bind(lt::Registry& registry);

private:
    bool done_ = false;
};

// Starts the follower on its own object where the scene placed it (the closest point of its path)
// instead of at the path's start: for units that a scene lines up along a road.
class SeatOnPath : public lt::Component {
public:
    void on_start() override;

    static void bind(lt::Registry& registry);
};

class OrderPoint;

// Offers the button on its own object only while the wallet holds `price`: interactable, and its
// `label` white, when stored "Money" is at least the price; otherwise not, and the label black (as
// the managers' menus show a price). For purchases whose manager charges without looking.
class GateByMoney : public lt::Component {
public:
    int price = 0;
    lt::Ref<lt::Text> label;

    void on_update() override;

    static void bind(lt::Registry& registry);
};

// A close-up for a spot of the level: while an object tagged `tag` stands in this object's trigger
// volume, `camera` takes priority `insidePriority` (above the cameras the director switches, which
// use 0 and 1); when the last one leaves it goes back to `outsidePriority`.
class CameraZone : public lt::Component {
public:
    lt::Ref<lt::VirtualCamera> camera;
    std::string tag = "Player";
    int insidePriority = 5;
    int outsidePriority = -1;

    void on_start() override;
    void on_trigger_enter(lt::Collider& other) override;
    void on_trigger_leave(lt::Collider& other) override;

    static void bind(lt::Registry& registry);

private:
    int inside_ = 0;
    void apply();
};

// Turns the snack bar's one order into a round that comes back: once every wish of `order` has been
// served, it waits `rearmDelay`, pays `tip`, takes one of each kind from the stock ("order1" to
// "order3", never below 0: the snacks went out), clears the served tray from `trayPoint` (the counter
// lays a fresh one) and asks for the next meal.
class OrderRound : public lt::Component {
public:
    lt::Ref<OrderPoint> order;
    lt::ObjectRef trayPoint;
    int tip = 30;
    float rearmDelay = 1.0f;

    void on_update() override;

    static void bind(lt::Registry& registry);

private:
    bool serving_ = false;
    lt::Sequence next_round();
};

void register_scenery(lt::Registry& registry);

}  // namespace game
