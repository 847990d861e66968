// A trailer that runs exactly as fast as the follower it trails, stopping when its leader stops.
#pragma once

#include "engine/lt.h"

namespace game {

class PathFollower;
class PathFollower2;

class FollowBox : public lt::Component {
public:
    lt::Ref<PathFollower> pathFollower;  // the leader

    void on_start() override;
    void on_update() override;

    static void bind(lt::Registry& registry);

private:
    lt::Ref<PathFollower2> pathFollower2;  // its own follower
};

}  // namespace game
