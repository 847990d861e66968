// Small helpers that scenes use to stage a level: a camera rig that follows the avatar, and a
// control offered once the player has reached a point of the level.
#pragma once

#include <vector>

#include "engine/lt.h"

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

private:
    bool done_ = false;
};

// Starts the follower on its own object where the scene placed it (the closest point of its path)
// instead of at the path's start: for units that a scene lines up along a road.
class SeatOnPath : public lt::Component {
public:
    void on_start() override;
};

void register_scenery(lt::Registry& registry);

}  // namespace game
